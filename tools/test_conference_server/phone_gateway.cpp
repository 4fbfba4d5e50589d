/*
 * Turns dials on the test server into scripted call outcomes. A dial is reported on at once, and
 * one that will be answered waits in m_ringing until Run is given a time at or past its due time
 * and adds the line to the host. Answered numbers stay in m_lines for Hangup and Cancel. Install
 * comes first, since the handlers work through the pointers it stores.
 */
#include "tools/test_conference_server/phone_gateway.h"

#include <algorithm>

#include "engine/pdu/room_app_pdu.h"
#include "engine/pdu/room_pdu.h"

namespace corvane_test {

namespace {

constexpr int kConnecting = 3;
constexpr int kEnded = 0;
constexpr int kBusyReason = 4;
constexpr int kStoppedReason = 1;
// A room user-control record (version, type 4099, command, target): commands 1 and 2 open and
// close the target's microphone.
constexpr uint16 kControlRecord = 4099;
constexpr uint32 kMicrophoneOpen = 0x4;

template <class P>
std::string Encode(P& pdu) {
  CDataPackage pkg(static_cast<unsigned>(pdu.GetLength()));
  if (pdu.Encode(pkg) != 0) return std::string();
  return pkg.FlattenPackage();
}

}  // namespace

void PhoneGateway::Install(CTestConferenceServer& server, MeetingHost& host) {
  m_server = &server;
  m_host = &host;
  host.m_onWelcome = [this](const MeetingHost::Member& member) {
    CUcSvrRoomTeleStatusNotify status(m_host->m_svrNodeId, MeetingHost::RoomUser(member.node), m_serviceOn ? 0 : 1);
    m_host->Send(member, Encode(status));
  };
  // Control records to a line, which no client hears, are obeyed here; the rest is relayed.
  CTestConferenceServer::Handler relay = server.HandlerOf(226);
  // The handler registered so far is fetched before this one is set, so whatever relays 226 has to
  // be installed earlier to stay reachable.
  server.On(226, [this, relay](CTestConferenceServer::Link& link, CUcPduBase& pdu) {
    if (ControlLine(link, pdu)) return;
    if (relay) relay(link, pdu);
  });
  server.On(310, [this](CTestConferenceServer::Link& link, CUcPduBase& pdu) { Dial(link, pdu); });
  server.On(313, [this](CTestConferenceServer::Link& link, CUcPduBase& pdu) { Cancel(link, pdu); });
}

// True means the record was dealt with, even if refused, so the caller does not relay it. The line
// is found by the PDU's destination; the target inside the record is not read.
bool PhoneGateway::ControlLine(CTestConferenceServer::Link& link, CUcPduBase& pdu) {
  auto& d = static_cast<CUcSvrRoomappData&>(pdu);
  MeetingHost::Member* line = m_host->ByNode(d.GetDstId());
  if (line == nullptr || line->command >= 0 || d.GetData() == nullptr) return false;
  const std::string bytes = d.GetData()->FlattenPackage();
  if (bytes.size() < 4) return false;
  // The type is little-endian after the version byte: 4099 is 0x1003, so bytes 03 10 match.
  const uint16 type = static_cast<uint16>(static_cast<uint8>(bytes[1]) | (static_cast<uint8>(bytes[2]) << 8));
  const uint8 command = static_cast<uint8>(bytes[3]);
  if (type != kControlRecord || (command != 1 && command != 2)) return false;
  const MeetingHost::Member* sender = m_host->ByLink(link.Index());
  if (sender == nullptr || !sender->registered || (sender->roster.m_dwRole & (ROLE_HOST | ROLE_PRESENTER)) == 0) {
    m_server->LogEvent(link, "refused 226");
    return true;
  }
  // Only the microphone bit changes: status 0x5 becomes 0x1 on command 2, and 0x5 again on command
  // 1.
  line->status = command == 1 ? line->status | kMicrophoneOpen : line->status & ~kMicrophoneOpen;
  line->roster.m_dwStatus = line->status;
  CUcUserStatusRoomRspn status(d.GetFirstId(), m_host->m_channelAll, MeetingHost::RoomUser(line->node), line->status);
  const std::string notice = Encode(status);
  for (const auto& [node, member] : m_host->Members())
    if (member.registered) m_host->Send(member, notice);
  return true;
}

void PhoneGateway::Report(uint32 node, const std::string& number, int reason, int callStatus) {
  const MeetingHost::Member* member = m_host->ByNode(node);
  if (member == nullptr) return;
  CUcSvrRoomTeleCallFailver report(m_host->m_svrNodeId, MeetingHost::RoomUser(node), reason, callStatus, number);
  m_host->Send(*member, Encode(report));
}

void PhoneGateway::Dial(CTestConferenceServer::Link& link, CUcPduBase& pdu) {
  auto& rq = static_cast<CUcSvrRoomInviteTeleUser&>(pdu);
  MeetingHost::Member* caller = m_host->ByLink(link.Index());
  if (caller == nullptr || !caller->registered || !m_serviceOn) return m_server->LogEvent(link, "refused 310");
  const std::string& number = rq.GetPhoneNumber();
  Report(caller->node, number, 0, kConnecting);
  auto scripted = m_answers.find(number);
  // A number without a script entry takes the default Answer, which is kSilent.
  const Answer answer = scripted == m_answers.end() ? Answer{} : scripted->second;
  switch (answer.kind) {
    case Answer::kAnswer:
      // The due time counts from the latest Run, not from a clock read here: with m_nowMs 2000 and
      // afterMs 500, the line joins at the first Run given 2500 or more.
      m_ringing.push_back({number, rq.GetGlobalUserId(), rq.GetUserName(), caller->node, m_nowMs + answer.afterMs});
      return;
    case Answer::kBusy:
      return Report(caller->node, number, kBusyReason, kEnded);
    case Answer::kFail:
      return Report(caller->node, number, answer.reason, kEnded);
    case Answer::kSilent:
      return;
  }
}

void PhoneGateway::Cancel(CTestConferenceServer::Link& link, CUcPduBase& pdu) {
  auto& rq = static_cast<CUcSvrRoomCancelInviteTeleUser&>(pdu);
  MeetingHost::Member* caller = m_host->ByLink(link.Index());
  if (caller == nullptr) return m_server->LogEvent(link, "refused 313");
  const auto before = m_ringing.size();
  m_ringing.erase(std::remove_if(m_ringing.begin(), m_ringing.end(),
                                 [&](const Ringing& r) { return r.number == rq.GetPhoneNumber(); }),
                  m_ringing.end());
  // The report goes to the member who cancels. It is left out only when nothing was ringing and
  // the number is in m_lines; a silent number still gets it.
  if (m_ringing.size() != before || !m_lines.count(rq.GetPhoneNumber()))
    Report(caller->node, rq.GetPhoneNumber(), kStoppedReason, kEnded);
}

int PhoneGateway::Run(int64_t nowMs) {
  m_nowMs = nowMs;
  int ran = 0;
  for (auto it = m_ringing.begin(); it != m_ringing.end();) {
    if (it->dueMs > nowMs) {
      ++it;
      continue;
    }
    // A line that AddLine turns down is not recorded, yet its entry is removed and counted, so it
    // is not retried.
    if (m_host->AddLine(it->global, it->name)) m_lines[it->number] = it->global;
    it = m_ringing.erase(it);
    ++ran;
  }
  return ran;
}

bool PhoneGateway::Hangup(const std::string& number) {
  auto line = m_lines.find(number);
  if (line == m_lines.end()) return false;
  const bool removed = m_host->RemoveLine(line->second);
  // The entry goes whatever RemoveLine returned, so a second hang-up returns false until the
  // number is answered again.
  m_lines.erase(line);
  return removed;
}

}  // namespace corvane_test
