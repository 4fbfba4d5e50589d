// MeetingHost: what the audio and video sessions need of the server. Audio sent to the speak
// channel ("VOIP_SPEAKER") reaches the members of the speak and of the listen channel
// ("VOIP_LISTEN", addressed to that channel for them), stamped with its speaker's source key,
// which the receiving engine's play
// slots are chosen by: keys 1 to 15 go to the audio session's members in the order they
// register, and a key is free again when its member leaves (a sixteenth speaker's packets go
// unstamped). A camera channel ("VIDEO_<user>") that a resource update numbers is announced to
// its owner as subscribed (1030), so that the owner's session starts sending it.
#include <algorithm>

#include "engine/pdu/session_pdu.h"
#include "tools/test_conference_server/meeting_host.h"

namespace corvane_test {
namespace {

constexpr uint16 kAudioSession = 1;
constexpr uint16 kAudioKind = 2;     // the data flag's low byte of an audio packet
constexpr size_t kKeyOctet = 12;     // the packet's first word after the RTP fixed header
constexpr uint8 kMaxAudioKey = 15;

}  // namespace

std::vector<uint32> MeetingHost::HearingChannels(uint16 type, uint32 dest) const {
  std::vector<uint32> heard{dest};
  if (type != kAudioSession) return heard;
  const auto table = m_sessionResources.find(type);
  if (table == m_sessionResources.end()) return heard;
  auto number = [&](const char* name) {
    for (const SessionResource& r : table->second)
      if (r.type == 0 && r.desc == name) return r.number;
    return 0u;
  };
  const uint32 listen = number("VOIP_LISTEN");
  if (dest == number("VOIP_SPEAKER") && listen) heard.push_back(listen);
  return heard;
}

std::string MeetingHost::StampedAudio(const Member& sender, uint16 type, CUcPduBase& pdu) {
  return StampedAudio(sender, type, pdu, pdu.GetDstId());
}

std::string MeetingHost::StampedAudio(const Member& sender, uint16 type, CUcPduBase& pdu, uint32 channel) {
  auto& d = static_cast<CUcSvrSessAppData&>(pdu);
  const auto key = m_audioKeys.find(sender.node);
  std::string packet = d.GetData() ? d.GetData()->FlattenPackage() : std::string();
  const bool stamp = type == kAudioSession && (d.GetDataFlag() & 0xFF) == kAudioKind && key != m_audioKeys.end() &&
                     packet.size() > kKeyOctet;
  if (!stamp && channel == d.GetDstId()) return m_server->CurrentBytes();
  if (stamp) packet[kKeyOctet] = static_cast<char>((static_cast<uint8>(packet[kKeyOctet]) & 0x0F) | (key->second << 4));
  CDataPackage payload(static_cast<unsigned>(packet.size()), packet.data(), CDataPackage::DONT_DELETE,
                       static_cast<unsigned>(packet.size()));
  CUcSvrSessAppData out(d.GetFirstId(), channel, d.GetDataFlag(), payload);
  return Encode(out);
}

void MeetingHost::AssignAudioKey(uint32 node) {
  if (m_audioKeys.count(node)) return;
  for (uint8 key = 1; key <= kMaxAudioKey; ++key) {
    const bool taken = std::any_of(m_audioKeys.begin(), m_audioKeys.end(), [&](const auto& e) { return e.second == key; });
    if (!taken) {
      m_audioKeys[node] = key;
      return;
    }
  }
}

void MeetingHost::ReleaseAudioKey(uint32 node) {
  m_audioKeys.erase(node);
}

void MeetingHost::AnnounceVideoChannel(Link& link, uint32 requester, uint32 channel) {
  CUcSvrSessionVideoSubChangNotify subscribed(channel, requester, 1);
  link.SendBytes(Encode(subscribed));
}

}  // namespace corvane_test
