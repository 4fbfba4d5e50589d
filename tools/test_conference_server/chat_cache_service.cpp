/*
 * Wraps two of the server's message handlers to record chat and replay it to members who register.
 * Session data passes through Keep on its way to the earlier handler, while a registration goes to
 * the earlier handler first and then to SendCache. Both handlers share m_kept and m_dropped, from
 * which Record numbers the entries.
 */
#include "tools/test_conference_server/chat_cache_service.h"

#include "engine/pdu/session_pdu.h"

namespace corvane_test {

namespace {

void PutLE(std::string& out, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

void ChatCacheService::Install(CTestConferenceServer& server, MeetingHost& host) {
  m_server = &server;
  m_host = &host;
  // Fetched before On is called, so the lambda holds the earlier handler and not itself.
  CTestConferenceServer::Handler relay = server.HandlerOf(1015);
  server.On(1015, [this, relay](CTestConferenceServer::Link& link, CUcPduBase& pdu) {
    Keep(link, pdu);
    if (relay) relay(link, pdu);
  });
  CTestConferenceServer::Handler registration = server.HandlerOf(1011);
  server.On(1011, [this, registration](CTestConferenceServer::Link& link, CUcPduBase& pdu) {
    if (registration) registration(link, pdu);
    SendCache(link, pdu);
  });
}

void ChatCacheService::Keep(CTestConferenceServer::Link& link, CUcPduBase& pdu) {
  auto& d = static_cast<CUcSvrSessAppData&>(pdu);
  const MeetingHost::Member* member = m_host->ByLink(link.Index());
  if (!member || !member->sessions.count(kChatSession)) return;
  if (d.GetFirstId() != MeetingHost::SessionUser(member->node, kChatSession)) return;  // the relay refuses it
  if (d.GetDstId() != MeetingHost::SessionChannel(kChatSession) || (d.GetDataFlag() & 0x4000) == 0) return;
  const std::string bytes = d.GetData() ? d.GetData()->FlattenPackage() : std::string();
  // Record writes the length in two bytes: 65536 would become 0 and throw off the reading of each
  // later entry.
  if (bytes.find("<ems") == std::string::npos || bytes.size() > 0xFFFF) return;
  m_kept.push_back(bytes);
  if (m_kept.size() > kKept) {
    m_kept.pop_front();
    ++m_dropped;
  }
}

void ChatCacheService::SendCache(CTestConferenceServer::Link& link, CUcPduBase& pdu) {
  // The cast wraps, so an id below the base cannot come out as 4.
  const uint16 type = static_cast<uint16>(pdu.GetDstId() - MeetingHost::SessionSvrId(0));
  const MeetingHost::Member* member = m_host->ByLink(link.Index());
  if (type != kChatSession || !member || !member->sessions.count(kChatSession) || m_kept.empty()) return;
  // After 103 kept messages 3 are dropped, so the record runs from 4 to 103.
  const std::string record = Record(m_kept, m_dropped + 1);
  // The payload is given record's own buffer, which stays alive until Send has returned.
  CDataPackage payload(static_cast<unsigned>(record.size()), record.data(), CDataPackage::DONT_DELETE,
                       static_cast<unsigned>(record.size()));
  CUcSvrSessAppData data(MeetingHost::SessionRootId(kChatSession),
                         MeetingHost::SessionUser(member->node, kChatSession), kCacheFlag, payload);
  link.Send(data);
  ++m_sent;
}

std::string ChatCacheService::Record(const std::deque<std::string>& messages, uint32_t first) {
  std::string out("\x01\x03\x01", 3);
  PutLE(out, static_cast<uint32_t>(messages.size()), 2);
  for (const std::string& m : messages) {
    PutLE(out, first++, 4);
    PutLE(out, static_cast<uint32_t>(m.size()), 2);
    out += m;
  }
  return out;
}

}  // namespace corvane_test
