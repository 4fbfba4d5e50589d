/*
 * Checks the small preview shown for a received chat message, first as a bare view with its
 * measurements, then as a popover that closes by itself. Time is moved on by the fixture's
 * advance(), so the timeline is stepped through rather than waited for.
 */
#include "app/chat/qv_dismiss_chat_view.h"
#include "app/chat/tests/chat_panel_fixture.h"

namespace {

using chat_test::ChatPanelTest;

// Goes through the delegate's receiving path with Ann as sender, so the preview is given the same
// kind of info object as a received message.
YWChatMessageInfoPtr message(const QString& rich) {
  auto m = std::make_shared<YWChatMessage>();
  m->setRichText(rich);
  return QVMeetingDelegate::sharedInstance()->receiveChatMessage(m, meeting_test::user(7, QStringLiteral("Ann")), nullptr, 2);
}

TEST_F(ChatPanelTest, ThePreviewIs240WideAndFadesAwayOnItsTimeline) {
  const YWChatMessageInfoPtr info = message(QStringLiteral("<SPAN>hello</SPAN>"));
  QVDismissChatView* view = QVDismissChatView::makeWithMessage(info);
  const double text = QVDismissChatView::textViewHeightForMessageInfo(info, 180).height;
  // Height follows the text as laid out at 180 wide, plus a fixed 52 for what surrounds it.
  EXPECT_EQ(view->frame().size, platform::Size(240, text + 52));
  EXPECT_EQ(view->closeButton()->frame().origin.x, 240 - 22 - 10);
  EXPECT_EQ(view->chatCellView()->messageContent()->string(), QStringLiteral("hello"));
  delete view;
  const YWChatMessageInfoPtr longer = message(QStringLiteral("<SPAN>") + QStringLiteral("word ").repeated(60) + "</SPAN>");
  EXPECT_EQ(QVDismissChatView::chatViewHeightForMessageInfo(longer).width, 180);
  // 60 words of 5 characters wrap onto further lines at 180 wide, so the height has to grow with
  // the text.
  EXPECT_GT(QVDismissChatView::chatViewHeightForMessageInfo(longer).height, text + 36);

  // Guarded pointers, because the controller and its view may be deleted while time moves on; the
  // later checks accept either a deleted object or a closed one.
  QPointer<QVDismissPopoverController> shown = QVDismissChatController::showDismissPopoverMessage(
      info, platform::Color(), platform::Color(), panel->chatTargetSelector(), 1, true, false, false, 3.0);
  ASSERT_NE(shown, nullptr);
  // Fetched while the controller is sure to exist, since the view is still examined after the
  // controller may be gone.
  QPointer<QVDismissPopoverView> shown_view = shown->dismissView();
  advance(100);
  EXPECT_NEAR(shown_view->alphaValue(), 1.0, 1e-6);
  // Together with the 100 before, this reaches 3000 ms, the 3.0 s asked for above.
  advance(2900);
  EXPECT_FALSE(shown.isNull() || shown->isCallClosed());  // 3.0 s in: still up
  advance(200);
  EXPECT_TRUE(shown.isNull() || shown->isCallClosed());    // 3.1 s: closing
  advance(1900);
  EXPECT_TRUE(shown_view.isNull() || shown_view->isRemoved());
  // No message, no popover.
  EXPECT_EQ(QVDismissChatController::showDismissPopoverMessage(nullptr, {}, {}, panel, 1, true, true, true, 3), nullptr);
}

}  // namespace
