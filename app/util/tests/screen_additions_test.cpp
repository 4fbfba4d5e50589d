/*
 * Checks screen geometry, window and view state, scale arithmetic and bitmap packing without
 * depending on a real desktop. FakeScreens supplies the screen list that Screen::screens() then
 * reports, and overrides supply the pointer position and the application's active state. The
 * overrides are shared state, so the test that sets them clears them again with std::nullopt. In
 * these coordinates y grows upwards, and a rectangle does not include its right edge.
 */
#include <gtest/gtest.h>

#include <QtCore/QSizeF>

#include <memory>
#include <vector>

#include "app/platform/appkit/application.h"
#include "app/platform/appkit/event.h"
#include "app/platform/appkit/view.h"
#include "app/platform/appkit/window.h"
#include "app/util/screen_additions.h"
#include "tests/support/qt/fake_screens.h"
#include "tests/support/qt/qt_printers.h"

namespace {

using platform::Point;
using platform::Rect;
using platform::Screen;
using platform::Size;
using peltrix_test::fakeScreen;
using peltrix_test::FakeScreens;

TEST(NSScreenAdditions, RetinaAnswersFromTheDeviceResolution) {
  auto with_resolution = [](QSizeF dpi) {
    platform::ScreenInfo info = fakeScreen(0, 0, 100, 100);
    info.extra.insert(QString::fromLatin1(platform::kDeviceResolutionKey), dpi);
    return info;
  };
  FakeScreens screens({with_resolution({72, 72}), with_resolution({144, 144}), with_resolution({144, 72}),
                       with_resolution({0, 0}), fakeScreen(0, 0, 10, 10, 2)});
  const QList<Screen> all = Screen::screens();
  // The answer has three values: 0 for no, 1 for yes and -1 for unknown. One axis at 144 is enough
  // for yes, as the 144 by 72 screen shows, while a zero resolution or a null screen gives -1.
  EXPECT_EQ(NSScreenAdditions::isRetinaDisplayOfScreen(&all[0]), 0);
  EXPECT_EQ(NSScreenAdditions::isRetinaDisplayOfScreen(&all[1]), 1);
  EXPECT_EQ(NSScreenAdditions::isRetinaDisplayOfScreen(&all[2]), 1);
  EXPECT_EQ(NSScreenAdditions::isRetinaDisplayOfScreen(&all[3]), -1);
  EXPECT_EQ(NSScreenAdditions::isRetinaDisplayOfScreen(nullptr), -1);
  EXPECT_TRUE(NSScreenAdditions::isRetinaDisplay(all[3]));  // -1 reads as YES
  EXPECT_FALSE(NSScreenAdditions::isRetinaDisplay(all[0]));
  // This screen was given no explicit resolution; its scale ratio is applied to the base of 72, so
  // 2 * 72 = 144.
  EXPECT_EQ(NSScreenAdditions::deviceResolutionOfScreen(&all[4]), (Size{144, 144}));  // ratio 2
  EXPECT_EQ(NSScreenAdditions::deviceSizeOfScreen(&all[4]), (Size{10, 10}));
  EXPECT_EQ(NSScreenAdditions::deviceSizeOfScreen(nullptr), Size());
  // Display ids count from 1, so here each is the screen's index plus one.
  EXPECT_EQ(NSScreenAdditions::displayID(all[0]), 1u);
  EXPECT_EQ(NSScreenAdditions::displayID(all[4]), 5u);
  EXPECT_TRUE(NSScreenAdditions::hasMenuBar(all[0]));
  EXPECT_FALSE(NSScreenAdditions::hasMenuBar(all[1]));
}

TEST(NSScreenAdditions, ClampingUnionProbesAndTheDock) {
  platform::ScreenInfo docked = fakeScreen(1440, 0, 1024, 768);
  // The visible area starts 60 above the bottom and is 768 - 60 = 708 high, so its top edge still
  // meets the top of the frame.
  docked.visibleFrame = Rect(1440, 60, 1024, 708);  // a dock at the bottom
  platform::ScreenInfo side = fakeScreen(-800, 0, 800, 600);
  side.visibleFrame = Rect(-750, 0, 750, 600);  // a dock at the left
  FakeScreens screens({fakeScreen(0, 0, 1440, 900), docked, side});
  const QList<Screen> all = Screen::screens();
  struct Clamp { Point in; Point out; };
  // Coordinates are cut to whole numbers and held within the screen: -5.7 becomes 0, 20.2 becomes
  // 20, 2000 stops at the width 1440, and 1439.9 becomes 1439 without rounding up.
  for (const Clamp& c : {Clamp{{-5.7, 20.2}, {0, 20}}, Clamp{{2000, 1000}, {1440, 900}}, Clamp{{1439.9, 899.9}, {1439, 899}}}) {
    EXPECT_EQ(NSScreenAdditions::convertFromPoint(c.in, &all[0]), c.out) << platform::stringFromPoint(c.in).toStdString();
  }
  EXPECT_EQ(NSScreenAdditions::convertFromPoint({5, 5}, nullptr), Point());
  // The left edge is -800 and the right edge 1440 + 1024 = 2464, which makes a width of 3264; the
  // height comes from the tallest screen, 900.
  EXPECT_EQ(NSScreenAdditions::unionAllScreensFrame(), Rect(-800, 0, 3264, 900));
  EXPECT_FALSE(NSScreenAdditions::hasDockBar(all[0]));  // the visible frame is the whole frame (menu bar 0)
  EXPECT_TRUE(NSScreenAdditions::hasDockBar(all[1]));
  EXPECT_TRUE(NSScreenAdditions::hasDockBar(all[2]));
  // The centre decides over the upper left corner, which lies on another screen.
  auto centre = NSScreenAdditions::screenFromRect(Rect(1300, 100, 400, 400));
  ASSERT_TRUE(centre.has_value());
  EXPECT_EQ(centre->index(), 1);
  // The probes in order: only the right-hand ones lie on a screen; (max x, middle y) comes first.
  auto corner = NSScreenAdditions::screenFromRect(Rect(-1000, 700, 1010, 250));
  ASSERT_TRUE(corner.has_value());
  EXPECT_EQ(corner->index(), 0);
  EXPECT_FALSE(NSScreenAdditions::screenFromRect(Rect(5000, 5000, 10, 10)).has_value());
  EXPECT_FALSE(NSScreenAdditions::screenFromPoint({1440 + 1024, 10}).has_value() &&
               NSScreenAdditions::screenFromPoint({1440 + 1024, 10})->index() == 1);  // max edge is outside
}

TEST(NSScreenAdditions, NoScreensGiveTheZeroRectangle) {
  FakeScreens none({});
  // With no screens there are no edges to combine, so the result has to be the zero rectangle and
  // not leftover starting values.
  EXPECT_EQ(NSScreenAdditions::unionAllScreensFrame(), Rect());
  EXPECT_FALSE(NSScreenAdditions::screenFromPoint({0, 0}).has_value());
}

TEST(QVSessivoAdditions, ActiveRetinaAndPointerAnswersOfWindowsAndViews) {
  FakeScreens screens({fakeScreen(0, 0, 1440, 900, 2)});
  platform::Application* app = platform::Application::shared();
  // A view without a window still gets a retina answer, here from the one screen with ratio 2, but
  // it can be neither active nor under the pointer.
  std::unique_ptr<platform::View> loose(platform::make<platform::View>(Rect(0, 0, 10, 10)));
  EXPECT_TRUE(QVSessivo_Additions::isRetinaDisplay(loose.get()));
  EXPECT_FALSE(QVSessivo_Additions::isWindowActive(loose.get()));
  EXPECT_FALSE(QVSessivo_Additions::hitMouseLocationInView(loose.get()));
  auto key = std::unique_ptr<platform::Window>(platform::make<platform::Window>(Rect(100, 100, 200, 200)));
  auto plain = std::unique_ptr<platform::Window>(platform::make<platform::Window>(Rect(400, 100, 200, 200)));
  // A panel is never made key here and still counts as active, as long as the application is. The
  // plain window shows that an ordinary window also has to be key.
  auto panel = std::unique_ptr<platform::Panel>(platform::make<platform::Panel>(Rect(700, 100, 200, 200)));
  key->makeKeyAndOrderFront();
  app->setActiveOverride(true);
  EXPECT_TRUE(QVSessivo_Additions::isWindowActive(key.get()));
  EXPECT_FALSE(QVSessivo_Additions::isWindowActive(plain.get()));
  EXPECT_TRUE(QVSessivo_Additions::isWindowActive(panel.get()));
  app->setActiveOverride(false);
  EXPECT_FALSE(QVSessivo_Additions::isWindowActive(panel.get()));
  app->setActiveOverride(std::nullopt);
  EXPECT_TRUE(QVSessivo_Additions::isRetinaDisplay(key.get()));
  platform::View* view = platform::make<platform::View>(Rect(20, 30, 50, 40), key->contentView());
  // The window starts at (100, 100) and the view at (20, 30) inside it, so the view covers x from
  // 120 to 170 and y from 130 to 170 on the screen. (125, 135) is inside and (175, 135) is not.
  platform::Event::setMouseLocationOverride(Point{100 + 25, 100 + 35});
  EXPECT_TRUE(QVSessivo_Additions::hitMouseLocationInView(view));
  platform::Event::setMouseLocationOverride(Point{100 + 75, 100 + 35});  // the view's right edge: outside
  EXPECT_FALSE(QVSessivo_Additions::hitMouseLocationInView(view));
  // A child hanging out of its superview: inside its own bounds but clipped away is outside.
  platform::View* overhang = platform::make<platform::View>(Rect(40, 10, 30, 20), view);
  platform::Event::setMouseLocationOverride(Point{100 + 20 + 45, 100 + 30 + 15});
  EXPECT_TRUE(QVSessivo_Additions::hitMouseLocationInView(overhang));
  platform::Event::setMouseLocationOverride(Point{100 + 20 + 55, 100 + 30 + 15});
  EXPECT_FALSE(QVSessivo_Additions::hitMouseLocationInView(overhang));
  // Back to the point that hit the view before, so that hiding is the only thing that can change
  // the answer.
  platform::Event::setMouseLocationOverride(Point{100 + 25, 100 + 35});
  view->setHidden(true);
  EXPECT_FALSE(QVSessivo_Additions::hitMouseLocationInView(view));
  platform::Event::setMouseLocationOverride(std::nullopt);
}

TEST(YWCustomEvent, FindsOnlyDirectSubviewsByIdentifier) {
  std::unique_ptr<platform::View> root(platform::make<platform::View>(Rect(0, 0, 10, 10)));
  platform::View* child = platform::make<platform::View>(Rect(0, 0, 5, 5), root.get());
  platform::View* grandchild = platform::make<platform::View>(Rect(0, 0, 1, 1), child);
  child->setIdentifier("child");
  grandchild->setIdentifier("deep");
  EXPECT_EQ(YWCustomEvent::viewWithIdentifier("child", root.get()), child);
  // The grandchild exists under root but one level further down, and the search does not descend.
  EXPECT_EQ(YWCustomEvent::viewWithIdentifier("deep", root.get()), nullptr);
}

TEST(ScaleHelpers, AspectFitSizesAndScales) {
  // The first size is the box and the second the image. The smaller ratio wins: 200/400 = 0.5
  // against 100/400 = 0.25, which gives 100 by 100. In the next line the zero width has no ratio,
  // so 100/50 = 2 decides and the width stays 0.
  EXPECT_EQ(YWSizeScale::getImageScaleFromRect({200, 100}, {400, 400}), (Size{100, 100}));
  EXPECT_EQ(YWSizeScale::getImageScaleFromRect({200, 100}, {0, 50}), (Size{0, 100}));
  EXPECT_FLOAT_EQ(QVScaleUtility::ScaleOfScaleWidth(0, 100, 300, 200), 2.0f);
  EXPECT_FLOAT_EQ(QVScaleUtility::ScaleOfScaleWidth(400, 300, 200, 300), 0.5f);
  EXPECT_FLOAT_EQ(QVScaleUtility::NSScaleOfSize({10, 10}, {30, 50}), 3.0f);
}

TEST(YWImageHelper, PacksBottomUpBgrWithZerosStoredAsOne) {
  // White on top and black below make the row order visible: the output starts with the black row,
  // its zeros stored as 1. These colours cannot show the channel order, which the wider image
  // below checks.
  QImage two(2, 2, QImage::Format_ARGB32);
  two.setPixel(0, 0, qRgb(255, 255, 255));
  two.setPixel(1, 0, qRgb(255, 255, 255));
  two.setPixel(0, 1, qRgb(0, 0, 0));
  two.setPixel(1, 1, qRgb(0, 0, 0));
  // Rows are packed without padding, so 2 * 2 * 3 = 12 bytes suffice. The filler 0xAA would remain
  // visible wherever a byte was not written.
  std::vector<unsigned char> out(12, 0xAA);
  ASSERT_EQ(YWImageHelper::convertImageToBitmapRGB(two, out.data(), out.size()), out.data());
  EXPECT_EQ(out, (std::vector<unsigned char>{1, 1, 1, 1, 1, 1, 255, 255, 255, 255, 255, 255}));
  // A buffer too short is refused without a byte written; so is a null buffer.
  std::vector<unsigned char> short_buffer(11, 0xAA);
  EXPECT_EQ(YWImageHelper::convertImageToBitmapRGB(two, short_buffer.data(), short_buffer.size()), nullptr);
  EXPECT_EQ(short_buffer, std::vector<unsigned char>(11, 0xAA));
  EXPECT_EQ(YWImageHelper::convertImageToBitmapRGB(two, nullptr, 12), nullptr);
  EXPECT_EQ(YWImageHelper::convertImageToBitmapRGB(QImage(), out.data(), out.size()), nullptr);
  // An odd width against Qt's own conversion (BGR888, mirrored, 0 stored as 1).
  QImage wide(641, 3, QImage::Format_RGB32);
  for (int y = 0; y < 3; ++y) {
    // The three channels follow different formulas, so swapped channels would show. Blue is zero
    // throughout the row y = 0, which exercises the replacement of 0 by 1.
    for (int x = 0; x < 641; ++x) wide.setPixel(x, y, qRgb((x * 7) % 256, (x + y * 50) % 256, (x * y) % 256));
  }
  QImage reference = wide.convertToFormat(QImage::Format_BGR888).mirrored();
  std::vector<unsigned char> want;
  for (int y = 0; y < 3; ++y) {
    const uchar* row = reference.constScanLine(y);
    for (int i = 0; i < 641 * 3; ++i) want.push_back(row[i] != 0 ? row[i] : 1);
  }
  std::vector<unsigned char> got(641 * 3 * 3);
  ASSERT_NE(YWImageHelper::convertImageToBitmapRGB(wide, got.data(), got.size()), nullptr);
  EXPECT_EQ(got, want);
}

}  // namespace
