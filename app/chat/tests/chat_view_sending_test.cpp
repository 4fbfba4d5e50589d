/*
 * Plays the sending side of the chat panel: text is typed, Return is pressed, and the tests look
 * at what reached the fake engine, what was listed and what the user was told. The fixture
 * supplies the panel, the meeting state and the recorders that banners(), popover() and commands()
 * read. An accepted send needs fake().answer() set up before the key press. Target ID 0 stands for
 * everybody, and another ID makes the send private. The picker test also compares a picture with a
 * stored golden image.
 */
#include "app/chat/tests/chat_panel_fixture.h"

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include "app/platform/appkit/popover.h"
#include "app/viewkit/views/state_button.h"
#include "app/viewkit/windows/dismiss_popover_controller.h"
#include "tests/support/qt/golden.h"

namespace {

using chat_test::ChatPanelTest;

// Given to fake().answer() with 1 ahead of a send that should succeed. The recorded calls are
// looked up by name instead, such as "ChatWithPublic".
constexpr int kChatWithPublic = 89;
constexpr int kChatWithPersion = 87;

TEST_F(ChatPanelTest, RefusedSendsKeepTheInputAndSayWhy) {
  // A refusal is told in one of two places, a banner or the popover, and the one not used must
  // stay empty. No case calls fake().answer(), so "engine refuses" has a session but no accepting
  // answer. setUp may be null.
  struct Case {
    const char* name;
    std::function<void(ChatPanelTest*)> setUp;
    const char* typed;
    QStringList banners;
    QString popover;
  } cases[] = {
      {"public forbidden", [](ChatPanelTest* t) { t->setRoomKey("room.enable.public.chat", 0); }, "hi",
       {"群聊功能已设置为禁止"}, {}},
      {"only white space", nullptr, "  ", {"发送内容不能为空，请重新输入"}, {}},
      {"chat right withdrawn", [](ChatPanelTest* t) { t->center()->setIsChattingEnabled(false); }, "hi",
       {"您的聊天功能已设置为禁止"}, {}},
      {"offline", [](ChatPanelTest* t) { t->center()->setIsMeetingReach(false); }, "hi", {"本机网络连接已断开"}, {}},
      {"engine refuses", [](ChatPanelTest* t) { t->center()->setModuleInitChat(true); }, "hi", {},
       QStringLiteral("群聊消息发送失败，请稍后重试")},
      {"no chat session", [](ChatPanelTest* t) { t->center()->setModuleInitChat(false); }, "hi", {},
       QStringLiteral("本次会议没有聊天会话，群聊消息无法发送")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases change room keys and meeting state, so each gets a fresh fixture. Tearing down
    // before setting up keeps the calls paired with those the test framework makes around the test
    // body.
    TearDown();
    SetUp();
    type(QString::fromUtf8(c.typed));  // typed before the room forbids it
    if (c.setUp) c.setUp(this);
    banners();  // what setting up showed is not the send's
    key(Qt::Key_Return);
    EXPECT_EQ(banners(), c.banners);
    EXPECT_EQ(popover(), c.popover);
    // The text has to survive a refusal so that the user can try again, and nothing may be listed
    // as sent.
    EXPECT_EQ(input(), QString::fromUtf8(c.typed));
    EXPECT_TRUE(panel->chatAllList().empty());
  }
}

TEST_F(ChatPanelTest, AnAcceptedSendIsListedAsOwnAndEmptiesTheInput) {
  fake().answer(kChatWithPublic, 1);
  type(QStringLiteral(" hi "));
  EXPECT_FALSE(panel->textInputView()->chatSendButton()->isHidden());
  key(Qt::Key_Return);
  EXPECT_EQ(input(), QString());
  EXPECT_TRUE(panel->textInputView()->chatSendButton()->isHidden());
  ASSERT_EQ(panel->publicChatList().size(), 1u);
  const YWChatMessageInfoPtr sent = panel->publicChatList().front();
  EXPECT_EQ(sent->messageType, YWChatMessageInfo::kMine);
  // 0 is the ID for everybody, matching the receiver's name checked next.
  EXPECT_EQ(sent->receiveUserID, 0);
  EXPECT_EQ(sent->receiveUserName, QStringLiteral("所有人"));
  EXPECT_EQ(sent->chatMessage->text, QStringLiteral(" hi "));  // sent as typed
  const std::vector<std::string> sends = commands({"ChatWithPublic"});
  ASSERT_EQ(sends.size(), 1u);
  // The engine gets the mark-up, where both outer spaces are written as &nbsp;, while the listed
  // message keeps them as plain spaces.
  EXPECT_NE(sends[0].find("&nbsp;hi&nbsp;"), std::string::npos) << sends[0];
  // Own messages are not announced to the meeting window.
  EXPECT_TRUE(notifications.of(QStringLiteral("chatViewList_didReceiveChatMessageInfo:")).isEmpty());
}

TEST_F(ChatPanelTest, ReturnSendsShiftReturnDoesNothingControlReturnBreaksTheLine) {
  fake().answer(kChatWithPublic, 1);
  key(Qt::Key_Return);  // empty: nothing, silently
  EXPECT_TRUE(banners().isEmpty());
  type(QStringLiteral("a"));
  // Shift and Alt neither send nor break the line, so the input is still just "a".
  key(Qt::Key_Return, Qt::ShiftModifier);
  key(Qt::Key_Enter, Qt::AltModifier);
  EXPECT_EQ(input(), QStringLiteral("a"));
  // Control and Meta each add one line break, which puts two between "a" and "b" and still sends
  // nothing.
  key(Qt::Key_Return, Qt::ControlModifier);
  key(Qt::Key_Return, Qt::MetaModifier);
  type(QStringLiteral("b"));
  EXPECT_EQ(input(), QStringLiteral("a\n\nb"));
  EXPECT_TRUE(commands({"ChatWithPublic"}).empty());
  // Qt reports the numeric pad's Enter with KeypadModifier set, so the panel must not take that
  // flag for a held modifier key.
  key(Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(commands({"ChatWithPublic"}).size(), 1u);
}

TEST_F(ChatPanelTest, TheInputIsCutAt512InPlaceWithoutSplittingAPair) {
  type(QStringLiteral("x"));
  panel->insertEmotion(0);
  const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");  // one surrogate pair
  QTextCursor cursor = panel->textInputView()->textEdit()->textCursor();
  cursor.movePosition(QTextCursor::End);
  // Counted in UTF-16 units: "x" and the emotion take 2, the 509 letters bring it to 511, and the
  // pair would end at 513. Cutting at exactly 512 would keep half of it, so the cut falls before
  // the pair and "tail" goes too.
  cursor.insertText(QString(509, QLatin1Char('a')) + face + QStringLiteral("tail"));
  drain();
  EXPECT_EQ(banners(), QStringList{"超出聊天消息的最大字符数量"});
  const QString kept = input();
  EXPECT_EQ(kept.size(), 511);  // the pair would have crossed 512
  // An emotion takes one unit in the input, a single attachment character, here right after the
  // "x".
  EXPECT_EQ(kept.at(1), platform::AttributedString::kAttachmentCharacter);
  // The kept emotion is still a picture: it goes out as its IMG element.
  const YWChatMessagePtr built = panel->getCurrentChatMessage();
  EXPECT_TRUE(built->richText.contains(QStringLiteral("<IMG src=\"emotion/01.png\"")));
  EXPECT_TRUE(built->text.startsWith(QStringLiteral("x【亲亲】a")));
}

TEST_F(ChatPanelTest, TheInputRefusesFocusWhileTheRoomForbidsTheTargetsChat) {
  setRoomKey("room.enable.public.chat", 0);
  type(QStringLiteral("draft"));
  QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
  // The event goes straight to the editor, so the test does not depend on the window being active.
  QCoreApplication::sendEvent(panel->textInputView()->textEdit(), &focus);
  drain();
  EXPECT_EQ(input(), QString());  // emptied afterwards
  EXPECT_EQ(panel->textInputView()->placeholder(), QStringLiteral("主持人已经已禁止群聊"));
}

TEST_F(ChatPanelTest, TheHostsSwitchesWriteTheRoomKeysAndFollowThemBack) {
  EXPECT_TRUE(panel->checkPublic()->isHidden());  // not host
  // User 5 is the panel's own user, and role 1 makes it host. The role is written directly into
  // the session, so the switches are refreshed by hand.
  center()->getUserSessionByID(5)->userInfo()->role = 1;
  panel->updateChatMessageCheckButtonState();
  ASSERT_FALSE(panel->checkPublic()->isHidden());
  // Only the switch for the current mode is shown, and the target is still everybody.
  EXPECT_TRUE(panel->checkPrivate()->isHidden());
  EXPECT_EQ(panel->checkPublic()->state(), 1);
  // Stands in for a click: the switch takes its new state first, then the handler runs with the
  // switch as sender and reads that state.
  panel->checkPublic()->setState(0);
  panel->checkMessageButtonClicked(QVariant::fromValue<QObject*>(panel->checkPublic()));
  EXPECT_EQ(commands({"RoomSetData"}), std::vector<std::string>{"RoomSetData(room.enable.public.chat, 0)"});
  // Plays the room's reply to the write; the banner and the placeholder follow from this change of
  // the key.
  setRoomKey("room.enable.public.chat", 0);
  EXPECT_EQ(banners(), QStringList{"主持人已禁止群聊"});
  EXPECT_EQ(panel->textInputView()->placeholder(), QStringLiteral("主持人 (我) 已经已禁止群聊"));
  // Offline: nothing is written and the switch shows the room's value again.
  center()->setIsMeetingReach(false);
  panel->checkPublic()->setState(1);
  panel->checkMessageButtonClicked(QVariant::fromValue<QObject*>(panel->checkPublic()));
  // Still the one write from before, so the offline click added none.
  EXPECT_EQ(commands({"RoomSetData"}).size(), 1u);
  EXPECT_EQ(panel->checkPublic()->state(), 0);
}

TEST_F(ChatPanelTest, APrivateSendGoesToTheTargetOnly) {
  fake().answer(kChatWithPersion, 1);
  // The name passed along is not used for the title, which shows the name of user 7 in the
  // meeting.
  panel->chatSelectUserWithTextLinkOrMenuCellWithUserID(7, QStringLiteral("ignored"));
  EXPECT_EQ(panel->sendTargetID(), 7);
  EXPECT_EQ(panel->chatTargetSelector()->displayTitle(), QStringLiteral("Ann"));
  type(QStringLiteral("psst"));
  key(Qt::Key_Return);
  EXPECT_TRUE(commands({"ChatWithPublic"}).empty());
  ASSERT_EQ(commands({"ChatWithPersion"}).size(), 1u);
  // The commas around the ID keep a 7 inside a longer number from matching.
  EXPECT_NE(commands({"ChatWithPersion"})[0].find(", 7, "), std::string::npos);
  ASSERT_EQ(panel->privateChatList().size(), 1u);
  EXPECT_EQ(panel->privateChatList()[0]->receiveUserName, QStringLiteral("Ann"));
}

}  // namespace

namespace {

// The emotion picker opens over its button (not at the window's far side) and, once an emotion
// is picked, typing and Return go on in the input: the picked emotion is sent.
TEST_F(ChatPanelTest, TheEmotionPickerOpensAtItsButtonAndAPickLeavesReturnToSend) {
  fake().answer(kChatWithPublic, 1);
  QVStateButton* smiley = panel->chatEmojiSelectButton();
  panel->chatEmojiSelectButtonDidPress({});
  drain();
  ASSERT_NE(panel->emojiPopover(), nullptr);
  platform::PopoverWindow* picker = panel->emojiPopover()->controller().window();
  ASSERT_NE(picker, nullptr);
  // The picker is a window of its own, so the button is mapped to screen coordinates before the
  // two are compared.
  const QRect button(smiley->mapToGlobal(QPoint(0, 0)), smiley->size());
  const QRect shown = picker->frameGeometry();
  // Above the button, its bottom (the arrow's tip) at most a few points from the button's top,
  // and the button within the picker's width.
  EXPECT_LE(shown.bottom(), button.top() + 4) << shown.bottom() << " " << button.top();
  // With the limit above it, a button top at 500 allows a picker bottom from 488 to 504.
  EXPECT_GE(shown.bottom(), button.top() - 12) << shown.bottom() << " " << button.top();
  EXPECT_LE(shown.left(), button.left());
  EXPECT_GE(shown.right(), button.right());
  // Its arrow, at its middle, points at the middle of the button.
  EXPECT_NEAR(shown.center().x(), button.center().x(), 2) << shown.left() << " " << button.left();
  // The picture: the panel and the picker where it stands over it, on a canvas holding both.
  const QRect panel_on_screen(window->mapToGlobal(QPoint(0, 0)), window->size());
  // The picker may stick out of the panel, so the canvas spans both. Subtracting its top left
  // corner below turns screen positions into canvas positions: a canvas starting at (100, 50)
  // draws a panel at (100, 80) at (0, 30).
  const QRect canvas = panel_on_screen.united(shown);
  QImage place(canvas.size(), QImage::Format_ARGB32_Premultiplied);
  place.fill(QColor(0xC9, 0xD0, 0xDA));
  {
    // The inner block ends the painter before the image is compared, and the picker is drawn
    // second so that it covers the panel.
    QPainter painter(&place);
    painter.drawImage(panel_on_screen.topLeft() - canvas.topLeft(), window->grab().toImage());
    painter.drawImage(picker->mapToGlobal(QPoint(0, 0)) - canvas.topLeft(), picker->grab().toImage());
  }
  expectMatchesGolden(place, QStringLiteral("emotion_picker_place"));

  QVStateButton* first = nullptr;
  // Tag 0 is the first emotion, which is sent as "emotion/01.png".
  for (QVStateButton* face : picker->findChildren<QVStateButton*>())
    if (face->tag() == 0) first = face;
  ASSERT_NE(first, nullptr);
  panel->didSelectEmojiFace(QVariant::fromValue<QObject*>(first));
  drain();
  EXPECT_EQ(panel->emojiPopover(), nullptr);
  // Has to stop the test on failure, because the key press goes to whatever widget has the focus,
  // and that may be null.
  ASSERT_EQ(QApplication::focusWidget(), panel->textInputView()->textEdit());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  drain();
  const std::vector<std::string> sends = commands({"ChatWithPublic"});
  ASSERT_EQ(sends.size(), 1u);
  EXPECT_NE(sends[0].find("emotion/01.png"), std::string::npos) << sends[0];
}

}  // namespace
