// Closing the meeting window and leaving from it, over the fake engine on the fake clock: the leave
// panel and the end-meeting panel answered by keys, the leaving overlay with its texts and
// timings, the engine's Leave with and without the flag, the unreachable server (the alert, the
// 2.0 s termination), cancelling, the failed join check, a second leave request while leaving, and
// the local user's leave taking the window out of window full screen.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <functional>

#include "app/entry/qv_leave_window_controller.h"
#include "app/windowbase/qv_meeting_base_loading.h"
#include "app/meetingwindow/qv_meeting_view_controller.h"
#include "app/meetingwindow/qv_meeting_window_controller.h"
#include "app/meetingwindow/qv_meeting_window_view2.h"
#include "app/panels/terminate/qv_meeting_terminate_view.h"
#include "app/panels/windows/qv_panel_window_controller.h"
#include "app/meeting/state/tests/meeting_fixture.h"
#include "app/viewkit/windows/my_meeting_window_controller.h"
#include "tests/support/qt/fake_screens.h"

namespace {

using meeting_test::user;

// Used both for joining and for the arriving user, so that the arriving user is the local one and
// its role decides which panel appears.
constexpr int64_t kSelf = 5;

// Joins a fake meeting, closes the window and answers the modal panel from a timer, then steps the
// fake clock and reads the engine commands and the journal. Time moves only when a test advances
// it, so delays can be bracketed closely.
class MeetingLeave : public meeting_test::MeetingTest {
 protected:
  void SetUp() override {
    MeetingTest::SetUp();
    // Drops any controller left by an earlier test. The factories are registered before window()
    // first asks the coordinator for its controller.
    QVMeetingWindowController::resetSharedForTests();
    ASSERT_TRUE(QVMeetingWindowController::registerMeetingWindowControllerFactory());
    QVLeaveWindowController::registerWithCoordinator();
    registerPanelWindowControllers();
    ASSERT_NE(window(), nullptr);
    coordinator()->setMeetingWindowController(window());
    drain();
    // Tests start with the server reachable; those about an unreachable one switch this off after
    // joining.
    center()->setIsMeetingReach(true);
  }
  void TearDown() override {
    // Work that is already due runs while the controller still exists; after that the coordinator
    // lets go of it before the shared instance is reset.
    clock.pump(0);
    coordinator()->setMeetingWindowController(nullptr);
    QVMeetingWindowController::resetSharedForTests();
    MeetingTest::TearDown();
  }
  // Gives null if the coordinator has no controller of this type. overlay() and the tests
  // dereference the result unchecked, relying on the assertion in SetUp.
  static QVMeetingWindowController* window() {
    return qobject_cast<QVMeetingWindowController*>(coordinator()->mainMeetingWindowController());
  }
  static QVMeetingBaseLoading* overlay() { return window()->contentView()->leaveingView(); }
  static QString overlayText() { return overlay()->labelState()->text(); }
  // Role 1 makes the local user the organiser, role 0 an ordinary participant. Calls and journal
  // are cleared last, so later checks see only what leaving causes, not the join.
  void joinWithRole(int64_t role) {
    joinAs(kSelf);
    arrive(user(kSelf, QStringLiteral("Me"), role));
    fake().clearCalls();
    journal.clear();
  }
  // Asks the window to close, answering the panel that comes with `answer` once it is up; the
  // window's own answer.
  bool closeAnswering(std::function<void(platform::Window* panel, platform::View* view)> answer) {
    // The one-shot timer has to be queued before windowShouldClose, which does not return until
    // the panel is answered. It is added for the modal panel mode so that it can fire inside that
    // nested loop.
    platform::RunLoop::main()->addTimer(platform::Timer::timer(0.1, false,
                                                               [answer](platform::Timer&) {
                                                                 // The panel is looked up when the timer fires, by
                                                                 // the role held at that moment: the organiser gets
                                                                 // the terminate panel, others the leave panel.
                                                                 QVMeetingDelegate* c = coordinator();
                                                                 auto* panel = qobject_cast<MyMeetingWindowController*>(
                                                                     center()->isMyUserRoleOrganizer()
                                                                         ? c->terminateWindowController()
                                                                         : c->leaveWindowController());
                                                                 answer(panel->window(), panel->contentView());
                                                               }),
                                        QString::fromLatin1(platform::kModalPanelRunLoopMode));
    clock.pump(50);
    const std::optional<bool> closes = window()->windowShouldClose(window()->window());
    // Lets the work queued by the answer run, so callers can check the resulting state straight
    // away.
    clock.pump(0);
    drain();
    // An empty optional counts as permission to close; the tests expecting false therefore need an
    // explicit refusal.
    return closes.value_or(true);
  }
  // Return accepts the panel as it stands. On the organiser's panel, with no radio button touched,
  // that means leaving without ending the meeting.
  static void confirm(platform::Window* panel, platform::View*) { QTest::keyClick(panel, Qt::Key_Return); }
  static void cancel(platform::Window* panel, platform::View*) { QTest::keyClick(panel, Qt::Key_Escape); }
  // Works only with the organiser's panel: for another view the cast gives null. The radio button
  // has to be chosen before Return confirms the panel.
  static void endForAll(platform::Window* panel, platform::View* view) {
    qobject_cast<QVMeetingTerminateView*>(view)->radioTerminateAll()->performClick();
    QTest::keyClick(panel, Qt::Key_Return);
  }
  // True as soon as one button is enabled, and missing buttons are skipped. A false result thus
  // proves that every existing button is disabled, a true one only that at least one is not.
  static bool titleButtonsEnabled() {
    QVMeetingWindowController* w = window();
    bool any = false;
    for (platform::WindowButton* b : {w->windowCloseButton(), w->windowZoomButton(), w->windowToolbarButton(),
                                      w->windowFullScreenButton()}) {
      if (b != nullptr && b->isEnabled()) any = true;
    }
    return any;
  }
  // Counts journal entries since joinWithRole cleared it, or since the start of the test if nobody
  // joined.
  int terminations() const { return static_cast<int>(journal.count(QStringLiteral("terminate"))); }

  // As a member it is constructed before SetUp runs, so the screen is in place when the window
  // controller is created.
  peltrix_test::FakeScreens screens{{peltrix_test::fakeScreen(0, 0, 1920, 1080)}};
};

TEST_F(MeetingLeave, AParticipantsConfirmedLeaveRunsTheOverlayAndTerminatesHalfASecondAfterTheEngineLetGo) {
  joinWithRole(0);
  // The window refuses to close even though the leave was confirmed: it has to stay up to show the
  // overlay while the engine disconnects.
  EXPECT_FALSE(closeAnswering(confirm));
  EXPECT_TRUE(center()->isCallLeaved());
  EXPECT_FALSE(titleButtonsEnabled());
  EXPECT_EQ(overlayText(), QStringLiteral("正在断开连接..."));
  // The wheel turns at once; the overlay shows when its 0.3 s fade-in ends.
  EXPECT_TRUE(overlay()->progressIndicator2()->isAnimating());
  EXPECT_TRUE(overlay()->isHidden());
  // Just past the 0.3 s fade-in, so the overlay must now be visible.
  advance(310);
  EXPECT_FALSE(overlay()->isHidden());
  advance(300);
  // Checked 610 ms after the answer. The 0 means the meeting goes on for the others.
  EXPECT_EQ(commands({"Leave"}).front(), "Leave(0)");

  // Plays the engine's report that the local user has left. The half second before termination
  // counts from here, not from the Leave command.
  coordinator()->didSelfLeaveBroadcastFor(manager(), 0);
  drain();
  EXPECT_EQ(overlayText(), QStringLiteral("会议连接已经断开！"));
  EXPECT_EQ(window()->window()->title(), QString());
  EXPECT_EQ(window()->meetingViewController()->leaveHelper(), nullptr);
  // 480 ms is still short of the 0.5 s delay and the next 30 ms reach 510, so the two checks
  // enclose it.
  advance(480);
  EXPECT_EQ(terminations(), 0);
  EXPECT_FALSE(overlay()->isHidden());
  advance(30);
  EXPECT_EQ(terminations(), 1);
  EXPECT_FALSE(overlay()->progressIndicator2()->isAnimating());
  // The overlay outlives the termination request and is hidden by 1030 ms after the report; the
  // count must not rise meanwhile.
  advance(520);
  EXPECT_TRUE(overlay()->isHidden());
  EXPECT_EQ(terminations(), 1);
}

TEST_F(MeetingLeave, TheOrganisersEndForAllSendsLeaveWithTheFlagAndLeaveOnlyWithout) {
  joinWithRole(1);
  // The window stays open here too; the choice made in the panel shows up only in the argument of
  // Leave.
  EXPECT_FALSE(closeAnswering(endForAll));
  advance(600);
  EXPECT_EQ(commands({"Leave"}).front(), "Leave(1)");
}

TEST_F(MeetingLeave, TheOrganisersLeaveOnlyChoiceLeavesWithoutEnding) {
  joinWithRole(1);
  // Same role and same key as in ending for all, but without choosing the radio button, so the
  // flag must stay 0.
  EXPECT_FALSE(closeAnswering(confirm));
  advance(600);
  EXPECT_EQ(commands({"Leave"}).front(), "Leave(0)");
}

TEST_F(MeetingLeave, CancellingEitherPanelChangesNothing) {
  // Both panels are covered in one test, participant first. The second join reuses the fixture, so
  // a cancelled leave must not have left anything behind.
  for (int64_t role : {0, 1}) {
    SCOPED_TRACE(role);
    joinWithRole(role);
    EXPECT_FALSE(closeAnswering(cancel));
    // Longer than the 600 ms after which a confirmed leave has sent its command, so an empty list
    // means that none was sent, not that it is late.
    advance(1000);
    EXPECT_TRUE(commands({"Leave"}).empty());
    EXPECT_FALSE(center()->isCallLeaved());
    EXPECT_TRUE(titleButtonsEnabled());
    EXPECT_TRUE(overlay()->isHidden());
    EXPECT_EQ(window()->meetingViewController()->leaveHelper(), nullptr);
  }
}

TEST_F(MeetingLeave, EndForAllWhileUnreachableAlertsAndLeavesTheMeetingAndCloseButtonAlone) {
  joinWithRole(1);
  // Switched off only after joining, so the user is in the meeting when the attempt to end it
  // fails.
  center()->setIsMeetingReach(false);
  EXPECT_FALSE(closeAnswering(endForAll));
  // The journal entry joins the alert's title, message and button with bars.
  EXPECT_TRUE(journal.contains(QStringLiteral("alert 结束失败 | 结束会议失败，请检查网络状态 | 确认")));
  // Well past the 2 s after which a plain leave terminates when unreachable, which shows that the
  // failed ending never takes that path.
  advance(3000);
  EXPECT_TRUE(commands({"Leave"}).empty());
  EXPECT_FALSE(center()->isCallLeaved());
  // The user is still in the meeting, so the button has to stay usable for another attempt.
  EXPECT_TRUE(window()->windowCloseButton()->isEnabled());
  EXPECT_TRUE(overlay()->isHidden());
  EXPECT_EQ(terminations(), 0);
}

TEST_F(MeetingLeave, LeavingWhileUnreachableTerminatesTwoSecondsLater) {
  joinWithRole(0);
  center()->setIsMeetingReach(false);
  EXPECT_FALSE(closeAnswering(confirm));
  EXPECT_FALSE(window()->windowCloseButton()->isEnabled());
  // 1990 ms and then 2010 ms enclose the 2 s delay. No leave report is delivered in this test, so
  // the termination cannot depend on one.
  advance(1990);
  EXPECT_EQ(terminations(), 0);
  advance(20);
  EXPECT_EQ(terminations(), 1);
}

TEST_F(MeetingLeave, OutsideAMeetingTheWindowClosesAndTheApplicationTerminatesASecondLater) {
  // Nobody has joined, so no panel needs an answer and windowShouldClose is called directly. This
  // is the case where it returns an explicit true.
  EXPECT_EQ(window()->windowShouldClose(window()->window()), std::optional<bool>(true));
  // 990 ms and then 1010 ms enclose the one second delay.
  advance(990);
  EXPECT_EQ(terminations(), 0);
  advance(20);
  EXPECT_EQ(terminations(), 1);
}

TEST_F(MeetingLeave, AFailedJoinCheckLeavesWithoutEnding) {
  // The organiser's role is used on purpose: even someone who could end the meeting must only
  // leave it here, with no panel asking.
  joinWithRole(1);
  platform::NotificationCenter::defaultCenter().postNotificationName(
      QStringLiteral("checkMeetingCanJoinSuccessOperationError:"), QVariantMap{{QStringLiteral("bTerminated"), "0"}});
  drain();
  EXPECT_FALSE(window()->windowCloseButton()->isEnabled());
  EXPECT_EQ(overlayText(), QStringLiteral("正在断开连接..."));
  advance(600);
  EXPECT_EQ(commands({"Leave"}).front(), "Leave(0)");
}

TEST_F(MeetingLeave, ASecondLeaveRequestWhileLeavingIsIgnored) {
  joinWithRole(0);
  QVMeetingViewController* controller = window()->meetingViewController();
  // Calls the handler directly, so no panel has to be answered.
  controller->leaveButtonDidPressed(QVariant(), false);
  drain();
  QVBaseLeaveHelper* first = controller->leaveHelper();
  ASSERT_NE(first, nullptr);
  // Passes true where the first request passed false. Had it been accepted, the helper or the
  // command would differ from the first one.
  controller->leaveButtonDidPressed(QVariant(), true);
  drain();
  EXPECT_EQ(controller->leaveHelper(), first);
  advance(600);
  // Compares the whole list and not just its front, so a second Leave would fail the test as well.
  EXPECT_EQ(commands({"Leave"}), std::vector<std::string>{"Leave(0)"});
  coordinator()->didSelfLeaveBroadcastFor(manager(), 0);
  drain();
  advance(600);
  // One termination after the delay has passed shows that the ignored request did not schedule
  // another.
  EXPECT_EQ(terminations(), 1);
}

TEST_F(MeetingLeave, TheLocalUsersLeaveTakesTheWindowOutOfWindowFullScreenAndResetsTheState) {
  QVMeetingWindowView2* view = window()->contentView();
  platform::Window* w = window()->window();
  // The window is brought up and the events drained before toggling, and drained again so that
  // full screen is reached before the assertion.
  w->makeKeyAndOrderFront();
  drain();
  w->toggleFullScreen(nullptr);
  drain();
  ASSERT_TRUE(w->isFullScreen());
  // The view's mode and state are set by hand besides the window's own full screen, so each of the
  // three must be reset by the notification.
  view->setIsFullScreenMode(true);
  view->setTheFullScreenState(2);
  platform::NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("notification.clearmyself.broadcast.leave"),
                                                                 QVariant());
  drain();
  EXPECT_FALSE(view->isFullScreenMode());
  EXPECT_EQ(view->theFullScreenState(), 0);
  EXPECT_FALSE(view->isFullScreenViewMode());
  EXPECT_FALSE(w->isFullScreen());

  // Neither mode: nothing changes.
  view->setTheFullScreenState(1);
  // The state was set to 1 because a reset would turn it into 0; with the view and the window both
  // out of full screen it has to survive the notification.
  platform::NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("notification.clearmyself.broadcast.leave"),
                                                                 QVariant());
  drain();
  EXPECT_EQ(view->theFullScreenState(), 1);
}

}  // namespace
