// The document, chat, question and vote callbacks: the identifiers as decimal text, the module
// flags recorded before the posts, the chat switch notice, the records the chat panel files
// (types 1 to 5, the panelist type among them), and the question and vote events that change
// nothing and post nothing.
#include <gtest/gtest.h>

#include "app/records/yw_chat_message_info.h"
#include "app/platform/foundation/log.h"
#include "app/meeting/coordinator/tests/meeting_view_stand_in.h"

namespace meeting_test {
namespace {

using Documents = CallbackTest;

// Ten callbacks run before the drain, so the expected list also fixes their order: posts come out
// in the order the events were raised. Within a line the keys stand in alphabetical order,
// whatever the order of the arguments.
TEST_F(Documents, EachEventPostsItsIdentifiers) {
  auto document = std::make_shared<YWDocDocument>();
  document->docID = 3;
  document->docName = QStringLiteral("讲义.pdf");
  // A document without a name: its expected line holds docID=4 alone, so an unset name leaves the
  // docName key out instead of posting it empty.
  auto unnamed = std::make_shared<YWDocDocument>();
  unnamed->docID = 4;
  auto page = std::make_shared<YWDocPage>();
  page->pageID = 12;
  auto anno = std::make_shared<YWAnnoBase>();
  anno->annoID = -9;
  QVMeetingDelegate* c = coordinator();
  QVMeetingManager* m = manager();
  c->didOpenDocument(m, document);
  c->didOpenDocument(m, unnamed);
  c->didCloseDocument(m, 3);
  // The page comes before the document here: 7 is the page and 3 the document, and the expected
  // line reads docID=3, pageID=7. Different numbers are used so that swapped arguments would show.
  c->didSlideToPage(m, 7, 3, 2);
  c->didGotoAnimation(m, 7, 3, -1);
  c->didReceiveAnno(m, anno, 7, 3);
  c->didRemoveAnno(m, 55, 7, 3);
  c->didFinishLoadingPage(m, page, 3);
  c->docSavedOnServer(m, 3, false, false);
  // The top bit of the unsigned ID is set, which a signed 64-bit number can't hold as a positive
  // value. The expected text is -9223372036854775808, so the posted ID is the same 64 bits read as
  // signed.
  c->docSavedOnServer(m, uint64_t{1} << 63, true, true);
  // The callbacks only queue their posts. Before the drain the list must be empty, and a callback
  // that posted inline would fail here.
  EXPECT_EQ(notifications.lines, QStringList());
  drain();
  EXPECT_EQ(notifications.lines,
            (QStringList{"broadcastManager:didOpenDocument: {docID=3, docName=讲义.pdf}",
                         "broadcastManager:didOpenDocument: {docID=4}",
                         "broadcastManager:didCloseDocument: {docID=3}",
                         "broadcastManager:didSlideToPage:ofDoc:step: {docID=3, pageID=7, step=2}",
                         "broadcastManager:didGotoAnimation:ofDoc:step: {docID=3, pageID=7, step=-1}",
                         "broadcastManager:didReceiveAnno:onPage:ofDoc: {annoID=-9, docID=3, pageID=7}",
                         "broadcastManager:didRemoveAnno:onPage:ofDoc: {annoID=55, docID=3, pageID=7}",
                         "broadcastManager:didFinishLoadingPage:ofDoc: {docID=3, pageID=12}",
                         "broadcastManager:doc:savedOnServer:bySelf: {bySelf=0, docID=3, savedOnServer=0}",
                         "broadcastManager:doc:savedOnServer:bySelf: {bySelf=1, docID=-9223372036854775808, "
                         "savedOnServer=1}"}));
}

// The flag is read between the call and the drain. It must already hold the new value while the
// post is still queued, so whoever receives the notification and asks the center finds the result
// there.
TEST_F(Documents, ModuleFlagsAreRecordedBeforeThePosts) {
  struct Case {
    std::function<void(bool)> call;
    std::function<bool()> flag;
    const char* name;
  };
  const Case cases[] = {
      {[](bool on) { coordinator()->didReceiveDocModuleInitResult(manager(), on); },
       [] { return center()->moduleInitDocument(); }, "broadcastManager:didReceiveDocModuleInitResult:"},
      {[](bool on) { coordinator()->didReceiveChatModuleInitResult(manager(), on); },
       [] { return center()->moduleInitChat(); }, "broadcastManager:didReceiveChatModuleInitResult:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // True comes first and false second, so the flag has to go up and come down again. A callback
    // that could only set it would fail the second round.
    for (bool on : {true, false}) {
      notifications.lines.clear();
      c.call(on);
      EXPECT_EQ(c.flag(), on);
      EXPECT_EQ(notifications.lines, QStringList());
      drain();
      // The name already ends in a colon, so the pattern adds just the space and the braces: for
      // true the line ends in "InitResult: {result=1}".
      EXPECT_EQ(notifications.lines, QStringList{QStringLiteral("%1 {result=%2}").arg(c.name).arg(on ? 1 : 0)});
    }
  }
}

// ---- Chat ----------------------------------------------------------------------------------------

class Chat : public CallbackTest {
 protected:
  // The base set-up has to run first, since joining needs its fixture. The two clears come last so
  // that nothing recorded while joining counts in a test. The local user is 5 from here on, which
  // is why 5 and 我 turn up as receiver or sender in the tables below.
  void SetUp() override {
    CallbackTest::SetUp();
    joinAs(5);
    journal.clear();
    notifications.lines.clear();
  }
  // The plain text and the mark-up are separate fields. Callers vary the mark-up through the
  // argument, and the tests that depend on the plain text set it on the returned message.
  static YWChatMessagePtr message(const QString& rich = QStringLiteral("<SPAN>hi</SPAN>")) {
    auto made = std::make_shared<YWChatMessage>();
    made->text = QStringLiteral("hi");
    made->richText = rich;
    return made;
  }
  // The posted record of the last message notification.
  YWChatMessageInfoPtr postedRecord() {
    // Gives a null pointer when no post has arrived or the last one had no messageInfo, so callers
    // assert on the result before they use it.
    return lastObject.value(QStringLiteral("messageInfo")).value<YWChatMessageInfoPtr>();
  }
  // Must be called before the drain whose post a test wants to see. Each further post overwrites
  // the map, so a test that looks at several messages drains after each one.
  void watch() {
    notifications.onPost = [this](const platform::Notification& n) { lastObject = n.object.toMap(); };
  }
  QVariantMap lastObject;
};

// Each case sends one message through its callback and follows it to the posted object. The public
// message is filed as type 2 for receiver 0, the private one as type 1 and the panelist one as
// type 3, both of these for local user 5.
TEST_F(Chat, ReceivedMessagesBecomeRecordsForTheChatPanel) {
  struct Case {
    const char* name;
    std::function<void(const YWChatMessagePtr&, const YWUserInfoPtr&)> call;
    int64_t type;
    int64_t receiver;
    const char* receiverName;
  };
  const Case cases[] = {
      {"broadcastManager:didReceivePublicMessage:fromUser:",
       [](const YWChatMessagePtr& m, const YWUserInfoPtr& u) { coordinator()->didReceivePublicMessage(manager(), m, u); },
       2, 0, "所有人"},
      {"broadcastManager:didReceivePrivateMessage:fromUser:",
       [](const YWChatMessagePtr& m, const YWUserInfoPtr& u) { coordinator()->didReceivePrivateMessage(manager(), m, u); },
       1, 5, "我"},
      // Messages among panelists reach the panel as messages to the local user.
      {"broadcastManager:didReceivePanelistMessage:fromUser:",
       [](const YWChatMessagePtr& m, const YWUserInfoPtr& u) { coordinator()->didReceivePanelistMessage(manager(), m, u); },
       3, 5, "我"},
  };
  watch();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    notifications.lines.clear();
    const YWChatMessagePtr sent = message();
    const YWUserInfoPtr from = user(1001, QStringLiteral("N"));
    c.call(sent, from);
    EXPECT_EQ(notifications.lines, QStringList());
    drain();
    // Exactly one post per message. This is an assertion that stops the test, because the checks
    // below read lastObject and would otherwise look at the wrong post.
    ASSERT_EQ(notifications.names(), QStringList{QString::fromLatin1(c.name)});
    // Shared pointers compare by address, so this and the next line demand the very objects handed
    // to the callback and not equal copies.
    EXPECT_EQ(lastObject.value(QStringLiteral("fromUser")).value<YWUserInfoPtr>(), from);
    EXPECT_EQ(lastObject.value(QStringLiteral("message")).value<YWChatMessagePtr>(), sent);
    const YWChatMessageInfoPtr info = postedRecord();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->messageType, c.type);
    EXPECT_EQ(info->chatMessage, sent);
    EXPECT_EQ(info->senderUserID, 1001);
    EXPECT_EQ(info->senderUserName, QStringLiteral("N"));
    EXPECT_EQ(info->receiveUserID, c.receiver);
    EXPECT_EQ(info->receiveUserName, QString::fromUtf8(c.receiverName));
  }
}

// A null sender is allowed. The fromUser key is then missing altogether, while the record is still
// made, with sender 0 and an empty name.
TEST_F(Chat, AMessageWithoutASenderIsPostedWithoutFromUser) {
  watch();
  coordinator()->didReceivePublicMessage(manager(), message(), nullptr);
  drain();
  EXPECT_FALSE(lastObject.contains(QStringLiteral("fromUser")));
  ASSERT_TRUE(postedRecord());
  EXPECT_EQ(postedRecord()->senderUserID, 0);
  EXPECT_EQ(postedRecord()->senderUserName, QString());
}

// Calls the assembly directly, so there is no post and no drain. The type decides which side is
// filled in: with type 1 and no receiver the local user 5 stands in, while with type 4 the local
// user is the sender and the given receiver 2002 is kept, although a sender 1001 was passed too.
TEST_F(Chat, TheAssemblyRules) {
  struct Case {
    int64_t type;
    bool withSender;
    bool withReceiver;
    // Whether a record is expected at all. Types outside 1 to 5 give null, and the remaining
    // columns of those rows are not read.
    bool record;
    int64_t sender;
    const char* senderName;
    int64_t receiver;
    const char* receiverName;
  };
  const Case cases[] = {
      {1, true, false, true, 1001, "N", 5, "我"},
      {1, true, true, true, 1001, "N", 2002, "R"},
      {2, true, true, true, 1001, "N", 0, "所有人"},  // everybody overrides a given receiver
      {3, true, false, true, 1001, "N", 5, "我"},
      {4, true, true, true, 5, "我", 2002, "R"},
      {5, true, false, true, -100, "系统消息", 5, "我"},  // the system overrides a given sender
      {0, true, false, false, 0, "", 0, ""},
      {6, true, false, false, 0, "", 0, ""},
      {-1, true, false, false, 0, "", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const YWChatMessageInfoPtr info = coordinator()->receiveChatMessage(
        message(), c.withSender ? user(1001, QStringLiteral("N")) : nullptr,
        c.withReceiver ? user(2002, QStringLiteral("R")) : nullptr, c.type);
    // Compares the presence of a record with the expectation, so a missing record and a surplus
    // one both fail. After it, a null record can only be an expected one, and the loop moves on.
    ASSERT_EQ(info != nullptr, c.record);
    if (!info) continue;
    EXPECT_EQ(info->messageType, c.type);
    EXPECT_EQ(info->senderUserID, c.sender);
    EXPECT_EQ(info->senderUserName, QString::fromUtf8(c.senderName));
    EXPECT_EQ(info->receiveUserID, c.receiver);
    EXPECT_EQ(info->receiveUserName, QString::fromUtf8(c.receiverName));
  }
}

TEST_F(Chat, TheRecordIsStampedWhenAssembled) {
  const YWChatMessageInfoPtr first = coordinator()->receiveChatMessage(message(), nullptr, nullptr, 1);
  // One and a half seconds, so that the two stamps can be told apart: the shown time drops the
  // fraction and moves from 12:00:00 to 12:00:01, while sendDate keeps all 1500 ms.
  clock.advanceMs(1500);
  const YWChatMessageInfoPtr second = coordinator()->receiveChatMessage(message(), nullptr, nullptr, 1);
  // The fake clock stands at 12:00:00 UTC; the tests run in UTC.
  EXPECT_EQ(first->receiveTime, QStringLiteral("12:00:00"));
  EXPECT_EQ(second->receiveTime, QStringLiteral("12:00:01"));
  EXPECT_EQ(second->sendDate.toMSecsSinceEpoch() - first->sendDate.toMSecsSinceEpoch(), 1500);
  // IDs follow the steady clock but never repeat, so records of one tick stay apart.
  EXPECT_GT(second->idValue, first->idValue);
  // The clock has not moved since the second record, so an ID taken straight from the clock would
  // repeat here. It still has to be greater.
  const YWChatMessageInfoPtr third = coordinator()->receiveChatMessage(message(), nullptr, nullptr, 1);
  EXPECT_GT(third->idValue, second->idValue);
  for (const auto& info : {first, second}) EXPECT_EQ(info->strID, QString::number(info->idValue));
}

// Twenty minutes before noon is 11:40:00, and that time is kept. An ID that carries no time, or
// one a minute ahead of the local clock, falls back to the time of arrival, 12:00:00, so a message
// is not shown as coming from the future.
TEST_F(Chat, AMessageKeepsTheTimeItsIDCarriesAsHistoryDoesAtARejoin) {
  watch();
  // The clock counts in microseconds; the division brings it to the milliseconds that
  // timeOrderedID is given below.
  const int64_t now = clock.wallUs() / 1000;
  struct Case {
    const char* name;
    QString id;
    const char* shown;
  };
  const Case cases[] = {
      {"sent 20 minutes ago", YWChatMessage::timeOrderedID(now - 20 * 60 * 1000), "11:40:00"},
      {"another client's random ID", QStringLiteral("6F9619FF-8B86-4011-B42D-00C04FC964FF"), "12:00:00"},
      {"no ID", QString(), "12:00:00"},
      {"a sender's clock ahead of ours", YWChatMessage::timeOrderedID(now + 60 * 1000), "12:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, a case whose message posted nothing would be checked against the record of the
    // case before it.
    lastObject.clear();
    // As the engine reports a message of the server's replayed history (sender 0 for the session).
    fake().sinks.chat->OnChatMessage(7, 8, "Ann", 0, "<span>x</span>", "", c.id.toStdString());
    drain();
    const YWChatMessageInfoPtr info = postedRecord();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->receiveTime, QString::fromUtf8(c.shown));
  }
}

// A line break becomes an entry of its own, "\n", and the escaped &lt;b&gt; comes out as the
// literal text <b>, not as a tag. The style list holds the weight first and the colour second.
TEST_F(Chat, TheMarkupIsParsedByTheChatModelsParser) {
  const YWChatMessageInfoPtr info = coordinator()->receiveChatMessage(
      message(QStringLiteral("<SPAN style=\"FONT-WEIGHT: bold; COLOR: #FF0000\">a<BR>&lt;b&gt;</SPAN>")), nullptr, nullptr, 2);
  EXPECT_EQ(info->chatContent, (QVariantList{"a", "\n", "<b>"}));
  EXPECT_EQ(info->contentStyle, (QVariantList{"bold", "#FF0000"}));
}

// Three messages run while the log is captured: one exactly at the limit, one a single character
// over it, and one with empty mark-up. Only the second may log.
TEST_F(Chat, OverlongMarkupShowsItsCutPlainTextUnparsed) {
  std::vector<QString> log;
  platform::setLogSink([&log](const QString& line) { log.push_back(line); });
  // The 13 are the tags: <SPAN> has 6 characters and </SPAN> has 7, so the first message is
  // exactly kMaxChatMarkupBytes long. The letters are ASCII, so characters and UTF-8 bytes count
  // the same.
  const QString limit(QVMeetingDelegate::kMaxChatMarkupBytes - 13, QLatin1Char('a'));
  const YWChatMessagePtr at_limit = message(QStringLiteral("<SPAN>") + limit + QStringLiteral("</SPAN>"));
  EXPECT_EQ(coordinator()->receiveChatMessage(at_limit, nullptr, nullptr, 2)->chatContent, QVariantList{limit});
  const YWChatMessagePtr over = message(QStringLiteral("<SPAN>") + limit + QStringLiteral("a</SPAN>"));
  // Longer than the 4096 characters that are shown, so the cut is visible: the expected content is
  // 4096 letters followed by an ellipsis.
  over->text = QString(5000, QLatin1Char('t'));
  const YWChatMessageInfoPtr info =
      coordinator()->receiveChatMessage(over, user(1001, QStringLiteral("Mallory")), nullptr, 2);
  // Mark-up with nothing in it, from a client that sends the plain text alone: the plain text
  // shows, nothing is logged.
  const YWChatMessagePtr bare = message(QStringLiteral("<SPAN></SPAN>"));
  bare->text = QStringLiteral("plain only");
  EXPECT_EQ(coordinator()->receiveChatMessage(bare, nullptr, nullptr, 2)->chatContent, QVariantList{"plain only"});
  // The sink holds a reference to the local vector, so it is removed before the test can end,
  // which the assertion on the log's size may do early.
  platform::setLogSink(nullptr);
  EXPECT_EQ(info->chatContent, QVariantList{QString(4096, QLatin1Char('t')) + QStringLiteral("…")});
  EXPECT_EQ(info->contentStyle, QVariantList());
  ASSERT_EQ(log.size(), 1u);
  // The warning has to name the sender and the real size of the mark-up, here the limit plus one.
  EXPECT_TRUE(log[0].startsWith(QStringLiteral("WARN")) && log[0].contains(QStringLiteral("Mallory")) &&
              log[0].contains(QString::number(QVMeetingDelegate::kMaxChatMarkupBytes + 1)))
      << log[0].toStdString();
}

// Off comes first, then on, so each round has to change the flag or its text. The flag is read
// before the drain; the journal then shows the post ahead of the notice at the chat item.
TEST_F(Chat, TheChatSwitchIsRecordedAtOnceAndShownAtTheChatItem) {
  for (bool enabled : {false, true}) {
    SCOPED_TRACE(enabled);
    journal.clear();
    notifications.lines.clear();
    coordinator()->didSetChattingEnabled(manager(), enabled);
    EXPECT_EQ(center()->isChattingEnabled(), enabled);
    drain();
    EXPECT_EQ(notifications.lines,
              QStringList{QStringLiteral("broadcastManager:didSetChattingEnabled: {enabled=%1}").arg(enabled ? 1 : 0)});
    EXPECT_EQ(journal, (QStringList{"post broadcastManager:didSetChattingEnabled:",
                                    enabled ? "chat item 您的聊天功能已设置为打开 (1)"
                                            : "chat item 您的聊天功能已设置为禁止 (1)"}));
  }
}

// An empty address still posts, but without the iconUrl key, so a receiver has to cope with an
// empty object.
TEST_F(Chat, TheEmotionIconAddress) {
  coordinator()->didChatEmotionIconUpdate(manager(), QStringLiteral("https://cdn.example/e/"));
  coordinator()->didChatEmotionIconUpdate(manager(), QString());
  drain();
  EXPECT_EQ(notifications.lines, (QStringList{"broadcastManager:didChatEmotionIconUpdate: {iconUrl=https://cdn.example/e/}",
                                              "broadcastManager:didChatEmotionIconUpdate: {}"}));
}

// ---- Questions and votes ---------------------------------------------------------------------------

using QuestionsAndVotes = CallbackTest;

// The two modules get opposite results and then swap them. A callback that wrote the other
// module's flag would fail, and so would one that kept its first value.
TEST_F(QuestionsAndVotes, ModuleResultsAreRecordedAtOnceWithNothingPosted) {
  QVMeetingDelegate* c = coordinator();
  c->didReceiveQaModuleInitResult(manager(), true);
  c->didReceiveInvestigationModuleInitResult(manager(), false);
  EXPECT_TRUE(center()->moduleInitQuestion());
  EXPECT_FALSE(center()->moduleInitInvestigation());
  c->didReceiveQaModuleInitResult(manager(), false);  // the second result overwrites the first
  c->didReceiveInvestigationModuleInitResult(manager(), true);
  EXPECT_FALSE(center()->moduleInitQuestion());
  EXPECT_TRUE(center()->moduleInitInvestigation());
  // Posts are queued, so the empty list below means something only after the queue has run.
  drain();
  EXPECT_EQ(notifications.lines, QStringList());
}

// The events are raised inside a joined meeting, with real objects where they take one, so that
// doing nothing is not just the result of being outside a meeting or of null arguments.
TEST_F(QuestionsAndVotes, TheOtherEventsChangeNothingAndPostNothing) {
  joinAs(5);
  notifications.lines.clear();
  journal.clear();
  // Taken after joining, so the comparison at the end covers just the events raised in between.
  const int64_t before = center()->myWorkStatus();
  QVMeetingDelegate* c = coordinator();
  QVMeetingManager* m = manager();
  auto vote = std::make_shared<YWInvestigation>();
  c->didSetQaEnabled(m, true, true, false);
  c->questionUpdatesOnStatus(m, std::make_shared<YWQuestion>(), 3);
  c->didAddNewInvestigation(m, vote);
  c->didRemoveInvestigation(m, vote);
  c->didPublishInvestigation(m, vote);
  c->didPublishInvestigationResult(m, vote);
  c->didSubmitInvestigation(m, vote);
  c->didTerminateInvestigation(m, vote);
  c->didPostInvestigationURL(m, QStringLiteral("https://vote.example/1"));
  c->didOnCardPublish(m, {{QStringLiteral("1"), QStringLiteral("A")}}, 1);
  c->didOnCardResultPublish(m, {std::make_shared<YWCardAnswerInfo>()}, 2, 4);
  c->didOnCardSubmit(m, {QStringLiteral("1")}, 8);
  c->didOnCardEnd(m, m);
  drain();
  EXPECT_EQ(notifications.lines, QStringList());
  EXPECT_EQ(journal, QStringList());
  EXPECT_EQ(center()->myWorkStatus(), before);
}

}  // namespace
}  // namespace meeting_test
