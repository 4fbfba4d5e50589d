/*
 * Numbers the questions sent to the session's root and logs them with the later messages about
 * them, so that a reporting client can be caught up. Install hooks PDU 1015 and passes each
 * message to Seen, Number or History as its destination, sender and type require. The log keeps
 * arrival order, and History preserves it.
 */
#include "tools/test_conference_server/qa_root_service.h"

#include <zlib.h>

#include "engine/pdu/session_pdu.h"
#include "tools/test_conference_server/doc_record_bytes.h"

namespace corvane_test {

namespace {

// Reads four bytes little-endian, so 01 02 00 00 gives 513. Callers check the length first.
uint32_t U32At(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
  return v;
}

uint16_t TypeOf(const std::string& b) {
  return b.size() < 3 ? 0 : static_cast<uint16_t>(static_cast<unsigned char>(b[1]) | (static_cast<unsigned char>(b[2]) << 8));
}

// The serial a message is about: the question part's for questions, answers and publications,
// the command's or state's own; 0 when the message is too short to say.
uint32_t SerialOf(const std::string& b) {
  switch (TypeOf(b)) {
    case 0x501:
    case 0x502:
    case 0x505:
    case 0x507:
      return b.size() >= 7 ? U32At(b, 3) : 0;
    case 0x503:
      return b.size() >= 8 ? U32At(b, 4) : 0;
    default:
      return 0;
  }
}

}  // namespace

std::string QaRootService::Number(const std::string& question) {
  // At least the header, the serial and the id's length.
  if (TypeOf(question) != 0x501 || question.size() < 9) return std::string();
  // Taken only after the check above, so rejected bytes use up no serial.
  const uint32_t serial = m_nextSerial++;
  std::string numbered = question;
  DocBytes w;
  w.u32(serial);
  numbered.replace(3, 4, w.b);
  m_log.emplace_back(serial, numbered);
  m_requests.push_back("question " + std::to_string(serial));
  return numbered;
}

void QaRootService::Seen(const std::string& message) {
  const uint16_t type = TypeOf(message);
  // Questions are left out because Number logs them. A message too short for its serial is logged
  // under 0, which History never selects.
  if (type == 0x502 || type == 0x503 || type == 0x505 || type == 0x507) m_log.emplace_back(SerialOf(message), message);
}

// Selection goes by the question a message is about, not by when it came: a client holding 2 gets
// question 3 and its answers, but no late answer to question 2.
std::string QaRootService::History(uint32_t maxSerial) const {
  std::string raw;
  for (const auto& [serial, message] : m_log)
    if (serial > maxSerial) raw += message;
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string zipped(size, '\0');
  if (compress(reinterpret_cast<Bytef*>(zipped.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
               static_cast<uLong>(raw.size())) != Z_OK)
    return std::string();
  // compress has lowered size from the bound to the bytes written, so the surplus is cut off.
  zipped.resize(size);
  return DocBytes().head(0x508).u32(static_cast<uint32_t>(raw.size())).u32(static_cast<uint32_t>(size)).b + zipped;
}

void QaRootService::Install(CTestConferenceServer& server, MeetingHost& host) {
  m_host = &host;
  m_sender.Bind(server, host);
  CTestConferenceServer::Handler relay = server.HandlerOf(1015);
  server.On(1015, [this, relay](CTestConferenceServer::Link& link, CUcPduBase& pdu) {
    auto& d = static_cast<CUcSvrSessAppData&>(pdu);
    const MeetingHost::Member* asker = m_host->ByLink(link.Index());
    const std::string message = d.GetData() ? d.GetData()->FlattenPackage() : std::string();
    // The history keeps what hosts, presenters and panelists did to the questions: the clients
    // take it as the server's.
    if (d.GetDstId() == MeetingHost::SessionChannel(kQaSession) && asker && (asker->roster.m_dwRole & 7) != 0)
      Seen(message);
    if (d.GetDstId() != MeetingHost::SessionRootId(kQaSession) || !asker) {
      if (relay) relay(link, pdu);
      return;
    }
    // A report needs three header bytes and a four-byte serial. A shorter one falls through to
    // Number, which rejects it, so nothing is sent.
    if (TypeOf(message) == 0x509 && message.size() >= 7) {
      const uint32_t held = U32At(message, 3);
      m_requests.push_back("report " + std::to_string(held));
      const std::string history = History(held);
      if (!history.empty()) m_sender.ToUser(*asker, d.GetFirstId(), history);
      return;
    }
    const std::string numbered = Number(message);
    if (!numbered.empty()) m_sender.ToSession(numbered);
  });
}

}  // namespace corvane_test
