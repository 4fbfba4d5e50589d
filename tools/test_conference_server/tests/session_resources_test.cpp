// The meeting server's session resource tables, on local links without sockets: what a
// registration answer lists, how a resource update is kept, numbered and told to the session's
// members, which channels a member may join, and the scripted session types end to end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/pdu/mcu_pdu.h"
#include "tools/test_conference_server/meeting_script.h"
#include "tools/test_conference_server/tests/session_members_fixture.h"

namespace corvane_test {
namespace {

using SessionResourcesTest = SessionMembersTest;

const std::string kDefault = "[0 GEN_SESS_DEF_CHANN_A " + std::to_string(MeetingHost::SessionChannel(kMembersChat)) + "]";
const std::string kFirst = std::to_string(MeetingHost::kFirstAddedChannel);

TEST_F(SessionResourcesTest, UpdatesAreKeptNumberedToldToTheSessionAndListedToLaterMembers) {
  Link& a = Member(11, {kMembersChat});
  Link& b = Member(22, {kMembersChat});
  Link& other = Member(33, {5});
  Send1016(a, 11, {Update(UT_ADD, 0, "PANELIST", 0), Update(UT_ADD, 15, "topic", CUCValue::kTextValue, "maths")});
  const std::string told = "[0:0 PANELIST " + kFirst + "][0:15 topic maths]";
  EXPECT_EQ(Taken(a, 1017), std::vector<std::string>{std::to_string(SessUser(11)) + "|" + told});
  EXPECT_EQ(Taken(b, 1017), std::vector<std::string>{std::to_string(SessUser(22)) + "|" + told});
  EXPECT_TRUE(Taken(other, 1017).empty());  // not in the chat session

  // A changed key replaces its value; a channel added again keeps its number.
  Send1016(b, 22, {Update(UT_MODIFY, 15, "topic", CUCValue::kTextValue, "physics"), Update(UT_ADD, 0, "PANELIST", 0)});
  EXPECT_EQ(Taken(a, 1017),
            std::vector<std::string>{std::to_string(SessUser(11)) + "|[2:15 topic physics][0:0 PANELIST " + kFirst + "]"});
  b.m_sent.clear();
  Link& late = Member(44, {});
  Register(late, 44, kMembersChat);
  EXPECT_EQ(Taken(late, 1012), std::vector<std::string>{std::to_string(SessUser(44)) + "|" + kDefault + "[0 PANELIST " +
                                                         kFirst + "][15 topic physics]"});
  // A second added channel takes the next number; a removed one leaves the table.
  Send1016(a, 11, {Update(UT_ADD, 0, "VIDEO_11", 0), Update(UT_REMOVE, 0, "", MeetingHost::kFirstAddedChannel)});
  EXPECT_EQ(Taken(b, 1017), std::vector<std::string>{std::to_string(SessUser(22)) + "|[0:0 VIDEO_11 " +
                                                     std::to_string(MeetingHost::kFirstAddedChannel + 1) + "][1:0  " +
                                                     kFirst + "]"});
  Register(other, 33, kMembersChat);
  EXPECT_EQ(Taken(other, 1012), std::vector<std::string>{std::to_string(SessUser(33)) + "|" + kDefault +
                                                          "[15 topic physics][0 VIDEO_11 " +
                                                          std::to_string(MeetingHost::kFirstAddedChannel + 1) + "]"});
}

TEST_F(SessionResourcesTest, UpdatesInAnothersNameOrToAnotherServerAreRefused) {
  Link& a = Member(11, {kMembersChat});
  Link& b = Member(22, {kMembersChat});
  Send1016(b, SessUser(11), MeetingHost::SessionRootId(kMembersChat), {Update(UT_ADD, 0, "X", 0)});
  Send1016(b, SessUser(22), MeetingHost::SessionSvrId(kMembersChat), {Update(UT_ADD, 0, "Y", 0)});
  Send1016(b, SessUser(22, 5), MeetingHost::SessionRootId(5), {Update(UT_ADD, 0, "Z", 0)});  // not in session 5
  EXPECT_TRUE(Taken(a, 1017).empty());
  EXPECT_TRUE(Taken(b, 1017).empty());
  EXPECT_EQ(host.SessionResources(kMembersChat).size(), 1u);
  EXPECT_TRUE(Logged("event link=" + std::to_string(b.Index()) + " refused 1016"));
}

// A member may join every channel of the sessions it is in, and hears what is sent there until
// the channel is removed.
TEST_F(SessionResourcesTest, MembersJoinTheChannelsOfTheirSessionsTables) {
  Link& a = Member(11, {kMembersChat});
  Link& b = Member(22, {kMembersChat});
  Link& other = Member(33, {5});
  Send1016(a, 11, {Update(UT_ADD, 0, "PANELIST", 0)});
  const uint32 panel = MeetingHost::kFirstAddedChannel;
  for (Link* l : {&a, &b, &other}) l->m_sent.clear();
  CUcSvrMcuJoinChannRqst joinB(SessUser(22), panel);
  server.Feed(b, Bytes(joinB));
  EXPECT_EQ(Taken(b, 20211), std::vector<std::string>{std::to_string(panel) + " 0"});
  CUcSvrMcuJoinChannRqst joinOther(SessUser(33, 5), panel);
  server.Feed(other, Bytes(joinOther));
  EXPECT_EQ(Taken(other, 20211), std::vector<std::string>{std::to_string(panel) + " 10011"});

  SessionData(a, 11, kMembersChat, panel, "to panel");
  EXPECT_EQ(Taken(b, 1015), std::vector<std::string>{"to panel"});
  Send1016(a, 11, {Update(UT_REMOVE, 0, "PANELIST", panel)});
  SessionData(a, 11, kMembersChat, panel, "late");
  EXPECT_TRUE(Taken(b, 1015).empty());
  server.Feed(b, Bytes(joinB));
  EXPECT_EQ(Taken(b, 20211), std::vector<std::string>{std::to_string(panel) + " 10011"});
}

// The script's session types are announced to every member, and each registers, gets its own
// default channel and relays its data to the session's other members.
TEST_F(SessionResourcesTest, EveryScriptedSessionTypeRegistersAndRelays) {
  MeetingScript script;
  std::string error;
  ASSERT_TRUE(script.Parse("sessions 1 2 4 5 6 16\n", error)) << error;
  script.Apply(host, server);
  const std::vector<uint16> types = {1, 2, 4, 5, 6, 16};
  EXPECT_EQ(host.m_sessionTypes, types);
  Link& a = Member(11, types);
  Link& b = Member(22, types);
  for (uint16 type : types) {
    SCOPED_TRACE(type);
    const uint32 channel = MeetingHost::SessionChannel(type);
    Register(b, 22, type);
    const std::vector<std::string> answer = Taken(b, 1012);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0].substr(0, answer[0].find('|')), std::to_string(SessUser(22, type)));
    EXPECT_NE(answer[0].find("[0 GEN_SESS_DEF_CHANN_A " + std::to_string(channel) + "]"), std::string::npos);
    SessionData(a, 11, type, channel, "in " + std::to_string(type));
    EXPECT_EQ(Taken(b, 1015), std::vector<std::string>{"in " + std::to_string(type)});
  }
}

}  // namespace
}  // namespace corvane_test
