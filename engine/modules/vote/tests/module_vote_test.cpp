// The vote module on a recording session: what the local user's operations send and raise, and
// how received vote messages are applied, by whom.
#include "engine/modules/vote/tests/vote_test_support.h"
#include "tests/support/log_capture.h"

namespace corvane_test {
namespace {

// Encodes one vote as a question stream, used both as the text expected on the wire and as a
// received payload.
std::string StreamOf(CVoteGroup* g) {
  std::string xml;
  encode_vote_stream(xml, {g}, CVoteManager::ACTION_QUESTION);
  return xml;
}

TEST_F(VoteModuleTest, AVoteIsRefusedUntilReadyAndThenSentAndReportedWithTheLocalUser) {
  CVoteGroup g = TwoQuestions();
  EXPECT_FALSE(vote->AddGroup(&g, 1));
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(nullptr, vote->Votes().Query("v1"));
  vote->OnRegisterConfirm(0x1000, nullptr, 0, nullptr);
  EXPECT_EQ((std::vector<std::string>{"vote.join 1"}), events);
  EXPECT_TRUE(vote->IsServerFailover());
  Register();
  ASSERT_TRUE(vote->AddGroup(&g, 1));
  ASSERT_EQ(1u, session.calls.size());
  EXPECT_EQ(Multicast(VoteData(1, "v1", kMe, StreamOf(&g))), session.calls[0]);
  // The event line begins with the acting user, here the local one. The three digits after p are
  // published, result published and deadline, and f is the compulsory flag bForce. owner stays 0
  // because a vote the application adds carries no owner of its own.
  EXPECT_EQ((std::vector<std::string>{"vote.add 5000000000 v1 p000 f0 owner=0 users=0 rank= total=0 q=2 Lunch"}),
            events);
}

TEST_F(VoteModuleTest, PublishingSendsTheVoteAgainOnlyWhenTheCompulsoryFlagChanges) {
  Register();
  CVoteGroup g = TwoQuestions();
  // A last argument of 0 keeps the add local: nothing is sent and no event is raised. The message
  // indexes below therefore count from the publish.
  vote->AddGroup(&g, 0);
  ASSERT_TRUE(vote->PublishGroup("v1", 1, 1));
  int first = 0, second = 0;
  EXPECT_NE(std::string::npos, SentXml(0, &first).find("skip=\"false\""));
  SentXml(1, &second);
  EXPECT_EQ(VOTE_CMD_NEW, first);
  // The publish message has an empty text and so cannot carry the flag. Turning it from 0 to 1
  // needs the whole vote first, as command 1 with skip="false", and then command 3.
  EXPECT_EQ(Multicast(VoteData(3, "v1", kMe, "")), session.calls.at(1));
  session.calls.clear();
  ASSERT_TRUE(vote->PublishGroup("v1", 1, 1));
  EXPECT_EQ((std::vector<std::string>{Multicast(VoteData(3, "v1", kMe, ""))}), session.calls);
  EXPECT_EQ("vote.publish 5000000000 v1 p100 f1 owner=0 users=0 rank= total=0 q=2 Lunch", events.back());
  EXPECT_TRUE(vote->PublishGroup("none", 1, 0));  // no such vote: nothing to do
}

TEST_F(VoteModuleTest, SubmittingUpdatesAnOpenVoteButOnlySendsForAClosedOne) {
  Register();
  CVoteGroup g = TwoQuestions();
  vote->AddGroup(&g, 0);
  // An answer here is a question id, an option id and an empty third field. The second one names
  // no option of v1q2, so it is passed over and that question gets no user.
  const std::list<CVoteResultItem> answers{{"v1q1", "v1q1a2", ""}, {"v1q2", "missing", ""}};
  ASSERT_TRUE(vote->SubmitGroup("v1", answers));
  const CVoteGroup* held = vote->Votes().Query("v1");
  EXPECT_EQ((std::vector<LONGLONG>{kMe}), held->vecUser);
  EXPECT_EQ(1, held->vecQuestion[0].vecAnswer[1].bSelected);
  EXPECT_EQ(1, held->vecQuestion[0].vecAnswer[1].nTotal);
  EXPECT_TRUE(held->vecQuestion[1].vecUser.empty());
  int command = 0;
  const std::string xml = SentXml(0, &command);
  EXPECT_EQ(VOTE_CMD_FEEDBACK, command);
  EXPECT_NE(std::string::npos, xml.find("<item id=\"v1q1a2\" idx=\"1\" />"));
  EXPECT_EQ(1u, events.size());

  CVoteGroup h = TwoQuestions("v2");
  vote->AddGroup(&h, 0);
  vote->DeadlineGroup("v2", 0);
  session.calls.clear();
  events.clear();
  // v2 was closed locally, so the chosen option still travels to the others but is not counted
  // here.
  ASSERT_TRUE(vote->SubmitGroup("v2", {{"v2q1", "v2q1a1", ""}}));
  EXPECT_NE(std::string::npos, SentXml(0).find("v2q1a1"));
  EXPECT_TRUE(vote->Votes().Query("v2")->vecUser.empty());
  EXPECT_TRUE(events.empty());
  // Nothing that matches: the message still goes, with no XML.
  CVoteGroup fresh = TwoQuestions("v3");
  vote->AddGroup(&fresh, 0);
  session.calls.clear();
  ASSERT_TRUE(vote->SubmitGroup("v3", {{"nope", "", ""}}));
  EXPECT_EQ((std::vector<std::string>{Multicast(VoteData(4, "v3", kMe, ""))}), session.calls);
}

TEST_F(VoteModuleTest, ResultsAreRecountedAndSentWithoutUsers) {
  Register();
  CVoteGroup g = TwoQuestions();
  // Two users and a wrong total of 99: publishing must set the total from the user list, which
  // gives 2. The vote's own vecUser stays empty, hence users=0 in the event.
  g.vecQuestion[0].vecAnswer[0].vecUser = {kLee, kHost};
  g.vecQuestion[0].vecAnswer[0].nTotal = 99;
  vote->AddGroup(&g, 0);
  ASSERT_TRUE(vote->PublishResultGroup("v1", 1));
  EXPECT_EQ(2, vote->Votes().Query("v1")->vecQuestion[0].vecAnswer[0].nTotal);
  const std::string xml = SentXml(0);
  EXPECT_NE(std::string::npos, xml.find("<item id=\"v1q1a1\" total=\"2\" correct=\"false\">"));
  // Searching with the bracket matters, because the module element has a userid attribute and the
  // plain word would be found.
  EXPECT_EQ(std::string::npos, xml.find("<user"));
  EXPECT_EQ("vote.result 5000000000 v1 p010 f0 owner=0 users=0 rank= total=0 q=2 Lunch", events.back());
}

TEST_F(VoteModuleTest, AFailedSendReportsFalseWithoutAnEventAndADeleteThenKeepsTheVote) {
  Register();
  session.result = 10001;
  CVoteGroup g = TwoQuestions();
  EXPECT_FALSE(vote->AddGroup(&g, 1));
  EXPECT_NE(nullptr, vote->Votes().Query("v1"));  // kept, as made
  // Add and deadline change the held vote before they send, so a failed send leaves their effect
  // in place. Delete removes the vote after a successful send, so a failed one can be tried again,
  // as below.
  EXPECT_FALSE(vote->DelGroup("v1", 1));
  EXPECT_NE(nullptr, vote->Votes().Query("v1"));
  EXPECT_FALSE(vote->DeadlineGroup("v1", 1));
  EXPECT_EQ(1, vote->Votes().Query("v1")->bDeadline);
  EXPECT_FALSE(vote->AddThirdURL("http://x"));
  EXPECT_TRUE(events.empty());
  session.result = 0;
  ASSERT_TRUE(vote->DelGroup("v1", 1));
  EXPECT_EQ(nullptr, vote->Votes().Query("v1"));
  EXPECT_EQ(Multicast(VoteData(2, "v1", kMe, "")), session.calls.back());
  ASSERT_TRUE(vote->AddThirdURL("http://x/v"));
  EXPECT_EQ(Multicast(Wire().head(0x701).s16("http://x/v").b), session.calls.back());
  EXPECT_EQ("vote.url 5000000000 http://x/v", events.back());
}

TEST_F(VoteModuleTest, AReceivedEditKeepsTheStateAndNamesTheSessionSenderNotTheOwnerField) {
  Register();
  CVoteGroup g = TwoQuestions();
  vote->AddGroup(&g, 0);
  vote->PublishGroup("v1", 0, 0);
  g.strSubject = "Dinner";
  // The owner field claims 10 and the session says 9; the event and the held vote's owner both
  // take 9. p100 survives because the stream carries no published state and the edit keeps the
  // held one.
  Hear(VoteData(VOTE_CMD_NEW, "v1", kPresenter, StreamOf(&g)), kHost);
  EXPECT_EQ((std::vector<std::string>{"vote.add 9 v1 p100 f0 owner=9 users=0 rank= total=0 q=2 Dinner"}), events);
  // The server's messages name their user in the owner field.
  Hear(VoteData(VOTE_CMD_NEW, "v1", kPresenter, StreamOf(&g)), 0);
  EXPECT_EQ("vote.add 10 v1 p100 f0 owner=10 users=0 rank= total=0 q=2 Dinner", events.back());
}

// Log lines that end with the text.
size_t Ending(const LogCapture& log, const std::string& text) {
  // The size is tested first because the subtraction would wrap for a line shorter than the text.
  // A match adds 1, and comparing at the end keeps the variable start of a log line out of it.
  size_t n = 0;
  for (const std::string& line : log.Lines())
    n += line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0;
  return n;
}

// Which sender may administer: the server, hosts, presenters and panelists; anyone may submit.
TEST_F(VoteModuleTest, AdministrationIsObeyedOnlyFromTheServerHostsPresentersAndPanelists) {
  Register();
  CVoteGroup g = TwoQuestions();
  // The order matters: the first case brings the vote that the next three act on, and the last
  // takes it away.
  const struct {
    uint8_t command;
    std::string xml;
    std::string event;
  } cases[] = {
      {VOTE_CMD_NEW, StreamOf(&g), "vote.add"},
      {VOTE_CMD_PUSHWEB, "", "vote.publish"},
      {VOTE_CMD_FINISH, "", "vote.deadline"},
      {VOTE_CMD_PUSHRESULT, "", "vote.result"},
      {VOTE_CMD_DEL, "", "vote.del"},
  };
  for (long long from : {kLee, kStranger}) {
    vote->AddGroup(&g, 0);
    LogCapture log;
    // The owner field names the host, but the sender is kLee or kStranger, so a module that
    // believed the field would obey.
    for (const auto& c : cases) Hear(VoteData(c.command, "v1", kHost, c.xml), from);
    Hear(Wire().head(0x701).s16("http://evil").b, from);
    EXPECT_TRUE(events.empty()) << from;
    const CVoteGroup* held = vote->Votes().Query("v1");
    ASSERT_NE(nullptr, held);
    EXPECT_EQ(0, held->bPublished + held->bDeadline + held->bResultPublished);
    // These are the command numbers in the order of the cases, then the address message, which the
    // log names by its message type in decimal: 0x701 is 1793.
    for (int command : {1, 3, 5, 6, 2, 0x701})
      EXPECT_EQ(1u, Ending(log, "refused, sender = " + std::to_string(from) + ", command = " +
                                   std::to_string(command) + "]"))
          << from << " " << command;
  }
  for (long long from : {0LL, kHost, kPresenter, kPanelist}) {
    events.clear();
    for (const auto& c : cases) Hear(VoteData(c.command, "v1", kHost, c.xml), from);
    std::vector<std::string> kinds;
    for (const std::string& e : events) kinds.push_back(e.substr(0, e.find(' ')));
    EXPECT_EQ((std::vector<std::string>{"vote.add", "vote.publish", "vote.deadline", "vote.result", "vote.del"}),
              kinds)
        << from;
    EXPECT_EQ(nullptr, vote->Votes().Query("v1"));
  }
  events.clear();
  Hear(Wire().head(0x701).s16("http://page").b, kHost);
  // The event for a received address names user 0 even though the host sent it.
  EXPECT_EQ((std::vector<std::string>{"vote.url 0 http://page"}), events);
}

TEST_F(VoteModuleTest, AReceivedSubmissionCountsForItsSessionSenderWhateverItsTextSays) {
  Register();
  CVoteGroup g = TwoQuestions();
  vote->AddGroup(&g, 0);
  auto submit = [](long long claimed) {
    return "<module name=\"vote\" userid=\"" + std::to_string(claimed) +
           "\"><command type=\"submit\" id=\"v1\" userid=\"" + std::to_string(claimed) +
           "\"><question id=\"v1q1\"><item id=\"v1q1a1\"/></question></command></module>";
  };
  Hear(VoteData(VOTE_CMD_FEEDBACK, "v1", kHost, submit(kHost)), kLee);
  Hear(VoteData(VOTE_CMD_FEEDBACK, "v1", 0, submit(kPanelist)), 0);  // the server's: the text names who
  Hear(VoteData(VOTE_CMD_FEEDBACK, "v1", kLee, submit(kLee)), kLee);  // again: counted once
  EXPECT_EQ((std::vector<LONGLONG>{kLee, kPanelist}), vote->Votes().Query("v1")->vecUser);
  EXPECT_EQ((std::vector<LONGLONG>{kLee, kPanelist}), vote->Votes().Query("v1")->vecQuestion[0].vecAnswer[0].vecUser);
  // Three events for two counted users: the repeated submission is still announced, though it adds
  // nobody.
  ASSERT_EQ(3u, events.size());
  EXPECT_EQ(0u, events[0].rfind("vote.submit 7 v1", 0));
  EXPECT_EQ(0u, events[1].rfind("vote.submit 11 v1", 0));
  // An empty submission names its sender too; a closed vote takes none.
  Hear(VoteData(VOTE_CMD_FEEDBACK, "v1", kLee, ""), kStranger);
  EXPECT_EQ(0u, events.back().rfind("vote.submit 12 v1", 0));
  vote->DeadlineGroup("v1", 0);
  events.clear();
  Hear(VoteData(VOTE_CMD_FEEDBACK, "v1", kLee, submit(kHost)), kHost);
  EXPECT_TRUE(events.empty());
  // Still two: neither the empty submission nor the one after the close added a user.
  EXPECT_EQ(2u, vote->Votes().Query("v1")->vecUser.size());
}

TEST_F(VoteModuleTest, AReceivedResultTakesRankAndTotalOnlyFromAPublishCommand) {
  Register();
  CVoteGroup g = TwoQuestions();
  g.strRank = "old";
  vote->AddGroup(&g, 0);
  Hear(VoteData(VOTE_CMD_PUSHRESULT, "v1", kHost,
                "<module name=\"vote\"><command type=\"publish\" rank=\"r9\" total=\"17\"/></module>"));
  EXPECT_EQ("vote.result 9 v1 p010 f0 owner=0 users=0 rank=r9 total=17 q=2 Lunch", events.back());
  // Another command type does not leave r9 and 17 standing; both are reset, to an empty rank and
  // 0.
  Hear(VoteData(VOTE_CMD_PUSHRESULT, "v1", kHost, "<module name=\"vote\"><command type=\"question\"/></module>"));
  EXPECT_EQ("vote.result 9 v1 p010 f0 owner=0 users=0 rank= total=0 q=2 Lunch", events.back());
}

TEST_F(VoteModuleTest, MessagesThatDoNotDecodeOrAreUnknownChangeNothing) {
  Register();
  CVoteGroup g = TwoQuestions();
  vote->AddGroup(&g, 0);
  const std::string full = VoteData(VOTE_CMD_DEL, "v1", kHost, "");
  // In turn: nothing, two stray bytes, a delete one byte short, an unknown message type, an
  // unknown command and an address that announces 5 characters but has none. The short delete
  // names v1, so a lenient decoder would remove the vote.
  for (const std::string& bytes :
       {std::string(), std::string("\x01\x02", 2), full.substr(0, full.size() - 1),
        Wire().head(0x703).u8(2).s16("v1").b, VoteData(99, "v1", kHost, ""), Wire().head(0x701).u16(5).b})
    Hear(bytes);
  EXPECT_TRUE(events.empty());
  EXPECT_NE(nullptr, vote->Votes().Query("v1"));
}

TEST_F(VoteModuleTest, VotesOutliveAReRegistrationAndEachConfirmIsReported) {
  Register();
  CVoteGroup g = TwoQuestions();
  vote->AddGroup(&g, 0);
  // Unregistering makes the module refuse adds but does not empty the vote store, so v1 is there
  // for the next registration and in the export, while v2 was refused.
  vote->OnUnRegister(0);
  EXPECT_FALSE(vote->IsReady());
  CVoteGroup h = TwoQuestions("v2");
  EXPECT_FALSE(vote->AddGroup(&h, 1));
  ASSERT_TRUE(vote->Init(&session, nullptr, nullptr));
  vote->OnRegisterConfirm(0, nullptr, 0, nullptr);
  EXPECT_EQ((std::vector<std::string>{"vote.join 1"}), events);
  EXPECT_NE(nullptr, vote->Votes().Query("v1"));
  std::string out;
  EXPECT_TRUE(vote->VoteExport(out));
  EXPECT_NE(std::string::npos, out.find("id=\"v1\""));
}

}  // namespace
}  // namespace corvane_test
