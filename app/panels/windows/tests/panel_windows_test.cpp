// The six panels' windows through the coordinator's registry: size, level, fill, title-bar
// buttons, one window per key while it lives and a fresh one after the key has gone; and the
// end-meeting question run modally for the meeting window, answered by its two choices.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <memory>

#include "app/panels/tests/panel_fixture.h"
#include "app/windowbase/qv_meeting_window.h"
#include "app/panels/terminate/qv_meeting_terminate_view.h"
#include "app/panels/windows/qv_panel_window_controllers.h"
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
using platform::Size;

class PanelWindows : public PanelTest {
 protected:
  // Asking builds the controller when the key has no entry, so a check that a panel is gone has to
  // use hasWindowController instead.
  static QVPanelWindowController* panel(const char* key) { return controller(key); }
};

// One row of expectations per panel. The about flag selects the different fill and the disabled
// title-bar buttons; the titles are UTF-8 bytes and are decoded with fromUtf8 before comparing.
struct PanelCase {
  const char* key;
  const char* viewClass;
  const char* title;
  Size size;
  bool about;
};

const PanelCase kPanels[] = {
    {kNetworkWindowControllerKey, "QVMeetingNetworkView", "优选网络", {460, 332}, false},
    {kAboutWindowControllerKey, "QVMeetingAboutView", "关于", {500, 265}, true},
    {kAddressWindowControllerKey, "QVMeetingAddressView", "服务器设置", {460, 265}, false},
    {kMessageWindowControllerKey, "QVMeetingMessageView", "消息通知", {460, 265}, false},
    {kTerminateWindowControllerKey, "QVMeetingTerminateView", "退出会议", {460, 295}, false},
    {kMicphoneWindowControllerKey, "QVMeetingMicphoneView", "音频设置", {460, 450}, false},
};

TEST_F(PanelWindows, EachPanelIsAFixedLevelOneMeetingWindowHeldUnderItsKeyUntilItCloses) {
  for (const PanelCase& c : kPanels) {
    SCOPED_TRACE(c.key);
    QVPanelWindowController* p = panel(c.key);
    ASSERT_NE(p, nullptr);
    auto* w = qobject_cast<QVMeetingWindow*>(p->window());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(p->panelView()->metaObject()->className(), QByteArray(c.viewClass));
    EXPECT_EQ(p->panelView()->viewTitleString(), QString::fromUtf8(c.title));
    EXPECT_EQ(w->level(), 1);
    EXPECT_EQ(w->contentRect().size, c.size);
    // The proposed size is wider and much lower than any panel, yet the answer has to be the frame
    // size that belongs to the fixed content size, so neither direction can be dragged.
    EXPECT_EQ(p->windowWillResize(w, {900, 50}),
              std::optional<Size>(w->frameRectForContentRect(Rect(0, 0, c.size.width, c.size.height)).size));
    EXPECT_EQ(w->headerView()->backgroundColor().toQColor(), c.about ? QColor(254, 254, 254) : QColor(246, 246, 246));
    ASSERT_NE(p->windowCloseButton(), nullptr);
    EXPECT_TRUE(p->windowCloseButton()->isEnabled());
    ASSERT_NE(p->windowMiniaturizeButton(), nullptr);
    EXPECT_EQ(p->windowMiniaturizeButton()->isEnabled(), !c.about);
    // The zoom button is checked only if the window has one, whereas the close and miniaturise
    // buttons are required above.
    if (c.about && p->windowZoomButton() != nullptr) {
      EXPECT_FALSE(p->windowZoomButton()->isEnabled());
    }
    // The view controller the registry answers owns the panel view.
    platform::ViewController* vc = registry()->viewControllerWithKey(QString::fromLatin1(c.key));
    ASSERT_NE(vc, nullptr);
    EXPECT_EQ(vc->view(), p->panelView());

    registry()->showWindowWithKey(QString::fromLatin1(c.key));
    registry()->showWindowWithKey(QString::fromLatin1(c.key));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(panel(c.key), p);  // a second request finds the same window

    // Tracks the controller's destruction, since p itself dangles once the events are drained and
    // the registry has let go.
    QPointer<QVPanelWindowController> closed(p);
    w->performClose();
    // The entry outlives the close by one turn of the main queue.
    EXPECT_TRUE(registry()->hasWindowController(QString::fromLatin1(c.key)));
    peltrix_test::drainEvents();
    EXPECT_FALSE(registry()->hasWindowController(QString::fromLatin1(c.key)));
    EXPECT_TRUE(closed.isNull());
    // The request after the release has to build a new controller. Its address is not compared
    // with p, as freed memory may be reused. It is then closed and drained so that its entry does
    // not linger into the next row.
    QVPanelWindowController* again = panel(c.key);
    ASSERT_NE(again, nullptr);
    again->window()->closeWindow();
    peltrix_test::drainEvents();
  }
}

// Adds a stand-alone meeting window for the panel to run modally against. It is a member, so it is
// destroyed only after TearDown has reset the coordinator.
class TerminatePanel : public PanelWindows {
 protected:
  void SetUp() override {
    PanelWindows::SetUp();
    meeting = std::unique_ptr<platform::Window>(platform::make<platform::Window>(Rect(100, 100, 800, 600)));
    meeting->makeKeyAndOrderFront();
    peltrix_test::drainEvents();
  }
  // Both halves are needed to read the user's decision: terminateAll alone can be true after a
  // cancel.
  struct Answer {
    bool terminateAll;
    qint64 returnCode;
  };
  // Runs the panel modally for the meeting window, doing `act` once it is up; answers the pair
  // the meeting window reads from the panel view after the run.
  Answer answerWith(const std::function<void(QVMeetingTerminateView*)>& act) {
    auto* p = qobject_cast<QVTerminateWindowController*>(registry()->terminateWindowController());
    // A non-fatal check, because GoogleTest's ASSERT macros can only be used in functions
    // returning void.
    EXPECT_NE(p, nullptr);
    QPointer<QVMeetingTerminateView> view = qobject_cast<QVMeetingTerminateView*>(p->panelView());
    // doModal blocks until the panel closes, so the user's action has to be queued beforehand, and
    // in the modal run-loop mode so that it fires during that run. The lambda holds a QPointer and
    // does nothing if the view has gone by then.
    platform::RunLoop::main()->addTimer(platform::Timer::timer(0.1, false, [view, act](platform::Timer&) {
                                          if (view) act(view);
                                        }),
                                        QString::fromLatin1(platform::kModalPanelRunLoopMode));
    clock.pump(50);
    // The modal result is 0 for confirm and cancel alike; the decision is read from the view, not
    // from this value.
    EXPECT_EQ(p->doModal(meeting.get()), 0);
    clock.pump(0);
    EXPECT_FALSE(view.isNull());
    // Has to come before the drain below, which releases the panel and its view. If the view were
    // already gone, the code would be 1, which matches no case in the table.
    const Answer answer{view && view->isTerminateAll(), view ? view->returnCode() : 1};
    peltrix_test::drainEvents();
    return answer;
  }
  // Sends the key to the window, not to a button, so the test covers the window's own handling of
  // Return and Escape.
  static void key(QVMeetingTerminateView* v, Qt::Key k) { QTest::keyClick(v->window(), k); }

  std::unique_ptr<platform::Window> meeting;
};

TEST_F(TerminatePanel, LeaveOnlyIsTheDefaultAndEachChoiceComesBackWithItsCode) {
  struct Case {
    const char* what;
    std::function<void(QVMeetingTerminateView*)> act;
    bool terminateAll;
    qint64 returnCode;
  };
  // The rows pair each way of closing with a radio state: -1000 comes back only from confirming,
  // and 0 from Escape or the cancel button.
  const Case cases[] = {
      {"Return at once", [](QVMeetingTerminateView* v) { key(v, Qt::Key_Return); }, false, -1000},
      {"end for all, confirm",
       [](QVMeetingTerminateView* v) {
         v->radioTerminateAll()->performClick();
         v->enterButton()->performClick();
       },
       true, -1000},
      {"end for all, then leave only, keypad Enter",
       [](QVMeetingTerminateView* v) {
         // The second click has to turn the first button off through settleRadioGroup; otherwise
         // isTerminateAll would still be true here. Qt reports the keypad's Enter as a different
         // key from Return, so it is tried separately.
         v->radioTerminateAll()->performClick();
         v->radioLeaveOnly()->performClick();
         QTest::keyClick(v->window(), Qt::Key_Enter, Qt::KeypadModifier);
       },
       false, -1000},
      {"end for all, Escape",
       [](QVMeetingTerminateView* v) {
         // Escape keeps the choice already made, which gives the pair true and 0.
         v->radioTerminateAll()->performClick();
         key(v, Qt::Key_Escape);
       },
       true, 0},
      {"cancel button", [](QVMeetingTerminateView* v) { v->cancelButton()->performClick(); }, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Answer answer = answerWith(c.act);
    EXPECT_EQ(answer.terminateAll, c.terminateAll);
    EXPECT_EQ(answer.returnCode, c.returnCode);
    // The entry being gone means the next row starts from a fresh panel, with "leave only"
    // selected again.
    EXPECT_FALSE(registry()->hasWindowController(QString::fromLatin1(kTerminateWindowControllerKey)));
  }
  // The window's own close after a choice leaves the code at 0.
  auto* p = qobject_cast<QVTerminateWindowController*>(registry()->terminateWindowController());
  QPointer<QVMeetingTerminateView> view = qobject_cast<QVMeetingTerminateView*>(p->panelView());
  view->radioTerminateAll()->performClick();
  // No events are drained after this close, so the controller still holds the view and its state
  // can be read below.
  p->window()->performClose();
  ASSERT_FALSE(view.isNull());
  EXPECT_EQ(view->returnCode(), 0);
  EXPECT_TRUE(view->isTerminateAll());
}

TEST_F(TerminatePanel, ChoicesSitWhereTheyWereBuiltAndOnlyTheWarningLineFollowsTheSize) {
  auto* p = qobject_cast<QVTerminateWindowController*>(registry()->terminateWindowController());
  auto* v = qobject_cast<QVMeetingTerminateView*>(p->panelView());
  EXPECT_EQ(v->containerView()->frame(), Rect(30, 102, 400, 107));
  // Follows from the container's height of 107: 107 - 26 = 81 for the warning line, 107 - 68 = 39
  // for the upper radio button and 107 - 104 = 3 for the lower.
  EXPECT_EQ(v->labelTerminate()->frame(), Rect(0, 81, 400, 26));
  EXPECT_EQ(v->radioTerminateAll()->frame(), Rect(30, 39, 24, 24));
  EXPECT_EQ(v->radioLeaveOnly()->frame(), Rect(30, 3, 24, 24));
  EXPECT_EQ(v->enterButton()->frame().origin, platform::Point(330, 46));
  EXPECT_EQ(v->cancelButton()->frame().origin, platform::Point(200, 46));
  EXPECT_EQ(v->radioLeaveOnly()->state(), 1);
  EXPECT_EQ(v->radioTerminateAll()->state(), 0);
  // Rendered before the resize below, so the image shows the panel at its built size.
  expectMatchesGolden(views_fixtures::render(p->window()), "terminate_panel_window");
  // Grows the view by 40 each way, and the container with it to 440 by 147. The warning line moves
  // to 147 - 26 = 121 and widens to 440, while the radio button stays at 39 and does not move to
  // 147 - 68 = 79, because layoutWorkSubviews touches the warning line only.
  v->setFrame(Rect(0, 0, 500, 335));
  EXPECT_EQ(v->labelTerminate()->frame(), Rect(0, 121, 440, 26));
  EXPECT_EQ(v->radioTerminateAll()->frame(), Rect(30, 39, 24, 24));
}

}  // namespace
