// Bad pages: each gives a blank or partial page and a log line, never a crash or a read outside
// the data; the bounds drop what passes them and draw the rest.
#include <gtest/gtest.h>

#include <optional>

#include "app/documents/swf/swf_parser.h"
#include "app/documents/swf/swf_player.h"
#include "app/documents/swf/swf_renderer.h"
#include "app/documents/swf/tests/swf_scenes.h"

using namespace swfscenes;

namespace {

QByteArray validRect() {
  SwfWriter w = writer();
  ShapeBuilder s;
  s.solid(kRed).rect(0, 0, 1000, 1600).rect(1000, 0, 1000, 1600);
  w.shape(1, s).place2(1, 1).showFrame().end();
  return w.fws();
}

// The body with a tag header claiming more bytes than follow.
QByteArray tagPastEnd() {
  SwfWriter w = writer();
  ShapeBuilder s;
  s.solid(kRed).rect(0, 0, 1000, 1600);
  w.shape(1, s).place2(1, 1).showFrame();
  Bits b;
  b.u16((2 << 6) | 0x3F);
  b.u32(100000);
  b.raw("abc");
  return SwfWriter::container("FWS", w.body() + b.bytes(), false);
}

// A shape tag whose records stop in the middle, its length telling the truth.
QByteArray shapeCut() {
  ShapeBuilder s;
  s.solid(kRed).rect(0, 0, 1000, 1600).rect(1000, 0, 1000, 800);
  Bits b;
  b.u16(1);
  b.rect(0, 2000, 0, 1600);
  QByteArray styles = s.withStyles();
  b.raw(styles.left(styles.size() - 4));
  SwfWriter w = writer();
  w.tag(32, b.bytes()).place2(1, 1).showFrame().end();
  return w.fws();
}

QByteArray hugeLossless() {
  Bits b;
  b.u16(1);
  b.u8(5);
  b.u16(65535);
  b.u16(65535);
  b.raw(swftest::deflated(QByteArray(1024, '\0')));
  return bitmapPage(20, b.bytes()).fws();
}

QByteArray shortLossless() {
  QByteArray tag = lossless(1, 5, false);
  tag.chop(10);
  return bitmapPage(20, tag).fws();
}

QByteArray nestedSprites(int levels) {
  SwfWriter w = writer();
  ShapeBuilder s;
  s.solid(kBlue).rect(0, 0, 2000, 1600);
  w.shape(1, s);
  for (int level = 0; level < levels; ++level) {
    SwfWriter inner = writer();
    inner.place2(1, level + 1).showFrame().end();
    Bits b;
    b.u16(level + 2);
    b.u16(1);
    b.raw(inner.tags());
    w.tag(39, b.bytes());
  }
  w.place2(1, levels + 1).showFrame().end();
  return w.fws();
}

struct Bad {
  const char* name;
  QByteArray swf;
  bool opens;
  const char* logLine;
  std::optional<QColor> atCentre;  // what the page shows at (25, 40), where fixed
};

std::vector<Bad> badPages() {
  const QByteArray good = validRect();
  QByteArray cws;
  {
    SwfWriter w = writer();
    ShapeBuilder s;
    s.solid(kRed).rect(0, 0, 2000, 1600);
    w.shape(1, s).place2(1, 1).showFrame().end();
    cws = w.cws();
  }
  QByteArray longInflate = cws;
  longInflate[4] = 30;  // declares fewer bytes than inflate to: the rest is not read
  QByteArray lengthBeyond = good;
  lengthBeyond[5] = 0x7F;  // declares more bytes than the page has
  return {
      {"too short", "FWS\x0a", false, "too short", kWhite},
      {"not SWF", QByteArray("GIF89a") + QByteArray(40, 'x'), false, "not SWF", kWhite},
      {"LZMA container", QByteArray("ZWS\x0d") + QByteArray(40, '\0'), false, "ZWS", kWhite},
      {"header cut", SwfWriter::container("FWS", QByteArray("\x78", 1), false), false, "cut short", kWhite},
      {"length past 64 MiB", lengthBeyond.left(4) + QByteArray("\xFF\xFF\xFF\x7F", 4) + lengthBeyond.mid(8), false,
       "declares", kWhite},
      {"tag past the end", tagPastEnd(), true, "runs past the end", kRed},
      {"shape cut", shapeCut(), true, "cut short", kRed},
      {"short inflate", cws.left(cws.size() - 12), true, "ends early", std::nullopt},
      {"long inflate", longInflate, true, "", kWhite},
      {"image of 65535 x 65535", hugeLossless(), true, "pixel bound", kWhite},
      {"lossless pixels cut", shortLossless(), true, "cut short", kWhite},
      {"sprites 12 deep", nestedSprites(12), true, "nested past 8", kWhite},
      {"sprites 8 deep", nestedSprites(7), true, "", kBlue},
  };
}

}  // namespace

TEST(SwfBadPageTest, GivesABlankOrPartialPageAndALogLine) {
  for (const Bad& bad : badPages()) {
    SCOPED_TRACE(bad.name);
    QStringList log;
    auto player = CreateSwfPlayer([&](const QString& line) { log << line; });
    EXPECT_EQ(player->OpenFile(bad.swf.constData(), static_cast<uint32_t>(bad.swf.size()), nullptr, 0, 0), bad.opens);
    player->SetViewPort(0, 0, kW, kH);
    player->SetBkColor(255, 255, 255);
    player->Draw(nullptr);
    const QImage image = player->DrawnImage();
    ASSERT_EQ(image.size(), QSize(kW, kH));
    if (bad.atCentre) EXPECT_EQ(image.pixelColor(25, 40), *bad.atCentre);
    if (*bad.logLine) {
      EXPECT_EQ(log.filter(bad.logLine).size(), 1) << log.join('\n').toStdString();
    }
  }
}

TEST(SwfBadPageTest, EdgeAndCharacterBoundsDropTheRest) {
  SwfWriter w = writer();
  for (int id = 1; id <= 5; ++id) {
    ShapeBuilder s;
    s.solid(kRed).rect((id - 1) * 400, 0, 400, 1600);  // four edges each
    w.shape(id, s).place2(id, id);
  }
  w.showFrame().end();
  struct Case {
    swf::SwfLimits limits;
    const char* line;
  };
  swf::SwfLimits edges, characters;
  edges.maxEdges = 10;  // two shapes and a half
  characters.maxCharacters = 3;
  for (const Case& c : {Case{edges, "edges past"}, Case{characters, "characters past"}}) {
    QStringList log;
    auto movie = swf::parseSwfMovie(w.fws(), c.limits, [&](const QString& line) { log << line; });
    ASSERT_TRUE(movie);
    EXPECT_EQ(log.filter(c.line).size(), 1) << log.join('\n').toStdString();
    const QImage image = swf::renderSwfFrame(*movie, 0, QSize(kW, kH), kWhite, c.limits, {});
    EXPECT_EQ(image.pixelColor(5, 40), kRed);
    EXPECT_EQ(image.pixelColor(30, 40), kRed);
    EXPECT_EQ(image.pixelColor(70, 40), kWhite);
    EXPECT_EQ(image.pixelColor(95, 40), kWhite);
  }
}
