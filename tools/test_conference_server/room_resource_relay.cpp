/*
 * Merges a registered member's resource changes into m_table, then sends the same batch to
 * registered members with a command link. The table is updated before anyone is told.
 */
#include "tools/test_conference_server/room_resource_relay.h"

#include <memory>

#include "engine/pdu/room_pdu.h"

namespace corvane_test {

void RoomResourceRelay::Install(CTestConferenceServer& server, MeetingHost& host) {
  using Link = CTestConferenceServer::Link;
  server.On(220, [this, &server, &host](Link& link, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcUpdateResourceRoomRqst&>(pdu);
    const MeetingHost::Member* sender = host.ByLink(link.Index());
    if (!sender || !sender->registered || !rq.GetUpdates()) return;
    const uint16 count = rq.GetCount();
    for (uint16 i = 0; i < count; ++i) {
      const CUCUpdateResource& u = rq.GetUpdates()[i];
      // Type and description together identify a resource, so the same description under two types
      // makes two entries, and a change of ID or value overwrites the old one.
      const auto key = std::make_pair(u.m_resource.m_wType, u.m_resource.m_strDesc);
      if (u.m_dwUpdateType == UT_REMOVE)
        m_table.erase(key);
      else
        m_table[key] = u.m_resource;
    }
    for (const auto& [node, member] : host.Members()) {
      if (!member.registered || member.command < 0) continue;
      // Each message gets its own array because it may take ownership of it.
      auto* told = new CUCUpdateResource[count];
      for (uint16 i = 0; i < count; ++i) told[i] = rq.GetUpdates()[i];
      CUcUpdateResourceRoomRspn notice(host.m_svrNodeId, host.m_channelAll, count, told);
      server.m_links[static_cast<size_t>(member.command)]->Send(notice);
      if (!notice.GetUpdates()) delete[] told;  // else the notice holds them
    }
  });
}

}  // namespace corvane_test
