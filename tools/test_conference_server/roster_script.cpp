/*
 * Builds roster updates and sends them as a single 231 through the script's command link, using
 * the channel the script announced at registration.
 */
#include "tools/test_conference_server/roster_script.h"

#include "engine/pdu/room_pdu.h"

namespace corvane_test {

int SendRoster(RoomScript& script, const std::vector<CUCRosterUpdate>& batch) {
  // The batch is copied to the heap because the message may take ownership of the array; an empty
  // batch still allocates one element.
  auto* updates = new CUCRosterUpdate[batch.empty() ? 1 : batch.size()];
  for (size_t i = 0; i < batch.size(); ++i) updates[i] = batch[i];
  CUcRosterNotifyRoom notify(0x10000000, script.m_channelAll, static_cast<uint16>(batch.size()), updates);
  const int rv = script.Send(notify);
  if (!notify.GetUpdates()) delete[] updates;  // else the message still holds them
  return rv;
}

CUCRosterUpdate RosterEntry(uint32 kind, uint32 node, int64 globalId, const std::string& name, uint32 role) {
  CUCRosterUpdate u;
  u.m_dwUpdateType = kind;
  u.m_roster.m_dwFirst = node;
  u.m_roster.m_llUserId = static_cast<uint64>(globalId);
  u.m_roster.m_strUserName = name;
  u.m_roster.m_dwRole = role;
  return u;
}

}  // namespace corvane_test
