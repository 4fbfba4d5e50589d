// SessionMembersTest: the base of the tests of the meeting server's module sessions on local
// links without sockets: members that join, register in the room and in sessions, send
// resource updates (1016) and session data (1015), and what they were sent, decoded.
//
// Threads: the test's (the engine main thread). Header only.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/pdu/conference_pdu.h"
#include "engine/pdu/mcu_pdu.h"
#include "engine/pdu/room_pdu.h"
#include "engine/pdu/session_pdu.h"
#include "engine/thread/thread_manager.h"
#include "tools/test_conference_server/meeting_host.h"
#include "tools/test_conference_server/tests/encoded_pdu.h"

namespace corvane_test {

using Link = CTestConferenceServer::Link;
constexpr uint16 kMembersChat = 4;


// "type desc number-or-text" for a resource, "kind:" before it for an update.
inline std::string Text(const CUCResource& r) {
  const std::string value = r.m_value.m_dwNumber == CUCValue::kTextValue ? r.m_value.m_strText
                                                                         : std::to_string(r.m_value.m_dwNumber);
  return std::to_string(r.m_wType) + " " + r.m_strDesc + " " + value;
}

inline CUCUpdateResource Update(uint32 kind, uint16 type, const std::string& desc, uint32 number, const std::string& text = "") {
  CUCUpdateResource u;
  u.m_dwUpdateType = kind;
  u.m_resource.m_wType = type;
  u.m_resource.m_strDesc = desc;
  u.m_resource.m_value.m_dwNumber = number;
  u.m_resource.m_value.m_strText = text;
  return u;
}

class SessionMembersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CThreadManager::Instance();
    host.Install(server);
    server.m_log = true;
  }
  // A client that joins, registers in the room and in the sessions given; nothing left to read.
  Link& Member(int64 global, const std::vector<uint16>& sessions) {
    Link& link = server.AddLocalLink();
    CUcSvrJoinConfRqst join("m1", "", "", 0, 0, 0, global, IPOwner{}, ServiceType{}, "", "", 0, 0, 0, 0, 0, 0,
                            nullptr, 0, nullptr, 0, nullptr);
    server.Feed(link, Bytes(join));
    CUCRosterInfo me;
    me.m_llUserId = static_cast<uint64>(global);
    CUcSvrRegisterRoomRqst reg(Node(global), host.m_roomId, host.m_roomId, 0, me);
    server.Feed(link, Bytes(reg));
    for (uint16 type : sessions) Register(link, global, type);
    link.m_sent.clear();
    return link;
  }
  void Register(Link& link, int64 global, uint16 type) {
    CUcSvrSessRegistRqst reg(Node(global), MeetingHost::SessionSvrId(type), MeetingHost::SessionRootId(type));
    server.Feed(link, Bytes(reg));
  }
  uint32 Node(int64 global) const { return host.Find(global)->node; }
  uint32 SessUser(int64 global, uint16 type = kMembersChat) const { return MeetingHost::SessionUser(Node(global), type); }
  void Send1016(Link& link, uint32 first, uint32 dst, std::vector<CUCUpdateResource> updates) {
    CUcSvrSessUpdateResourceRqst rq(first, dst, static_cast<uint16>(updates.size()), updates.data());
    server.Feed(link, Bytes(rq));
  }
  void Send1016(Link& link, int64 global, std::vector<CUCUpdateResource> updates) {
    Send1016(link, SessUser(global), MeetingHost::SessionRootId(kMembersChat), std::move(updates));
  }
  // The messages of one type the link was sent since they were last taken (others stay), each as
  // "<dst>|<records>" for 1012 and 1017, "<first> <result>" for 20211, the bytes for 1015,
  // "<channel> <dst> <subscribed>" for 1030.
  std::vector<std::string> Taken(Link& link, uint16 type) {
    std::vector<std::string> out, others;
    for (const std::string& bytes : link.m_sent) {
      CDataPackage pkg(static_cast<unsigned>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                       static_cast<unsigned>(bytes.size()));
      CUcPduBase* raw = nullptr;
      EXPECT_EQ(CUcPduBase::DecodePdu(pkg, raw), 0);
      CSmartPointer<CUcPduBase> pdu(raw);
      if (!raw || raw->GetType() != type) {
        others.push_back(bytes);
        continue;
      }
      std::string text;
      if (type == 1012) {
        auto& r = static_cast<CUcSvrSessRegisterRspn&>(*raw);
        text = std::to_string(r.GetSessUserId()) + "|";
        for (uint16 i = 0; i < r.GetResNum(); ++i) text += "[" + Text(r.GetRes()[i]) + "]";
      } else if (type == 1017) {
        auto& r = static_cast<CUcSvrSessUpdateResourceRspn&>(*raw);
        text = std::to_string(r.GetDstId()) + "|";
        for (uint16 i = 0; i < r.GetCount(); ++i)
          text += "[" + std::to_string(r.GetUpdates()[i].m_dwUpdateType) + ":" + Text(r.GetUpdates()[i].m_resource) + "]";
      } else if (type == 20211) {
        auto& r = static_cast<CUcSvrMcuJoinChannRspn&>(*raw);
        text = std::to_string(r.GetFirstId()) + " " + std::to_string(r.GetResult());
      } else if (type == 1015) {
        auto& d = static_cast<CUcSvrSessAppData&>(*raw);
        text = d.GetData() ? d.GetData()->FlattenPackage() : "";
      } else if (type == 1030) {
        auto& n = static_cast<CUcSvrSessionVideoSubChangNotify&>(*raw);
        text = std::to_string(n.GetChannelId()) + " " + std::to_string(n.GetDstId()) + " " +
               std::to_string(n.GetSubscribed());
      }
      out.push_back(text);
    }
    link.m_sent = std::move(others);
    return out;
  }
  void SessionData(Link& from, int64 global, uint16 type, uint32 dest, const std::string& text, uint16 flag = 1) {
    CDataPackage payload(static_cast<unsigned>(text.size()), text.data(), CDataPackage::DONT_DELETE,
                         static_cast<unsigned>(text.size()));
    CUcSvrSessAppData d(SessUser(global, type), dest, flag, payload);
    server.Feed(from, Bytes(d));
  }
  std::string Chat(const std::string& records) const {
    return std::to_string(MeetingHost::SessionChannel(kMembersChat)) + records;
  }
  bool Logged(const std::string& text) const {
    for (const auto& r : server.m_logRecords)
      if (CTestConferenceServer::Text(r) == text) return true;
    return false;
  }

  CTestConferenceServer server;
  MeetingHost host;
};

}  // namespace corvane_test
