/*
 * Checks the helpers beneath a share: coordinate mirroring, point and pixel conversion, scaling
 * and cropping of pictures, and the list of windows with its filters. They are called as static
 * functions, without starting a share, and take their input from the fake screens and the fake
 * window server. Each test therefore sets up its screens or windows first and then calls the
 * helpers. The failure answers matter as much as the results, since they differ by helper: a null
 * picture, an empty rectangle, -1 or no list at all.
 */
#include <unistd.h>

#include "app/sharing/qv_screen_window_infos.h"
#include "app/sharing/tests/sharing_fixture.h"

namespace sharing_test {
namespace {

using platform::Point;
using platform::Rect;

TEST_F(SharingTest, ConversionsMirrorAboutThePrimaryScreen) {
  // A second screen left of and above the primary is mirrored with the primary's height all the same.
  peltrix_test::FakeScreens two({peltrix_test::fakeScreen(0, 0, 1440, 900), peltrix_test::fakeScreen(-800, 900, 800, 600)});
  struct PointCase {
    Point in, out;
  };
  // A point mirrors as a pixel row, y to 899 - y, so 0 gives 899 and 900, just above the primary
  // screen, gives -1.
  for (const PointCase& c : {PointCase{{100, 0}, {100, 899}}, PointCase{{100, 900}, {100, -1}}})
    EXPECT_EQ(QVDesktopEngine::carbonPointForCocoaPoint(c.in), c.out);
  struct RectCase {
    Rect in, out;
  };
  // A rectangle mirrors by its edges, y to 900 - (y + height): 900 - (100 + 50) = 750, and for the
  // second screen 900 - (900 + 600) = -600. The x and the size stay.
  for (const RectCase& c : {RectCase{{0, 0, 1440, 900}, {0, 0, 1440, 900}}, RectCase{{10, 100, 200, 50}, {10, 750, 200, 50}},
                            RectCase{{-800, 900, 800, 600}, {-800, -600, 800, 600}}}) {
    EXPECT_EQ(QVDesktopEngine::flippedScreenBoundsToBounds(c.in), c.out);
    // The mirroring is its own inverse, so the one function serves both directions.
    EXPECT_EQ(QVDesktopEngine::flippedScreenBoundsToBounds(c.out), c.in);
  }
  // With no screen there is no height to mirror about: a point becomes the zero point, but a
  // rectangle comes back unchanged.
  peltrix_test::FakeScreens none({});
  EXPECT_EQ(QVDesktopEngine::carbonPointForCocoaPoint({5, 5}), Point());
  EXPECT_EQ(QVDesktopEngine::flippedScreenBoundsToBounds({1, 2, 3, 4}), Rect(1, 2, 3, 4));
}

TEST_F(SharingTest, PointsBecomePixelsThroughTheRatioAndScalingFloors) {
  peltrix_test::FakeScreens retina({peltrix_test::fakeScreen(0, 0, 1440, 900, 2)});
  EXPECT_EQ(QVDesktopEngine::pixelsOfGlobalRect(Rect(10, 20, 100, 50)), QRect(20, 40, 200, 100));
  EXPECT_EQ(QVDesktopEngine::globalRectOfPixels(QRect(20, 40, 200, 100)), Rect(10, 20, 100, 50));
  const QImage image(1000, 500, QImage::Format_RGB32);
  EXPECT_EQ(QVDesktopEngine::createScaleImageRefWithCGImage(image, 0.5).size(), QSize(500, 250));
  // The height, 500 x 0.001 = 0.5, floors to 0, and a picture without rows is returned as null.
  EXPECT_TRUE(QVDesktopEngine::createScaleImageRefWithCGImage(image, 0.001).isNull());
  EXPECT_TRUE(QVDesktopEngine::createScaleImageRefWithCGImage(image, 0).isNull());
  server.addWindow(3, QImage(100, 80, QImage::Format_RGB32), QRect(0, 0, 100, 80));
  // The region is clipped to the 100 x 80 window: from (90, 70) just 10 x 10 of the 50 x 50
  // remain. One wholly outside gives a null picture.
  EXPECT_EQ(QVDesktopEngine::captureImageOfWindowRegionOfWindow(3, QRect(90, 70, 50, 50)).size(), QSize(10, 10));
  EXPECT_TRUE(QVDesktopEngine::captureImageOfWindowRegionOfWindow(3, QRect(200, 200, 5, 5)).isNull());
}

TEST_F(SharingTest, TheWindowListFiltersByFlagsFrontToBack) {
  const int32_t me = static_cast<int32_t>(getpid());
  struct Entry {
    uint32_t number;
    int32_t level, pid;
  };
  // Window 4 lies one level above the dock's, to show that the filter stops at the dock's own
  // level; window 5 belongs to this process.
  const Entry entries[] = {{1, platform::kDesktopWindowLevel, 50}, {2, platform::kDockWindowLevel, 50},
                           {3, platform::kStatusWindowLevel, 50},  {4, platform::kDockWindowLevel + 1, 50},
                           {5, platform::kNormalLevel, me},         {6, platform::kFloatingWindowLevel, 50}};
  for (const Entry& e : entries) {
    platform::FakeWindowServer::Window& w = server.addWindow(e.number, QImage(), QRect(0, 0, 10, 10));
    w.info.level = e.level;
    w.info.ownerPID = e.pid;
  }
  auto numbers = [](long flags) {
    QList<uint32_t> out;
    const auto list = QVScreenWindowInfos::arrayWindowInfosWithFlags(flags);
    for (const auto& entry : *list) out << entry->windowNumber;
    return out;
  };
  // The window added last is frontmost, hence the reversed numbers. Flag 1 drops the desktop, dock
  // and status levels (1, 2 and 3); adding flag 2 also drops this process's window 5.
  EXPECT_EQ(numbers(0), (QList<uint32_t>{6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(numbers(1), (QList<uint32_t>{6, 5, 4}));
  EXPECT_EQ(numbers(3), (QList<uint32_t>{6, 4}));
  server.listAvailable = false;
  // An unavailable list is no value, which a caller can tell from an empty list. The pid lookup
  // then gives -1 even for window 5, which was added above.
  EXPECT_FALSE(QVScreenWindowInfos::arrayWindowInfosWithFlags(0).has_value());
  EXPECT_EQ(QVScreenWindowInfos::windowPidWithWindowNumber(5), -1);
  EXPECT_EQ(QVScreenWindowInfos::screenRectWithWindowNumber(99), Rect());
}

TEST_F(SharingTest, TransparencyIsSampledOnceAndOpaquePicturesNeverAre) {
  QImage clear(40, 40, QImage::Format_ARGB32_Premultiplied);
  clear.fill(Qt::transparent);
  QImage dot = clear;
  for (int y = 15; y < 25; ++y)
    for (int x = 15; x < 25; ++x) dot.setPixel(x, y, qRgba(255, 255, 255, 255));  // one sample's cell
  QImage opaque(40, 40, QImage::Format_RGB32);
  opaque.fill(Qt::black);
  // One opaque 10 x 10 block is enough to make a picture count as visible. A format without alpha
  // is opaque even when black, and a null picture does not count as transparent.
  EXPECT_TRUE(QVScreenWindowInfos::isImageAllTransparent(clear));
  EXPECT_FALSE(QVScreenWindowInfos::isImageAllTransparent(dot));
  EXPECT_FALSE(QVScreenWindowInfos::isImageAllTransparent(opaque));
  EXPECT_FALSE(QVScreenWindowInfos::isImageAllTransparent(QImage()));

  server.addWindow(8, clear, QRect(0, 0, 40, 40), "clear");
  QVScreenWindowInfos::Ref entry = QVScreenWindowInfos::windowInfosWithDictionary(server.window(8)->info);
  EXPECT_TRUE(entry->isFullyTransparent());
  // Asked twice on purpose: the entry keeps its first answer, so the server is asked for the
  // window's picture once.
  EXPECT_TRUE(entry->isFullyTransparent());
  EXPECT_EQ(server.windowCaptures, 1);
  // A default window info makes no entry, so callers must expect a null pointer here.
  EXPECT_EQ(QVScreenWindowInfos::windowInfosWithDictionary(platform::WindowInfo()), nullptr);
}

}  // namespace
}  // namespace sharing_test
