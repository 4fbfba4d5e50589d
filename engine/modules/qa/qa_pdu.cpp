/*
 * Turns the questions-and-answers messages into bytes and back. Each encode and decode lets
 * pdu_base handle the record header first, then streams the fields in a fixed order and takes the
 * stream's final state as the result. The question and answer layouts are shared helpers, since an
 * answer message is a question body followed by an answer body. The order and width of fields in a
 * writer and its reader must change together, and with them the byte counts in GetLength, by which
 * EncodeQaPdu sizes the package.
 */
#include "engine/modules/qa/qa_pdu.h"

#include "engine/base/byte_stream.h"

namespace {

using Stream = CByteStreamT<CDataPackage, CLittleEndianConvertor>;

void PutString(Stream& os, const std::string& s) {
  os.WriteString(s.data(), static_cast<DWORD>(s.size()));
}

// Fixed fields and four string counts take 39 bytes, 42 with the record header. That is the
// smallest question, the number ProcessHistory divides by.
void Put(Stream& os, const QaQuestionBody& q) {
  os << q.serial;
  PutString(os, q.id);
  PutString(os, q.content);
  os << q.ownerId << q.meetingUserId << q.pushed;
  PutString(os, q.ownerName);
  os << q.time << q.published << q.taggedAudio << q.assigneeId;
  PutString(os, q.assigneeName);
}

// Must read in exactly the order Put writes; the stream carries no field names, so a swap would
// shift everything after it.
void Get(Stream& is, QaQuestionBody& q) {
  is >> q.serial >> q.id >> q.content >> q.ownerId >> q.meetingUserId >> q.pushed >> q.ownerName >> q.time >>
      q.published >> q.taggedAudio >> q.assigneeId >> q.assigneeName;
}

// Takes 18 bytes besides the text: three string counts, an 8-byte owner and a 4-byte time.
void Put(Stream& os, const QaAnswerBody& a) {
  PutString(os, a.id);
  os << a.ownerId;
  PutString(os, a.ownerName);
  PutString(os, a.content);
  os << a.time;
}

void Get(Stream& is, QaAnswerBody& a) {
  is >> a.id >> a.ownerId >> a.ownerName >> a.content >> a.time;
}

size_t Strings(const QaQuestionBody& q) {
  return q.id.size() + q.content.size() + q.ownerName.size() + q.assigneeName.size();
}

size_t Strings(const QaAnswerBody& a) {
  return a.id.size() + a.ownerName.size() + a.content.size();
}

// Stops at the largest DWORD instead of wrapping: a sum of 0x100000010 would otherwise become 16
// and ask for a tiny package.
DWORD Clamp(size_t n) {
  return n > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(n);
}

}  // namespace

pdu_qa_question::pdu_qa_question(const std::string& id, const std::string& content, LONGLONG ownerId,
                                 DWORD meetingUserId, const std::string& ownerName, DWORD time)
    : pdu_base(PDU_TYPE_QA_QUESTION) {
  q.id = id;
  q.content = content;
  q.ownerId = ownerId;
  q.meetingUserId = meetingUserId;
  q.ownerName = ownerName;
  q.time = time;
}

BOOL pdu_qa_question::encode(CDataPackage& pkg) {
  if (!pdu_base::encode(pkg)) return FALSE;
  Stream os(pkg);
  Put(os, q);
  return os.IsGood() ? TRUE : FALSE;
}

BOOL pdu_qa_question::decode(CDataPackage& pkg) {
  if (!pdu_base::decode(pkg)) return FALSE;
  Stream is(pkg);
  Get(is, q);
  return is.IsGood() ? TRUE : FALSE;
}

DWORD pdu_qa_question::GetLength() const {
  // The 66 covers the 42 bytes of header, fixed fields and string counts with room to spare.
  return Clamp(Strings(q) + 66);
}

BOOL pdu_qa_answer::encode(CDataPackage& pkg) {
  if (!pdu_base::encode(pkg)) return FALSE;
  Stream os(pkg);
  Put(os, q);
  Put(os, a);
  return os.IsGood() ? TRUE : FALSE;
}

BOOL pdu_qa_answer::decode(CDataPackage& pkg) {
  if (!pdu_base::decode(pkg)) return FALSE;
  Stream is(pkg);
  Get(is, q);
  Get(is, a);
  return is.IsGood() ? TRUE : FALSE;
}

DWORD pdu_qa_answer::GetLength() const {
  // Header and both bodies need 60 bytes besides the text; 102 are allowed.
  return Clamp(Strings(q) + Strings(a) + 66 + 36);
}

pdu_qa_command::pdu_qa_command(uint8 command, DWORD serial, const std::string& questionId, LONGLONG numParam,
                               const std::string& text)
    : pdu_base(PDU_TYPE_QA_COMMAND),
      m_command(command),
      m_serial(serial),
      m_strId(questionId),
      m_numParam(numParam),
      m_strText(text) {}

BOOL pdu_qa_command::encode(CDataPackage& pkg) {
  if (!pdu_base::encode(pkg)) return FALSE;
  Stream os(pkg);
  // The command must stay the first field: NeedsAuthority reads it straight from byte 3 of the raw
  // message, before any decoding.
  os << m_command << m_serial;
  PutString(os, m_strId);
  os << m_numParam;
  PutString(os, m_strText);
  return os.IsGood() ? TRUE : FALSE;
}

BOOL pdu_qa_command::decode(CDataPackage& pkg) {
  if (!pdu_base::decode(pkg)) return FALSE;
  Stream is(pkg);
  is >> m_command >> m_serial >> m_strId >> m_numParam >> m_strText;
  return is.IsGood() ? TRUE : FALSE;
}

BOOL pdu_qa_state::encode(CDataPackage& pkg) {
  if (!pdu_base::encode(pkg)) return FALSE;
  Stream os(pkg);
  // Two DWORDs behind the 3-byte header make the 11 bytes that GetLength states.
  os << m_serial << m_duration;
  return os.IsGood() ? TRUE : FALSE;
}

BOOL pdu_qa_state::decode(CDataPackage& pkg) {
  if (!pdu_base::decode(pkg)) return FALSE;
  Stream is(pkg);
  is >> m_serial >> m_duration;
  return is.IsGood() ? TRUE : FALSE;
}

BOOL pdu_qa_zipdata::encode(CDataPackage& pkg) {
  if (!pdu_base::encode(pkg)) return FALSE;
  Stream os(pkg);
  // The compressed length is written as the caller set it, so it must equal the size of m_zipData.
  os << m_unzipLength << m_zipLength;
  if (!m_zipData.empty()) os.Write(m_zipData.data(), static_cast<DWORD>(m_zipData.size()));
  return os.IsGood() ? TRUE : FALSE;
}

BOOL pdu_qa_zipdata::decode(CDataPackage& pkg) {
  if (!pdu_base::decode(pkg)) return FALSE;
  Stream is(pkg);
  is >> m_unzipLength >> m_zipLength;
  // Checked before the lengths are used, as a message cut off here has not delivered both of them.
  if (!is.IsGood()) return FALSE;
  // The wire's count must not size anything beyond what arrived.
  if (m_zipLength > pkg.GetPackageLength()) return FALSE;
  m_zipData.resize(m_zipLength);
  if (m_zipLength != 0) is.Read(m_zipData.data(), m_zipLength);
  return is.IsGood() ? TRUE : FALSE;
}

BOOL pdu_qa_report::encode(CDataPackage& pkg) {
  if (!pdu_base::encode(pkg)) return FALSE;
  Stream os(pkg);
  os << m_maxSerial;
  return os.IsGood() ? TRUE : FALSE;
}

BOOL pdu_qa_report::decode(CDataPackage& pkg) {
  if (!pdu_base::decode(pkg)) return FALSE;
  Stream is(pkg);
  is >> m_maxSerial;
  return is.IsGood() ? TRUE : FALSE;
}
