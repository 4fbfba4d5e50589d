// The four dialog windows through the coordinator's registry: size, level, refused resizing, a
// new claim-host or rename window per opening that leaves the registry a turn after closing, and
// one call-my-phone and invite window for the process.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/telephony/qv_meeting_call_phone_view.h"
#include "app/telephony/qv_meeting_set_name_view.h"
#include "app/telephony/tests/telephony_fixture.h"
#include "app/telephony/windows/qv_telephony_window_controllers.h"
#include "app/windowbase/qv_meeting_window.h"
#include "tests/support/qt/fake_screens.h"
#include "tests/support/qt/log_lines.h"

namespace telephony_test {
namespace {

using platform::Rect;
using platform::Size;

// Checks the dialog windows as the application gets them, by asking the coordinator for a
// controller by key. Each test goes through controller(), which finds or creates the window, then
// shows, closes and asks again to see whether the same objects come back. Claim-host and rename
// windows live for one opening, while call-my-phone and invite keep one controller and panel.
// Closing finishes in a later event turn, so a test drains before it looks at the registry.
class DialogWindows : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    registerTelephonyWindowControllers();
  }
  // The delegate and the shared controllers outlive a single test unless they are released here.
  // The drain lets deferred deletions run before the base fixture is taken down.
  void TearDown() override {
    QVMeetingDelegate::resetSharedInstanceForTests();
    releaseSharedDialogControllersForTests();
    drain();
    DialogTest::TearDown();
  }
  // Asking for a key with no live window creates one, so this is not a plain lookup;
  // hasWindowController() is the call that only looks. The cast gives null if the controller is of
  // another type.
  static QVPanelWindowController* controller(const char* key) {
    return qobject_cast<QVPanelWindowController*>(coordinator()->getWindowControllerWithKey(QString::fromLatin1(key)));
  }
  // A member, so the 1440 by 900 screen is in place before SetUp() runs and before a window is
  // made.
  peltrix_test::FakeScreens screens{{peltrix_test::fakeScreen(0, 0, 1440, 900)}};
};

TEST_F(DialogWindows, EachIsAFixedLevelOneMeetingWindowOfItsSize) {
  struct Case {
    const char* key;
    const char* view;
    Size size;
  };
  const Case cases[] = {
      {kRoomHostWindowControllerKey, "QVMeetingRoomHostView", {460, 215}},
      {kSetNameWindowControllerKey, "QVMeetingSetNameView", {460, 215}},
      {kCallPhoneWindowControllerKey, "QVMeetingCallPhoneView", {460, 215}},
      {kInviteUserWindowControllerKey, "QVMeetingInviteUserView", {922, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    QVPanelWindowController* p = controller(c.key);
    ASSERT_NE(p, nullptr);
    auto* w = qobject_cast<QVMeetingWindow*>(p->window());
    ASSERT_NE(w, nullptr);
    // The meta-object gives the name of the actual class, so a panel of the right base but the
    // wrong kind fails.
    EXPECT_EQ(p->panelView()->metaObject()->className(), QByteArray(c.view));
    EXPECT_EQ(w->level(), 1);
    EXPECT_EQ(w->contentRect().size, c.size);
    EXPECT_EQ(w->styleMask(), 7u);
    // The proposal is wider and lower than all four windows, and the answer must still be the
    // current frame size. The delegate works in frame sizes, so the content size is converted
    // first.
    EXPECT_EQ(p->windowWillResize(w, {1200, 80}),
              std::optional<Size>(w->frameRectForContentRect(Rect(0, 0, c.size.width, c.size.height)).size));
    EXPECT_EQ(coordinator()->viewControllerWithKey(QString::fromLatin1(c.key))->view(), p->panelView());
  }
  // An empty rectangle gives the default size.
  auto made = std::make_shared<QVInviteUserWindowController>();
  ASSERT_TRUE(made->initWithWindowClass(QStringLiteral("QVMeetingWindow"), Rect()));
  EXPECT_EQ(made->window()->contentRect().size, Size(922, 300));
}

TEST_F(DialogWindows, ClaimHostAndRenameAreNewAtEveryOpeningAndLeaveTheRegistryAfterClosing) {
  peltrix_test::LogLines log;
  // Each key is closed in two ways, by the panel's cancel and by the window's close button, and
  // both must free the controller.
  for (const char* key : {kRoomHostWindowControllerKey, kSetNameWindowControllerKey}) {
    SCOPED_TRACE(key);
    // A QPointer turns null when its object is deleted, which lets the test see the deletion
    // without touching freed memory.
    QPointer<QVPanelWindowController> first = controller(key);
    ASSERT_FALSE(first.isNull());
    coordinator()->showWindowWithKey(QString::fromLatin1(key));
    drain();
    EXPECT_TRUE(first->window()->isVisible());
    first->panelView()->cancelButtonDidPressed({});  // the panel closes its own window
    // Still registered at this point: the panel's own handler is running inside the window being
    // closed, so the removal waits for the next event turn.
    EXPECT_TRUE(coordinator()->hasWindowController(QString::fromLatin1(key)));
    drain();
    EXPECT_FALSE(coordinator()->hasWindowController(QString::fromLatin1(key)));
    EXPECT_TRUE(first.isNull());
    QPointer<QVPanelWindowController> second = controller(key);
    ASSERT_FALSE(second.isNull());
    second->window()->performClose();  // the close button
    drain();
    EXPECT_FALSE(coordinator()->hasWindowController(QString::fromLatin1(key)));
  }
  // Two openings per key, so each class must log its end exactly twice. A leaked controller would
  // give fewer lines.
  for (const char* line : {"QVRoomHostWindowController is dealloc", "QVRoomHostViewController is dealloc",
                           "QVSetNameWindowController is dealloc", "QVSetNameViewController is dealloc"}) {
    EXPECT_EQ(log.count(QString::fromLatin1(line)), 2) << line;
  }
}

TEST_F(DialogWindows, RenameOpensWithTheNameTheSessionHoldsNow) {
  auto* first = qobject_cast<QVMeetingSetNameView*>(controller(kSetNameWindowControllerKey)->panelView());
  first->userName()->setText(QStringLiteral("打了一半"));
  first->cancelButtonDidPressed({});
  drain();
  // The session name changes after the first window has gone, so the second panel can show it only
  // by reading the session again. The half-typed text must not come back either.
  arrive(user(kMe, QStringLiteral("新名字"), 8));
  auto* second = qobject_cast<QVMeetingSetNameView*>(controller(kSetNameWindowControllerKey)->panelView());
  EXPECT_EQ(second->userName()->text(), QStringLiteral("新名字"));
}

TEST_F(DialogWindows, CallMyPhoneAndInviteStayOneWindowWithTheirPanelAcrossClosing) {
  for (const char* key : {kCallPhoneWindowControllerKey, kInviteUserWindowControllerKey}) {
    SCOPED_TRACE(key);
    QVPanelWindowController* first = controller(key);
    QVMeetingBaseView* panel = first->panelView();
    coordinator()->showWindowWithKey(QString::fromLatin1(key));
    drain();
    first->window()->performClose();
    drain();
    EXPECT_TRUE(coordinator()->hasWindowController(QString::fromLatin1(key)));
    // Comparing raw pointers is valid only because these two controllers stay alive across a
    // close.
    EXPECT_EQ(controller(key), first);
    EXPECT_EQ(first->panelView(), panel);
    coordinator()->showWindowWithKey(QString::fromLatin1(key));
    drain();
    EXPECT_TRUE(first->window()->isVisible());
  }
  // Because the panel is the same object, a number typed before closing is still in the field at
  // the next opening.
  auto* call = qobject_cast<QVMeetingCallPhoneView*>(controller(kCallPhoneWindowControllerKey)->panelView());
  call->textCallPhone()->setText(QStringLiteral("13900000001"));
  controller(kCallPhoneWindowControllerKey)->window()->performClose();
  drain();
  coordinator()->showWindowWithKey(QString::fromLatin1(kCallPhoneWindowControllerKey));
  EXPECT_EQ(call->textCallPhone()->text(), QStringLiteral("13900000001"));
}

// Opened as the attendee list opens it, the invite window closes on Escape and opens again.
TEST_F(DialogWindows, EscapeClosesTheInviteWindow) {
  QVPanelWindowController* invite = controller(kInviteUserWindowControllerKey);
  coordinator()->showWindowWithKey(QString::fromLatin1(kInviteUserWindowControllerKey));
  drain();
  ASSERT_TRUE(invite->window()->isVisible());
  // The key goes to the window itself and not to a field, so the window or its panel has to handle
  // Escape.
  QTest::keyClick(invite->window(), Qt::Key_Escape);
  drain();
  EXPECT_FALSE(invite->window()->isVisible());
  coordinator()->showWindowWithKey(QString::fromLatin1(kInviteUserWindowControllerKey));
  drain();
  EXPECT_TRUE(invite->window()->isVisible());
}

}  // namespace
}  // namespace telephony_test
