// The page player over pages written by tests/support/swf: what each drawn tag looks like (a
// table of scenes with fixed points), steps and their timer, reuse of a parse, and bad pages,
// which must give a blank or partial page and a log line.
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "app/documents/swf/swf_ani_config.h"
#include "app/documents/swf/swf_parser.h"
#include "app/documents/swf/swf_player.h"
#include "app/documents/swf/tests/swf_scenes.h"
#include "tests/support/heap_growth.h"
#include "tests/support/python_script.h"

using namespace swfscenes;

namespace {

struct Events final : SwfPlayerSink {
  QStringList seen;
  void OnBeginDraw() override { seen << "begin"; }
  void OnEndDraw() override { seen << "end"; }
  void OnSetTimer() override { seen << "setTimer"; }
  void OnKillTimer() override { seen << "killTimer"; }
  void NeedDraw() override { seen << "needDraw"; }
  void OnOpenComplete(int page) override { seen << QStringLiteral("open %1").arg(page); }
  void OnNotify(bool, void*) override {}
};

struct Player {
  QStringList log;
  std::unique_ptr<SwfPlayerBase> player = CreateSwfPlayer([this](const QString& line) { log << line; });
  Events events;
  Player() { player->SetSink(&events); }

  bool open(const QByteArray& swf, const QByteArray& config = {}, uint32_t page = 0) {
    return player->OpenFile(swf.constData(), static_cast<uint32_t>(swf.size()), config.constData(),
                            static_cast<uint32_t>(config.size()), page);
  }
  QImage draw(int w = kW, int h = kH) {
    player->SetViewPort(0, 0, static_cast<float>(w), static_cast<float>(h));
    player->SetBkColor(255, 255, 255);
    player->Draw(nullptr);
    return player->DrawnImage();
  }
  bool logged(const QString& part) const { return log.filter(part).size() > 0; }
};

::testing::AssertionResult near(const QColor& got, const QColor& want, int tolerance) {
  const int d = std::max({std::abs(got.red() - want.red()), std::abs(got.green() - want.green()),
                          std::abs(got.blue() - want.blue())});
  if (d <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got.name().toStdString() << " instead of " << want.name().toStdString();
}

SwfWriter rectPage(int version, const QColor& colour) {
  SwfWriter w = writer();
  ShapeBuilder s(version);
  s.solid(colour).rect(200, 200, 1000, 800);  // 10..60 x 10..50 px
  w.shape(1, s, version).place2(1, 1).showFrame().end();
  return w;
}

std::vector<Scene> scenes() {
  std::vector<Scene> out;
  for (int version : {1, 2, 3, 4}) {
    out.push_back({"solid rectangle", rectPage(version, kRed).fws(), {{30, 30, kRed}, {80, 70, kWhite}, {5, 5, kWhite}}});
  }
  out.push_back({"compressed container", rectPage(3, kBlue).cws(), {{30, 30, kBlue}, {80, 70, kWhite}}});
  {
    // A square with a square hole, one fill style: odd-even leaves the hole white; the outer
    // contour is drawn with fill0, so it must be reversed to join.
    SwfWriter w = writer();
    ShapeBuilder s;
    s.solid(kGreen);
    s.move(0, 0, 1, -1).lineTo(0, 1600).lineTo(2000, 0).lineTo(0, -1600).lineTo(-2000, 0);
    s.move(600, 400, 0, 1).lineTo(800, 0).lineTo(0, 800).lineTo(-800, 0).lineTo(0, -800);
    w.shape(1, s).place2(1, 1).showFrame().end();
    out.push_back({"hole by odd-even", w.fws(), {{5, 5, kGreen}, {50, 40, kWhite}, {95, 75, kGreen}}});
  }
  {
    // Two fills meeting at a shared edge drawn once (fill0 left of it, fill1 right).
    SwfWriter w = writer();
    ShapeBuilder s;
    s.solid(kRed).solid(kBlue);
    s.move(1000, 0, 2, 1).lineTo(0, 1600);                         // shared edge, downwards
    s.move(1000, 1600, 0, 1).lineTo(-1000, 0).lineTo(0, -1600).lineTo(1000, 0);
    s.move(1000, 0, 0, 2).lineTo(1000, 0).lineTo(0, 1600).lineTo(-1000, 0);
    w.shape(1, s).place2(1, 1).showFrame().end();
    out.push_back({"shared edge", w.fws(), {{25, 40, kRed}, {75, 40, kBlue}}});
  }
  {
    SwfWriter w = writer();
    ShapeBuilder s;
    // The gradient square (-16384..16384) mapped onto the stage's width.
    s.gradient(0x10, QTransform(2000 / 32768.0, 0, 0, 1600 / 32768.0, 1000, 800), {{0, kRed}, {255, kBlue}})
        .rect(0, 0, 2000, 1600);
    w.shape(1, s).place2(1, 1).showFrame().end();
    out.push_back({"linear gradient", w.fws(), {{1, 40, kRed}, {98, 40, kBlue}, {50, 40, QColor(128, 0, 127)}}});
  }
  {
    SwfWriter w = writer();
    ShapeBuilder s;
    s.gradient(0x12, QTransform(1600 / 32768.0, 0, 0, 1600 / 32768.0, 1000, 800), {{0, kRed}, {255, kBlue}})
        .rect(0, 0, 2000, 1600);
    w.shape(1, s).place2(1, 1).showFrame().end();
    out.push_back({"radial gradient", w.fws(), {{50, 40, kRed}, {2, 2, kBlue}}});
  }
  {
    SwfWriter w = writer();
    ShapeBuilder s;
    s.gradient(0x13, QTransform(1600 / 32768.0, 0, 0, 1600 / 32768.0, 1000, 800), {{0, kRed}, {255, kBlue}}, -128)
        .rect(0, 0, 2000, 1600);
    w.shape(1, s, 4).place2(1, 1).showFrame().end();
    // The focus halfway to the circle's left edge: red there, blue near the right edge.
    out.push_back({"focal gradient", w.fws(), {{30, 40, kRed}, {88, 40, kBlue}}});
  }
  {
    SwfWriter w = writer();
    ShapeBuilder s(4);
    s.line(200, kBlue).move(0, 800, -1, -1, 1).lineTo(2000, 0);  // a 10 px line across the middle
    w.shape(1, s, 4).place2(1, 1).showFrame().end();
    out.push_back({"line style 2", w.fws(), {{50, 40, kBlue}, {50, 36, kBlue}, {50, 20, kWhite}}});
  }
  {
    SwfWriter w = writer();
    ShapeBuilder s(2);
    s.line(100, kRed).move(0, 800, -1, -1, 1).curveTo(1000, -800, 1000, 800);  // an arch through the top middle
    w.shape(1, s, 2).place2(1, 1).showFrame().end();
    out.push_back({"curved line", w.fws(), {{50, 20, kRed}, {50, 40, kWhite}}});
  }
  for (int format : {3, 4, 5}) {
    out.push_back({format == 3 ? "colour-mapped bitmap" : format == 4 ? "15-bit bitmap" : "24-bit bitmap",
                   bitmapPage(20, lossless(1, format, false)).fws(),
                   {{10, 40, kRed}, {90, 40, kBlue}}});
  }
  out.push_back({"lossless bitmap with alpha", bitmapPage(36, lossless(1, 5, true, 0)).fws(), {{10, 40, kWhite}}});
  out.push_back({"colour-mapped with alpha", bitmapPage(36, lossless(1, 3, true)).fws(), {{10, 40, kRed}, {90, 40, kBlue}}});
  {
    Bits b;
    b.u16(1);
    b.raw(swftest::encoded(bigHalves(), "PNG"));
    out.push_back({"PNG in JPEG2", bitmapPage(21, b.bytes(), 64).fws(), {{10, 40, kRed}, {90, 40, kBlue}}});
  }
  {
    Bits b;
    b.u16(1);
    b.raw(QByteArray("\xFF\xD9\xFF\xD8") + swftest::encoded(bigHalves(), "JPG"));
    out.push_back({"JPEG2 with the erroneous header", bitmapPage(21, b.bytes(), 64).fws(), {{10, 40, kRed}, {90, 40, kBlue}}});
  }
  {
    const auto [tables, image] = splitJpeg(swftest::encoded(bigHalves(), "JPG"));
    SwfWriter w = writer();
    w.tag(8, tables);
    Bits b;
    b.u16(1);
    b.raw(image);
    w.tag(6, b.bytes());
    ShapeBuilder s;
    s.bitmap(1, QTransform::fromScale(2000 / 64.0, 1600 / 64.0), 0x43).rect(0, 0, 2000, 1600);
    w.shape(2, s).place2(1, 2).showFrame().end();
    out.push_back({"DefineBits with JPEG tables", w.fws(), {{10, 40, kRed}, {90, 40, kBlue}}});
  }
  {
    const QByteArray jpeg = swftest::encoded(bigHalves(), "JPG");
    Bits b;
    b.u16(1);
    b.u32(static_cast<uint32_t>(jpeg.size()));
    b.raw(jpeg);
    QByteArray alpha(64 * 64, '\xFF');
    for (int y = 0; y < 64; ++y) alpha.replace(y * 64, 32, QByteArray(32, '\0'));  // left half clear
    b.raw(swftest::deflated(alpha));
    SwfWriter w = writer();
    w.tag(35, b.bytes());
    ShapeBuilder s;
    s.bitmap(1, QTransform::fromScale(2000 / 64.0, 1600 / 64.0), 0x43).rect(0, 0, 2000, 1600);
    w.shape(2, s).place2(1, 2).showFrame().end();
    out.push_back({"JPEG3 alpha plane", w.fws(), {{10, 40, kWhite}, {90, 40, kBlue}}});
  }
  for (int code : {10, 48, 75}) {
    SwfWriter w = writer();
    w.tag(code, code == 10 ? font1() : font23(code == 75));
    w.tag(11, twoGlyphText(2, false)).place2(1, 2).showFrame().end();
    out.push_back({"glyphs of a font", w.fws(), {{15, 35, kRed}, {55, 35, kRed}, {35, 35, kWhite}, {15, 25, kWhite}}});
  }
  {
    SwfWriter w = writer();
    w.tag(10, font1()).tag(33, twoGlyphText(2, true)).place2(1, 2).showFrame().end();
    out.push_back({"DefineText2", w.fws(), {{15, 35, kRed}}});
  }
  {
    // A sprite holding the rectangle, placed 30 px to the right.
    SwfWriter w = writer();
    ShapeBuilder s;
    s.solid(kBlue).rect(0, 0, 400, 400);
    w.shape(1, s);
    SwfWriter inner = writer();
    inner.place2(1, 1).showFrame().place2(2, 1, QTransform::fromTranslate(1000, 0)).showFrame().end();
    Bits b;
    b.u16(2);
    b.u16(2);
    b.raw(inner.tags());
    w.tag(39, b.bytes()).place2(1, 2, QTransform::fromTranslate(600, 0)).showFrame().end();
    // Only its first frame is drawn: nothing at 80 px.
    out.push_back({"sprite's first frame", w.fws(), {{40, 10, kBlue}, {10, 10, kWhite}, {90, 10, kWhite}}});
  }
  {
    // A mask over the left half clips the full-stage rectangle at the depth above it.
    SwfWriter w = writer();
    ShapeBuilder mask, body;
    mask.solid(kBlue).rect(0, 0, 1000, 1600);
    body.solid(kRed).rect(0, 0, 2000, 1600);
    w.shape(1, mask).shape(2, body).place2(1, 1, {}, 2).place2(2, 2).place2(3, 1, QTransform::fromTranslate(1400, 0));
    w.showFrame().end();
    out.push_back({"clip depth", w.fws(), {{25, 40, kRed}, {60, 40, kWhite}, {90, 40, kBlue}}});
  }
  {
    SwfWriter w = writer();
    ShapeBuilder s;
    s.solid(kWhite).rect(0, 0, 2000, 1600);
    w.shape(1, s).placeTinted(1, 1, 256, 0, 0, 256).showFrame().end();  // white times red only
    out.push_back({"colour transform", w.fws(), {{50, 40, kRed}}});
  }
  {
    SwfWriter w = writer();
    w.background(kGreen).showFrame().end();
    out.push_back({"background colour", w.fws(), {{50, 40, kGreen}}});
  }
  return out;
}

}  // namespace

TEST(SwfPlayerTest, DrawsEachSceneAtItsFixedPoints) {
  for (const Scene& scene : scenes()) {
    SCOPED_TRACE(scene.name);
    Player p;
    ASSERT_TRUE(p.open(scene.swf));
    const QImage image = p.draw();
    ASSERT_EQ(image.size(), QSize(kW, kH));
    for (const Probe& probe : scene.probes) {
      EXPECT_TRUE(near(image.pixelColor(probe.x, probe.y), probe.colour, 40)) << "at " << probe.x << "," << probe.y;
    }
    EXPECT_TRUE(p.log.isEmpty()) << p.log.join('\n').toStdString();
  }
}

TEST(SwfPlayerTest, StretchesTheStageOverTheViewPort) {
  Player p;
  ASSERT_TRUE(p.open(rectPage(3, kRed).fws()));
  const QImage image = p.draw(200, 40);  // twice as wide, half as high
  EXPECT_TRUE(near(image.pixelColor(22, 6), kRed, 10));
  EXPECT_TRUE(near(image.pixelColor(118, 24), kRed, 10));
  EXPECT_TRUE(near(image.pixelColor(124, 24), kWhite, 10));
}

namespace {

// Frame 1 a red square, frame 2 adds a blue one, frame 3 labelled "end" removes the red.
QByteArray threeFrames() {
  SwfWriter w = writer();
  ShapeBuilder red, blue;
  red.solid(kRed).rect(0, 0, 400, 400);
  blue.solid(kBlue).rect(1000, 0, 400, 400);
  w.shape(1, red).shape(2, blue).place2(1, 1).showFrame().place2(2, 2).showFrame();
  w.label("end").remove2(1).showFrame().end();
  return w.fws();
}

}  // namespace

TEST(SwfPlayerTest, EveryFrameIsAStepUnlessTheConfigurationNamesThem) {
  struct Case {
    QByteArray config;
    int steps;
  };
  for (const Case& c : {Case{"", 3}, Case{"<aniCfg></aniCfg>", 3}, Case{"<aniCfg><step frame=\"1\"/><step frame=\"end\"/></aniCfg>", 2},
                        Case{"<aniCfg><step frame=\"9\"/><step frame=\"nope\"/></aniCfg>", 3}}) {
    SCOPED_TRACE(c.config.toStdString());
    Player p;
    ASSERT_TRUE(p.open(threeFrames(), c.config, 7));
    EXPECT_EQ(p.player->GetFrameCount(), c.steps);
    EXPECT_EQ(p.player->NextAnimation(), 1);
    p.player->GotoAnimation(c.steps - 1, false);
    EXPECT_EQ(p.player->NextAnimation(), -1);
    const QImage last = p.draw();
    EXPECT_TRUE(near(last.pixelColor(5, 5), kWhite, 10));  // the red square is gone on the last frame
    EXPECT_TRUE(near(last.pixelColor(55, 5), kBlue, 10));
  }
  Player p;
  p.open(threeFrames(), "<aniCfg><step frame=\"9\"/></aniCfg>");
  EXPECT_TRUE(p.logged("names no frame")) << p.log.join('\n').toStdString();
}

// A configuration with a DTD, whose entities and attribute defaults could make it read as far
// more than it holds, or one above the size, is refused whole with a log line: every frame is a
// step, as without one. A default of 1,000 references to a 250-character entity on 200 steps
// (50 million characters as it was read) costs no more than a few copies of the configuration.
TEST(SwfPlayerTest, AConfigurationWithADtdOrAboveTheSizeIsRefused) {
  auto repeat = [](const QByteArray& piece, int times) {
    QByteArray out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
  };
  QByteArray defaults = "<!DOCTYPE aniCfg [";
  for (int i = 0; i < 20; ++i) defaults += "<!ATTLIST b x" + QByteArray::number(i) + " CDATA 'v'>";
  defaults += "]><aniCfg><step frame='2'/>" + repeat("<b/>", 400) + "</aniCfg>";
  const struct Case {
    const char* name;
    QByteArray config;
    const char* line;
  } cases[] = {
      {"an entity of 60 elements referenced 100 times",
       "<!DOCTYPE aniCfg [<!ENTITY e '" + repeat("<b/>", 60) + "'>]><aniCfg><step frame='2'/>" +
           repeat("&e;", 100) + "</aniCfg>",
       "refused"},
      {"20 attribute defaults on 400 elements", defaults, "refused"},
      {"a default frame of entities on 200 steps",
       "<!DOCTYPE aniCfg [<!ENTITY e '" + QByteArray(250, '9') + "'><!ATTLIST step frame CDATA '" +
           repeat("&e;", 1000) + "'>]><aniCfg>" + repeat("<step/>", 200) + "</aniCfg>",
       "refused"},
      {"above the size", "<aniCfg><step frame='2'/>" + QByteArray(swf::kMaxConfigBytes, ' ') + "</aniCfg>",
       "is above"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList lines;
    HeapGrowth heap;
    EXPECT_EQ(swf::stepFrames(c.config, 3, {}, [&](const QString& line) { lines << line; }),
              std::vector<int>({0, 1, 2}));
    EXPECT_EQ(lines.filter(c.line).size(), 1) << lines.join('\n').toStdString();
    if (HeapGrowth::Seen()) EXPECT_LT(heap.Peak(), 8 * c.config.size() + 65536);
  }
}

// A bad step names outside text in the log: at most 256 characters of it, counted after control
// characters are escaped, and never half an escape or half a surrogate pair.
TEST(SwfPlayerTest, ABadStepsLogLineShowsAtMost256CharactersOfItsName) {
  struct Case {
    QString frame;
    QString shown;
  };
  QString emoji;
  for (int i = 0; i < 200; ++i) emoji += QString::fromUcs4(U"\U0001F600", 1);
  const Case cases[] = {
      {QString(74, QChar(0x7F)), QStringLiteral("\\x7f").repeated(64)},
      {QString(300, QLatin1Char('a')), QString(256, QLatin1Char('a'))},
      {QString(255, QLatin1Char('a')) + QChar(0x7F), QString(255, QLatin1Char('a'))},
      {QLatin1Char('a') + emoji, QLatin1Char('a') + emoji.left(254)},
  };
  for (const Case& c : cases) {
    QStringList lines;
    const QByteArray config = "<aniCfg><step frame=\"" + c.frame.toUtf8() + "\"/></aniCfg>";
    swf::stepFrames(config, 3, {}, [&](const QString& line) { lines << line; });
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("SwfPlayer: animation step \"%1\" names no frame of the page").arg(c.shown))
        << lines[0].size();
  }
}

TEST(SwfPlayerTest, AnAnimatedStepPlaysTheFramesBetweenOnTimerTicks) {
  Player p;
  ASSERT_TRUE(p.open(threeFrames(), {}, 5));
  EXPECT_EQ(p.events.seen, QStringList({"needDraw", "open 5"}));
  p.events.seen.clear();
  p.player->GotoAnimation(2, true);
  EXPECT_EQ(p.events.seen, QStringList({"setTimer"}));
  EXPECT_TRUE(near(p.draw().pixelColor(5, 5), kRed, 10));  // still the first frame
  p.events.seen.clear();
  p.player->OnTimer();
  const QImage middle = p.draw();
  EXPECT_TRUE(near(middle.pixelColor(5, 5), kRed, 10));
  EXPECT_TRUE(near(middle.pixelColor(55, 5), kBlue, 10));
  p.player->OnTimer();
  EXPECT_EQ(p.events.seen, QStringList({"needDraw", "begin", "end", "killTimer", "needDraw"}));
  EXPECT_TRUE(near(p.draw().pixelColor(5, 5), kWhite, 10));
  p.events.seen.clear();
  p.player->OnTimer();  // no timer asked for: nothing
  EXPECT_TRUE(p.events.seen.isEmpty());
  // Back to an earlier step jumps at once; a step off the page is refused.
  p.player->GotoAnimation(0, true);
  EXPECT_EQ(p.events.seen, QStringList({"needDraw"}));
  p.player->GotoAnimation(3, false);
  EXPECT_TRUE(p.logged("animation step 3 is not on the page"));
  EXPECT_EQ(p.player->NextAnimation(), 1);
}

TEST(SwfPlayerTest, OpeningReplacesThePageAndClosingStopsTheTimer) {
  Player p;
  ASSERT_TRUE(p.open(threeFrames()));
  p.player->GotoAnimation(2, true);
  ASSERT_TRUE(p.open(rectPage(3, kBlue).fws(), {}, 2));
  EXPECT_TRUE(p.player->IsFileOpened());
  EXPECT_TRUE(p.events.seen.contains("killTimer"));
  EXPECT_EQ(p.player->GetFrameCount(), 1);
  EXPECT_TRUE(near(p.draw().pixelColor(30, 30), kBlue, 10));
  EXPECT_TRUE(p.player->ReOpenFile());
  p.player->CloseFile();
  EXPECT_FALSE(p.player->IsFileOpened());
  EXPECT_FALSE(p.player->ReOpenFile());
  EXPECT_EQ(p.player->NextAnimation(), -1);
  EXPECT_TRUE(near(p.draw().pixelColor(30, 30), kWhite, 0));  // no page: the background
  EXPECT_EQ(p.player->GetVersion(), 1);
}

TEST(SwfPlayerTest, IdenticalBytesReuseTheirParse) {
  SwfWriter w = writer();
  w.tag(12, QByteArray("\0", 1)).showFrame().end();  // actions are skipped with a line
  Player p;
  ASSERT_TRUE(p.open(w.fws()));
  ASSERT_TRUE(p.open(rectPage(1, kRed).fws()));
  ASSERT_TRUE(p.open(w.fws()));
  EXPECT_EQ(p.log.filter("tag 12 skipped").size(), 1) << p.log.join('\n').toStdString();
}

TEST(SwfPlayerTest, OpensLocalFilesOnlyByLocation) {
  QTemporaryDir dir;
  const QString path = dir.filePath("page.swf");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(rectPage(3, kRed).fws());
  file.close();
  Player p;
  EXPECT_TRUE(p.player->OpenFile(path.toUtf8().constData(), nullptr, 0));
  EXPECT_TRUE(p.player->OpenFile(QUrl::fromLocalFile(path).toString().toUtf8().constData(), nullptr, 0));
  EXPECT_FALSE(p.player->OpenFile("http://example.invalid/page.swf", nullptr, 0));
  EXPECT_FALSE(p.player->OpenFile(dir.filePath("missing.swf").toUtf8().constData(), nullptr, 0));
}

// The pages the tests write, read by an outside SWF reader (python3-yaswfp): each parses, with
// as many frames as ours finds, so the writer's bit fields are the format's and not only ours.
TEST(SwfPlayerTest, AnOutsideReaderParsesTheWrittenPages) {
  std::string input;
  std::vector<std::pair<std::string, std::size_t>> expected;
  for (const Scene& scene : scenes()) {
    corvane_test::AppendFramed(input, scene.swf.toStdString());
    const auto movie = swf::parseSwfMovie(scene.swf, {}, {});
    ASSERT_TRUE(movie);
    expected.emplace_back(scene.name, movie->frames.size());
  }
  const std::string script = std::string(corvane_test::PythonFramedReader()) +
                             "import io\n"
                             "from yaswfp import swfparser\n"
                             "for page in frames():\n"
                             "    try:\n"
                             "        tags = swfparser.SWFParser(io.BytesIO(page)).tags\n"
                             "        print('ok', sum(1 for t in tags if t.name == 'ShowFrame'))\n"
                             "    except Exception as e:\n"
                             "        print('error', repr(e))\n";
  std::string output;
  if (!corvane_test::RunPythonScript(script, input, output)) GTEST_SKIP() << "python3-yaswfp is not there";
  const QStringList lines = QString::fromStdString(output).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(static_cast<std::size_t>(lines.size()), expected.size()) << output;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(lines[static_cast<qsizetype>(i)].toStdString(), "ok " + std::to_string(expected[i].second))
        << expected[i].first;
  }
}
