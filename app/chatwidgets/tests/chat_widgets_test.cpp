/*
 * Drives the chat input, the user name fields, the pop-up button and the chat window controller
 * inside a joined meeting where user 5 is the local one and user 7 another participant. The
 * fixture shows a window before each test, and the widgets are made in its content view, so they
 * go away with it. Tests call drain() where a result depends on queued work and read directly
 * where it must be there at once. Delegates, factories and windows that a test adds are taken back
 * at its end.
 */
#include <gtest/gtest.h>

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QFocusEvent>
#include <QtTest/QTest>
#include <QtWidgets/QTextEdit>

#include "app/chatwidgets/qv_chat_popup_button.h"
#include "app/chatwidgets/qv_chat_text_field.h"
#include "app/chatwidgets/qv_chat_text_view.h"
#include "app/chatwidgets/qv_chat_window_controller.h"
#include "app/meeting/state/tests/meeting_fixture.h"
#include "app/platform/appkit/window.h"

namespace {

using platform::Rect;

// One object plays both delegate roles. It answers false for "x" and true for other keys, and
// allowFocus decides the focus question.
class Delegates : public QObject, public QVTextViewDelegate, public QVTextViewWorkDelegate {
 public:
  std::optional<bool> textViewShouldKeyDown(platform::TextView*, const platform::Event& e) override {
    // Recorded before the answer is given, so refused keys count too: typing "axb" leaves three
    // codes but only two characters in the text.
    keys.push_back(e.keyCode);
    return e.charactersIgnoringModifiers != QLatin1String("x");
  }
  std::optional<bool> textViewBecomeFirstResponder(platform::TextView*) override { return allowFocus; }
  std::vector<int> keys;
  bool allowFocus = true;
};

class ChatWidgets : public meeting_test::MeetingTest {
 protected:
  void SetUp() override {
    // The base fixture has to be up before anyone can join or arrive. The window comes last, and
    // drain() lets its showing settle before a test starts.
    MeetingTest::SetUp();
    joinAs(5);
    arrive(meeting_test::user(5, QStringLiteral("Me")));
    arrive(meeting_test::user(7, QStringLiteral("Ann")));
    window = platform::make<platform::Window>(Rect(100, 100, 400, 300));
    window->makeKeyAndOrderFront();
    drain();
  }
  void TearDown() override {
    // Takes the window and the widgets in it down while the meeting still exists. The QPointer
    // would be null had the window already gone, and deleting null does nothing.
    delete window.data();
    drain();
    MeetingTest::TearDown();
  }
  platform::View* content() const { return window->contentView(); }
  QPointer<platform::Window> window;
};

TEST_F(ChatWidgets, TheInputAsksItsDelegatesAndPastesPlainText) {
  auto* input = platform::make<QVChatTextView>(Rect(0, 0, 300, 100), content());
  input->setVerticallyResizable(false);
  input->setTextContainerInset(platform::Size(20, 10));
  // The button hangs on the bottom right corner, moved in by the inset: x is 300 - 2 - 18 - 20 =
  // 260 and y is 100 - 18 - 10 = 72.
  EXPECT_EQ(input->chatSendButton()->frame(), Rect(300 - 2 - 18 - 20, 100 - 18 - 10, 18, 18));
  Delegates delegates;
  input->setKeyEventDelegate(&delegates);
  input->setCanWorkDelegate(&delegates);
  QTest::keyClicks(input->textEdit(), QStringLiteral("axb"));
  EXPECT_EQ(input->string(), QStringLiteral("ab"));  // the refused key is swallowed
  EXPECT_EQ(delegates.keys.size(), 3u);

  input->setPlaceholder(QStringLiteral("输入消息..."));
  input->setString(QString());
  EXPECT_TRUE(input->showsPlaceholder());
  input->setString(QStringLiteral(" "));
  EXPECT_FALSE(input->showsPlaceholder());  // one space is text
  input->setPlaceholder(QString());
  // An empty text alone does not bring the placeholder up; there must be a placeholder string as
  // well.
  input->setString(QString());
  EXPECT_FALSE(input->showsPlaceholder());

  delegates.allowFocus = false;
  QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
  // Sent straight to the edit, so the handler has run by the time the call returns and the event
  // can live on the stack.
  QCoreApplication::sendEvent(input->textEdit(), &in);
  EXPECT_FALSE(input->textEdit()->hasFocus());

  // The clipboard offers both HTML with a picture and plain text. The paste must take the latter,
  // so no run may carry an attachment. setMimeData takes ownership of the object.
  auto* rich = new QMimeData;
  rich->setHtml(QStringLiteral("<b>bold</b><img src=\"http://127.0.0.1:1/x.png\">"));
  rich->setText(QStringLiteral("bold"));
  QGuiApplication::clipboard()->setMimeData(rich);
  input->textEdit()->paste();
  EXPECT_EQ(input->string(), QStringLiteral("bold"));
  EXPECT_FALSE(input->attributedString().runs().front().attributes.attachment.has_value());
  // The input belongs to the window and outlives this function, while delegates is a local; left
  // set, the pointers would dangle during TearDown.
  input->setKeyEventDelegate(nullptr);
  input->setCanWorkDelegate(nullptr);
}

TEST_F(ChatWidgets, OneNameIsUnderlinedAtATimeAndOnlyOthersReact) {
  QObject target;
  auto field = [this](qint64 id, double x) {
    auto* f = platform::make<QVChatTextField>(Rect(x, 0, 60, 20), content());
    f->setStringValue(QStringLiteral("name"));
    f->setUserID(id);
    f->setHasEnterUnderlineStyle(true);
    return f;
  };
  // The four ids cover the cases: 7 is another participant, 0 stands for everybody, 5 is the local
  // user and 99 never arrived. The first two react to the mouse, the last two do not.
  QVChatTextField* ann = field(7, 0);
  QVChatTextField* everybody = field(0, 70);
  QVChatTextField* me = field(5, 140);
  QVChatTextField* gone = field(99, 210);
  ann->mouseEntered(nullptr);
  EXPECT_TRUE(ann->isUnderlined());
  everybody->mouseEntered(nullptr);  // no exit for ann came
  EXPECT_FALSE(ann->isUnderlined());
  EXPECT_TRUE(everybody->isUnderlined());
  EXPECT_EQ(QVChatTextField::hoveredUserNameField(), everybody);
  me->mouseEntered(nullptr);
  EXPECT_FALSE(me->isUnderlined());
  gone->mouseEntered(nullptr);
  EXPECT_FALSE(gone->isUnderlined());
  gone->setHidden(true);
  gone->viewDidHide();
  EXPECT_EQ(QVChatTextField::hoveredUserNameField(), nullptr);
  // An empty name is stored as one space.
  ann->setStringValue(QString());
  EXPECT_EQ(ann->stringValue(), QStringLiteral(" "));
}

TEST_F(ChatWidgets, ThePopUpShowsOneMessageAtATimeAndTheChatWindowClosesIt) {
  auto* button = platform::make<QVChatPopupButton>(Rect(10, 10, 160, 25), content());
  EXPECT_EQ(button->displayTitle(), QStringLiteral("所有人"));
  button->showDismissPopoverNormalMessage(QStringLiteral("one"), 1);
  // Tracked weakly, since showing the second message may delete the first controller. The check
  // further down accepts either outcome, deleted or marked closed.
  QPointer<QVDismissPopoverController> first = button->popoverController();
  ASSERT_NE(first, nullptr);
  button->showDismissPopoverErrorsMessage(QStringLiteral("two"), 1);
  drain();
  ASSERT_NE(button->popoverController(), nullptr);
  EXPECT_NE(button->popoverController(), first.data());
  EXPECT_TRUE(first.isNull() || first->isCallClosed());
  EXPECT_EQ(button->flashlightView()->strokeLight(), QVChatPopupButton::errorsColor());
  // Another window's resize leaves it; its own window's closes it (posted later, as queued).
  auto* other = platform::make<platform::Window>(Rect(0, 0, 100, 100));
  // The notification names the resized window through its content view. This one belongs to
  // another window, so the pop-up has to survive it.
  platform::NotificationCenter::defaultCenter().postNotificationName(
      QStringLiteral("chatingWindow_windowWillResize:"),
      QVariantMap{{QStringLiteral("meetingView"), QVariant::fromValue<QObject*>(other->contentView())}});
  EXPECT_NE(button->popoverController(), nullptr);
  platform::NotificationCenter::defaultCenter().postNotificationName(
      QStringLiteral("chatingWindow_windowWillResize:"),
      QVariantMap{{QStringLiteral("meetingView"), QVariant::fromValue<QObject*>(content())}});
  // There is no drain() before this check, so the pop-up must be gone by the time the post
  // returns.
  EXPECT_EQ(button->popoverController(), nullptr);
  delete other;
  // Hidden: nothing is shown.
  window->orderOut();
  button->showDismissPopoverNormalMessage(QStringLiteral("three"), 1);
  EXPECT_EQ(button->popoverController(), nullptr);
}

TEST_F(ChatWidgets, TheChatWindowIsMadeHiddenClampsItsSizeAndKeepsItsPanel) {
  QPointer<QVView> made;
  // The factory writes to a local captured by reference, so it is reset at the end of the test; a
  // later call would write to a variable that no longer exists.
  QVChatWindowController::setPanelFactory([&made](const Rect& frame) -> QVView* {
    made = platform::make<QVView>(frame);
    return made;
  });
  QVChatWindowController::registerWithCoordinator();
  platform::View* view = coordinator()->chatView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view, made.data());
  platform::WindowController* controller = coordinator()->chatWindowController();
  ASSERT_NE(controller, nullptr);
  EXPECT_FALSE(controller->window()->isVisible());
  EXPECT_EQ(controller->window()->contentRect().size, platform::Size(560, 640));
  EXPECT_NE(coordinator()->chatViewController(), nullptr);

  auto* chat = static_cast<QVChatWindowController*>(controller);
  // The limit applies to the frame, not the content, so the 560 by 640 content size is first
  // converted to a frame size.
  const platform::Size least = controller->window()->frameRectForContentRect(Rect(0, 0, 560, 640)).size;
  // Width 100 is below the least. NaN compares false with everything, so a plain less-than test
  // would let it through; here it must end as the least height too.
  const platform::Size clamped = *chat->windowWillResize(controller->window(), platform::Size(100, std::nan("")));
  EXPECT_EQ(clamped, least);
  drain();
  const QStringList posted = notifications.of(QStringLiteral("chatingWindow_windowWillResize:"));
  ASSERT_EQ(posted.size(), 1);
  EXPECT_TRUE(posted[0].contains(QStringLiteral("frameSize=") + platform::stringFromSize(least))) << posted[0].toStdString();
  // The other end of the clamp: a million points come down to the width of the screen's visible
  // area.
  EXPECT_EQ(chat->windowWillResize(controller->window(), platform::Size(1e6, 1e6))->width,
            controller->window()->screen()->visibleFrame().size.width);

  coordinator()->showChatWindowViewController(true);
  EXPECT_TRUE(controller->window()->isVisible());
  // Closing must not destroy the panel, because the next show has to bring back the one the
  // factory made.
  controller->window()->performClose();
  drain();
  coordinator()->showChatWindowViewController(true);
  EXPECT_EQ(coordinator()->chatView(), made.data());  // the same panel after reopening
  QVChatWindowController::setPanelFactory(nullptr);
}

}  // namespace
