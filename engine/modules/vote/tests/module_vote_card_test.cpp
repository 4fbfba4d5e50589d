// Answer cards and first-to-answer rounds: the documents this client prints, and what received
// ones raise, from whom.
#include "engine/modules/vote/tests/vote_test_support.h"
#include "tests/support/log_capture.h"

namespace corvane_test {
namespace {

// Python run by the outside parser on the printed card documents. It compares the question with
// None because an element without children counts as false in ElementTree.
const char* const kCheckCard =
    "c = root.find('command'); q = c.find('question')\n"
    "assert root.get('name') == 'vote' and root.get('ver') == '3'\n"
    "assert q is not None and c.get('id')\n"
    "print('ok')";

// The tests feed messages in with Hear, naming the session's sender separately from the message's
// owner. They then compare two records: session.calls, what this client sent, and events, what the
// facade raised.
class CardTest : public VoteModuleTest {
 protected:
  void SetUp() override {
    VoteModuleTest::SetUp();
    Register();
  }
  // Writes the claimed user into both the module and the command, so a test can make it differ
  // from the session's sender. The question id is always "q" and never matches a created card's
  // id, which shows that counting doesn't rest on it.
  static std::string Submission(const std::string& cmd, const std::string& claimed, const std::string& items) {
    return "<module name=\"vote\" userid=\"" + claimed + "\" ver=\"3\"><command id=\"" + cmd +
           "\" type=\"submit_card\" userid=\"" + claimed + "\"><question id=\"q\">" + items +
           "</question></command></module>";
  }
};

// Type 3 is printed as "multi", where type 1 gives "single" in the result test below.
TEST_F(CardTest, PublishingPrintsTheCardAloneAndSendsItInTheLocalUsersName) {
  ASSERT_TRUE(vote->CardPublish(3, {{1, "Yes"}, {2, "No & maybe"}}, 30));
  const std::string cmd = vote->CardCmdId(), card = vote->CardId();
  // A UUID in text form has 32 hex digits and 4 hyphens, 36 characters in all.
  ASSERT_EQ(36u, cmd.size());
  ASSERT_NE(cmd, card);
  // The text is compared byte for byte, indentation and final line break included. The ampersand
  // in the second item stands unescaped because item texts are printed as CDATA.
  const std::string xml =
      "<module name=\"vote\" ver=\"3\">\n"
      "    <command id=\"" + cmd + "\" type=\"publish_card\" timestamp=\"30\">\n"
      "        <question id=\"" + card + "\" type=\"multi\">\n"
      "            <item id=\"1\">\n"
      "                <![CDATA[Yes]]>\n"
      "            </item>\n"
      "            <item id=\"2\">\n"
      "                <![CDATA[No & maybe]]>\n"
      "            </item>\n"
      "        </question>\n"
      "    </command>\n"
      "</module>\n";
  // Comparing the whole list also proves that exactly one message went out. The command is written
  // as a number here, so renumbering the constant fails the test.
  EXPECT_EQ((std::vector<std::string>{Multicast(VoteData(17, cmd, kMe, xml))}), session.calls);
  ExpectOutsideParsersAccept(xml, kCheckCard);
  EXPECT_TRUE(events.empty());  // nothing raised on the sender
  EXPECT_EQ(2u, vote->CardItems().size());
}

// Lee first picks 1 and 2, then only 2, and the host picks 1. With Lee's first choice replaced,
// item 1 has the host and item 2 has Lee, one each, from two submitters. Had the first choice
// stayed, item 1 would count 2.
TEST_F(CardTest, TheResultCountsEachSubmitterOnceUnderTheirLatestChoice) {
  ASSERT_TRUE(vote->CardPublish(1, {{1, "A"}, {2, "B"}}, 0));
  const std::string cmd = vote->CardCmdId(), card = vote->CardId();
  // The document claims user 9 but the session says 7, and the event below names 7.
  Hear(VoteData(CARD_CMD_SUBMIT, cmd, kLee, Submission(cmd, "9", "<item id=\"1\"/><item id=\"2\"/>")), kLee);
  Hear(VoteData(CARD_CMD_SUBMIT, cmd, kLee, Submission(cmd, "9", "<item id=\"2\"/>")), kLee);
  // A submission may also come as a vote feedback; it never touches the votes.
  Hear(VoteData(VOTE_CMD_FEEDBACK, cmd, kHost, Submission(cmd, "7", "<item id=\"1\"/>")), kHost);
  EXPECT_EQ((std::vector<std::string>{"card.submit 7 1 2", "card.submit 7 2", "card.submit 9 1"}), events);
  // Lee appears once despite two submissions, although both raised an event.
  EXPECT_EQ((std::list<long long>{kLee, kHost}), vote->CardSubmitters());
  // Drops the card's own publish message, so the comparison below sees the result message alone.
  session.calls.clear();
  ASSERT_TRUE(vote->CardPublishResult({2}));
  // The question's total counts submitters, while an item's total counts those who chose it. With
  // a multiple choice card the item totals can add up to more than the question's.
  const std::string xml =
      "<module name=\"vote\" ver=\"3\">\n"
      "    <command id=\"" + cmd + "\" type=\"publish_cardresult\">\n"
      "        <question id=\"" + card + "\" type=\"single\" total=\"2\">\n"
      "            <item id=\"1\" total=\"1\" correct=\"false\">\n"
      "                <![CDATA[A]]>\n"
      "            </item>\n"
      "            <item id=\"2\" total=\"1\" correct=\"true\">\n"
      "                <![CDATA[B]]>\n"
      "            </item>\n"
      "        </question>\n"
      "    </command>\n"
      "</module>\n";
  EXPECT_EQ((std::vector<std::string>{Multicast(VoteData(18, cmd, kMe, xml))}), session.calls);
  ExpectOutsideParsersAccept(xml, kCheckCard);
}

TEST_F(CardTest, ASubmissionIsPrintedWithTheLocalUserAndNeedsAKnownCard) {
  // Capturing must begin before the two refused calls, whose log lines are counted below.
  LogCapture log;
  EXPECT_FALSE(vote->CardSubmit({1}));
  EXPECT_FALSE(vote->CardPublishResult({1}));
  EXPECT_TRUE(session.calls.empty());
  EXPECT_EQ(2u, log.Count("m_currentCardCmdId or m_currentCardId is empty!"));  // one each
  // The items are plain text here and CDATA in the printed documents; both forms have to be read.
  Hear(VoteData(CARD_CMD_PUBLISH, "cmd1", kHost,
                "<module name=\"vote\" ver=\"3\"><command id=\"cmd1\" type=\"publish_card\" timestamp=\"45\">"
                "<question id=\"card1\" type=\"Single\"><item id=\"4\">Four</item><item id=\"5\">Five</item>"
                "</question></command></module>"));
  EXPECT_EQ((std::vector<std::string>{"card.publish 2 45 4=Four 5=Five"}), events);
  // The choices are given as 5, 4 and printed in that order, not sorted and not in the card's
  // order.
  ASSERT_TRUE(vote->CardSubmit({5, 4}));
  // The local user id, 5000000000, is larger than 32 bits can hold (4294967295), so a narrowing
  // conversion on the way to the text would show up here.
  const std::string xml =
      "<module name=\"vote\" userid=\"5000000000\" ver=\"3\" username=\"Kim\" live=\"true\" confid=\"c77\" "
      "siteid=\"42\">\n"
      "    <command id=\"cmd1\" type=\"submit_card\" userid=\"5000000000\">\n"
      "        <question id=\"card1\">\n"
      "            <item id=\"5\" />\n"
      "            <item id=\"4\" />\n"
      "        </question>\n"
      "    </command>\n"
      "</module>\n";
  EXPECT_EQ((std::vector<std::string>{Multicast(VoteData(19, "cmd1", kMe, xml))}), session.calls);
  ExpectOutsideParsersAccept(xml, kCheckCard);
  // Ending a card sends its command id with an empty body, the form that the receiving side
  // accepts without parsing.
  ASSERT_TRUE(vote->CardEnd());
  EXPECT_EQ(Multicast(VoteData(20, "cmd1", kMe, "")), session.calls.back());
  EXPECT_EQ("cmd1", vote->CardCmdId());  // only a received end clears the card
}

// Lee, with no administering role, is refused for result, card and end alike; the panelist's
// result and the host's end go through.
TEST_F(CardTest, ReceivedResultsAndEndsComeOnlyFromAdministratorsAndAServerSubmissionNamesItsUser) {
  const std::string result =
      "<module name=\"vote\" ver=\"3\"><command id=\"c\" type=\"publish_cardresult\">"
      "<question id=\"q\" type=\"single\" total=\"3\"><item id=\"1\" total=\"2\" correct=\"true\">A</item>"
      "<item id=\"2\" total=\"1\" correct=\"TRUE\">B</item></question></command></module>";
  LogCapture log;
  Hear(VoteData(CARD_CMD_PUBLISHRESULT, "c", kLee, result), kLee);
  Hear(VoteData(CARD_CMD_PUBLISH, "c", kLee, "<module><command id=\"c\"><question id=\"q\"/></command></module>"), kLee);
  Hear(VoteData(CARD_CMD_FINISH, "c", kLee, ""), kLee);
  EXPECT_TRUE(events.empty());
  // One refusal for each of the three messages above, with no event from any of them.
  EXPECT_EQ(3u, log.Count("refused, sender = 7"));
  Hear(VoteData(CARD_CMD_PUBLISHRESULT, "c", kPanelist, result), kPanelist);
  // Sender 0 is the server, so the user is taken from the document: 33.
  Hear(VoteData(CARD_CMD_SUBMIT, "c", 0, Submission("c", "33", "<item id=\"2\"/>")), 0);
  // A server submission that names no user is still reported, under user 0.
  Hear(VoteData(CARD_CMD_SUBMIT, "c", 0, "<module><command><question><item id=\"1\"/></question></command></module>"), 0);
  Hear(VoteData(CARD_CMD_SUBMIT, "c", 0, "<module><command/></module>"), 0);  // no question: nothing
  // Gives the module a card of its own, so the end that follows has a type, items and an id to
  // clear. Publishing adds no event to the list.
  vote->CardPublish(1, {{1, "A"}}, 5);
  Hear(VoteData(CARD_CMD_FINISH, "c", kHost, ""), kHost);
  // In the result entry, 1 is the type and 3 the question's total. Item 1 has total 2 and correct
  // "true", giving 2+; item 2 has total 1 and correct "TRUE", giving 1-, since the comparison is
  // case-sensitive.
  EXPECT_EQ((std::vector<std::string>{"card.result 1 3 2+ 1-", "card.submit 33 2", "card.submit 0 1", "card.end"}),
            events);
  EXPECT_EQ("", vote->CardCmdId());
  EXPECT_EQ(0, vote->CardType());
  EXPECT_TRUE(vote->CardItems().empty());
}

// Inherits the registered module from CardTest, and with it the facade and session used by the
// tests that mix cards, rounds and votes.
class RoundTest : public CardTest {};

TEST_F(RoundTest, StartEndAndClaimArePrintedAloneAndSentInTheLocalUsersName) {
  // Runs before the first start on purpose, while the stored command id is still empty.
  ASSERT_TRUE(vote->VieToAnswerFirstSubmit());  // no round known: an empty command id
  const std::string claimBefore =
      "<module name=\"vote\" ver=\"4\">\n"
      "    <command id=\"\" type=\"vietoanswerfirst_submic\" userid=\"5000000000\" username=\"Kim\" />\n"
      "</module>\n";
  EXPECT_EQ(Multicast(VoteData(35, "", kMe, claimBefore)), session.calls.back());
  ASSERT_TRUE(vote->VieToAnswerFirstStart(20, 3));
  const std::string cmd = vote->RoundCmdId(), round = vote->RoundId();
  ASSERT_EQ(36u, round.size());
  const std::string start =
      "<module name=\"vote\" ver=\"4\">\n"
      "    <command id=\"" + cmd + "\" type=\"vietoanswerfirst_start\">\n"
      "        <vietoanswerfirst id=\"" + round + "\" duration=\"20\" delay=\"3\" />\n"
      "    </command>\n"
      "</module>\n";
  // The round's command id appears twice, as the message's id and inside the document; the round's
  // own id is in the document alone.
  EXPECT_EQ(Multicast(VoteData(33, cmd, kMe, start)), session.calls.back());
  ExpectOutsideParsersAccept(start, "assert root.find('command/vietoanswerfirst').get('duration') == '20'\nprint('ok')");
  ASSERT_TRUE(vote->VieToAnswerFirstEnd());
  const std::string end =
      "<module name=\"vote\" ver=\"4\">\n"
      "    <command id=\"" + cmd + "\" type=\"vietoanswerfirst_end\" />\n"
      "</module>\n";
  EXPECT_EQ(Multicast(VoteData(34, cmd, kMe, end)), session.calls.back());
  // No script is passed, so this asks just that the outside parsers accept the document.
  ExpectOutsideParsersAccept(end);
  EXPECT_EQ(cmd, vote->RoundCmdId());  // only a received end clears the round
  EXPECT_TRUE(events.empty());
  // Makes the session answer with an error. SendRound passes 10001 through unchanged, unlike -1,
  // and the start returns FALSE.
  session.result = 10001;
  EXPECT_FALSE(vote->VieToAnswerFirstStart(1, 1));
  EXPECT_NE(cmd, vote->RoundCmdId());  // the new ids stay
}

// Covers both halves of a claim: who made it, taken from the session or, for the server, from the
// text, and what they are called, taken from the room or, for a stranger, from the text.
TEST_F(RoundTest, ClaimsPassInOrderNamedAsTheRoomKnowsTheClaimant) {
  // Has no delay attribute, which is why the start event below ends in 0.
  const std::string start =
      "<module name=\"vote\" ver=\"4\"><command id=\"rc\" type=\"vietoanswerfirst_start\">"
      "<vietoanswerfirst id=\"r1\" duration=\"15\"/></command></module>";
  LogCapture log;
  // Starting and ending a round need an administering role. The log checks below tie each refusal
  // to its own command number.
  Hear(VoteData(VIE_TO_ANSWER_FIRST_START, "rc", kLee, start), kLee);
  Hear(VoteData(VIE_TO_ANSWER_FIRST_END, "rc", kLee, ""), kLee);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(1u, log.Count("refused, sender = 7, command = 33"));
  EXPECT_EQ(1u, log.Count("refused, sender = 7, command = 34"));
  Hear(VoteData(VIE_TO_ANSWER_FIRST_START, "rc", kPresenter, start), kPresenter);
  EXPECT_EQ("rc", vote->RoundCmdId());
  EXPECT_EQ("r1", vote->RoundId());
  // The type "x" and the id "old" match no round, yet the claims are reported: neither is checked
  // on receipt.
  auto claim = [](const std::string& user, const std::string& name) {
    return "<module name=\"vote\" ver=\"4\"><command id=\"old\" type=\"x\" userid=\"" + user + "\" username=\"" +
           name + "\"/></module>";
  };
  Hear(VoteData(VIE_TO_ANSWER_FIRST_SUBMIT, "old", kLee, claim("9", "Mallory")), kLee);
  // The room has no name for user 12, so the written name "Stan" is used, still under the
  // session's id and not the claimed 9.
  Hear(VoteData(VIE_TO_ANSWER_FIRST_SUBMIT, "rc", kStranger, claim("9", "Stan")), kStranger);
  // The server's claim is for user 10, whom the room knows as Pia, so the written name is passed
  // over.
  Hear(VoteData(VIE_TO_ANSWER_FIRST_SUBMIT, "rc", 0, claim("10", "ignored")), 0);
  Hear(VoteData(VIE_TO_ANSWER_FIRST_SUBMIT, "rc", kLee, claim("7", "Lee")), kLee);
  // Sent after a complete start, so an event here would show up as a second round.start in the
  // list below.
  Hear(VoteData(VIE_TO_ANSWER_FIRST_START, "rc2", 0,
                "<module><command id=\"rc2\"/></module>"), 0);  // no round element: only the id
  Hear(VoteData(VIE_TO_ANSWER_FIRST_END, "rc2", kHost, ""), kHost);
  EXPECT_EQ((std::vector<std::string>{"round.start 15 0", "round.claim 7 Lee", "round.claim 12 Stan",
                                      "round.claim 10 Pia", "round.claim 7 Lee", "round.end"}),
            events);
  EXPECT_EQ("", vote->RoundCmdId());
  EXPECT_EQ("", vote->RoundId());
}

TEST_F(RoundTest, TheFacadesCommandsReachTheModule) {
  // Calls go through the interface pointer, the way a client reaches the facade.
  IRoutine* routine = facade;
  CVoteGroup g = TwoQuestions();
  ASSERT_TRUE(routine->VoteAdd(&g));
  ASSERT_TRUE(routine->VotePublish("v1", 1));
  ASSERT_TRUE(routine->VieToAnswerFirstStart(5, 1));
  ASSERT_TRUE(routine->CardPublish(1, {{1, "A"}}, 9));
  std::string out;
  ASSERT_TRUE(routine->VoteExport(out));
  // Looks for one attribute only, as proof that the export contains the question written above and
  // is not merely reported as done.
  EXPECT_NE(std::string::npos, out.find("skip=\"false\""));
  std::vector<int> commands;
  for (size_t i = 0; i < session.calls.size(); ++i) {
    int c = 0;
    SentXml(i, &c);
    commands.push_back(c);
  }
  // Adding and publishing the vote account for the first three messages, 1, 1 and 3; the round
  // start and the card give 33 and 17. The export sends nothing.
  EXPECT_EQ((std::vector<int>{1, 1, 3, 33, 17}), commands);
}

}  // namespace
}  // namespace corvane_test

namespace corvane_test {
namespace {

// The meeting clients' vote commands, on the facade of a ready module: each line gives its
// answer and sends the message it names.
TEST_F(RoundTest, TheClientsVoteCommandsReachTheFacade) {
  // The order of the lines matters: v9 must be added before it is published and answered, answered
  // before its result and deadline, and deleted last. Cards and rounds likewise go from publish or
  // start to end. The ids follow from the add line, which makes 2 questions of 3 answers: v9q1a3
  // is the third answer to the first question.
  const struct {
    const char* line;
    const char* answer;
    int command;  // of the last message sent, 0 when none
  } cases[] = {
      {"vote.add v9 0 2 3 The best talk", "ok vote.add 1", VOTE_CMD_NEW},
      {"vote.publish v9 1", "ok vote.publish 1", VOTE_CMD_PUSHWEB},
      {"vote.submit v9 v9q1 v9q1a3 v9q2 v9q2a1", "ok vote.submit 1", VOTE_CMD_FEEDBACK},
      {"vote.result v9", "ok vote.result 1", VOTE_CMD_PUSHRESULT},
      {"vote.finish v9", "ok vote.finish 1", VOTE_CMD_FINISH},
      {"vote.export", "ok vote.export 1 1", 0},
      {"card.publish 2 30 4", "ok card.publish 1", CARD_CMD_PUBLISH},
      {"card.submit 1 3", "ok card.submit 1", CARD_CMD_SUBMIT},
      {"card.result 3", "ok card.result 1", CARD_CMD_PUBLISHRESULT},
      {"card.end", "ok card.end 1", CARD_CMD_FINISH},
      {"round.start 10 2", "ok round.start 1", VIE_TO_ANSWER_FIRST_START},
      {"round.claim", "ok round.claim 1", VIE_TO_ANSWER_FIRST_SUBMIT},
      {"round.end", "ok round.end 1", VIE_TO_ANSWER_FIRST_END},
      {"vote.del v9", "ok vote.del 1", VOTE_CMD_DEL},
  };
  for (const auto& c : cases) {
    // Without clearing, a line that sends nothing, such as the export, would be judged by the
    // message of the line before it.
    session.calls.clear();
    std::string answer;
    // Stops at the first command that isn't recognised, because the lines after it build on its
    // effect.
    ASSERT_TRUE(VoteCommand(facade, c.line, answer)) << c.line;
    EXPECT_EQ(c.answer, answer);
    int command = 0;
    // Takes the last message because a line may send more than one; with none sent, command stays
    // 0 as the table expects.
    if (!session.calls.empty()) SentXml(session.calls.size() - 1, &command);
    EXPECT_EQ(c.command, command) << c.line;
  }
  // Adding a vote raises an event on the sender too, unlike publishing a card or starting a round.
  // It names the local user first, and q=2 is the question count from the add line.
  EXPECT_EQ("vote.add 5000000000 v9 p000 f0 owner=0 users=0 rank= total=0 q=2 The best talk", events.front());
  std::string answer;
  // A line that is not a vote command makes the function return false, which sets it apart from a
  // vote command that was recognised and answered.
  EXPECT_FALSE(VoteCommand(facade, "chat hello", answer));
}

}  // namespace
}  // namespace corvane_test
