// Three whole engines, one per process (qa_client), in one meeting on the meeting server in
// this process with the questions-and-answers session's root server: an attendee asks, the
// server numbers the question, the host answers and publishes, and everybody sees each step
// with the session's sender as its author; an attendee's forged withdrawal and lottery are
// refused by the others; the host's lottery reaches everyone; a member who joins late replays
// the question with its answer from the server's history.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/meeting_client/client_process.h"
#include "tools/meeting_client/meeting_processes_fixture.h"
#include "tools/test_conference_server/meeting_host.h"
#include "tools/test_conference_server/qa_root_service.h"
#include "tools/test_conference_server/test_conference_server.h"

namespace corvane_test {
namespace {

class QaMeetingTest : public MeetingProcessesTest {
 protected:
  QaMeetingTest() : MeetingProcessesTest(QA_CLIENT_PATH, "5550105", "pw") {}
  void SetUp() override {
    host.m_sessionTypes = {QaRootService::kQaSession, 16};
    host.Install(server);
    root.Install(server, host);
    ASSERT_EQ(server.Start("127.0.0.2"), 0);
  }
  // The question lines a client printed, without their "qa ".
  static std::vector<std::string> Questions(const ClientProcess& c) {
    std::vector<std::string> out;
    for (const std::string& l : c.lines)
      if (l.compare(0, 4, "qa q") == 0) out.push_back(l.substr(3));
    return out;
  }
  bool Sees(const ClientProcess& c, const std::string& line) {
    return Until([&] { return c.Has(line); });
  }
  bool SeesQuestions(const ClientProcess& c, size_t count) {
    return Until([&] { return Questions(c).size() >= count; });
  }

  QaRootService root;
};

TEST_F(QaMeetingTest, AQuestionIsAskedNumberedAnsweredAndPublishedAndALateJoinerReplaysIt) {
  ClientProcess& hostClient = Client(11, 1);
  ClientProcess& panelist = Client(14, 4);
  ClientProcess& attendee = Client(22, 8);
  for (ClientProcess* c : {&hostClient, &panelist, &attendee}) ASSERT_TRUE(Sees(*c, "qa join 1")) << Tail(*c);

  // The attendee asks; the server numbers the question and hands it to everyone.
  ASSERT_EQ(Do(attendee, "ask Why is the sky blue?"), "1");
  for (ClientProcess* c : {&hostClient, &panelist, &attendee}) ASSERT_TRUE(SeesQuestions(*c, 1)) << Tail(*c);
  const std::string asked = Questions(attendee)[0];
  ASSERT_EQ(asked.compare(0, 3, "q0 "), 0) << asked;
  const std::string id = asked.substr(3, 36);
  const std::string head = "q0 " + id + " #1 by 22:u22 pub0 push0 answers same";
  for (ClientProcess* c : {&hostClient, &panelist, &attendee}) EXPECT_EQ(Questions(*c)[0], head) << Tail(*c);
  // Each member reported at its registration that it held nothing.
  EXPECT_EQ(root.m_requests,
            (std::vector<std::string>{"report 0", "report 0", "report 0", "question 1"}));

  // The host answers (an answer, then its publication) and publishes; the others see it all.
  ASSERT_EQ(Do(hostClient, "answer " + id + " Light scatters."), "1");
  ASSERT_EQ(Do(hostClient, "publish " + id + " 1"), "1");
  for (ClientProcess* c : {&panelist, &attendee}) ASSERT_TRUE(SeesQuestions(*c, 4)) << Tail(*c);
  const std::vector<std::string> seen = Questions(attendee);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[1].compare(0, 3 + id.size(), "q1 " + id), 0) << seen[1];
  EXPECT_NE(seen[1].find("@11=Light scatters."), std::string::npos) << seen[1];
  EXPECT_EQ(seen[2].compare(0, 3 + id.size(), "q2 " + id), 0) << seen[2];
  EXPECT_NE(seen[3].find(" pub1 "), std::string::npos) << seen[3];
  EXPECT_EQ(Questions(panelist), seen);

  // The attendee withdraws the question and runs a draw in the host's stead: both refused.
  ASSERT_EQ(Do(attendee, "publish " + id + " 0"), "1");  // the attendee's application may send it
  ASSERT_EQ(Do(attendee, "lottery end Me,Myself"), "1");
  ASSERT_EQ(Do(hostClient, "lottery end Ann,Bo"), "1");
  for (ClientProcess* c : {&panelist, &attendee}) ASSERT_TRUE(Sees(*c, "lottery 2 Ann,Bo")) << Tail(*c);
  EXPECT_EQ(panelist.CountWith("lottery "), 1u) << Tail(panelist);
  EXPECT_EQ(Questions(panelist).size(), 4u) << Tail(panelist);

  // A member who comes now reports serial 0 and replays the question with its answer.
  ClientProcess& late = Client(33, 8);
  ASSERT_TRUE(Sees(late, "qa join 1")) << Tail(late);
  ASSERT_TRUE(SeesQuestions(late, 4)) << Tail(late);
  const std::vector<std::string> replayed = Questions(late);
  EXPECT_EQ(replayed[0], head);
  EXPECT_NE(replayed[1].find("@11=Light scatters."), std::string::npos) << replayed[1];
  EXPECT_NE(replayed[3].find(" pub1 "), std::string::npos) << replayed[3];
  EXPECT_EQ(root.m_requests.back(), "report 0");
  // Its own question comes after the whole history: nothing of the attendee's withdrawal was in it.
  ASSERT_EQ(Do(late, "ask And the sunset?"), "1");
  ASSERT_TRUE(Until([&] { return Questions(late).size() >= 5 && Questions(late).back().find(" #2 ") != std::string::npos; }))
      << Tail(late);
  EXPECT_EQ(Questions(late).size(), 5u) << Tail(late);
}

}  // namespace
}  // namespace corvane_test
