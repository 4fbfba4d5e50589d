/*
 * Plays the room's side of a join and records what the client asks for. Install registers handlers
 * that share m_commands: 210 is answered with the user ID and common channel, 233 and 314 with the
 * roster, and the other types are only logged. The answers read the public fields when a request
 * arrives, so a test can change them between requests.
 */
#include "tools/test_conference_server/room_script.h"

#include "engine/pdu/room_pdu.h"

namespace corvane_test {
namespace {

std::string N(uint64 v) {
  return std::to_string(v);
}
// For signed fields: -1 prints as -1 here, whereas N would give 18446744073709551615.
std::string I(int64 v) {
  return std::to_string(v);
}

}  // namespace

void RoomScript::Install(CTestConferenceServer& server) {
  m_server = &server;
  using Link = CTestConferenceServer::Link;
  server.On(210, [this](Link& link, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcSvrRegisterRoomRqst&>(pdu);
    m_commands.push_back("210 " + N(rq.GetFirstId()) + " " + N(rq.GetDstId()) + " room=" + N(rq.GetRoomId()) +
                         " flags=" + N(rq.GetFlags()) + " user=" + N(rq.GetRoster().m_llUserId) +
                         " role=" + N(rq.GetRoster().m_dwRole));
    // The answer is given the address of this local record, so it must stay in scope until the
    // answer is sent.
    CUCResource all;
    all.m_wType = 0;
    all.m_dwId = 0xFFFFFFFF;
    all.m_strDesc = "GEN_ROOM_DEF_CHANN_A_SVR";
    all.m_value.m_dwNumber = m_channelAll;
    // Source and destination are those of the request swapped, and the room ID is echoed. A
    // failing m_registerResult changes only the result code; the user ID and channel are still
    // filled in.
    CUcSvrRegisterRoomRspn answer(rq.GetDstId(), rq.GetFirstId(), m_registerResult, m_userId, rq.GetRoomId(),
                                  {&all}, {});
    link.Send(answer);
  });
  // One handler serves both roster requests. The log line starts with the actual type, which tells
  // them apart, and holds the destination but no sender.
  auto roster = [this](Link& link, CUcPduBase& pdu) {
    m_commands.push_back(N(pdu.GetType()) + " " + N(pdu.GetDstId()));
    // An empty roster still gets an array of one element, while the count in the notice stays 0.
    auto* updates = new CUCRosterUpdate[m_roster.size() ? m_roster.size() : 1];
    for (size_t i = 0; i < m_roster.size(); ++i) updates[i] = m_roster[i];
    CUcRosterNotifyRoom notify(0x10000000, m_channelAll, static_cast<uint16>(m_roster.size()), updates);
    link.Send(notify);
    if (notify.GetUpdates()) return;  // still the message's
    delete[] updates;
  };
  server.On(233, roster);
  server.On(314, roster);
  // From here on the handlers send nothing back; a test that wants a reaction sends it through
  // Send.
  server.On(214, [this](Link&, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcSvrSetUserRoleRoomRqst&>(pdu);
    m_commands.push_back("214 " + N(rq.GetFirstId()) + " " + N(rq.GetDstId()) + " " + N(rq.GetUserId()) + " " +
                         N(rq.GetRole()));
  });
  server.On(216, [this](Link&, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcSvrSetUserPriRoomRqst&>(pdu);
    m_commands.push_back("216 " + N(rq.GetFirstId()) + " " + N(rq.GetDstId()) + " " + N(rq.GetUserId()) + " " +
                         I(rq.GetPrivilege()));
  });
  server.On(218, [this](Link&, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcUserStatusRoomRqst&>(pdu);
    m_commands.push_back("218 " + N(rq.GetFirstId()) + " " + N(rq.GetDstId()) + " " + N(rq.GetUserId()) + " " +
                         N(rq.GetStatus()));
  });
  server.On(234, [this](Link&, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcSvrSetUserSortRoomRqst&>(pdu);
    m_commands.push_back("234 " + N(rq.GetFirstId()) + " " + N(rq.GetDstId()) + " " + N(rq.GetUserId()) + " " +
                         I(rq.GetSortOrder()));
  });
  server.On(220, [this](Link&, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcUpdateResourceRoomRqst&>(pdu);
    // One change of kind 0 for resource type 2 and ID 7, from 5 to 9, reads 220 5 9 n=1 0:2:7.
    // Descriptions and values are not logged.
    std::string text = "220 " + N(rq.GetFirstId()) + " " + N(rq.GetDstId()) + " n=" + N(rq.GetCount());
    for (uint16 i = 0; i < rq.GetCount(); ++i)
      text += " " + N(rq.GetUpdates()[i].m_dwUpdateType) + ":" + N(rq.GetUpdates()[i].m_resource.m_wType) + ":" +
              N(rq.GetUpdates()[i].m_resource.m_dwId);
    m_commands.push_back(text);
  });
  server.On(222, [this](Link&, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcSvrRoomLockRqst&>(pdu);
    m_commands.push_back("222 " + N(rq.GetFirstId()) + " " + N(rq.GetDstId()) + " " + N(rq.GetLock()));
  });
  server.On(224, [this](Link&, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcRoomEjectUserRqst&>(pdu);
    m_commands.push_back("224 " + N(rq.GetFirstId()) + " " + N(rq.GetDstId()) + " " + N(rq.GetEjectedId()));
  });
  server.On(238, [this](Link&, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcSvrRoomEjectUser_rqst&>(pdu);
    m_commands.push_back("238 " + N(rq.GetFirstId()) + " " + N(rq.GetDstId()) + " " + N(rq.GetEjectedId()) + " " +
                         N(rq.GetValue()) + " " + I(rq.GetReason()));
  });
  server.On(231, [this](Link&, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcRosterNotifyRoom&>(pdu);
    // The client's own roster notice is logged as kind:node:name for each update, so kind 0 for
    // node 5 named x adds 0:5:x.
    std::string text = "231 " + N(rq.GetFirstId()) + " " + N(rq.GetDstId()) + " n=" + N(rq.GetCount());
    for (uint16 i = 0; i < rq.GetCount(); ++i)
      text += " " + N(rq.GetUpdates()[i].m_dwUpdateType) + ":" + N(rq.GetUpdates()[i].m_roster.m_dwFirst) + ":" +
              rq.GetUpdates()[i].m_roster.m_strUserName;
    m_commands.push_back(text);
  });
}

}  // namespace corvane_test
