/*
 * Answers the document session's requests in place of the host and passes other session data on to
 * the handler that was there before. A request is read field by field, noted in m_requests, and
 * answered either to the asker alone or on the session channel. Handles for applications,
 * whiteboards and published uploads come from the one counter m_nextHandle, so they do not
 * collide.
 */
#include "tools/test_conference_server/doc_root_service.h"

#include "engine/pdu/session_pdu.h"
#include "tools/test_conference_server/doc_record_bytes.h"

namespace corvane_test {

namespace {

// Reading of the document session's records.
struct Reader {
  const std::string& b;
  size_t at = 0;
  bool ok = true;
  // Reads n bytes little-endian: E8 03 gives 1000. A read past the end returns 0, leaves the
  // position alone and clears ok, which is not set again, so a caller may read several fields and
  // check ok once before using them.
  uint64_t un(int n) {
    if (at + static_cast<size_t>(n) > b.size()) {
      ok = false;
      return 0;
    }
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<uint64_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
    at += static_cast<size_t>(n);
    return v;
  }
  std::string s16() {
    const size_t n = static_cast<size_t>(un(2));
    if (!ok || at + n > b.size()) {
      ok = false;
      return std::string();
    }
    std::string s = b.substr(at, n);
    at += n;
    return s;
  }
};

// The document type of a whiteboard, by which the clients show it as one.
constexpr uint32 kWhiteboardType = 32;

// A document record of one page, as a whiteboard is announced.
std::string Whiteboard(uint32 id, uint64_t owner, const std::string& name) {
  DocBytes w;
  w.head(513).u32(id).u32(kWhiteboardType).u16(1).s16(name).u64(owner).u32(id).u8(0);
  w.page(0, "1", 800, 600);  // page IDs are positions: the one page is 0
  return w.b;
}

}  // namespace

void DocRootService::Install(CTestConferenceServer& server, MeetingHost& host) {
  m_host = &host;
  m_sender.Bind(server, host);
  // The handler is fetched before On replaces it. Installed ahead of the host, this service would
  // have no host handler to relay to.
  CTestConferenceServer::Handler relay = server.HandlerOf(1015);
  server.On(1015, [this, relay](CTestConferenceServer::Link& link, CUcPduBase& pdu) {
    auto& d = static_cast<CUcSvrSessAppData&>(pdu);
    const MeetingHost::Member* asker = m_host->ByLink(link.Index());
    if (d.GetDstId() != MeetingHost::SessionRootId(kDocSession) || !asker) {
      if (relay) relay(link, pdu);
      return;
    }
    const std::string record = d.GetData() ? d.GetData()->FlattenPackage() : std::string();
    Answer(*asker, d.GetFirstId(), record);
  });
}

void DocRootService::Answer(const MeetingHost::Member& asker, uint32 askerUser, const std::string& record) {
  Reader in{record};
  in.un(1);
  const uint16 type = static_cast<uint16>(in.un(2));
  if (!in.ok) return;
  if (type == 517) {
    m_requests.push_back("apply");
    m_sender.ToUser(asker, askerUser, DocBytes().head(517).u32(m_nextHandle++).b);
  } else if (type == 519 || type == 520) {
    const uint64_t user = in.un(8);
    in.s16();  // the asker's name
    const std::string name = in.s16();
    if (!in.ok) return;
    m_requests.push_back((type == 520 ? "wbonce " : "wb ") + name);
    // A 520 is noted even when a board exists and nothing is sent; a 519 makes another board each
    // time.
    if (type == 520 && m_haveBoard) return;
    m_haveBoard = true;
    ToSession(Whiteboard(m_nextHandle++, user, name));
  } else if (type == 515) {
    const uint32 code = static_cast<uint32>(in.un(1));
    const uint32 doc = static_cast<uint32>(in.un(4));
    if (!in.ok || code != 4) return;
    m_requests.push_back("save " + std::to_string(doc));
    ToSession(DocBytes().head(515).u8(5).u32(doc).u32(0).u32(askerUser).b);
  }
}

// The host is given the record wrapped as a session message, while the sender takes the bare
// record.
void DocRootService::ToSession(const std::string& record) {
  m_host->KeepDocumentRecord(m_sender.SessionMessage(record), 1);
  m_sender.ToSession(record);
}

}  // namespace corvane_test
