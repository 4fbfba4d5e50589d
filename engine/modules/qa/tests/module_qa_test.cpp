// The questions-and-answers module over a recording session: the commands' messages, what
// received messages do to the records (on the task thread), who may administer questions, and
// the registration with its settings resource, report and listing.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "engine/modules/qa/qa_text.h"
#include "engine/modules/qa/tests/qa_test_support.h"
#include "tests/support/log_capture.h"

namespace corvane_test {
namespace {

TEST_F(QaModuleTest, AQuestionGoesToTheRootServerWithANewIdAndIsNotKept) {
  EXPECT_FALSE(qa->AddQuestion("early"));  // not registered yet
  EXPECT_TRUE(session.calls.size() == 1 && session.calls[0] == "register 1");
  Register();
  ASSERT_TRUE(qa->AddQuestion("Tab\there \xED\xA0\xBD\xED\xB8\x80"));
  ASSERT_EQ(session.calls.size(), 1u);
  const std::string& call = session.calls[0];
  const std::string prefix = "send2svr 1 1 ";
  ASSERT_EQ(call.compare(0, prefix.size(), prefix), 0) << call;
  const std::string id = call.substr(prefix.size() + 9, 36);
  EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"))) << id;
  QuestionFields q;
  q.serial = 0xFFFFFFFF;
  q.id = id;
  q.content = "Tab\there [Emoji]";  // cleaned of surrogates only; the tab stays for the server
  q.owner = kMe;
  q.meetingUser = kMeetingUser;
  q.name = "Kim";
  q.time = kNow;
  EXPECT_EQ(call, prefix + QuestionBytes(q) + " 1");
  EXPECT_TRUE(qa->Questions().empty());
  EXPECT_TRUE(events.Lines().empty());
}

TEST_F(QaModuleTest, EachCommandOnAHeldQuestionSendsItsMessage) {
  Register();
  QuestionFields held;
  held.owner = kAttendee;
  HearQuestion(held);
  CQaQuestion record;
  ASSERT_TRUE(ModuleQa::QuestionFromPdu(&record, QaQuestionBody{17, "q-1", "Why?", kAttendee, 0, 0, "u7",
                                                                1700000000, 0, 0, 0, ""}));
  QuestionFields mine = held;
  mine.meetingUser = kMeetingUser;  // the sender's, not the asker's
  struct Case {
    const char* name;
    std::function<BOOL()> call;
    std::string bytes;
  } cases[] = {
      {"publish", [&] { return qa->Publish("q-1", 1); }, AnswerBytes(mine, AnswerFields{"", 0, "", "", 0}, 0x505)},
      {"withdraw", [&] { return qa->Publish("q-1", 0); }, CommandBytes(1, 17, "q-1", 0, "")},
      {"push", [&] { return qa->Push2Panelist("q-1"); }, CommandBytes(2, 17, "q-1", 0, "")},
      {"voice mark", [&] { return qa->SetReplyByVoice("q-1", 1); }, CommandBytes(3, 17, "q-1", 1, QaTagAudioXml(record))},
      {"voice unmark", [&] { return qa->SetReplyByVoice("q-1", 0); }, CommandBytes(3, 17, "q-1", 0, QaTagAudioXml(record))},
      {"assign", [&] { return qa->Assign2Panelist("q-1", kPanelist); }, CommandBytes(4, 17, "q-1", kPanelist, "u14")},
      {"unassign", [&] { return qa->Assign2Panelist("q-1", 0); }, CommandBytes(4, 17, "q-1", 0, "")},
      {"voice begin", [&] { return qa->VoiceReplyBegin("q-1"); }, CommandBytes(5, 17, "q-1", 0, "")},
      {"voice end", [&] { return qa->VoiceReplyEnd("q-1"); }, CommandBytes(5, 17, "q-1", 1, "")},
      {"replying", [&] { return qa->NowReplyingByVoice("q-1", 1); },
       CommandBytes(5, 17, "q-1", 0, QaHighlightXml(record, true))},
      {"not replying", [&] { return qa->NowReplyingByVoice("q-1", 0); },
       CommandBytes(5, 17, "q-1", 1, QaHighlightXml(record, false))},
      {"same", [&] { return qa->AddSaySameQuestion("q-1"); }, CommandBytes(6, 17, "q-1", kMe, "")},
      {"exists", [&] { return qa->AskExistQuestion("q-1"); }, CommandBytes(6, 0, "q-1", kMe, "")},
      {"delete", [&] { return qa->DeleteQuestion("q-1"); }, CommandBytes(7, 17, "q-1", 0, "")},
      {"by text", [&] { return qa->NowReplyingByText("q-1", 90); },
       Wire().head(0x507).u32(17).u32(90).b},
  };
  for (const Case& c : cases) {
    session.calls.clear();
    EXPECT_TRUE(c.call()) << c.name;
    EXPECT_EQ(session.calls, std::vector<std::string>{Multicast(c.bytes)}) << c.name;
  }
  // Nothing goes for a question that is not held, a user not in the room, or a refusing session.
  session.calls.clear();
  EXPECT_FALSE(qa->DeleteQuestion("q-2"));
  EXPECT_FALSE(qa->Assign2Panelist("q-1", 12345));
  EXPECT_TRUE(session.calls.empty());
  session.result = 10001;
  EXPECT_FALSE(qa->Push2Panelist("q-1"));
}

TEST_F(QaModuleTest, AnAnswerGoesOutAsAnswerAndThenAsPublication) {
  Register();
  HearQuestion();
  ASSERT_TRUE(qa->AddAnswer("q-1", "Yes\xED\xA0\xBD"));
  ASSERT_EQ(session.calls.size(), 2u);
  const std::string first = session.calls[0];
  // The answer's id is new: read it from the message, behind the question part.
  QuestionFields q;
  q.meetingUser = kMeetingUser;
  const size_t at = std::string("multicast 1285 1 ").size() + QuestionBytes(q).size() + 2;
  AnswerFields a{first.substr(at, 36), kMe, "Kim", "Yes[Emoji]", kNow};
  EXPECT_EQ(session.calls, (std::vector<std::string>{Multicast(AnswerBytes(q, a, 0x502)),
                                                     Multicast(AnswerBytes(q, a, 0x505))}));
  // The publication's result is the command's.
  session.result = 5;
  EXPECT_FALSE(qa->AddAnswer("q-1", "again"));
}

TEST_F(QaModuleTest, ReceivedMessagesChangeTheRecordsOnTheTaskThread) {
  Register();
  QuestionFields q;
  q.content = "a\r\nb\tc";
  q.pushed = 2;
  q.tagged = 7;
  HearQuestion(q);
  AnswerFields a1, a2;
  a2.id = "a-2";
  Hear(AnswerBytes(q, a1), kHost);
  Hear(AnswerBytes(q, a2), kHost);
  a1.content = "Again.";
  Hear(AnswerBytes(q, a1), kHost);  // the same id again: replaced, and now last
  Hear(AnswerBytes(q, a1, 0x505), kPanelist);
  Hear(Wire().head(0x507).u32(17).u32(30).b, kHost);
  QuestionFields other;
  other.serial = 99;
  other.id = "q-9";
  Hear(AnswerBytes(other, a1), kHost);  // a question not held: dropped
  EXPECT_EQ(events.Lines(),
            (std::vector<std::string>{
                "task q0 q-1 #17 \"a  b  c\" pub0 push1 tag7 phase0 to0: answers same",
                "task q1 q-1 #17 \"a  b  c\" pub0 push1 tag7 phase0 to0: answers a-1=Because. same",
                "task q1 q-1 #17 \"a  b  c\" pub0 push1 tag7 phase0 to0: answers a-1=Because. a-2=Because. same",
                "task q1 q-1 #17 \"a  b  c\" pub0 push1 tag7 phase0 to0: answers a-2=Because. a-1=Again. same",
                "task q2 q-1 #17 \"a  b  c\" pub1 push1 tag7 phase0 to0: answers a-2=Because. a-1=Again. same",
                "task q8 q-1 #17 \"a  b  c\" pub1 push1 tag7 phase0 to0: answers a-2=Because. a-1=Again. same",
            }));
  // The question asked again by id replaces the record, answers and all.
  events.Clear();
  q.content = "new";
  q.pushed = 0;
  q.tagged = 0;
  HearQuestion(q);
  ASSERT_EQ(qa->Questions().size(), 1u);
  EXPECT_EQ(events.Lines(), std::vector<std::string>{"task q0 q-1 #17 \"new\" pub0 push0 tag0 phase0 to0: answers same"});
}

TEST_F(QaModuleTest, EveryCommandHasItsEffectAndState) {
  Register();
  QuestionFields q;
  q.published = 1;
  q.tagged = 5;
  HearQuestion(q);
  events.Clear();
  const std::string tail = " answers same";
  struct Case {
    std::string bytes;
    std::string line;  // the event, or empty for none
  } cases[] = {
      {CommandBytes(2, 17, "q-1", 0, ""), "q4 q-1 #17 \"Why?\" pub1 push1 tag5 phase0 to0:"},
      {CommandBytes(3, 17, "q-1", 0, "<x/>"), "q6 q-1 #17 \"Why?\" pub1 push1 tag4 phase0 to0:"},
      {CommandBytes(3, 17, "q-1", 1, ""), "q6 q-1 #17 \"Why?\" pub1 push1 tag5 phase0 to0:"},
      {CommandBytes(5, 17, "q-1", 1, ""), "q7 q-1 #17 \"Why?\" pub1 push1 tag3 phase2 to0:"},
      {CommandBytes(5, 17, "q-1", 0, ""), "q7 q-1 #17 \"Why?\" pub1 push1 tag5 phase1 to0:"},
      {CommandBytes(4, 17, "q-1", kPanelist, "Pat"), "q5 q-1 #17 \"Why?\" pub1 push1 tag5 phase1 to14:Pat"},
      {CommandBytes(9, 17, "q-1", 0, ""), "q12 q-1 #17 \"Why?\" pub1 push1 tag5 phase2 to14:Pat"},
      {CommandBytes(8, 17, "q-1", 0, ""), "q11 q-1 #17 \"Why?\" pub1 push1 tag5 phase1 to14:Pat"},
      {CommandBytes(1, 17, "q-1", 0, ""), "q3 q-1 #17 \"Why?\" pub0 push1 tag5 phase1 to14:Pat"},
      {CommandBytes(10, 17, "q-1", 0, ""), ""},
      {CommandBytes(7, 17, "q-1", 0, ""), "q10 q-1 #17 \"Why?\" pub0 push1 tag5 phase1 to14:Pat"},
  };
  for (const Case& c : cases) {
    events.Clear();
    Hear(c.bytes, kHost);
    const std::vector<std::string> expected =
        c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{"task " + c.line + tail};
    EXPECT_EQ(events.Lines(), expected) << c.line;
  }
  // "Same question" collects users in order, repeats kept; the record stays after command 7.
  events.Clear();
  Hear(CommandBytes(6, 0, "q-1", kAttendee, ""), kAttendee);
  Hear(CommandBytes(6, 17, "q-1", kAttendee, ""), kAttendee);
  ASSERT_EQ(events.Lines().size(), 2u);
  EXPECT_EQ(events.Lines()[1], "task q9 q-1 #17 \"Why?\" pub0 push1 tag5 phase1 to14:Pat answers same 7 7");
}

TEST_F(QaModuleTest, OnlyTheServerHostsPresentersAndPanelistsAdministerQuestions) {
  Register();
  LogCapture log;
  Hear(QuestionBytes(QuestionFields()), kAttendee);  // questions stay open
  const std::string answer = AnswerBytes(QuestionFields(), AnswerFields());
  const std::string refused[] = {answer, AnswerBytes(QuestionFields(), AnswerFields(), 0x505),
                                 Wire().head(0x507).u32(17).u32(5).b, CommandBytes(1, 17, "q-1", 0, ""),
                                 CommandBytes(7, 17, "q-1", 0, ""), CommandBytes(4, 17, "q-1", kAttendee, "me")};
  for (const std::string& bytes : refused) Hear(bytes, kAttendee);
  Hear(answer, 424242);  // a sender the room does not know
  EXPECT_EQ(events.Lines().size(), 1u);
  EXPECT_EQ(log.Count("refused from sender=7"), 6u);
  EXPECT_EQ(log.Count("refused from sender=424242, type=1282"), 1u);
  EXPECT_EQ(log.Count("type=1283, command=4"), 1u);
  // "Same question" is anybody's; the rest from the server, a host, a presenter or a panelist.
  Hear(CommandBytes(6, 17, "q-1", kAttendee, ""), kAttendee);
  Hear(answer, 0);
  Hear(CommandBytes(2, 17, "q-1", 0, ""), kPanelist);
  AddUser(31, 2);
  Hear(CommandBytes(1, 17, "q-1", 0, ""), 31);
  const std::vector<std::string> lines = events.Lines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1].substr(0, 7), "task q9");
  EXPECT_EQ(lines[2].substr(0, 7), "task q1");
  EXPECT_EQ(lines[3].substr(0, 7), "task q4");
  EXPECT_EQ(lines[4].substr(0, 7), "task q3");
}

TEST_F(QaModuleTest, WhoActsIsTheSessionsSenderUnlessItIsTheServer) {
  Register();
  // An attendee's question in the host's name, answered by a panelist in the host's name, and
  // "same question" for someone else: the session's sender stands, with the room's name.
  QuestionFields forged;
  forged.owner = kHost;
  forged.name = "Host";
  Hear(QuestionBytes(forged), kAttendee);
  AnswerFields answer;
  answer.owner = kHost;
  answer.name = "Host";
  Hear(AnswerBytes(forged, answer), kPanelist);
  Hear(CommandBytes(6, 17, "q-1", kHost, ""), kAttendee);
  // From the server the message's own fields stand, names of users the room does not know too.
  answer.id = "a-2";
  answer.owner = 31;
  answer.name = "Guest";
  Hear(AnswerBytes(forged, answer), 0);
  Hear(CommandBytes(6, 17, "q-1", 31, ""), 0);
  std::lock_guard<std::recursive_mutex> hold(qa->Lock());
  const CQaQuestion* q = qa->QueryQuestionById("q-1");
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->llOwnerId, kAttendee);
  EXPECT_EQ(q->strOwnerName, "u7");
  ASSERT_EQ(q->answers.size(), 2u);
  EXPECT_EQ(q->answers.front()->llOwnerId, kPanelist);
  EXPECT_EQ(q->answers.front()->strOwnerName, "u14");
  EXPECT_EQ(q->answers.back()->llOwnerId, 31);
  EXPECT_EQ(q->answers.back()->strOwnerName, "Guest");
  EXPECT_EQ(q->sameQuestionUsers, (std::vector<LONGLONG>{kAttendee, 31}));
}

TEST_F(QaModuleTest, RegistrationSetsOrTakesTheSwitchesReportsAndListsWhatIsHeld) {
  // Without the settings resource it is created from the initial switches: value 7.
  std::vector<CSimpleResource> channel(1);
  channel[0].m_wType = 0;
  channel[0].m_strDesc = "GEN_SESS_DEF_CHANN_A";
  channel[0].m_dwValue = kQaChannel;
  qa->OnRegisterConfirm(0, channel.data(), 1, nullptr);
  ASSERT_EQ(session.sent.size(), 1u);
  EXPECT_EQ(session.sent[0].m_dwUpdateType, 0u);
  EXPECT_EQ(session.sent[0].m_resource.m_wType, 12);
  EXPECT_EQ(session.sent[0].m_resource.m_dwValue, 7u);
  EXPECT_EQ(session.calls.back(), "send2svr 1 1 " + Wire().head(0x509).u32(0).b + " 0");
  EXPECT_EQ(events.Lines(), (std::vector<std::string>{"main join 1", "main settings 111"}));
  // A resource update brings the switches.
  events.Clear();
  CUpdateResource update;
  update.m_dwUpdateType = 2;
  update.m_resource = session.sent[0].m_resource;
  update.m_resource.m_dwValue = 2;
  qa->OnUpdateResource(1, &update);
  EXPECT_EQ(events.Lines(), std::vector<std::string>{"main settings 010"});
  // After a reconnect the report names the highest serial held and every question is listed.
  QuestionFields q;
  HearQuestion(q);
  q.serial = 40;
  q.id = "q-40";
  HearQuestion(q);
  qa->OnUnRegister(0);
  ASSERT_TRUE(qa->Init(&session, nullptr, nullptr));
  events.Clear();
  session.calls.clear();
  session.sent.clear();
  std::vector<CSimpleResource> resources = channel;
  resources.push_back(update.m_resource);
  resources[1].m_dwValue = 5;
  qa->OnRegisterConfirm(0x1000, resources.data(), 2, nullptr);
  EXPECT_TRUE(session.sent.empty());
  EXPECT_EQ(session.calls, std::vector<std::string>{"send2svr 1 1 " + Wire().head(0x509).u32(40).b + " 0"});
  const std::vector<std::string> lines = events.Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "main join 1");
  EXPECT_EQ(lines[1], "main settings 101");
  EXPECT_EQ(lines[2].substr(0, 14), "main q0 q-1 #1");
  EXPECT_EQ(lines[3].substr(0, 16), "main q0 q-40 #40");
}

TEST_F(QaModuleTest, ACommandFromInsideAQuestionEventDoesNotWait) {
  Register();
  HearQuestion();
  // On the task thread: the application looks the record up again while it reads it.
  int found = 0;
  events.onQuestion = [&](CQaQuestion* q, QA_STATE) { found += qa->QueryQuestionById(q->strId) == q ? 1 : 0; };
  Hear(CommandBytes(2, 17, "q-1", 0, ""), kHost);
  EXPECT_EQ(found, 1);
  // On the main thread, in the listing after a registration: it answers the question it reads.
  session.calls.clear();
  events.onQuestion = [&](CQaQuestion* q, QA_STATE) { EXPECT_TRUE(qa->AddAnswer(q->strId, "listed")); };
  qa->OnRegisterConfirm(0, nullptr, 0, nullptr);
  events.onQuestion = nullptr;
  EXPECT_EQ(session.calls.size(), 3u);  // the report, the answer and its publication
}

TEST_F(QaModuleTest, ASinkTakenOutWhileTheTaskThreadRaisesEventsIsNotCalledAfterwards) {
  Register();
  HearQuestion();
  for (int i = 0; i < 200; ++i) {
    const std::string bytes = CommandBytes(6, 17, "q-1", kAttendee, "");
    qa->OnBroadcast(1, kAttendee, kQaChannel, reinterpret_cast<const BYTE*>(bytes.data()),
                    static_cast<DWORD>(bytes.size()));
  }
  facade->SetQaEvent(nullptr);
  const size_t seen = events.Lines().size();
  qa->WaitForTaskThread();
  EXPECT_EQ(events.Lines().size(), seen);
}

TEST_F(QaModuleTest, CommandsReadRecordsWhileTheTaskThreadChangesThem) {
  Register();
  HearQuestion();
  for (int i = 0; i < 200; ++i) {
    const std::string bytes = AnswerBytes(QuestionFields(), AnswerFields{"a-" + std::to_string(i % 7), kHost, "u9", "x", 1});
    qa->OnBroadcast(1, kHost, kQaChannel, reinterpret_cast<const BYTE*>(bytes.data()),
                    static_cast<DWORD>(bytes.size()));
    EXPECT_TRUE(qa->NowReplyingByVoice("q-1", 1));  // prints the answers it holds now
  }
  qa->WaitForTaskThread();
  std::lock_guard<std::recursive_mutex> hold(qa->Lock());
  EXPECT_EQ(qa->QueryQuestionById("q-1")->answers.size(), 7u);
}

}  // namespace
}  // namespace corvane_test
