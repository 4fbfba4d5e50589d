// The attendee panel's "邀请" through the program's wiring: the invite window comes up with the
// columns of the local user's role, and the same window again at the next opening.
#include <gtest/gtest.h>

#include "app/attendees/rows/attendee_window_hooks.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/platform/appkit/window.h"
#include "app/startup/attendee_list_wiring.h"
#include "app/telephony/qv_meeting_invite_user_view.h"
#include "app/telephony/windows/qv_telephony_window_controllers.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/fake_screens.h"

namespace {

// Opens the window twice through the installed hook, first as host and then not. The order
// matters: the second pass shows that a reused view drops the organizer's call column instead of
// keeping what the first opening set.
TEST(InviteWindowWiring, TheInviteActionShowsTheWindowWithTheColumnsOfTheRole) {
  peltrix_test::FakeScreens screens{{peltrix_test::fakeScreen(0, 0, 1440, 900)}};
  QVMeetingCenter::resetSharedInstanceForTests();
  QVMeetingDelegate::resetSharedInstanceForTests();
  // Registered after the resets, so that the factories go to the fresh coordinator the hook will
  // ask for the window.
  registerTelephonyWindowControllers();
  installAttendeeListWiring();
  QVMeetingInviteUserView* first = nullptr;
  for (const bool host : {true, false}) {
    SCOPED_TRACE(host);
    ASSERT_TRUE(QVAttendeeWindowHooks::installed().showInviteWindow(host));
    peltrix_test::drainEvents();
    auto* view = qobject_cast<QVMeetingInviteUserView*>(QVMeetingDelegate::sharedInstance()->inviteUserView());
    ASSERT_NE(view, nullptr);
    if (first == nullptr) first = view;
    EXPECT_EQ(view, first);
    EXPECT_EQ(view->isMyUserRoleOrganizer(), host);
    EXPECT_EQ(view->meetingUserCall()->isHidden(), !host);
    ASSERT_NE(view->window(), nullptr);
    EXPECT_TRUE(view->window()->isVisible());
    // Closed and drained within the pass, so the next one tests a real reopening and not a window
    // still on screen.
    view->window()->closeWindow();
    peltrix_test::drainEvents();
  }
  // The hooks and the dialog controllers are process-wide, so they are cleared here to keep them
  // out of later tests.
  QVAttendeeWindowHooks::install(nullptr);
  QVMeetingDelegate::resetSharedInstanceForTests();
  releaseSharedDialogControllersForTests();
  peltrix_test::drainEvents();
}

}  // namespace
