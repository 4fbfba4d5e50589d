// The connecting overlay (layout, wheel, Escape on the joining pane) and the panel window's
// header strip (image, fill, colour, single installation).
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <memory>

#include "app/windowbase/qv_meeting_base_loading.h"
#include "app/windowbase/qv_meeting_window.h"
#include "app/platform/appkit/class_registry.h"
#include "app/platform/drawing/image.h"
#include "app/viewkit/views/tests/views_fixtures.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/golden.h"

namespace {

using platform::Rect;

using views_fixtures::render;

// Counts the presses the owner's handler receives.
class StopOwner : public QObject {
  Q_OBJECT
 public:
  // Starts at zero for each StopOwner, so an object created after an earlier key press counts only
  // what follows.
  int presses = 0;
  // The button is given its action as the string "stopPressed", so the method has to be invokable
  // by name; Q_INVOKABLE and the moc include at the end of the file provide that. The argument is
  // ignored.
  Q_INVOKABLE void stopPressed(const QVariant&) { ++presses; }
};

TEST(MeetingOverlay, LayoutFollowsTheFrameSizeAndNarrowOverlaysClipTheButton) {
  std::unique_ptr<QVMeetingBaseLoading> overlay(platform::make<QVMeetingBaseLoading>(Rect(0, 0, 300, 200)));
  // Expected frames for one overlay size. Both progress indicators are checked against the same
  // wheel frame.
  struct Case {
    double w, h;
    Rect wheel, text, button;
  };
  // The wheel is centred and the rest hangs off it: for 1280 x 800 its x is (1280 - 48) / 2 = 616
  // and its y (800 - 48) / 2 = 376. The text is inset by 10 on each side and ends at the wheel,
  // 376 - 64 = 312; the button starts 33 lower, at 279. For 200 x 100 the same sums go negative,
  // (200 - 252) / 2 = -26, and nothing is clamped.
  const Case cases[] = {
      {1280, 800, Rect(616, 376, 48, 48), Rect(10, 312, 1260, 64), Rect(514, 279, 252, 28)},
      {200, 100, Rect(76, 26, 48, 48), Rect(10, -38, 180, 64), Rect(-26, -71, 252, 28)},
  };
  for (const Case& c : cases) {
    // The same overlay is resized for each case, so the layout has to follow setFrameSize and not
    // just the frame given at construction.
    overlay->setFrameSize({c.w, c.h});
    EXPECT_EQ(overlay->backgroundView()->frame(), Rect(0, 0, c.w, c.h));
    EXPECT_EQ(overlay->progressIndicator2()->frame(), c.wheel);
    EXPECT_EQ(overlay->progressIndicator()->frame(), c.wheel);
    EXPECT_EQ(overlay->labelState()->frame(), c.text);
    const Rect b = overlay->stopLoadingButton()->frame();
    EXPECT_DOUBLE_EQ(b.origin.x, c.button.origin.x);
    EXPECT_DOUBLE_EQ(b.origin.y, c.button.origin.y);
    // The width alone gets a tolerance, since it may carry a floating-point rounding error; the
    // height must be exactly 28.
    EXPECT_NEAR(b.size.width, 252, 1e-9);
    EXPECT_EQ(b.size.height, 28);
  }
  EXPECT_TRUE(overlay->progressIndicator()->isHidden());
  EXPECT_FALSE(overlay->progressIndicator2()->isHidden());
  EXPECT_EQ(overlay->labelState()->text(), QStringLiteral("正在连接网络会议..."));
  EXPECT_EQ(overlay->stopLoadingButton()->title(), QStringLiteral("断开连接"));
}

TEST(MeetingOverlay, WheelStartsOnceAndStopsAlsoWhenStartedDirectly) {
  std::unique_ptr<QVMeetingBaseLoading> overlay(platform::make<QVMeetingBaseLoading>(Rect(0, 0, 300, 200)));
  platform::ProgressIndicator* wheel = overlay->progressIndicator2();
  overlay->stopAnimation();  // stopped already: nothing
  EXPECT_FALSE(wheel->isAnimating());
  overlay->startAnimation();
  // The second start must not need a second stop: the single stopAnimation below has to end the
  // animation.
  overlay->startAnimation();
  EXPECT_TRUE(overlay->isProgressAnimation());
  EXPECT_TRUE(wheel->isAnimating());
  overlay->stopAnimation();
  EXPECT_FALSE(wheel->isAnimating());
  EXPECT_FALSE(overlay->isProgressAnimation());
  // A stop that returned early because the overlay itself had started nothing would leave this
  // wheel turning.
  wheel->startAnimation();  // not through the overlay
  overlay->stopAnimation();
  EXPECT_FALSE(wheel->isAnimating());
  EXPECT_FALSE(overlay->progressIndicator()->isAnimating());  // the hidden one never turns
}

TEST(MeetingOverlay, EscapeOnTheJoiningPanePressesTheRetargetedStopButtonOnce) {
  auto window = std::unique_ptr<platform::Window>(platform::make<platform::Window>(Rect(100, 100, 400, 300)));
  auto* pane = platform::make<QVMeetingJoiningView>(Rect(0, 0, 400, 300));
  window->contentView()->addSubview(pane);
  window->makeKeyAndOrderFront();
  peltrix_test::drainEvents();
  // The key events go to the window, so the pane has to be first responder for Escape to reach it.
  ASSERT_TRUE(window->makeFirstResponder(pane));

  // The default target: the overlay's own handler, which does nothing.
  QTest::keyClick(window.get(), Qt::Key_Escape);
  // Created only after the first Escape, so that press, which went to the default target, cannot
  // show up in the count.
  StopOwner owner;
  pane->stopLoadingButton()->setTarget(&owner);
  pane->stopLoadingButton()->setAction("stopPressed");
  QTest::keyClick(window.get(), Qt::Key_A);
  QTest::keyClick(window.get(), Qt::Key_Return);
  // Neither an ordinary key nor Return may press the button; the exact count of 1 below therefore
  // belongs to Escape alone.
  EXPECT_EQ(owner.presses, 0);
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_EQ(owner.presses, 1);
}

TEST(MeetingOverlay, LooksAsDrawn) {
  std::unique_ptr<QVMeetingJoiningView> pane(platform::make<QVMeetingJoiningView>(Rect(0, 0, 640, 400)));
  // The label is set before rendering because its text is part of the golden picture.
  pane->labelState()->setText(QStringLiteral("正在加入会议..."));
  expectMatchesGolden(render(pane.get()), "joining_overlay");
}

// Builds an image of one solid colour, so a single sampled pixel tells the image from the strip's
// white fill. The scale size is set to the pixel size, which keeps the aspect ratio at w : h.
QVImageDataRef picture(int w, int h) {
  QImage pixels(w, h, QImage::Format_ARGB32_Premultiplied);
  pixels.fill(QColor(20, 120, 220));
  auto data = QVImageData::imageDataWithImage(platform::Image::imageWithCGImage(pixels, QSizeF(w, h)), false);
  data->scaleWidth = w;
  data->scaleHeight = h;
  return data;
}

TEST(MeetingHeader, ImageFillsTheWidthAtTheTopAndOtherwiseAWhiteRoundedStrip) {
  std::unique_ptr<QVMeetingHeaderView> strip(platform::make<QVMeetingHeaderView>(Rect(0, 0, 500, 160)));
  EXPECT_TRUE(strip->drawTitle());
  // Rendered before a background is set, to show the fallback fill. Pixel rows count from the top,
  // so (0, 0) is the top left corner and (0, 159) the bottom left one.
  QImage plain = render(strip.get());
  EXPECT_EQ(plain.pixelColor(250, 80), QColor(Qt::white));
  EXPECT_EQ(plain.pixelColor(0, 0).alpha(), 0);  // rounded top corner
  EXPECT_EQ(plain.pixelColor(0, 159), QColor(Qt::white));  // square bottom corner

  strip->setBackgroundData(picture(400, 100));
  ASSERT_TRUE(strip->imageRect().has_value());
  // The 400 x 100 picture is scaled to the strip's width of 500, which makes it 100 * 500 / 400 =
  // 125 high. View coordinates run upwards, so y = 160 - 125 = 35 puts it against the top edge.
  EXPECT_EQ(*strip->imageRect(), Rect(0, 35, 500, 125));
  const QImage image = render(strip.get());
  EXPECT_EQ(image.pixelColor(250, 10), QColor(20, 120, 220));
  // Row 150 lies past the 125 rows the image covers. Alpha 0 shows that the white fill is dropped
  // entirely once an image is set, not merely painted over.
  EXPECT_EQ(image.pixelColor(250, 150).alpha(), 0);  // below the image: no fill
}

TEST(MeetingHeader, WindowInstallsOneStripThatTakesItsBackgroundColour) {
  // The window is made from its class name below, so the class has to be registered first.
  ASSERT_TRUE(registerMeetingWindowClass());
  std::unique_ptr<platform::Window> made(platform::ClassRegistry::makeWindow(
      QStringLiteral("QVMeetingWindow"), Rect(100, 100, 460, 225), 7, platform::kBackingStoreBuffered, true));
  auto* window = qobject_cast<QVMeetingWindow*>(made.get());
  ASSERT_NE(window, nullptr);
  QVMeetingHeaderView* strip = window->headerView();
  ASSERT_NE(strip, nullptr);
  EXPECT_TRUE(window->isMovableByWindowBackground());
  // With y running upwards, subtracting the header height from 225 places the strip flush with the
  // top of the window.
  EXPECT_EQ(strip->frame(), Rect(0, 225 - QVMeetingWindow::kDefaultHeaderHeight, 460, QVMeetingWindow::kDefaultHeaderHeight));
  // The strip already exists at this point, so this is a repeated installation; the child count
  // must stay at one.
  window->installAllSubviews();
  EXPECT_EQ(window->findChildren<QVMeetingHeaderView*>().size(), 1);
  const platform::Color grey = platform::Color::colorWithDeviceRed(246 / 255.0, 246 / 255.0, 246 / 255.0, 1);
  // Set on the window only; the strip is expected to pick the colour up from there, and both are
  // compared as QColor.
  window->setBackgroundColor(grey);
  EXPECT_EQ(strip->backgroundColor().toQColor(), grey.toQColor());
  EXPECT_EQ(window->backgroundColor().toQColor(), grey.toQColor());
}

}  // namespace

#include "meeting_frame_test.moc"
