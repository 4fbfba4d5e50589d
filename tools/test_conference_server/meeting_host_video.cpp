// MeetingHost: the video session's active-video requests, answered as the conference server
// answers them. A member sends each request twice (AV-module message 15 on the session's data,
// data flag 1, third byte 1 and then 0); the first goes to every member of the session, the
// sender included, as the active notice (message 10, third byte 0), and the second is not passed
// on. Every other message of the session is relayed as it came; a stream's configuration record
// is also kept for the members who join its channel later.
#include <algorithm>
#include <string>

#include "engine/pdu/av_module_pdu.h"
#include "engine/pdu/session_pdu.h"
#include "tools/test_conference_server/meeting_host.h"

namespace corvane_test {
namespace {

constexpr uint16 kVideoSession = 2;
constexpr uint16 kControlKind = 1;  // the data flag's low byte of an AV-module message
constexpr size_t kActiveLength = 7;
constexpr uint8 kActiveRequest = 15;
constexpr uint8 kActiveNotice = 10;
constexpr uint16 kConfigurationKind = 8;  // the data flag's low byte of a configuration record

}  // namespace

bool MeetingHost::AnsweredActiveVideo(Member& sender, uint16 type, CUcPduBase& pdu) {
  auto& d = static_cast<CUcSvrSessAppData&>(pdu);
  if (type != kVideoSession || (d.GetDataFlag() & 0xFF) != kControlKind || !d.GetData()) return false;
  std::string message = d.GetData()->FlattenPackage();
  if (message.size() != kActiveLength || static_cast<uint8>(message[0]) != kActiveRequest) return false;
  if (message[6] == 0) return true;
  message[0] = static_cast<char>(kActiveNotice);
  message[6] = 0;
  CDataPackage payload(static_cast<unsigned>(message.size()), message.data(), CDataPackage::DONT_DELETE,
                       static_cast<unsigned>(message.size()));
  CUcSvrSessAppData notice(d.GetFirstId(), d.GetDstId(), d.GetDataFlag(), payload);
  const std::string bytes = Encode(notice);
  Relay(sender, d.GetDstId(), static_cast<uint16>(d.GetDataFlag() | 0x8000), type, true, bytes);
  return true;
}

void MeetingHost::KeepVideoConfiguration(const Member& sender, uint16 type, CUcPduBase& pdu) {
  auto& d = static_cast<CUcSvrSessAppData&>(pdu);
  if (type != kVideoSession || (d.GetDataFlag() & 0xFF) != kConfigurationKind) return;
  m_videoConfigurations[d.GetDstId()] = {sender.node, static_cast<uint16>(d.GetDataFlag()), m_server->CurrentBytes()};
}

void MeetingHost::WelcomeToVideoChannel(const Member& member, uint32 channel) {
  const auto kept = m_videoConfigurations.find(channel);
  if (kept == m_videoConfigurations.end() || kept->second.owner == member.node) return;
  const Member* owner = ByNode(kept->second.owner);
  if (!owner || !owner->sessions.count(kVideoSession)) return;
  // Only while the channel is still its owner's camera: a closed camera's number may be given again.
  const auto table = m_sessionResources.find(kVideoSession);
  const std::string camera = "VIDEO_" + std::to_string(owner->global);
  if (table == m_sessionResources.end() ||
      std::none_of(table->second.begin(), table->second.end(),
                   [&](const SessionResource& r) { return r.type == 0 && r.number == channel && r.desc == camera; })) {
    m_videoConfigurations.erase(kept);
    return;
  }
  SendTo(member, kept->second.bytes, kept->second.flag);
  // The request goes to the owner on the session's channel, where its control messages come.
  const uint32 all = SessionChannel(kVideoSession);
  if (!owner->channels.count(all)) return;
  CUcAvModuleForceKeyFrame ask(channel, 1);
  CDataPackage message(static_cast<unsigned>(ask.GetLength()));
  if (ask.Encode(message) != 0) return;
  CUcSvrSessAppData request(0, all, kControlKind, message);
  SendTo(*owner, Encode(request), kControlKind);
}

}  // namespace corvane_test
