// Three whole engines, one corvane_engine_client process each, in one meeting on the meeting
// server program: a host, a panelist and an attendee. A vote is published, answered and its
// results published; the attendee's close of it is refused by the others; an answer card and a
// first-to-answer round reach everyone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fstream>

#include "engine/http/tests/http_peers.h"
#include "tests/support/loopback_peer.h"
#include "tools/meeting_client/engine_meeting_fixture.h"

namespace corvane_test {
namespace {

constexpr long long kAnn = 5000000001, kBen = 5000000002, kCay = 5000000003;

class VoteMeetingTest : public EngineMeetingTest {
 protected:
  void SetUp() override {
    StartMeeting("sessions 6\n", "<conf><vote enable=\"true\"/></conf>");
    if (HasFatalFailure()) return;
    chair = &Join(kAnn, "Ann", 1);
    panelist = &Join(kBen, "Ben", 4);
    attendee = &Join(kCay, "Cay", 8);
    for (ClientProcess* c : {chair, panelist, attendee}) ASSERT_TRUE(Sees(*c, "vote.join 1")) << Tail(*c);
    // Everyone knows everyone's role before anything is sent.
    ASSERT_TRUE(Until([&] {
      for (ClientProcess* c : {chair, panelist, attendee})
        for (const char* user : {"room user 5000000001 1 Ann", "room user 5000000002 4 Ben", "room user 5000000003 8 Cay"})
          if (!c->Has(user)) return false;
      return true;
    }));
  }
  // The vote events a client printed, without their "vote ".
  static std::vector<std::string> Events(const ClientProcess& c) {
    std::vector<std::string> out;
    for (const std::string& l : c.lines)
      if (l.compare(0, 5, "vote ") == 0) out.push_back(l.substr(5));
    return out;
  }
  bool Sees(const ClientProcess& c, const std::string& event) {
    return Until([&] { return c.Has("vote " + event); });
  }
  void AllSee(const std::vector<ClientProcess*>& who, const std::string& event) {
    for (ClientProcess* c : who) EXPECT_TRUE(Sees(*c, event)) << event << Tail(*c);
  }

  ClientProcess* chair = nullptr;
  ClientProcess* panelist = nullptr;
  ClientProcess* attendee = nullptr;
};

TEST_F(VoteMeetingTest, AVoteIsPublishedAnsweredAndItsResultsPublishedWhileAnAttendeesCloseIsRefused) {
  EXPECT_EQ("1", Do(*chair, "vote.add v1 0 2 3 Best talk"));
  AllSee({panelist, attendee}, "vote.add 5000000001 v1 p000 f0 owner=5000000001 users=0 rank= total=0 q=2 Best talk");
  EXPECT_EQ("1", Do(*chair, "vote.publish v1 1"));
  AllSee({panelist, attendee},
         "vote.publish 5000000001 v1 p100 f1 owner=5000000001 users=0 rank= total=0 q=2 Best talk");
  EXPECT_EQ("1", Do(*attendee, "vote.submit v1 v1q1 v1q1a2 v1q2 v1q2a3"));
  // The host's own record of its vote names no owner: the application made it.
  EXPECT_TRUE(Sees(*chair, "vote.submit 5000000003 v1 p100 f1 owner=0 users=1 rank= total=0 q=2 Best talk"));
  EXPECT_TRUE(
      Sees(*panelist, "vote.submit 5000000003 v1 p100 f1 owner=5000000001 users=1 rank= total=0 q=2 Best talk"));
  // The attendee closes the vote on its own engine; the others refuse it. Its claim behind it on
  // the same connection shows when they have had the close.
  EXPECT_EQ("1", Do(*attendee, "vote.finish v1"));
  EXPECT_TRUE(attendee->Has(
      "vote vote.deadline 5000000003 v1 p101 f1 owner=5000000001 users=1 rank= total=0 q=2 Best talk"));
  EXPECT_EQ("1", Do(*attendee, "round.claim"));
  AllSee({chair, panelist}, "round.claim 5000000003 Cay");
  for (ClientProcess* c : {chair, panelist})
    for (const std::string& e : Events(*c)) EXPECT_NE(0u, e.rfind("vote.deadline", 0)) << e;
  // The panelist answers too; the host publishes the results to everyone.
  EXPECT_EQ("1", Do(*panelist, "vote.submit v1 v1q1 v1q1a1"));
  EXPECT_TRUE(Sees(*chair, "vote.submit 5000000002 v1 p100 f1 owner=0 users=2 rank= total=0 q=2 Best talk"));
  EXPECT_EQ("1", Do(*chair, "vote.result v1"));
  EXPECT_TRUE(
      Sees(*panelist, "vote.result 5000000001 v1 p110 f1 owner=5000000001 users=2 rank= total=2 q=2 Best talk"));
  // The attendee's engine keeps the vote it closed, and its own count of who answered.
  EXPECT_TRUE(
      Sees(*attendee, "vote.result 5000000001 v1 p111 f1 owner=5000000001 users=1 rank= total=2 q=2 Best talk"));
}

TEST_F(VoteMeetingTest, ACardAndARoundReachEveryone) {
  EXPECT_EQ("1", Do(*chair, "card.publish 1 30 3"));
  AllSee({panelist, attendee}, "card.publish 1 30 1=opt1 2=opt2 3=opt3");
  EXPECT_EQ("1", Do(*attendee, "card.submit 2"));
  EXPECT_EQ("1", Do(*panelist, "card.submit 3"));
  EXPECT_TRUE(Sees(*chair, "card.submit 5000000003 2"));
  EXPECT_TRUE(Sees(*chair, "card.submit 5000000002 3"));
  EXPECT_EQ("1", Do(*chair, "card.result 2"));
  AllSee({panelist, attendee}, "card.result 1 2 0- 1+ 1-");
  EXPECT_EQ("1", Do(*chair, "card.end"));
  AllSee({panelist, attendee}, "card.end");

  EXPECT_EQ("1", Do(*panelist, "round.start 20 3"));
  AllSee({chair, attendee}, "round.start 20 3");
  EXPECT_EQ("1", Do(*attendee, "round.claim"));
  EXPECT_EQ("1", Do(*chair, "round.claim"));
  AllSee({panelist}, "round.claim 5000000003 Cay");
  AllSee({panelist, attendee}, "round.claim 5000000001 Ann");
  EXPECT_EQ("1", Do(*panelist, "round.end"));
  AllSee({chair, attendee}, "round.end");
}

}  // namespace
}  // namespace corvane_test

namespace corvane_test {
namespace {

std::string TemplateText(const std::vector<std::string>& ids) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>";
  for (const std::string& id : ids)
    xml += "<module name=\"vote\"><command id=\"" + id + "\" type=\"question\"><subject><![CDATA[" + id +
           "]]></subject><question id=\"q\" type=\"single\"><item id=\"a\">yes</item></question></command></module>";
  return xml;
}

size_t CountLines(const ClientProcess& c, const std::string& text) {
  size_t n = 0;
  for (const std::string& l : c.lines) n += l.find(text) != std::string::npos;
  return n;
}

class VoteTemplateMeeting : public EngineMeetingTest {
 protected:
  NginxPeer nginx;
};

// The meeting lists two templates on nginx. The first member imports their votes and lists them
// in the session's imported-vote list; a member who joins later, in another process, fetches the
// same templates and skips every vote the list holds.
TEST_F(VoteTemplateMeeting, ALaterMemberSkipsTheVotesTheFirstImported) {
  REQUIRE_PEER("nginx");
  ASSERT_TRUE(nginx.Start());
  std::ofstream(nginx.Dir() + "/www/t1.xml") << TemplateText({"T1", "T2"});
  std::ofstream(nginx.Dir() + "/www/t2.xml") << TemplateText({"T3"});
  StartMeeting("sessions 6\n", "<conf><vote enable=\"true\"><record>" + nginx.Url("/t1.xml") + "</record><record>" +
                                   nginx.Url("/t2.xml") + "</record></vote></conf>");
  if (HasFatalFailure()) return;
  ClientProcess& ann = Join(kAnn, "Ann", 1);
  ASSERT_TRUE(Until([&] { return CountLines(ann, "vote vote.add 5000000001 ") == 3; })) << Tail(ann);
  ClientProcess& ben = Join(kBen, "Ben", 1);
  // Its log tells when it has read both templates.
  ASSERT_TRUE(Until([&] { return CountLines(ben, "vote has exist, id = T") == 3; })) << Tail(ben);
  EXPECT_EQ(0u, CountLines(ben, "vote vote.add")) << Tail(ben);
}

}  // namespace
}  // namespace corvane_test
