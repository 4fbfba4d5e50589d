// Telephone lines of the meeting: members without links that the telephone gateway adds when a
// dialled number answers and takes out when it hangs up.
#include "tools/test_conference_server/meeting_host.h"

namespace corvane_test {

namespace {

constexpr uint32 kTelephoneUserType = 12;
constexpr uint32 kHasMicrophone = 0x1;
// A telephone that answers is heard at once; the host may close it.
constexpr uint32 kMicrophoneOpen = 0x4;

}  // namespace

bool MeetingHost::AddLine(int64 global, const std::string& name) {
  if (auto known = m_nodes.find(global); known != m_nodes.end()) {
    // A line that was ejected has left the room but not the table: the number may come again.
    auto it = m_members.find(known->second);
    if (it != m_members.end() && (it->second.registered || it->second.command >= 0)) return false;
    if (it != m_members.end()) m_members.erase(it);
    m_nodes.erase(known);
  }
  if (m_nextNode == (m_roomId & 0xFFFFFF00u)) m_nextNode += 0x100;  // the room's own ID
  const uint32 node = m_nextNode;
  m_nextNode += 0x100;
  Member& line = m_members[node];
  line.global = global;
  line.node = node;
  line.joined = true;
  line.registered = true;
  line.welcomed = true;
  line.roster.m_llUserId = static_cast<uint64>(global);
  line.roster.m_dwFirst = RoomUser(node);
  line.roster.m_dwRole = kAttendeeRole;
  line.roster.m_dwUserType = kTelephoneUserType;
  line.roster.m_dwStatus = kHasMicrophone | kMicrophoneOpen;
  line.roster.m_strUserName = name;
  line.status = line.roster.m_dwStatus;
  m_nodes[global] = node;
  CUCRosterUpdate add;
  add.m_dwUpdateType = 0;
  add.m_roster = line.roster;
  SendRoster({add});
  return true;
}

bool MeetingHost::RemoveLine(int64 global) {
  auto node = m_nodes.find(global);
  if (node == m_nodes.end()) return false;
  auto it = m_members.find(node->second);
  if (it == m_members.end() || it->second.command >= 0 || it->second.roster.m_dwUserType != kTelephoneUserType)
    return false;
  Remove(it->second);
  m_members.erase(it);
  m_nodes.erase(node);
  return true;
}

}  // namespace corvane_test
