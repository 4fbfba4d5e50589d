// MeetingHost: the video session's active-video requests, answered as the conference server
// answers them. A member sends each request twice (AV-module message 15 on the session's data,
// data flag 1, third byte 1 and then 0); the first goes to every member of the session, the
// sender included, as the active notice (message 10, third byte 0), and the second is not passed
// on. Every other message of the session is relayed as it came.
#include "engine/pdu/session_pdu.h"
#include "tools/test_conference_server/meeting_host.h"

namespace corvane_test {
namespace {

constexpr uint16 kVideoSession = 2;
constexpr uint16 kControlKind = 1;  // the data flag's low byte of an AV-module message
constexpr size_t kActiveLength = 7;
constexpr uint8 kActiveRequest = 15;
constexpr uint8 kActiveNotice = 10;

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

}  // namespace corvane_test
