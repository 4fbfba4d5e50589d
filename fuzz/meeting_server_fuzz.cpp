// The meeting server's input: arbitrary message streams from its clients. Three members join,
// register in the room, bind a data link and register in session type 7 first (nodes 0x400100,
// 0x400300, 0x400400, the room ID 0x400200 being skipped; room users those + 0x15, session users
// those + 0x15 + 7), so that the stream reaches the room's, the session's, the file blocks' and
// the request queues' handlers in a full room. Input: messages, each a link byte (modulo 7: the
// three members' command links, their data links and a fresh one), a u16 length (little-endian)
// and that many bytes. After the stream every member in the roster still has an open command
// link, and no member is listed twice.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "engine/pdu/conference_pdu.h"
#include "engine/pdu/room_pdu.h"
#include "engine/pdu/session_pdu.h"
#include "engine/thread/thread_manager.h"
#include "fuzz/fuzz_clock.h"
#include "tools/test_conference_server/meeting_host.h"
#include "tools/test_conference_server/phone_gateway.h"
#include "tools/test_conference_server/test_conference_server.h"

namespace {

template <class P>
std::string Encoded(P& pdu) {
  CDataPackage pkg(static_cast<unsigned>(pdu.GetLength()));
  pdu.Encode(pkg);
  return pkg.FlattenPackage();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (CThreadManager::Instance(), fuzz_clock::QuietLog(), true);
  (void)ready;
  using corvane_test::CTestConferenceServer;
  CTestConferenceServer server;
  corvane_test::MeetingHost host;
  host.m_sessionTypes = {7};
  host.Install(server);
  // Telephone lines: a dial of this number answers at the next step.
  corvane_test::PhoneGateway phone;
  phone.m_answers["13900000001"] = {corvane_test::PhoneGateway::Answer::kAnswer, 0, 0};
  phone.Install(server, host);
  server.m_log = true;
  CTestConferenceServer::Link* links[7];
  for (int i = 0; i < 3; ++i) {
    links[i] = &server.AddLocalLink();
    const int64 global = 11 * (i + 1);
    CUcSvrJoinConfRqst join("m", "", "", 0, 0, 0, global, IPOwner{}, ServiceType{}, "", "", 0, 0, 0, 0, 0, 0,
                            nullptr, 0, nullptr, 0, nullptr);
    server.Feed(*links[i], Encoded(join));
    CUCRosterInfo me;
    me.m_llUserId = static_cast<uint64>(global);
    me.m_dwRole = i == 0 ? uint32{ROLE_HOST} : 8u;
    const uint32 node = host.Find(global)->node;
    CUcSvrRegisterRoomRqst reg(node, host.m_roomId, host.m_roomId, 0, me);
    server.Feed(*links[i], Encoded(reg));
    links[3 + i] = &server.AddLocalLink();
    CUcSvrBindDataChannRqst bind("m", node);
    server.Feed(*links[3 + i], Encoded(bind));
    CUcSvrSessRegistRqst session(node, corvane_test::MeetingHost::SessionSvrId(7),
                                 corvane_test::MeetingHost::SessionRootId(7));
    server.Feed(*links[i], Encoded(session));
  }
  links[6] = &server.AddLocalLink();
  for (size_t at = 0; at + 3 <= size;) {
    CTestConferenceServer::Link& link = *links[data[at] % 7];
    const size_t len = std::min<size_t>(data[at + 1] | size_t{data[at + 2]} << 8, size - at - 3);
    server.Feed(link, std::string(reinterpret_cast<const char*>(data) + at + 3, len));
    at += 3 + len;
    phone.Run(static_cast<int64_t>(at));
    for (auto* l : links) l->m_sent.clear();
  }
  std::set<int64> seen;
  for (const auto& [node, member] : host.Members()) {
    if (!member.registered) continue;
    if (member.command < 0 && member.roster.m_dwUserType == 12) continue;  // a telephone line
    if (member.command < 0 || !server.m_links[static_cast<size_t>(member.command)]->IsOpen()) abort();
    if (!seen.insert(member.global).second) abort();
  }
  return 0;
}
