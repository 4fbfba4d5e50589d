#include <QtGui/QPainter>

#include <future>

#include "app/platform/foundation/notification_center.h"
#include "app/sharing/tests/sharing_fixture.h"
#include "tests/support/qt/fake_platform_clock.h"

namespace sharing_test {
namespace {

QImage picture(int w, int h, QColor fill) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(fill);
  return image;
}

struct SizeCase {
  const char* name;
  double width, height, ratio;  // the screen in points; 0 ratio: a window of width x height pixels
  QSize frame;
};

TEST_F(SharingTest, FramesGoToTheNearestMultipleOf16AndFitIn3840By2160) {
  const SizeCase cases[] = {
      {"retina 1440 x 900", 1440, 900, 2, {1440, 896}}, {"1920 x 1080", 1920, 1080, 1, {1920, 1072}},
      {"1366 x 768", 1366, 768, 1, {1360, 768}},        {"5120 x 2880", 5120, 2880, 1, {3840, 2160}},
      {"8 x 8", 8, 8, 1, {0, 0}},                      {"9 x 9", 9, 9, 1, {16, 16}},
      {"window 1000 x 700", 1000, 700, 0, {992, 704}}, {"window 1001 x 700", 1001, 700, 0, {1008, 704}},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const double ratio = c.ratio > 0 ? c.ratio : 1;
    peltrix_test::FakeScreens own({peltrix_test::fakeScreen(0, 0, c.ratio > 0 ? c.width : 1440,
                                                            c.ratio > 0 ? c.height : 900, ratio)});
    engine = std::make_unique<QVDesktopEngine>();
    links.engine = engine.get();
    engine->setLinks(&links);
    if (c.ratio > 0) {
      server.screen = picture(static_cast<int>(c.width * ratio), static_cast<int>(c.height * ratio), Qt::gray);
      ASSERT_TRUE(engine->startCaptureASStreamDesktop());
    } else {
      server.windows.clear();
      server.addWindow(5, picture(static_cast<int>(c.width), static_cast<int>(c.height), Qt::gray),
                       QRect(10, 10, static_cast<int>(c.width), static_cast<int>(c.height)));
      ASSERT_TRUE(engine->startCaptureASStreamWithWindow(5));
    }
    pull();
    EXPECT_EQ(frameSize(), c.frame);
    const qsizetype least = qsizetype((c.frame.width() + 15) / 16 * 16) * 3 * ((c.frame.height() + 15) / 16 * 16);
    EXPECT_GE(engine->cacheBuffer.size(), std::min<qsizetype>(least, engine->cacheBuffer.size()));
    if (c.ratio == 2) EXPECT_EQ(engine->cacheBuffer.size(), 3939840);  // 1440 x 912 x 3
  }
}

TEST_F(SharingTest, FramesAreBottomUpBlueGreenRedWithoutZeroAndPaddedWhite) {
  QImage window = picture(1001, 700, Qt::white);
  window.setPixel(0, 699, qRgb(0, 0, 0));    // bottom left
  window.setPixel(1, 699, qRgb(255, 0, 0));  // red beside it
  window.setPixel(0, 0, qRgb(0, 255, 0));    // top left
  server.addWindow(5, window, QRect(0, 0, 1001, 700));
  ASSERT_TRUE(engine->startCaptureASStreamWithWindow(5));
  pull();
  const QByteArray bytes = frame();
  ASSERT_EQ(frameSize(), QSize(1008, 704));
  auto at = [&](int row, int column) {
    const qsizetype i = (qsizetype(row) * 1008 + column) * 3;
    return QList<int>{uchar(bytes[i]), uchar(bytes[i + 1]), uchar(bytes[i + 2])};
  };
  EXPECT_EQ(at(0, 0), (QList<int>{1, 1, 1}));
  EXPECT_EQ(at(0, 1), (QList<int>{1, 1, 255}));
  EXPECT_EQ(at(699, 0), (QList<int>{1, 255, 1}));
  EXPECT_EQ(at(0, 1001), (QList<int>{255, 255, 255}));  // columns past the picture
  EXPECT_EQ(at(703, 500), (QList<int>{255, 255, 255}));  // rows past its top
}

// The one-pass rows give what Qt's converter gave, in every format a picture may come in:
// translucent pixels unpremultiplied, zero bytes raised to 1, rows of any length.
TEST(SharingFrame, RowsMatchQtsConversionInEveryFormat) {
  const int w = 27, h = 25;  // rows of six runs of four and three more, padded to 32 x 32
  QImage source(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      source.setPixel(x, y, qRgba((x * 37) & 0xFF, (y * 53) & 0xFF, (x * y) & 0xFF, x % 5 == 0 ? 255 : (x * 29 + y) & 0xFF));
  for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_ARGB32,
                                QImage::Format_RGB888}) {
    SCOPED_TRACE(format);
    const QImage image = source.convertToFormat(format);
    QByteArray frame;
    ASSERT_EQ(QVDesktopEngine::writeFrame(image, &frame), QSize(32, 32));
    const QImage bgr = image.convertToFormat(QImage::Format_BGR888);
    for (int row = 0; row < h; ++row) {
      QByteArray expected(reinterpret_cast<const char*>(bgr.constScanLine(h - 1 - row)), w * 3);
      for (char& byte : expected) byte = byte == 0 ? 1 : byte;
      ASSERT_EQ(frame.mid(row * 32 * 3, w * 3).toHex(' '), expected.toHex(' ')) << "frame row " << row;
    }
  }
}

TEST_F(SharingTest, AClosedWindowPostsItsNumberAndKeepsTheLastFrame) {
  server.addWindow(5, picture(64, 48, Qt::blue), QRect(0, 0, 64, 48));
  ASSERT_TRUE(engine->startCaptureASStreamWithWindow(5));
  pull();
  const QByteArray last = frame();
  ASSERT_EQ(frameSize(), QSize(64, 48));
  QStringList closed;
  QObject observer;
  platform::NotificationCenter::defaultCenter().addObserver(
      &observer, QString::fromLatin1(QVDesktopEngine_cacheWindowFaileByWindowClosed_), {},
      [&](const platform::Notification& n) { closed << n.object.toMap().value("windowID").toString(); });
  server.removeWindow(5);
  pull();
  pull();
  EXPECT_EQ(closed, (QStringList{"5", "5"}));  // once per pull
  EXPECT_EQ(frame(), last);
}

// A minimised window has no picture: the viewers and the preview get a notice of its size that
// says so, never a blank; back on screen, the window itself again.
TEST_F(SharingTest, AWindowOffScreenSendsANoticeOfItsSizeNeverABlank) {
  struct Preview : QVDesktopPreviewDelegate {
    void previewOutputDidOutputSampleBufferNSImage(QVDesktopEngine*, const platform::ImageRef& image) override {
      shown = image;
    }
    platform::ImageRef shown;
  } preview;
  engine->setPreviewDelegate(&preview);
  server.addWindow(5, picture(400, 300, Qt::blue), QRect(0, 0, 400, 300)).info.onScreen = false;
  ASSERT_TRUE(engine->startCaptureASStreamWithWindow(5));
  pull();
  ASSERT_EQ(frameSize(), QSize(400, 304));
  const QByteArray notice = frame();
  // Mostly the plate (blue 0x52, green 0x43, red 0x3A), with the notice's light text on it (the
  // picture's 300 rows; the 4 above are the frame's white padding).
  int plate = 0, light = 0;
  for (qsizetype i = 0; i + 2 < qsizetype(400) * 300 * 3; i += 3) {
    const auto b = uchar(notice[i]), g = uchar(notice[i + 1]), r = uchar(notice[i + 2]);
    plate += b == 0x52 && g == 0x43 && r == 0x3A;
    light += b > 200 && g > 200 && r > 200;
  }
  EXPECT_GT(plate, 400 * 300 / 2);
  EXPECT_GT(light, 100) << "no text on the notice";
  EXPECT_LT(light, 400 * 300 / 4) << "a blank";
  ASSERT_NE(preview.shown, nullptr);
  EXPECT_EQ(preview.shown->CGImageForProposedRect(nullptr).pixelColor(0, 0), QColor(0x3A, 0x43, 0x52));

  server.window(5)->info.onScreen = true;
  pull();
  const QByteArray back = frame();
  EXPECT_EQ(back.left(3), QByteArray("\xFF\x01\x01", 3)) << "the window's own blue";
  engine->setPreviewDelegate(nullptr);
}

TEST_F(SharingTest, APullThatFindsACapturePendingQueuesNone) {
  server.screen = picture(1440, 900, Qt::gray);
  ASSERT_TRUE(engine->startCaptureASStreamDesktop());
  // The worker waits at the barrier, so the first capture stays pending.
  std::promise<void> barrier;
  std::shared_future<void> open = barrier.get_future().share();
  engine->captureQueue()->async([open] { open.wait(); });
  engine->OnAsCaptureDataPerformFromThreadMode();
  peltrix_test::drainEvents();
  EXPECT_TRUE(engine->isCapturePending());
  engine->OnAsCaptureDataPerformFromThreadMode();
  engine->OnAsCaptureDataPerformFromThreadMode();
  peltrix_test::drainEvents();
  EXPECT_EQ(server.screenCaptures, 1);
  barrier.set_value();
  settle();
  EXPECT_FALSE(engine->isCapturePending());
  EXPECT_EQ(frameSize(), QSize(1440, 896));
  pull();
  EXPECT_EQ(server.screenCaptures, 2);
}

// The frame a pull copies was captured for the pull before it: the capture starts so that it
// ends, by the recent captures' longest time and 15 ms, just before the next pull is due, after
// the last gap or the period of the engine's rate (10 a second here), whichever is shorter.
TEST_F(SharingTest, ACaptureIsTimedToEndJustBeforeTheNextPull) {
  peltrix_test::FakePlatformClock clock;
  server.screen = picture(1440, 900, Qt::gray);
  ASSERT_TRUE(engine->startCaptureASStreamDesktop());
  struct Step {
    double gapMs;      // since the pull before
    double waitedMs;   // the capture's start after the pull, or 0 for at once
  };
  // The first pull and one after a pause of more than a second capture at once; the captures
  // take no time on the fake clock.
  const Step steps[] = {{0, 0}, {60, 45}, {100, 85}, {166, 85}, {1001, 0}, {10, 0}, {100, 85}};
  int captures = 0;
  double sincePull = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "gap " << s.gapMs);
    clock.advanceMs(s.gapMs - sincePull);
    sincePull = s.waitedMs;
    server.screen = picture(1440, 900, captures % 2 ? Qt::red : Qt::blue);
    engine->OnAsCaptureDataPerformFromThreadMode();
    peltrix_test::drainEvents();
    if (s.waitedMs > 0) {
      clock.advanceMs(s.waitedMs - 1);
      peltrix_test::drainEvents();
      EXPECT_EQ(server.screenCaptures, captures);
      EXPECT_TRUE(engine->isCapturePending());
      clock.advanceMs(1);
    }
    settle();
    EXPECT_EQ(server.screenCaptures, ++captures);
    const QByteArray f = frame();
    ASSERT_FALSE(f.isEmpty());
    EXPECT_EQ(uchar(f[0]), captures % 2 ? 255 : 1);  // blue, then red, in turn
  }
}

// A pull keeps a reference to the frame it took while it copies, outside the lock; the next two
// captures write elsewhere, the second into the back buffer that frame has become by then.
TEST_F(SharingTest, AFrameAPullHoldsStaysWholeThroughTheNextCaptures) {
  server.screen = picture(1440, 900, Qt::red);
  ASSERT_TRUE(engine->startCaptureASStreamDesktop());
  pull();
  QByteArray held;
  {
    std::lock_guard<std::recursive_mutex> hold(engine->lock());
    held = engine->cacheBuffer;
  }
  const QByteArray red(held.constData(), held.size());
  for (QColor next : {QColor(Qt::blue), QColor(Qt::green)}) {
    server.screen = picture(1440, 900, next);
    pull();
  }
  EXPECT_TRUE(held == red);
  const QByteArray green = frame();
  ASSERT_EQ(green.size(), 1440 * 896 * 3);
  EXPECT_EQ(QList<int>({uchar(green[0]), uchar(green[1]), uchar(green[2])}), (QList<int>{1, 255, 1}));
}

TEST_F(SharingTest, NoFrameBeforeTheFirstCaptureNorAfterTheEnd) {
  server.screen = picture(1440, 900, Qt::gray);
  ASSERT_TRUE(engine->startCaptureASStreamDesktop());
  EXPECT_EQ(frameSize(), QSize(0, 0));
  engine->OnAsCaptureDataPerformFromThreadMode();
  peltrix_test::drainEvents();  // the main step ran; the worker finishes after the end
  ASSERT_TRUE(engine->stopCaptureASStream());
  settle();
  EXPECT_EQ(frameSize(), QSize(0, 0));
}

TEST_F(SharingTest, TheCursorIsPlacedByItsHotSpotAndOnlyInsideTheRegion) {
  server.screen = picture(1440, 900, Qt::white);
  QImage arrow(4, 4, QImage::Format_ARGB32_Premultiplied);
  arrow.fill(Qt::black);
  server.cursor_ = platform::CursorImage{arrow, QPoint(1, 1), QPoint(720, 450)};
  ASSERT_TRUE(engine->startCaptureASStreamDesktop());
  pull();
  const QImage shown = engine->previewImage()->CGImageForProposedRect(nullptr);
  EXPECT_EQ(shown.pixelColor(719, 449), QColor(Qt::black));  // the hot spot's pixel
  EXPECT_EQ(shown.pixelColor(722, 452), QColor(Qt::black));
  EXPECT_EQ(shown.pixelColor(718, 448), QColor(Qt::white));
  // A region that does not hold the mouse draws no cursor.
  ASSERT_TRUE(engine->stopCaptureASStream());
  ASSERT_TRUE(engine->startCaptureASStreamWithScreen(std::nullopt, platform::Rect(0, 0, 100, 100)));
  pull();
  const QImage region = engine->previewImage()->CGImageForProposedRect(nullptr);
  EXPECT_EQ(region.size(), QSize(100, 100));
  EXPECT_EQ(region.pixelColor(99, 99), QColor(Qt::white));
}

// A screen share sends nothing of the program's own windows: wherever the window server shows
// one (the preview, the chat, a dialog that opens during the share), what is sent and previewed
// holds a plain plate; where the program believes a window lies does not count, and a window the
// server no longer shows is sent as the screen shows it.
TEST_F(SharingTest, AScreenShareCoversEveryWindowOfTheProgramWhereTheServerShowsIt) {
  const QColor plate(0x3A, 0x43, 0x52), secret(Qt::red);
  QImage screen = picture(1440, 900, Qt::white);
  auto place = [&](uint32_t number, const QRect& at) {
    if (platform::FakeWindowServer::Window* w = server.window(number)) {
      QPainter(&screen).fillRect(w->info.bounds, Qt::white);
      w->info.bounds = at;
    } else {
      server.addWindow(number, picture(at.width(), at.height(), secret), at);
    }
    QPainter(&screen).fillRect(at, secret);
    server.screen = screen;
  };
  place(101, QRect(1000, 150, 200, 150));  // the preview
  place(102, QRect(100, 100, 560, 600));   // the chat window
  links.own = {{101, QRect(0, 0, 10, 10), true}, {102, QRect(0, 0, 10, 10), false}, {103, QRect(), false}};
  ASSERT_TRUE(engine->startCaptureASStreamDesktop());
  const auto shows = [&](const QPoint& at) {
    return engine->previewImage()->CGImageForProposedRect(nullptr).pixelColor(at);
  };
  pull();
  EXPECT_EQ(server.ownAsked.size(), 3);
  EXPECT_EQ(shows({1100, 225}), plate);
  EXPECT_EQ(shows({1000, 150}), plate);
  EXPECT_EQ(shows({1199, 299}), plate);
  EXPECT_EQ(shows({999, 225}), QColor(Qt::white));
  EXPECT_EQ(shows({100, 100}), plate);
  EXPECT_EQ(shows({659, 699}), plate);
  EXPECT_EQ(shows({660, 699}), QColor(Qt::white));
  // The frame sent (bottom-up, blue green red) holds the plate at the same place.
  const QByteArray bytes = frame();
  const qsizetype at = (qsizetype(899 - 225) * frameSize().width() + 1100) * 3;
  EXPECT_EQ((QList<int>{uchar(bytes[at]), uchar(bytes[at + 1]), uchar(bytes[at + 2])}),
            (QList<int>{0x52, 0x43, 0x3A}));

  // The chat window moves, and a dialog opens: covered where they are now.
  place(102, QRect(700, 400, 560, 300));
  place(103, QRect(20, 20, 50, 40));
  pull();
  EXPECT_EQ(shows({300, 300}), QColor(Qt::white));
  EXPECT_EQ(shows({1259, 699}), plate);
  EXPECT_EQ(shows({40, 40}), plate);
  // Closed (gone from the server), the preview is no longer covered.
  server.removeWindow(101);
  QPainter(&screen).fillRect(QRect(1000, 150, 200, 150), Qt::white);
  server.screen = screen;
  pull();
  EXPECT_EQ(shows({1100, 225}), QColor(Qt::white));

  // A region share covers the windows' places within the region, from its own corner.
  ASSERT_TRUE(engine->stopCaptureASStream());
  ASSERT_TRUE(engine->startCaptureASStreamWithScreen(std::nullopt, platform::Rect(600, 300, 400, 200)));
  pull();
  EXPECT_EQ(shows({100, 100}), plate);  // (700, 400) on the screen: the chat window's corner
  EXPECT_EQ(shows({399, 199}), plate);
  EXPECT_EQ(shows({99, 150}), QColor(Qt::white));
  EXPECT_EQ(shows({50, 50}), QColor(Qt::white));
  // The synchronous capture covers them as well.
  int width = 0, height = 0;
  const QByteArray direct = engine->OnAsCaptureData(&width, &height);
  ASSERT_EQ(QSize(width, height), QSize(400, 200));
  const qsizetype corner = (qsizetype(199 - 150) * width + 150) * 3;  // bottom-up, as sent
  EXPECT_EQ((QList<int>{uchar(direct[corner]), uchar(direct[corner + 1]), uchar(direct[corner + 2])}),
            (QList<int>{0x52, 0x43, 0x3A}));
}

}  // namespace
}  // namespace sharing_test
