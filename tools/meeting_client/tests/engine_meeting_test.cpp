// A meeting of whole engines, one corvane_engine_client process each, on the corvane_meeting_server
// program with the module sessions announced and enabled: the host, a panelist and an attendee
// join and see each other with their roles; a session resource one of them sets reaches the
// others and a member who comes later; a member that leaves goes from the others' rosters, and
// every process ends cleanly.
#include <gtest/gtest.h>

#include <string>

#include "tools/meeting_client/engine_meeting_fixture.h"

namespace corvane_test {
namespace {

const char* const kSessions = "sessions 1 2 3 4 5 6 16\n";
const char* const kConf =
    "<conf><audio enable=\"true\"/><video enable=\"true\"/><qa enable=\"true\"/><vote enable=\"true\"/>"
    "<broadcast enable=\"true\"/></conf>";

class EngineMeeting : public EngineMeetingTest {};

TEST_F(EngineMeeting, HostPanelistAndAttendeeSeeEachOtherShareResourcesAndLeave) {
  StartMeeting(kSessions, kConf);
  if (HasFatalFailure()) return;
  ClientProcess& ann = Join(5000000001, "Ann", 1);
  ClientProcess& ben = Join(5000000002, "Ben", 4);
  ClientProcess& cay = Join(5000000003, "Cay", 8);
  for (auto [c, user] : {std::pair{&ann, 5000000001LL}, {&ben, 5000000002LL}, {&cay, 5000000003LL}})
    ASSERT_TRUE(Joined(*c, user)) << Tail(*c);
  const std::vector<std::string> roster = {"room user 5000000001 1 Ann", "room user 5000000002 4 Ben",
                                           "room user 5000000003 8 Cay"};
  ASSERT_TRUE(Until([&] {
    for (ClientProcess* c : {&ann, &ben, &cay})
      for (const std::string& line : roster)
        if (!c->Has(line)) return false;
    return true;
  })) << "Ann:" << Tail(ann) << "\nBen:" << Tail(ben) << "\nCay:" << Tail(cay);

  // A key of the document session, set by one member, is told to every member; a change by
  // another replaces it everywhere, and a member who joins later finds it in its registration.
  ASSERT_TRUE(Answers(ann, "res get 3 77 topic", "-")) << Tail(ann);  // the module is bound
  EXPECT_EQ(Do(ann, "res set 3 77 topic maths"), "1");
  for (ClientProcess* c : {&ann, &ben, &cay}) EXPECT_TRUE(Answers(*c, "res get 3 77 topic", "maths")) << Tail(*c);
  EXPECT_EQ(Do(ben, "res set 3 77 topic physics"), "1");
  for (ClientProcess* c : {&ann, &ben, &cay}) EXPECT_TRUE(Answers(*c, "res get 3 77 topic", "physics")) << Tail(*c);
  ClientProcess& dee = Join(5000000004, "Dee", 8);
  ASSERT_TRUE(Joined(dee, 5000000004)) << Tail(dee);
  EXPECT_TRUE(Answers(dee, "res get 3 77 topic", "physics")) << Tail(dee);

  // Cay leaves: the others are told, and its process ends on quit.
  EXPECT_EQ(Do(cay, "leave"), "1");
  ASSERT_TRUE(Until([&] { return cay.Has("room leave 0"); })) << Tail(cay);
  for (ClientProcess* c : {&ann, &ben, &dee})
    EXPECT_TRUE(Until([&] { return c->Has("room gone 5000000003"); })) << Tail(*c);
  for (ClientProcess* c : {&ann, &ben, &cay, &dee}) {
    ASSERT_TRUE(c->Send("quit"));
    EXPECT_EQ(c->Wait(30000), 0) << Tail(*c);
    EXPECT_TRUE(c->Has("ok quit 0"));
  }
}

}  // namespace
}  // namespace corvane_test
