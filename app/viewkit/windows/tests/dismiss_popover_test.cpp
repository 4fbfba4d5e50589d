/*
 * Exercises the popover that QVDismissPopoverController shows beside an anchor: its layout, its
 * fades, what closes it and where its arrow points. Time is a fake clock stepped by advance, and
 * show builds a popover with fixed colours and selectable close conditions. Closing destroys the
 * controller first while its view lives on for a time, so the fade tests hold both by QPointer and
 * check them separately. The host tests extend the same fixture with a second window and close
 * popovers through meeting window notifications.
 */
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <memory>

#include "app/platform/appkit/application.h"
#include "app/platform/appkit/popover.h"
#include "app/platform/appkit/window.h"
#include "app/viewkit/views/base_button.h"
#include "app/viewkit/views/flash_light_view.h"
#include "app/viewkit/views/tests/views_fixtures.h"
#include "app/viewkit/windows/base_popover_view.h"
#include "app/viewkit/windows/dismiss_popover_controller.h"
#include "tests/support/qt/fake_platform_clock.h"
#include "tests/support/qt/golden.h"

namespace {

using platform::Color;
using platform::Rect;
using views_fixtures::ShownWindow;

// Small steps with a drain after each let a timer started by an earlier one begin near its due
// time, which a single long jump would blur.
void advance(peltrix_test::FakePlatformClock& clock, double ms) {
  for (double done = 0; done < ms; done += 10) {
    clock.advanceMs(std::min(10.0, ms - done));
    peltrix_test::drainEvents();
  }
}

const Color kBlue = Color::colorWithDeviceRed(121 / 255.0, 147 / 255.0, 231 / 255.0, 239 / 255.0);

struct Popovers : ::testing::Test {
  peltrix_test::FakePlatformClock clock;
  ShownWindow shown{Rect(300, 300, 300, 200)};
  platform::View* anchor = platform::make<platform::View>(Rect(120, 90, 60, 20), shown.content());

  // Gives null when nothing is shown. The controller is destroyed once its popover has closed, so
  // a caller that moves the clock must hold the result in a QPointer.
  QVDismissPopoverController* show(const QString& text, bool resignKey, bool inactive, quint64 arrow = 3,
                                   double duration = 3.0) {
    return QVDismissPopoverController::showDismissPopoverMessage(text, nullptr, Color(), kBlue, kBlue, anchor, arrow,
                                                                 true, resignKey, inactive, duration);
  }
  // The active override is lifted first because the application object is shared between tests.
  // The view of a 3 s popover goes at about 4.9 s, so 5.5 s is enough even for one shown last. The
  // count covers the whole class, and a leftover would upset the tests that expect 0 or 2.
  void TearDown() override {
    platform::Application::shared()->setActiveOverride(std::nullopt);
    advance(clock, 5500);
    EXPECT_EQ(QVDismissPopoverController::registeredCount(), 0);
  }
};

TEST_F(Popovers, NothingIsShownWithoutAnAnchorOrAText) {
  EXPECT_EQ(QVDismissPopoverController::showDismissPopoverMessage(QStringLiteral("x"), kBlue, kBlue, nullptr, 3, true,
                                                                  3.0),
            nullptr);
  EXPECT_EQ(show(QString(), true, true), nullptr);
  EXPECT_EQ(QVDismissPopoverController::registeredCount(), 0);
}

TEST_F(Popovers, AOneLineMessageIs240By38AndAWrappedOneGrowsInHeightOnly) {
  QPointer<QVDismissPopoverController> one = show(QStringLiteral("Saved"), true, false);
  ASSERT_FALSE(one.isNull());
  // Across, a margin of 20, the 180 wide label, a gap of 8, the 22 wide button and 10 at the right
  // make 240; down, 8 + 22 + 8 make 38.
  EXPECT_EQ(one->dismissView()->frame(), Rect(0, 0, 240, 38));
  EXPECT_EQ(one->dismissView()->closeButton()->frame(), Rect(208, 8, 22, 22));
  EXPECT_EQ(one->dismissView()->textLabel()->frame(), Rect(20, 8, 180, 22));
  EXPECT_EQ(one->popoverController()->arrowSize(), (platform::Size{15, 12}));
  EXPECT_EQ(one->popoverController()->borderWidth(), 0);
  EXPECT_EQ(one->dismissView()->popoverBackgroundColor(), kBlue);
  QPointer<QVDismissPopoverController> long_one =
      show(QStringLiteral("A message long enough to need three lines at a width of one hundred and eighty points"),
           true, false);
  ASSERT_FALSE(long_one.isNull());
  EXPECT_EQ(long_one->dismissView()->frame().size.width, 240);
  // This is a lower bound of 54, because the exact height depends on the font's line height.
  EXPECT_GT(long_one->dismissView()->frame().size.height, 38 + 16);
  // Two anchors' worth at once: both up, each on its own.
  EXPECT_TRUE(one->popoverController()->isPopoverVisible());
  EXPECT_TRUE(long_one->popoverController()->isPopoverVisible());
  EXPECT_EQ(QVDismissPopoverController::registeredCount(), 2);
}

TEST_F(Popovers, FadesInStaysForItsDurationFadesOutAndLeavesOnTime) {
  QPointer<QVDismissPopoverController> c = show(QStringLiteral("Saved"), true, false);
  ASSERT_FALSE(c.isNull());
  QPointer<QVDismissPopoverView> view = c->dismissView();
  EXPECT_EQ(view->presentationAlpha().value_or(view->alphaValue()), 0.05);
  advance(clock, 100);
  EXPECT_EQ(view->presentationAlpha().value_or(view->alphaValue()), 1.0);
  advance(clock, 2980);  // 3.08 s: still up
  EXPECT_TRUE(c->popoverController()->isPopoverVisible());
  EXPECT_TRUE(view->closeButton()->isEnabled());
  advance(clock, 40);  // 3.12 s: the fade-out and the close have begun
  EXPECT_FALSE(view->closeButton()->isEnabled());
  // alphaValue already holds the end value of a fade that began less than 40 ms ago; progress has
  // to be read from presentationAlpha.
  EXPECT_EQ(view->alphaValue(), 0.05);
  advance(clock, 200);  // the popover's own close fade has ended
  EXPECT_TRUE(c.isNull());
  ASSERT_FALSE(view.isNull());
  EXPECT_FALSE(view->isRemoved());
  advance(clock, 1560);  // 3.4 s + 1.48 s
  EXPECT_FALSE(view->isRemoved());
  advance(clock, 80);  // past 3.4 s + 1.5 s
  EXPECT_TRUE(view.isNull() || view->isRemoved());
}

TEST_F(Popovers, TheCloseButtonCancelsTheTimedFade) {
  // A one-second message: its timed fade would come at 1.1 s, its removal after a press at
  // 0.5 s comes at 2.3 s.
  QPointer<QVDismissPopoverController> c = show(QStringLiteral("Saved"), true, false, 3, 1.0);
  QPointer<QVDismissPopoverView> view = c->dismissView();
  advance(clock, 500);
  view->closeButton()->performClick();
  peltrix_test::drainEvents();
  // A press sets the alpha to 0, while the timed fade ends at 0.05. An alpha still at 0 at 1.8 s
  // therefore shows that the timed fade due at 1.1 s did not run.
  EXPECT_EQ(view->alphaValue(), 0.0);
  EXPECT_FALSE(view->closeButton()->isEnabled());
  advance(clock, 300);
  EXPECT_TRUE(c.isNull());
  advance(clock, 1000);  // 1.8 s: past the time the timed fade would have run
  ASSERT_FALSE(view.isNull());
  EXPECT_FALSE(view->isRemoved());
  EXPECT_EQ(view->alphaValue(), 0.0);
  // Reaches 2.4 s, just past the removal at 0.5 + 1.8 = 2.3 s.
  advance(clock, 600);
  EXPECT_TRUE(view.isNull() || view->isRemoved());
}

TEST_F(Popovers, EscapeKeyLossAndDeactivationCloseOnlyWhenAskedAndStopTheFrame) {
  auto* flash = platform::make<MyFlashLightView>(anchor->bounds(), anchor);
  struct Case {
    const char* name;
    bool resign_key, inactive;
    std::function<void(Popovers&, QVDismissPopoverController*)> act;
    bool closes;
  };
  auto escape = [](Popovers&, QVDismissPopoverController* c) {
    QTest::keyClick(c->popoverController()->window(), Qt::Key_Escape);
  };
  auto lose_key = [](Popovers& t, QVDismissPopoverController*) { t.shown.window->makeKeyAndOrderFront(); };
  auto deactivate = [](Popovers&, QVDismissPopoverController*) {
    platform::Application::shared()->setActiveOverride(false);
  };
  // Escape closes with both options off. Key loss and deactivation are each tried with their own
  // option on and off; the last row has the key option on, which shows that it does not stand in
  // for the other.
  const std::vector<Case> cases = {
      {"escape", false, false, escape, true},
      {"key loss asked", true, false, lose_key, true},
      {"key loss not asked", false, false, lose_key, false},
      {"deactivation asked", false, true, deactivate, true},
      {"deactivation not asked", true, false, deactivate, false},
  };
  for (const Case& k : cases) {
    // Set on every pass, because a deactivation row leaves it false.
    platform::Application::shared()->setActiveOverride(true);
    QPointer<QVDismissPopoverController> c = show(QStringLiteral("Saved"), k.resign_key, k.inactive);
    ASSERT_FALSE(c.isNull()) << k.name;
    flash->startAnimation();
    c->setFlashlightView(flash);
    advance(clock, 200);
    // Escape and key loss prove nothing unless the popover's window is key, so the test stops here
    // if it is not.
    ASSERT_EQ(platform::Application::shared()->keyWindow(), c->popoverController()->window()) << k.name;
    k.act(*this, c);
    advance(clock, 200);
    EXPECT_EQ(c.isNull(), k.closes) << k.name;
    // The flashing frame must stop exactly when the popover closes: its timer is null after a
    // close and still there otherwise.
    EXPECT_EQ(flash->lightTestTimer() == nullptr, k.closes) << k.name;
    // Rows that left the popover open close it here, and the 200 ms below lets it go before the
    // next row shows its own.
    if (c) c->closePopover();
    flash->stopAnimation();
    advance(clock, 200);
    EXPECT_TRUE(c.isNull()) << k.name;
  }
}

TEST_F(Popovers, TheArrowPointsAtTheAnchorFromAllFourSides) {
  for (quint64 arrow : {1u, 2u, 3u, 4u}) {
    QPointer<QVDismissPopoverController> c = show(QStringLiteral("Saved"), true, false, arrow);
    ASSERT_FALSE(c.isNull());
    advance(clock, 200);
    platform::PopoverController* p = c->popoverController();
    EXPECT_EQ(p->arrowDirection(), arrow);
    const Rect a = shown.window->convertRectToScreen(anchor->convertRectToView(anchor->bounds(), nullptr));
    const platform::Point tip = p->arrowTip();
    // The tip touches the middle of one anchor edge: for the 60 by 20 anchor at (x, y), arrow 1
    // gives (x + 60, y + 10) and arrow 3 gives (x + 30, y).
    switch (arrow) {
      case 1: EXPECT_EQ(tip, (platform::Point{maxX(a), midY(a)})); break;
      case 2: EXPECT_EQ(tip, (platform::Point{minX(a), midY(a)})); break;
      case 3: EXPECT_EQ(tip, (platform::Point{midX(a), minY(a)})); break;
      default: EXPECT_EQ(tip, (platform::Point{midX(a), maxY(a)})); break;
    }
    const QImage image = views_fixtures::render(p->window()->contentView());
    expectMatchesGolden(image, QStringLiteral("popover_arrow_%1").arg(arrow));
    c->closePopover();
    advance(clock, 200);
  }
}

TEST_F(Popovers, AnAnchoredPopoverFollowsItsWindow) {
  QPointer<QVDismissPopoverController> c = show(QStringLiteral("Saved"), false, false, 3);
  advance(clock, 200);
  const platform::Point before = c->popoverController()->arrowTip();
  shown.window->setFrameOrigin(platform::Point{shown.window->contentRect().origin.x + 40, 300});
  peltrix_test::drainEvents();
  // The move is announced by hand once the queue is drained, and the tip is read after that.
  shown.window->notify("NSWindowDidMoveNotification");
  EXPECT_EQ(c->popoverController()->arrowTip().x, before.x + 40);
}

// Inherits the TearDown as well, so a host's popover must also be unregistered by the end of the
// test.
struct Hosts : Popovers {
  ShownWindow other{Rect(700, 300, 200, 100)};
  QVBasePopoverView* host = platform::make<QVBasePopoverView>(Rect(20, 20, 100, 30), shown.content());
  platform::View* elsewhere = platform::make<platform::View>(Rect(0, 0, 10, 10), other.content());

  // The view is stored as a QObject pointer, so a receiver has to read it back as that type; it
  // tells which window the notification is about.
  void post(const char* name, platform::View* meeting_view) {
    platform::NotificationCenter::defaultCenter().postNotificationName(
        QString::fromLatin1(name),
        QVariantMap{{QStringLiteral("meetingView"), QVariant::fromValue<QObject*>(meeting_view)}});
  }
};

TEST_F(Hosts, TheBaseViewClosesItsPopoverOnItsOwnWindowsChangesOnly) {
  EXPECT_EQ(host->flashlightView()->frame(), host->bounds());
  host->showDismissPopoverErrorsMessage(QStringLiteral("Network unreachable"), 2);
  QPointer<QVDismissPopoverController> c = host->popoverController();
  ASSERT_FALSE(c.isNull());
  EXPECT_NE(host->flashlightView()->lightTestTimer(), nullptr);
  advance(clock, 200);
  // Neither notification may close the popover: the first is about another window, and the second
  // is about this window but is not among the changes listed below.
  post(QVMeetingWindowNotif::meetingWindow_windowWillMove_, elsewhere);
  post(QVMeetingWindowNotif::meetingWindow_windowWillMiniaturize_, shown.content());
  advance(clock, 200);
  EXPECT_FALSE(c.isNull());
  for (const char* name : {QVMeetingWindowNotif::meetingWindow_windowWillMove_,
                           QVMeetingWindowNotif::meetingWindow_windowWillResize_,
                           QVMeetingWindowNotif::meetingWindow_windowWillUseStandardFrame_,
                           QVMeetingWindowNotif::meetingWindow_viewWillEnterFullScreen_,
                           QVMeetingWindowNotif::meetingWindow_viewWillExitFullScreen_,
                           QVMeetingWindowNotif::meetingWindow_windowWillEnterFullScreen_,
                           QVMeetingWindowNotif::meetingWindow_windowWillExitFullScreen_}) {
    // A change closes the popover, so each name needs a fresh one. The controller is fetched
    // before posting, since the host's own pointer is null afterwards.
    host->showDismissPopoverNormalMessage(QStringLiteral("again"), 2);
    QPointer<QVDismissPopoverController> shown_now = host->popoverController();
    advance(clock, 200);
    post(name, shown.content());
    advance(clock, 200);
    EXPECT_TRUE(shown_now.isNull()) << name;
    EXPECT_EQ(host->popoverController(), nullptr) << name;
    EXPECT_EQ(host->flashlightView()->lightTestTimer(), nullptr) << name;
  }
}

TEST_F(Hosts, ADestroyedHostClosesItsPopover) {
  host->showDismissPopoverForciblyMessage(QStringLiteral("Recording"), 4);
  // Fetched before the delete, because host dangles from then on and must not be used again in
  // this test.
  QPointer<QVDismissPopoverController> c = host->popoverController();
  ASSERT_FALSE(c.isNull());
  delete host;
  advance(clock, 300);
  EXPECT_TRUE(c.isNull());
}

}  // namespace
