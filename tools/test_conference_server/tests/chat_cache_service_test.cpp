// The test server's chat cache on local links: what it keeps (public chat messages from a
// member in its own name, the last 100) and what it leaves (censor commands, data without the
// chat bit, private messages, forged senders), and the record a member gets right after its chat
// registration, from the session's root server and without the chat bit.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "engine/pdu/conference_pdu.h"
#include "engine/pdu/room_pdu.h"
#include "engine/pdu/session_pdu.h"
#include "engine/thread/thread_manager.h"
#include "tools/test_conference_server/chat_cache_service.h"
#include "tools/test_conference_server/meeting_host.h"
#include "tools/test_conference_server/tests/encoded_pdu.h"

namespace corvane_test {
namespace {

using Link = CTestConferenceServer::Link;
constexpr uint16 kChat = ChatCacheService::kChatSession;


std::string Ems(int n) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<ems type=\"chat\" id=\"m" + std::to_string(n) + "\"/>\n";
}

class ChatCacheServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CThreadManager::Instance();
    host.m_sessionTypes = {kChat};
    host.Install(server);
    cache.Install(server, host);
  }
  // A member registered in the room and, unless not, in the chat session.
  Link& Member(int64 global, bool chat = true) {
    Link& link = server.AddLocalLink();
    CUcSvrJoinConfRqst join("m1", "", "", 0, 0, 0, global, IPOwner{}, ServiceType{}, "", "", 0, 0, 0, 0, 0, 0,
                            nullptr, 0, nullptr, 0, nullptr);
    server.Feed(link, Bytes(join));
    CUCRosterInfo me;
    me.m_llUserId = static_cast<uint64>(global);
    CUcSvrRegisterRoomRqst reg(host.Find(global)->node, host.m_roomId, host.m_roomId, 0, me);
    server.Feed(link, Bytes(reg));
    if (chat) Register(link, global);
    return link;
  }
  void Register(Link& link, int64 global) {
    CUcSvrSessRegistRqst reg(host.Find(global)->node, MeetingHost::SessionSvrId(kChat),
                             MeetingHost::SessionRootId(kChat));
    server.Feed(link, Bytes(reg));
  }
  uint32 User(int64 global) const { return MeetingHost::SessionUser(host.Find(global)->node, kChat); }
  void Send(Link& link, uint32 first, uint32 dest, uint16 flag, const std::string& text) {
    CDataPackage payload(static_cast<unsigned>(text.size()), text.data(), CDataPackage::DONT_DELETE,
                         static_cast<unsigned>(text.size()));
    CUcSvrSessAppData d(first, dest, flag, payload);
    server.Feed(link, Bytes(d));
  }
  // The session data a link was sent since the last look: "type from to flag" and the bytes,
  // with the registration answers as "1012".
  std::vector<std::string> Take(Link& link) {
    std::vector<std::string> out;
    for (const std::string& bytes : link.m_sent) {
      CDataPackage pkg(static_cast<unsigned>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                       static_cast<unsigned>(bytes.size()));
      CUcPduBase* raw = nullptr;
      CUcPduBase::DecodePdu(pkg, raw);
      CSmartPointer<CUcPduBase> pdu(raw);
      if (raw && raw->GetType() == 1012) out.push_back("1012");
      if (!raw || raw->GetType() != 1015) continue;
      auto& d = static_cast<CUcSvrSessAppData&>(*raw);
      out.push_back(std::to_string(d.GetFirstId()) + " " + std::to_string(d.GetDstId()) + " " +
                    std::to_string(d.GetDataFlag()) + " " + (d.GetData() ? d.GetData()->FlattenPackage() : ""));
    }
    link.m_sent.clear();
    return out;
  }

  CTestConferenceServer server;
  MeetingHost host;
  ChatCacheService cache;
};

TEST_F(ChatCacheServiceTest, KeepsPublicChatInItsSendersNameAndHandsItToTheNextRegistration) {
  Link& a = Member(11);
  Link& b = Member(22);
  EXPECT_EQ(Take(a), std::vector<std::string>{"1012"});  // nothing kept yet: no record
  const uint32 channel = MeetingHost::SessionChannel(kChat);
  Send(a, User(11), channel, 0x4006, Ems(1));
  Send(a, User(11), channel, 0x4006, "<chatcensor type=\"msg\" id=\"m1\"/>");
  Send(a, User(11), channel, 0x0006, Ems(90));        // not chat data
  Send(a, User(11), User(22), 0x4006, Ems(91));       // private
  Send(a, User(22), channel, 0x4006, Ems(92));        // in another's name: the relay refuses it too
  Send(b, User(22), channel, 0x4006, Ems(2));
  EXPECT_EQ(cache.Kept(), (std::deque<std::string>{Ems(1), Ems(2)}));

  Link& c = Member(33, false);
  Take(c);
  Register(c, 33);
  const std::string record = ChatCacheService::Record({Ems(1), Ems(2)}, 1);
  EXPECT_EQ(record.substr(0, 11), std::string("\x01\x03\x01\x02\x00\x01\x00\x00\x00", 9) + std::string("\x43\x00", 2));
  EXPECT_EQ(Take(c), (std::vector<std::string>{"1012", std::to_string(MeetingHost::SessionRootId(kChat)) + " " +
                                                            std::to_string(User(33)) + " 1 " + record}));
  EXPECT_EQ(cache.m_sent, 1u);
}

TEST_F(ChatCacheServiceTest, KeepsTheLastHundredNumberedInOrder) {
  Link& a = Member(11);
  for (int i = 1; i <= 105; ++i) Send(a, User(11), MeetingHost::SessionChannel(kChat), 0x4006, Ems(i));
  ASSERT_EQ(cache.Kept().size(), 100u);
  EXPECT_EQ(cache.Kept().front(), Ems(6));
  EXPECT_EQ(cache.Kept().back(), Ems(105));
  Link& b = Member(22, false);
  Take(b);
  Register(b, 22);
  const std::vector<std::string> got = Take(b);
  ASSERT_EQ(got.size(), 2u);
  std::deque<std::string> kept = cache.Kept();
  EXPECT_NE(got[1].find(ChatCacheService::Record(kept, 6)), std::string::npos);
  // The first entry is numbered 6: the five before it are gone.
  EXPECT_NE(got[1].find(std::string("\x01\x03\x01\x64\x00\x06\x00\x00\x00", 9)), std::string::npos);
}

}  // namespace
}  // namespace corvane_test
