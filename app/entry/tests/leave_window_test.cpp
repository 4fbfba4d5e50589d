// The leave window: the question with and without the meeting's name, the answer in the content
// view's return code through a modal run, the fixed size, and a fresh panel after each close.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <memory>

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/entry/qv_leave_window_controller.h"
#include "app/windowbase/qv_meeting_window.h"
#include "app/platform/appkit/window.h"
#include "app/platform/foundation/run_loop.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/viewkit/views/tests/views_fixtures.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/fake_platform_clock.h"
#include "tests/support/qt/fake_screens.h"
#include "tests/support/qt/golden.h"

namespace {

using platform::Rect;

using views_fixtures::render;

class LeaveWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    QVMeetingDelegate::resetSharedInstanceForTests();
    QVMeetingCenter::resetSharedInstanceForTests();
    QVLeaveWindowController::registerWithCoordinator();
    meeting = std::unique_ptr<platform::Window>(platform::make<platform::Window>(Rect(100, 100, 800, 600)));
    meeting->makeKeyAndOrderFront();
    peltrix_test::drainEvents();
  }
  void TearDown() override {
    QVMeetingDelegate::resetSharedInstanceForTests();
    peltrix_test::drainEvents();
  }
  static QVLeaveWindowController* panel() {
    return qobject_cast<QVLeaveWindowController*>(QVMeetingDelegate::sharedInstance()->leaveWindowController());
  }
  // Runs the panel modally for the meeting window, typing `key` once it is up; answers the
  // content view's code, read as the meeting window reads it, after the run.
  qint64 answerWith(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QVLeaveWindowController* p = panel();
    QPointer<QVMeetingLeaveView> view = p->leaveView();
    platform::Window* w = p->window();
    platform::RunLoop::main()->addTimer(
        platform::Timer::timer(0.1, false, [w, key, modifiers](platform::Timer&) { QTest::keyClick(w, key, modifiers); }),
        QString::fromLatin1(platform::kModalPanelRunLoopMode));
    clock.pump(50);
    const qint64 run = p->doModal(meeting.get());
    clock.pump(0);
    EXPECT_EQ(run, 0);  // the controller's own code stays 0
    EXPECT_FALSE(view.isNull());
    return view.isNull() ? 1 : view->returnCode();
  }

  peltrix_test::FakeScreens screens{{peltrix_test::fakeScreen(0, 0, 1440, 900)}};
  peltrix_test::FakePlatformClock clock;
  std::unique_ptr<platform::Window> meeting;
};

TEST_F(LeaveWindow, QuestionNamesTheMeetingWithBlanksOrFallsBack) {
  QVLeaveWindowController* unnamed = panel();
  ASSERT_NE(unnamed, nullptr);
  EXPECT_EQ(unnamed->leaveView()->labelLeave()->text(), QStringLiteral("您确定要离开本次会议吗？"));
  EXPECT_EQ(unnamed->leaveView()->labelTitle()->text(), QStringLiteral("离开会议"));
  expectMatchesGolden(render(unnamed->leaveView()), "leave_window_unnamed");
  unnamed->window()->closeWindow();
  peltrix_test::drainEvents();

  QVMeetingCenter::sharedInstance()->loginInfoDictionary().insert(QStringLiteral("confName"), QStringLiteral("季度评审"));
  QVLeaveWindowController* named = panel();
  EXPECT_NE(named, unnamed);
  EXPECT_EQ(named->leaveView()->labelLeave()->text(), QStringLiteral("您确定要离开 季度评审 吗？"));
  expectMatchesGolden(render(named->leaveView()), "leave_window_named");
}

TEST_F(LeaveWindow, PanelIsALevelOneMeetingWindowWithTheTitleStripColour) {
  QVLeaveWindowController* p = panel();
  auto* w = qobject_cast<QVMeetingWindow*>(p->window());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->level(), 1);
  EXPECT_EQ(w->contentRect().size, platform::Size(460, 225));
  EXPECT_EQ(w->headerView()->backgroundColor().toQColor(), QColor(246, 246, 246));
  EXPECT_EQ(p->windowWillResize(w, {900, 50}), std::optional<platform::Size>(w->frameRectForContentRect(Rect(0, 0, 460, 225)).size));
  EXPECT_TRUE(p->leaveView()->isToolsAlginTop());
  EXPECT_EQ(p->leaveView()->enterButton()->frame().origin.y, 46);
  // The panel window with its strip behind the content, as it is drawn.
  expectMatchesGolden(render(w), "leave_panel_window");
}

TEST_F(LeaveWindow, ReturnAndKeypadEnterConfirmEscapeAndCloseDoNot) {
  EXPECT_EQ(answerWith(Qt::Key_Return), -1000);
  peltrix_test::drainEvents();
  EXPECT_FALSE(QVMeetingDelegate::sharedInstance()->hasWindowController(QString::fromLatin1(kLeaveWindowControllerKey)));
  EXPECT_EQ(answerWith(Qt::Key_Enter, Qt::KeypadModifier), -1000);
  peltrix_test::drainEvents();
  EXPECT_EQ(answerWith(Qt::Key_Escape), 0);
  peltrix_test::drainEvents();
  // The window's own close leaves the code at 0.
  QVLeaveWindowController* p = panel();
  QPointer<QVMeetingLeaveView> view = p->leaveView();
  p->window()->performClose();
  EXPECT_EQ(view->returnCode(), 0);
}

}  // namespace
