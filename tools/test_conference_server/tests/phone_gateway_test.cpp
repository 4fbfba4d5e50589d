// The telephone gateway on local links: the service's status on welcome, a dial answered,
// busy, failed or cancelled as scripted, the answering line in the roster and out again on a
// hang-up or a host's ejection, and a member claiming the host role.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/pdu/conference_pdu.h"
#include "engine/pdu/room_app_pdu.h"
#include "engine/pdu/room_pdu.h"
#include "engine/thread/thread_manager.h"
#include "tools/test_conference_server/meeting_host.h"
#include "tools/test_conference_server/meeting_script.h"
#include "tools/test_conference_server/phone_gateway.h"
#include "tools/test_conference_server/tests/encoded_pdu.h"

namespace corvane_test {
namespace {

using Link = CTestConferenceServer::Link;


// Members are local links of a server that is never started: a test feeds encoded messages in and
// reads the replies from link.m_sent, with no sockets and no pumping. Time is just the number
// given to phone.Run and script.Run, so a call due at 500 can be checked at 499 and at 500
// exactly.
class PhoneGatewayTest : public ::testing::Test {
 protected:
  // The gateway is installed on top of the meeting host, which keeps the members it adds lines to.
  // Apply comes after Parse because it passes the parsed phone lines on to the gateway; the "at
  // 2000" line waits for script.Run.
  void SetUp() override {
    CThreadManager::Instance();
    host.Install(server);
    std::string error;
    ASSERT_TRUE(script.Parse("phone 13900000001 answer 500\n"
                             "phone 13900000002 busy\n"
                             "phone 13900000003 fail 7\n"
                             "phone 13900000004 silent\n"
                             "at 2000 phone hangup 13900000001\n",
                             error))
        << error;
    phone.Install(server, host);
    script.Apply(phone);
  }
  // Takes a member through the order the host expects: join, register, ask for the roster. The
  // node exists only once the join has been fed, so it is looked up between the steps; this works
  // because Feed has handled the message by the time it returns. Tests hold on to the returned
  // reference while they add more members, so links must stay where they are.
  Link& Member(int64 global, uint32 role) {
    Link& link = server.AddLocalLink();
    CUcSvrJoinConfRqst join("m1", "", "", 0, 0, 0, global, IPOwner{}, ServiceType{}, "", "", 0, 0, 0, 0, 0, 0,
                            nullptr, 0, nullptr, 0, nullptr);
    server.Feed(link, Bytes(join));
    const uint32 node = host.Find(global)->node;
    CUCRosterInfo me;
    me.m_llUserId = static_cast<uint64>(global);
    me.m_dwRole = role;
    CUcSvrRegisterRoomRqst reg(node, host.m_roomId, host.m_roomId, 0, me);
    server.Feed(link, Bytes(reg));
    CUcSvrRoomRosterApplyRq roster(MeetingHost::RoomUser(node), host.m_roomId);
    server.Feed(link, Bytes(roster));
    return link;
  }
  // The ID has to belong to a member already in the host, as the result of Find is used directly.
  uint32 User(int64 global) const { return MeetingHost::RoomUser(host.Find(global)->node); }
  // The number goes out twice, as text and as a 64-bit ID. The ID is what the answering line is
  // later found under, as in host.Find(13900000001LL); it does not fit 32 bits. The masked display
  // name is the same for each number.
  void Dial(Link& link, int64 global, const std::string& number) {
    CUcSvrRoomInviteTeleUser dial(User(global), host.m_roomId, number, std::stoll(number), "139****0001");
    server.Feed(link, Bytes(dial));
  }
  // The telephone and roster messages a link was sent since the last look: "311 s",
  // "312 number reason/status", "231 kind:id:type" and "215 user role".
  std::vector<std::string> Take(Link& link) {
    // Messages that do not decode, or are of a type not handled below, are left out, so exact
    // comparisons in the tests cover only types 311, 312, 231, 219 and 215. A 219 reads "219 user
    // status".
    std::vector<std::string> out;
    for (const std::string& bytes : link.m_sent) {
      // The package only borrows the link's string, hence DONT_DELETE. Everything needed is copied
      // into out before m_sent is cleared at the end.
      CDataPackage pkg(static_cast<unsigned>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                       static_cast<unsigned>(bytes.size()));
      CUcPduBase* raw = nullptr;
      if (CUcPduBase::DecodePdu(pkg, raw) != 0 || raw == nullptr) continue;
      CSmartPointer<CUcPduBase> pdu(raw);
      if (raw->GetType() == 311) {
        out.push_back("311 " + std::to_string(static_cast<CUcSvrRoomTeleStatusNotify&>(*raw).GetStatus()));
      } else if (raw->GetType() == 312) {
        auto& r = static_cast<CUcSvrRoomTeleCallFailver&>(*raw);
        out.push_back("312 " + r.GetPhoneNumber() + " " + std::to_string(r.GetStatus()) + "/" +
                      std::to_string(r.GetCallStatus()));
      } else if (raw->GetType() == 231) {
        auto& r = static_cast<CUcRosterNotifyRoom&>(*raw);
        // One roster message can carry several updates; each becomes a line of its own. The kind
        // is 0 for an entry that is added and 1 for one that leaves.
        for (uint16 i = 0; i < r.GetCount(); ++i) {
          const CUCRosterInfo& e = r.GetUpdates()[i].m_roster;
          out.push_back("231 " + std::to_string(r.GetUpdates()[i].m_dwUpdateType) + ":" +
                        std::to_string(static_cast<int64>(e.m_llUserId)) + ":" + std::to_string(e.m_dwUserType));
        }
      } else if (raw->GetType() == 219) {
        auto& r = static_cast<CUcUserStatusRoomRspn&>(*raw);
        out.push_back("219 " + std::to_string(r.GetUserId()) + " " + std::to_string(r.GetStatus()));
      } else if (raw->GetType() == 215) {
        auto& r = static_cast<CUcSvrSetUserRoleRoomRspn&>(*raw);
        out.push_back("215 " + std::to_string(r.GetUserId()) + " " + std::to_string(r.GetRole()));
      }
    }
    // Emptying the list is what makes the next Take start from here. Tests also call Take without
    // using the result, just to drop earlier messages.
    link.m_sent.clear();
    return out;
  }

  CTestConferenceServer server;
  MeetingHost host;
  PhoneGateway phone;
  MeetingScript script;
};

TEST_F(PhoneGatewayTest, AWelcomedMemberLearnsTheServiceAndAnAnsweringNumberJoinsAsALine) {
  Link& a = Member(5, 8);
  std::vector<std::string> seen = Take(a);
  // Searched for instead of compared as a whole, so that other messages of the welcome do not
  // matter.
  EXPECT_NE(std::find(seen.begin(), seen.end(), "311 0"), seen.end());
  Link& b = Member(6, 8);
  Take(b);
  Take(a);
  Dial(a, 5, "13900000001");
  EXPECT_EQ(Take(a), std::vector<std::string>{"312 13900000001 0/3"});
  // One unit before the scripted 500 nothing may happen. The empty list also shows that the dial
  // itself was reported to the dialling member alone.
  phone.Run(499);
  EXPECT_TRUE(Take(b).empty());
  phone.Run(500);
  EXPECT_EQ(Take(b), std::vector<std::string>{"231 0:13900000001:12"});
  EXPECT_EQ(Take(a), std::vector<std::string>{"231 0:13900000001:12"});
  script.Run(host, 2000);  // the scripted hang-up
  EXPECT_EQ(Take(b), std::vector<std::string>{"231 1:13900000001:12"});
  EXPECT_EQ(host.Find(13900000001LL), nullptr);
}

TEST_F(PhoneGatewayTest, BusyFailedSilentAndCancelledNumbersSayHowTheyEnded) {
  Link& a = Member(5, 8);
  Take(a);
  Dial(a, 5, "13900000002");
  Dial(a, 5, "13900000003");
  Dial(a, 5, "13900000004");
  // Nothing has called phone.Run yet: busy (4) and the scripted failure (7) are reported during
  // the dial, right after the 0/3 of a call in progress. The silent number stays at 0/3.
  EXPECT_EQ(Take(a), (std::vector<std::string>{"312 13900000002 0/3", "312 13900000002 4/0", "312 13900000003 0/3",
                                               "312 13900000003 7/0", "312 13900000004 0/3"}));
  Dial(a, 5, "13900000001");
  Take(a);
  CUcSvrRoomCancelInviteTeleUser cancel(User(5), host.m_roomId, "13900000001", 0);
  server.Feed(a, Bytes(cancel));
  EXPECT_EQ(Take(a), std::vector<std::string>{"312 13900000001 1/0"});
  // Far beyond the 500 at which the number would have answered. The silent number, still being
  // called, must not report anything either.
  phone.Run(10000);
  EXPECT_TRUE(Take(a).empty());  // the cancelled call never answers
}

TEST_F(PhoneGatewayTest, OnlyAHostOrPresenterEjectsALine) {
  Link& host1 = Member(1, 1);
  Link& a = Member(5, 8);
  Dial(a, 5, "13900000001");
  phone.Run(500);
  Take(a);
  // Looked up while the line is in the meeting, since after the ejection Find returns null and the
  // later messages still need the ID.
  const uint32 line = MeetingHost::RoomUser(host.Find(13900000001LL)->node);
  CUcSvrRoomEjectUser_rqst byAttendee(User(5), host.m_roomId, line, 0, 0);
  server.Feed(a, Bytes(byAttendee));
  EXPECT_NE(host.Find(13900000001LL), nullptr);
  CUcSvrRoomEjectUser_rqst byHost(User(1), host.m_roomId, line, 0, 0);
  server.Feed(host1, Bytes(byHost));
  EXPECT_EQ(Take(a), std::vector<std::string>{"231 1:13900000001:12"});
  // The ejected number may be dialled again.
  Dial(a, 5, "13900000001");
  // The second dial happens at 500, so its answer is due at 500 + 500 = 1000.
  phone.Run(1000);
  EXPECT_EQ(Take(a), (std::vector<std::string>{"312 13900000001 0/3", "231 0:13900000001:12"}));
}

// A control record as the engine writes it: version 1, type 4099, command, target, parameter,
// an empty text.
std::string ControlRecord(uint8 command, int64 target) {
  std::string r;
  r += static_cast<char>(1);
  // Low byte first: 4099 is 0x1003, written as 03 10.
  r += static_cast<char>(4099 & 0xFF);
  r += static_cast<char>(4099 >> 8);
  r += static_cast<char>(command);
  // Eight bytes, lowest first; the cast to unsigned keeps the shift well defined for negative IDs.
  // 13900000001 is 0x33C812B01 and becomes 01 2B 81 3C 03 00 00 00.
  for (int i = 0; i < 8; ++i) r += static_cast<char>((static_cast<uint64>(target) >> (8 * i)) & 0xFF);
  // Six zero bytes cover both the parameter and the empty text, which makes the record 18 bytes
  // long.
  r += std::string(6, '\0');
  return r;
}

TEST_F(PhoneGatewayTest, AHostsControlRecordsOpenAndCloseALinesMicrophone) {
  Link& host1 = Member(1, 1);
  Link& a = Member(5, 8);
  Dial(a, 5, "13900000001");
  phone.Run(500);
  const uint32 line = MeetingHost::RoomUser(host.Find(13900000001LL)->node);
  EXPECT_EQ(host.Find(13900000001LL)->status, 5u);  // answered: heard at once
  Take(host1);
  Take(a);
  // The payload borrows the local record, so the message has to be encoded and fed before the
  // lambda returns.
  auto send = [&](Link& from, int64 global, uint8 command) {
    const std::string record = ControlRecord(command, 13900000001LL);
    CDataPackage payload(static_cast<unsigned>(record.size()), record.data(), CDataPackage::DONT_DELETE,
                         static_cast<unsigned>(record.size()));
    CUcSvrRoomappData data(User(global), line, 1, payload);
    server.Feed(from, Bytes(data));
  };
  // Command 2 closes the microphone, which shows as status 1; command 1 opens it again and brings
  // back the 5 the line had on answering.
  send(host1, 1, 2);
  EXPECT_EQ(Take(a), std::vector<std::string>{"219 " + std::to_string(line) + " 1"});
  send(host1, 1, 1);
  EXPECT_EQ(Take(a), std::vector<std::string>{"219 " + std::to_string(line) + " 5"});
  // Emptied so that what the host's own two records caused is not taken for an effect of the
  // attendee's.
  Take(host1);
  send(a, 5, 2);  // an attendee's is refused
  EXPECT_TRUE(Take(host1).empty());
  EXPECT_EQ(host.Find(13900000001LL)->status, 5u);
}

TEST_F(PhoneGatewayTest, AMemberMayMakeItselfHostAndTheHostBeforeItBecomesAnAttendee) {
  Link& first = Member(1, 1);
  Link& a = Member(5, 8);
  Take(first);
  Take(a);
  CUcSvrSetUserRoleRoomRqst other(User(5), host.m_roomId, User(1), ROLE_PRESENTER);
  server.Feed(a, Bytes(other));  // another's role: hosts only
  EXPECT_TRUE(Take(first).empty());
  CUcSvrSetUserRoleRoomRqst claim(User(5), host.m_roomId, User(5), ROLE_HOST);
  server.Feed(a, Bytes(claim));
  // The order counts: the old host is set to 8 before the claimant gets 1, so a member following
  // these messages never sees two hosts.
  EXPECT_EQ(Take(first), (std::vector<std::string>{"215 " + std::to_string(User(1)) + " 8",
                                                   "215 " + std::to_string(User(5)) + " 1"}));
  EXPECT_EQ(host.Find(1)->roster.m_dwRole, 8u);
  EXPECT_EQ(host.Find(5)->roster.m_dwRole, 1u);
}

TEST(PhoneScript, RefusesMalformedPhoneLines) {
  // In turn: no delay, no failure code, an unknown outcome, an unknown service state, and a time
  // that is not a number. Each gets a fresh script, so one refusal cannot influence the next.
  for (const char* bad : {"phone 1 answer\n", "phone 1 fail\n", "phone 1 ring\n", "phone service maybe\n",
                          "at x phone hangup 1\n"}) {
    MeetingScript script;
    std::string error;
    EXPECT_FALSE(script.Parse(bad, error)) << bad;
  }
}

}  // namespace
}  // namespace corvane_test
