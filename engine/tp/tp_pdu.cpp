#include "engine/tp/tp_pdu.h"

#include <algorithm>
#include <iterator>

#include "engine/base/log_wrapper.h"

namespace {

// Fixed header lengths by type, type byte included.
constexpr uint8 kFixLength[TP_PDU_TYPE_MAX + 1] = {2, 5, 5, 1, 2, 5, 5, 5, 7, 11, 3, 7, 9, 9, 8, 12};

constexpr unsigned kMaxNackEntries = 0xFF;

int StreamResult(const CTPByteStream& stream) {
  if (stream.GetResultWrite() != 0) return stream.GetResultWrite();
  return stream.GetResultRead();
}

CDataPackage* DuplicateOrNull(CDataPackage* payload) {
  return payload ? payload->DuplicatePackage() : nullptr;
}

void DestroyOwned(CDataPackage*& payload) {
  if (payload) payload->DestroyPackage();
  payload = nullptr;
}

}  // namespace

DWORD CTPPduBase::GetFixLength(uint8 type) {
  return type <= TP_PDU_TYPE_MAX ? kFixLength[type] : 0;
}

// ---- connection request ----

CTPPduConnReq::CTPPduConnReq(const std::string& multicastId)
    : CTPPduBase(TP_PDU_CONN_REQ),
      m_multicastId(multicastId),
      m_idLen(static_cast<uint8>(multicastId.size())) {
  if (m_multicastId.length() > 0xFF) {
    CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__, "m_multicastId.length()<=0xFF");
  }
  if (!IsValidFirstByte(m_multicastId)) {
    CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__, "m_multicastId.at(0)>=0x20");
  }
}

int CTPPduConnReq::Encode(CDataPackage& out) const {
  CTPByteStream os(out);
  os << m_type << m_idLen;
  // Only as many bytes as the length byte announces, so the stream never loses its framing.
  if (m_idLen) os.Write(m_multicastId.data(), m_idLen);
  return StreamResult(os);
}

int CTPPduConnReq::DecodeFixLength(CDataPackage& in) {
  CTPByteStream is(in);
  is >> m_idLen;
  return StreamResult(is);
}

// ---- connection response, disconnect request, keep-alive ----

int CTPPduConnResp::Encode(CDataPackage& out) const {
  CTPByteStream os(out);
  os << m_type << m_result;
  return StreamResult(os);
}

int CTPPduConnResp::DecodeFixLength(CDataPackage& in) {
  CTPByteStream is(in);
  is >> m_result;
  return StreamResult(is);
}

int CTPPduDisconnReq::Encode(CDataPackage& out) const {
  CTPByteStream os(out);
  os << m_type << m_reason;
  return StreamResult(os);
}

int CTPPduDisconnReq::DecodeFixLength(CDataPackage& in) {
  CTPByteStream is(in);
  is >> m_reason;
  return StreamResult(is);
}

int CTPPduKeepalive::Encode(CDataPackage& out) const {
  CTPByteStream os(out);
  os << m_type;
  return StreamResult(os);
}

// ---- data ----

CTPPduData::CTPPduData(uint8 type) : CTPPduBase(type) {
  UC_ASSERT(m_type == TP_PDU_DATA || m_type == TP_PDU_LARGE_DATA);
}

CTPPduData::CTPPduData(CDataPackage* payload, DWORD length)
    : CTPPduBase(length > 0xFF ? TP_PDU_LARGE_DATA : TP_PDU_DATA),
      m_dwLen(length),
      m_pData(DuplicateOrNull(payload)) {}

CTPPduData::~CTPPduData() {
  DestroyOwned(m_pData);
}

DWORD CTPPduData::GetFixLength() const {
  UC_ASSERT_RETURN(m_dwLen > 0, 0);
  return CTPPduBase::GetFixLength(m_type);
}

int CTPPduData::Encode(CDataPackage& out) const {
  CTPByteStream os(out);
  os << m_type;
  if (m_type == TP_PDU_DATA) {
    UC_ASSERT(m_dwLen <= 0xFF);
    os << static_cast<uint8>(m_dwLen);
  } else {
    os << m_dwLen;
  }
  if (m_pData) out.Append(m_pData->DuplicatePackage());
  return StreamResult(os);
}

int CTPPduData::DecodeFixLength(CDataPackage& in) {
  CTPByteStream is(in);
  if (m_type == TP_PDU_DATA) {
    uint8 length = 0;
    is >> length;
    m_dwLen = length;
  } else {
    is >> m_dwLen;
  }
  return StreamResult(is);
}

// ---- round-trip probes ----

int CTPPduRTT::Encode(CDataPackage& out) const {
  CTPByteStream os(out);
  os << m_type << m_dwTick;
  return StreamResult(os);
}

int CTPPduRTT::DecodeFixLength(CDataPackage& in) {
  CTPByteStream is(in);
  is >> m_dwTick;
  return StreamResult(is);
}

int CTPPduRTT2::Encode(CDataPackage& out) const {
  CTPByteStream os(out);
  os << m_type << m_dwTick << m_dwBytes;
  return StreamResult(os);
}

int CTPPduRTT2::DecodeFixLength(CDataPackage& in) {
  CTPByteStream is(in);
  is >> m_dwTick >> m_dwBytes;
  return StreamResult(is);
}

// ---- reliable UDP stream and channel data ----

CTPPduRUDPData::CTPPduRUDPData(DWORD seq, CDataPackage* payload, uint8 type)
    : CTPPduBase(type), m_dwSeq(seq), m_pData(DuplicateOrNull(payload)) {
  const DWORD length = payload ? payload->GetPackageLength() : 0;
  UC_ASSERT(length <= 0xFFFF);
  m_wLen = static_cast<uint16>(length);
}

CTPPduRUDPData::~CTPPduRUDPData() {
  DestroyOwned(m_pData);
}

void CTPPduRUDPData::EncodeStreamFields(CTPByteStream& os) const {
  os << m_type << m_dwSeq << m_wLen;
}

void CTPPduRUDPData::DecodeStreamFields(CTPByteStream& is) {
  is >> m_dwSeq >> m_wLen;
}

int CTPPduRUDPData::AppendPayload(CDataPackage& out, CTPByteStream& os) const {
  out.Append(m_pData->DuplicatePackage());
  return StreamResult(os);
}

int CTPPduRUDPData::Encode(CDataPackage& out) const {
  if (!m_pData) return 0;
  CTPByteStream os(out);
  EncodeStreamFields(os);
  return AppendPayload(out, os);
}

int CTPPduRUDPData::DecodeFixLength(CDataPackage& in) {
  CTPByteStream is(in);
  DecodeStreamFields(is);
  return StreamResult(is);
}

int CTPPduRUDPDataSplitFirst::Encode(CDataPackage& out) const {
  if (!m_pData) return 0;
  CTPByteStream os(out);
  EncodeStreamFields(os);
  os << m_dwTotalLen;
  return AppendPayload(out, os);
}

int CTPPduRUDPDataSplitFirst::DecodeFixLength(CDataPackage& in) {
  CTPByteStream is(in);
  DecodeStreamFields(is);
  is >> m_dwTotalLen;
  return StreamResult(is);
}

int CTPPduRUDPChannelData::Encode(CDataPackage& out) const {
  if (!m_pData) return 0;
  CTPByteStream os(out);
  EncodeStreamFields(os);
  os << m_byChannel;
  return AppendPayload(out, os);
}

int CTPPduRUDPChannelData::DecodeFixLength(CDataPackage& in) {
  CTPByteStream is(in);
  DecodeStreamFields(is);
  is >> m_byChannel;
  return StreamResult(is);
}

int CTPPduRUDPChannelDataSplitFirst::Encode(CDataPackage& out) const {
  if (!m_pData) return 0;
  CTPByteStream os(out);
  EncodeStreamFields(os);
  os << m_byChannel << m_dwTotalLen;
  return AppendPayload(out, os);
}

int CTPPduRUDPChannelDataSplitFirst::DecodeFixLength(CDataPackage& in) {
  CTPByteStream is(in);
  DecodeStreamFields(is);
  is >> m_byChannel >> m_dwTotalLen;
  return StreamResult(is);
}

// ---- missing-number list and acknowledgement ----

CTPPduNACK::CTPPduNACK(const SeqList& seqs, uint8 channel, uint8 copy)
    : CTPPduBase(TP_PDU_NACK),
      m_byChannel(channel),
      m_byCount(static_cast<uint8>(seqs.size() > kMaxNackEntries ? kMaxNackEntries : seqs.size())),
      m_seqs(copy ? new SeqList(seqs) : &seqs),
      m_bOwnList(copy != 0) {}

CTPPduNACK::~CTPPduNACK() {
  if (m_bOwnList) delete m_seqs;
}

int CTPPduNACK::Encode(CDataPackage& out) const {
  CTPByteStream os(out);
  os << m_type << m_byChannel;
  if (m_type == TP_PDU_ACK) {
    os << m_dwSeq << m_byFlag;
    return StreamResult(os);
  }
  // Counted from the list as it is now, so count and entries always agree; a longer list
  // gives only its last entries, in list order.
  const size_t count = m_seqs ? std::min<size_t>(m_seqs->size(), kMaxNackEntries) : 0;
  os << static_cast<uint8>(count);
  if (count) {
    auto it = m_seqs->begin();
    std::advance(it, m_seqs->size() - count);
    for (; it != m_seqs->end(); ++it) os << *it;
  }
  return StreamResult(os);
}

int CTPPduNACK::DecodeFixLength(CDataPackage& in) {
  CTPByteStream is(in);
  is >> m_byChannel;
  if (m_type == TP_PDU_NACK) {
    is >> m_byCount;
  } else {
    is >> m_dwSeq >> m_byFlag;
  }
  return StreamResult(is);
}

int CTPPduNACK::DecodeOther(CDataPackage& in) {
  if (m_type != TP_PDU_NACK || m_byCount == 0) return 0;
  UC_ASSERT(!m_seqs);
  SeqList* seqs = new SeqList;
  CTPByteStream is(in);
  for (unsigned i = 0; i < m_byCount && is.GetResultRead() == 0; ++i) {
    DWORD seq = 0;
    is >> seq;
    if (is.GetResultRead() == 0) seqs->push_back(seq);
  }
  if (m_bOwnList) delete m_seqs;
  m_seqs = seqs;
  m_bOwnList = true;
  return StreamResult(is);
}
