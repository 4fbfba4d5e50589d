// Three whole engines, one corvane_engine_client process each, in one meeting on the
// corvane_meeting_server program with the questions-and-answers and broadcast sessions: an
// attendee asks, the server numbers the question, the host answers and publishes, and everybody
// sees each step with the session's sender as its author; an attendee's forged withdrawal and
// lottery are refused by the others; the host's lottery reaches everyone; a member who joins
// late replays the question with its answer from the server's history.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/meeting_client/engine_meeting_fixture.h"

namespace corvane_test {
namespace {

const char* const kSessions = "sessions 5 16\n";
const char* const kConf = "<conf><qa enable=\"true\"/><broadcast enable=\"true\"/></conf>";
constexpr long long kAnn = 5000000001, kBen = 5000000002, kCay = 5000000003, kLate = 5000000004;

class QaMeeting : public EngineMeetingTest {
 protected:
  // The question lines a client printed, without their "qa ".
  static std::vector<std::string> Questions(const ClientProcess& c) {
    std::vector<std::string> out;
    for (const std::string& l : c.lines)
      if (l.compare(0, 4, "qa q") == 0) out.push_back(l.substr(3));
    return out;
  }
  bool SeesQuestions(const ClientProcess& c, size_t count) {
    return Until([&] { return Questions(c).size() >= count; });
  }
  bool Sees(const ClientProcess& c, const std::string& line) {
    return Until([&] { return c.Has(line); });
  }
};

TEST_F(QaMeeting, AQuestionIsAskedNumberedAnsweredAndPublishedAndALateJoinerReplaysIt) {
  StartMeeting(kSessions, kConf);
  if (HasFatalFailure()) return;
  ClientProcess& host = Join(kAnn, "Ann", 1);
  ClientProcess& panelist = Join(kBen, "Ben", 4);
  ClientProcess& attendee = Join(kCay, "Cay", 8);
  for (ClientProcess* c : {&host, &panelist, &attendee}) ASSERT_TRUE(Sees(*c, "qa join 1")) << Tail(*c);
  // Everybody knows everybody's role before the first command.
  for (ClientProcess* c : {&host, &panelist, &attendee})
    ASSERT_TRUE(Until([&] {
      return c->Has("room user 5000000001 1 Ann") && c->Has("room user 5000000002 4 Ben") &&
             c->Has("room user 5000000003 8 Cay");
    })) << Tail(*c);

  // The attendee asks; the server numbers the question and hands it to everyone.
  ASSERT_EQ(Do(attendee, "ask Why is the sky blue?"), "1");
  for (ClientProcess* c : {&host, &panelist, &attendee}) ASSERT_TRUE(SeesQuestions(*c, 1)) << Tail(*c);
  const std::string asked = Questions(attendee)[0];
  ASSERT_EQ(asked.compare(0, 3, "q0 "), 0) << asked;
  const std::string id = asked.substr(3, 36);
  const std::string head = "q0 " + id + " #1 by 5000000003:Cay pub0 push0 answers same";
  for (ClientProcess* c : {&host, &panelist, &attendee}) EXPECT_EQ(Questions(*c)[0], head) << Tail(*c);

  // The host answers (an answer, then its publication) and publishes; the others see it all.
  ASSERT_EQ(Do(host, "answer " + id + " Light scatters."), "1");
  ASSERT_EQ(Do(host, "qapublish " + id + " 1"), "1");
  for (ClientProcess* c : {&panelist, &attendee}) ASSERT_TRUE(SeesQuestions(*c, 4)) << Tail(*c);
  const std::vector<std::string> seen = Questions(attendee);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[1].compare(0, 3 + id.size(), "q1 " + id), 0) << seen[1];
  EXPECT_NE(seen[1].find("@5000000001=Light scatters."), std::string::npos) << seen[1];
  EXPECT_EQ(seen[2].compare(0, 3 + id.size(), "q2 " + id), 0) << seen[2];
  EXPECT_NE(seen[3].find(" pub1 "), std::string::npos) << seen[3];
  EXPECT_EQ(Questions(panelist), seen);

  // The attendee withdraws the question and runs a draw in the host's stead: both refused. The
  // host's draw, sent after them, is the barrier: what the others would do with the attendee's
  // messages they have done when the host's arrives.
  ASSERT_EQ(Do(attendee, "qapublish " + id + " 0"), "1");  // the attendee's application may send it
  ASSERT_EQ(Do(attendee, "lottery end Me,Myself"), "1");
  ASSERT_EQ(Do(host, "lottery end Ann,Ben"), "1");
  for (ClientProcess* c : {&panelist, &attendee}) ASSERT_TRUE(Sees(*c, "room lottery 2 Ann,Ben")) << Tail(*c);
  EXPECT_EQ(panelist.CountWith("room lottery "), 1u) << Tail(panelist);
  EXPECT_EQ(host.CountWith("room lottery "), 0u) << Tail(host);  // the attendee's draw did not count
  // The question events run on the module's own thread: a question asked after the withdrawal
  // comes after it, so its arrival shows the withdrawal did nothing.
  ASSERT_EQ(Do(panelist, "ask And at sunset?"), "1");
  for (ClientProcess* c : {&host, &panelist}) {
    ASSERT_TRUE(Until([&] { return !Questions(*c).empty() && Questions(*c).back().find(" #2 ") != std::string::npos; }))
        << Tail(*c);
    for (const std::string& q : Questions(*c)) EXPECT_NE(q.compare(0, 3, "q3 "), 0) << q;
  }

  // A member who comes now reports serial 0 and replays both questions with the answer.
  ClientProcess& late = Join(kLate, "Dee", 8);
  ASSERT_TRUE(Sees(late, "qa join 1")) << Tail(late);
  ASSERT_TRUE(SeesQuestions(late, 5)) << Tail(late);
  const std::vector<std::string> replayed = Questions(late);
  EXPECT_EQ(replayed[0], head);
  EXPECT_NE(replayed[1].find("@5000000001=Light scatters."), std::string::npos) << replayed[1];
  EXPECT_NE(replayed[3].find(" pub1 "), std::string::npos) << replayed[3];
  EXPECT_NE(replayed[4].find(" #2 by 5000000002:Ben "), std::string::npos) << replayed[4];

  for (ClientProcess* c : {&host, &panelist, &attendee, &late}) {
    ASSERT_TRUE(c->Send("quit"));
    EXPECT_EQ(c->Wait(30000), 0) << Tail(*c);
  }
}

}  // namespace
}  // namespace corvane_test
