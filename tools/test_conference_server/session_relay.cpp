#include "tools/test_conference_server/session_relay.h"

#include "engine/pdu/room_app_pdu.h"
#include "engine/pdu/room_token_pdu.h"
#include "engine/pdu/session_pdu.h"

namespace corvane_test {
namespace {

std::string N(uint64 v) {
  return std::to_string(v);
}

}  // namespace

int SessionRelay::Announce(uint32 roomUser, const std::vector<uint16>& types) {
  if (!m_server || m_server->m_links.empty()) return -1;
  CDataPackage encoded(static_cast<unsigned>(14 * types.size() + 1));
  for (uint16 type : types) {
    CSessionInfo info(SessionUserId(roomUser, type), SessionSvrId(type), SessionRootId(type), type);
    info.Encode(encoded);
  }
  CUcSvrRoomCreateSessNotify notify(0x10000000, roomUser, static_cast<uint16>(types.size()), encoded);
  return m_server->m_links.front()->Send(notify);
}

void SessionRelay::Install(CTestConferenceServer& server) {
  m_server = &server;
  using Link = CTestConferenceServer::Link;
  server.On(227, [](Link& link, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcSvrRoomCreateSessRqst&>(pdu);
    const uint16 type = rq.GetSessionType();
    CUcSvrRoomCreateSessRspn answer(0x10000000, rq.GetFirstId(), rq.GetFirstId(), 0, type, {}, SessionSvrId(type),
                                    SessionRootId(type));
    link.Send(answer);
  });
  server.On(1011, [this](Link& link, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcSvrSessRegistRqst&>(pdu);
    // The session's server ID tells the type.
    const uint16 type = static_cast<uint16>(rq.GetDstId() - SessionSvrId(0));
    CUCResource channel;
    channel.m_wType = 0;
    channel.m_dwId = 0xFFFFFFFF;
    channel.m_strDesc = "GEN_SESS_DEF_CHANN_A";
    channel.m_value.m_dwNumber = SessionChannel(type);
    const uint32 user = SessionUserId(rq.GetFirstId(), type);
    CUcSvrSessRegisterRspn answer(m_registerResult, rq.GetDstId(), rq.GetFirstId(), user, rq.GetDstId(), 0, type,
                                  {&channel});
    link.Send(answer);
  });
  server.On(1015, [this](Link& link, CUcPduBase& pdu) {
    auto& d = static_cast<CUcSvrSessAppData&>(pdu);
    m_data.push_back({d.GetFirstId(), d.GetDstId(), d.GetDataFlag(), d.GetData() ? d.GetData()->FlattenPackage() : ""});
    if (!m_relayData) return;
    CDataPackage empty(0);
    CDataPackage* payload = d.GetData() ? d.GetData()->DuplicatePackage() : nullptr;
    CUcSvrSessAppData back(d.GetFirstId(), d.GetDstId(), d.GetDataFlag(), payload ? *payload : empty);
    link.Send(back);
    if (payload) payload->DestroyPackage();
  });
  server.On(1040, [this](Link& link, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcSvrSessToken_Rqst&>(pdu);
    m_commands.push_back("1040 " + N(rq.GetFirstId()) + " " + N(rq.GetDstId()) + " " + N(rq.GetOwnerId()) + " " +
                         rq.GetName() + " " + N(rq.IsSet()) + " " + rq.GetDesc());
    CUcSvrSessToken_Rspn answer(rq.GetDstId(), rq.GetFirstId(), 0, rq.GetOwnerId(), 0, rq.GetName(), rq.IsSet(),
                                rq.GetDesc());
    link.Send(answer);
  });
  server.On(1043, [this](Link& link, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcSvrSessUserData_Rqst&>(pdu);
    m_commands.push_back("1043 " + N(rq.GetFirstId()) + " " + N(rq.GetDstId()) + " " + rq.GetKey() + " " +
                         rq.GetValue());
    CUcSvrSessUserData_Rspn answer(rq.GetDstId(), rq.GetFirstId(), rq.GetKey(), rq.GetValue());
    link.Send(answer);
  });
  server.On(254, [this](Link& link, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcSvrRoomToken_Rqst&>(pdu);
    m_commands.push_back("254 " + N(rq.GetFirstId()) + " " + N(rq.GetDstId()) + " " + N(rq.GetOwnerId()) + " " +
                         rq.GetName() + " " + N(rq.IsSet()) + " " + rq.GetDesc());
    CUcSvrRoomToken_Rspn answer(rq.GetDstId(), rq.GetFirstId(), 0, rq.GetOwnerId(), 0, rq.GetName(), rq.IsSet(),
                                rq.GetDesc());
    link.Send(answer);
  });
  server.On(310, [this](Link&, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcSvrRoomInviteTeleUser&>(pdu);
    m_commands.push_back("310 " + N(rq.GetFirstId()) + " " + N(rq.GetDstId()) + " " +
                         std::to_string(rq.GetGlobalUserId()) + " " + rq.GetUserName() + " " + rq.GetPhoneNumber());
  });
  server.On(257, [this](Link& link, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcSvrRoomUserData_Rqst&>(pdu);
    m_commands.push_back("257 " + N(rq.GetFirstId()) + " " + N(rq.GetDstId()) + " " + rq.GetKey() + " " +
                         rq.GetValue());
    CUcSvrRoomUserData_Rspn answer(rq.GetDstId(), rq.GetFirstId(), rq.GetKey(), rq.GetValue());
    link.Send(answer);
  });
}

}  // namespace corvane_test
