// MeetingHost: channels of a session that the server makes itself, and the data it sends on them
// as their only source (sender 0), for the root services that relay media of their own.
#include "engine/pdu/session_pdu.h"
#include "tools/test_conference_server/meeting_host.h"

namespace corvane_test {

// Adding the same name twice is harmless: a channel already in the table gives back its number and
// nothing is announced. The result is 0 when no channel number was left.
uint32 MeetingHost::AddServerChannel(uint16 type, const std::string& name) {
  for (const SessionResource& r : SessionTable(type))
    if (r.type == 0 && r.desc == name) return r.number;
  CUCUpdateResource update;
  update.m_dwUpdateType = UT_ADD;
  update.m_resource = ServerResource(0, name, 0);
  // The number is read from told and not from update, because ApplySessionUpdate writes the number
  // it assigned into its output only.
  std::vector<CUCUpdateResource> told(1);
  if (!ApplySessionUpdate(type, update, told[0])) return 0;
  AnnounceSessionUpdates(type, told);
  return told[0].m_resource.m_value.m_dwNumber;
}

// The name is looked up first because ApplySessionUpdate also returns true for a removal that
// matches nothing, and members would then be told of it.
void MeetingHost::RemoveServerChannel(uint16 type, const std::string& name) {
  bool known = false;
  for (const SessionResource& r : SessionTable(type)) known = known || (r.type == 0 && r.desc == name);
  if (!known) return;
  CUCUpdateResource update;
  update.m_dwUpdateType = UT_REMOVE;
  update.m_resource = ServerResource(0, name, 0);
  std::vector<CUCUpdateResource> told(1);
  ApplySessionUpdate(type, update, told[0]);
  AnnounceSessionUpdates(type, told);
}

namespace {

bool Hears(const MeetingHost::Member& member, uint16 type, uint32 channel) {
  return member.registered && member.sessions.count(type) && member.channels.count(channel);
}

}  // namespace

// The payload borrows the packet's memory (DONT_DELETE), so the encoding is done here, while the
// packet still lives.
std::string MeetingHost::ServerData(uint32 channel, uint16 flag, const std::string& packet) {
  CDataPackage payload(static_cast<unsigned>(packet.size()), packet.data(), CDataPackage::DONT_DELETE,
                       static_cast<unsigned>(packet.size()));
  CUcSvrSessAppData data(0, channel, flag, payload);
  return Encode(data);
}

// The bytes name no recipient, so one encoding serves every member that hears the channel.
void MeetingHost::SendFromServer(uint16 type, uint32 channel, uint16 flag, const std::string& packet) {
  const std::string bytes = ServerData(channel, flag, packet);
  for (const auto& [node, member] : m_members)
    if (Hears(member, type, channel)) SendTo(member, bytes, flag);
}

void MeetingHost::SendFromServerTo(const Member& member, uint16 type, uint32 channel, uint16 flag,
                                   const std::string& packet) {
  if (Hears(member, type, channel)) SendTo(member, ServerData(channel, flag, packet), flag);
}

}  // namespace corvane_test
