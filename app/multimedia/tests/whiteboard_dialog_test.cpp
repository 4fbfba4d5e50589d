// The new-whiteboard dialog through the coordinator's registry: a fixed 460 x 215 level-one
// window whose field opens holding "白板"; enter's checks in order (network, name, user ID), each
// warning and keeping the dialog; a name of blanks passing and closing with the continue code;
// cancel closing without it; a closed dialog leaving the registry, the next one fresh.
#include <gtest/gtest.h>

#include <functional>

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/meeting/state/tests/meeting_fixture.h"
#include "app/multimedia/qv_meeting_whiteboard_view.h"
#include "app/multimedia/qv_whiteboard_window_controller.h"
#include "app/viewkit/windows/dismiss_alert_controller.h"
#include "app/windowbase/qv_meeting_window.h"
#include "tests/support/qt/fake_screens.h"

namespace {

using platform::Rect;
using platform::Size;

// The registry key under which the tests fetch, show and look up the dialog.
const QString kKey = QString::fromLatin1(kWhiteboardWindowControllerKey);

// Fixture that puts the meeting in the state where the dialog's checks pass: network reachable,
// user 1 joined, factory registered. Each test then breaks only what it needs. Dialogs are fetched
// from the coordinator by key, so the tests cover its registry as well as the view, and closing
// takes effect there only once drain() has run.
class WhiteboardDialog : public meeting_test::MeetingTest {
 protected:
  void SetUp() override {
    MeetingTest::SetUp();
    center()->setIsMeetingReach(true);
    joinAs(1);
    QVWhiteboardWindowController::registerFactory();
  }
  void TearDown() override {
    // The coordinator is dropped first and the queue drained after it, so that work still pending
    // from a closed dialog runs before the base fixture takes its state down.
    QVMeetingDelegate::resetSharedInstanceForTests();
    drain();
    MeetingTest::TearDown();
  }
  static QVWhiteboardWindowController* controller() {
    // Asking by key also makes the controller when the registry holds none, which is how a test
    // gets a second dialog after the first has closed.
    return qobject_cast<QVWhiteboardWindowController*>(QVMeetingDelegate::sharedInstance()->getWindowControllerWithKey(kKey));
  }
  static QVMeetingWhiteboardView* dialog(QVWhiteboardWindowController* c) {
    return qobject_cast<QVMeetingWhiteboardView*>(c->window()->contentView());
  }
  // Collects the texts of the warnings lying directly on the given view; other subviews are
  // skipped by the cast.
  static QStringList banners(platform::View* over) {
    QStringList texts;
    for (platform::View* v : over->subviews())
      if (auto* b = qobject_cast<QVDismissAlertView*>(v)) texts << b->text();
    return texts;
  }
  // A fixed screen of 1440 x 900 keeps the window's geometry independent of the machine running
  // the test.
  peltrix_test::FakeScreens screens{{peltrix_test::fakeScreen(0, 0, 1440, 900)}};
};

TEST_F(WhiteboardDialog, AFixedLevelOneWindowOpensWithTheDefaultName) {
  QVWhiteboardWindowController* c = controller();
  ASSERT_NE(c, nullptr);
  auto* w = qobject_cast<QVMeetingWindow*>(c->window());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->level(), 1);
  EXPECT_EQ(w->styleMask(), 7u);
  EXPECT_EQ(w->contentRect().size, Size(460, 215));
  // Whatever size is asked for, here 1200 x 80, the answer is the frame around the fixed content,
  // so the window cannot be resized. The frame is computed from the window because it includes the
  // decoration.
  EXPECT_EQ(c->windowWillResize(w, {1200, 80}), std::optional<Size>(w->frameRectForContentRect(Rect(0, 0, 460, 215)).size));
  ASSERT_NE(dialog(c), nullptr);
  EXPECT_EQ(dialog(c)->textName()->text(), "白板");
  EXPECT_EQ(dialog(c)->viewTitleString(), "白板名称");
  auto made = std::make_shared<QVWhiteboardWindowController>();
  // Even an empty rectangle passed at creation gives the fixed size.
  ASSERT_TRUE(made->initWithWindowClass(QStringLiteral("QVMeetingWindow"), Rect()));
  EXPECT_EQ(made->window()->contentRect().size, Size(460, 215));
}

TEST_F(WhiteboardDialog, EnterChecksInOrderAndABlankNameCloses) {
  // The first case breaks two rules at once, network and name, and expects the network text, which
  // pins their order. The others break one rule each.
  const struct {
    const char* name;
    std::function<void()> set;
    const char* typed;
    const char* warning;
  } cases[] = {
      {"unreachable, empty", [] { QVMeetingCenter::sharedInstance()->setIsMeetingReach(false); }, "", "本机网络连接已断开"},
      {"empty", [] {}, "", "白板名称不能为空，请先输入白板名称"},
      {"no user ID", [] { QVMeetingCenter::sharedInstance()->setMyUserID(0); }, "板", "用户标识不能为空，请先确认用户是否已经入会"},
  };
  QVWhiteboardWindowController* c = controller();
  QVMeetingDelegate::sharedInstance()->showWindowWithKey(kKey);
  drain();
  QVMeetingWhiteboardView* view = dialog(c);
  for (const auto& ca : cases) {
    SCOPED_TRACE(ca.name);
    ca.set();
    view->textName()->setText(QString::fromUtf8(ca.typed));
    view->enterButtonDidPressed({});
    // Looks for the text among the banners and not for an exact list, so a banner left from an
    // earlier case does no harm.
    EXPECT_TRUE(banners(view->titleContainer()).contains(QString::fromUtf8(ca.warning)));
    EXPECT_TRUE(c->window()->isVisible());
    EXPECT_EQ(view->textName()->text(), QString::fromUtf8(ca.typed));
    EXPECT_NE(view->returnCode(), QVMeetingWhiteboardView::kReturnContinue);
    // Restores reachability and user ID so that the next case breaks only its own rule, and the
    // blank name after the loop meets none of the earlier refusals.
    center()->setIsMeetingReach(true);
    center()->setMyUserID(1);
  }
  // Closing may destroy the controller during the drain, and a QPointer then reads null where a
  // plain pointer would dangle. Its window is therefore checked before draining.
  QPointer<QVWhiteboardWindowController> first = c;
  // Two blanks are not an empty text, so the name check lets them pass.
  view->textName()->setText(QStringLiteral("  "));
  view->enterButtonDidPressed({});
  EXPECT_EQ(view->returnCode(), QVMeetingWhiteboardView::kReturnContinue);
  EXPECT_FALSE(first->window()->isVisible());
  drain();
  EXPECT_FALSE(QVMeetingDelegate::sharedInstance()->hasWindowController(kKey));
  QVWhiteboardWindowController* second = controller();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first.data());
  EXPECT_EQ(dialog(second)->textName()->text(), "白板");
}

TEST_F(WhiteboardDialog, CancelClosesWithoutTheContinueCode) {
  QVWhiteboardWindowController* c = controller();
  QVMeetingDelegate::sharedInstance()->showWindowWithKey(kKey);
  drain();
  QVMeetingWhiteboardView* view = dialog(c);
  // Compared with the code before the press, so the test needs no assumption about the starting
  // value.
  const qint64 before = view->returnCode();
  view->cancelButtonDidPressed({});
  EXPECT_EQ(view->returnCode(), before);
  EXPECT_FALSE(c->window()->isVisible());
  // The window hides at once, but the registry entry is checked only after the queue has run.
  drain();
  EXPECT_FALSE(QVMeetingDelegate::sharedInstance()->hasWindowController(kKey));
}

}  // namespace
