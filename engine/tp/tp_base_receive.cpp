// CTPBase, receiving: gathers what the lower transport delivers, cuts it into TP messages and
// answers the control messages among them.
#include "engine/tp/tp_base.h"

#include <algorithm>

#include "engine/base/log_wrapper.h"
#include "engine/base/tick_count.h"
#include "engine/net/msg_del.h"
#include "engine/net/net_address.h"
#include "engine/net/net_result_codes.h"
#include "engine/tp/tp_base_shared.h"
#include "engine/tp/tp_pdu.h"

using tp_base::NewPdu;

namespace {

// Received blocks this long over shared memory are linked rather than copied.
constexpr DWORD kShareMin = 1024;
// Size of the blocks that copied received bytes are gathered in.
constexpr DWORD kSpareSize = 16384;

}  // namespace

// ---- receiving ----

void CTPBase::OnReceive(CDataPackage& data, ITransport* lower) {
  TP_ASSERT_THREAD(GetBindThread());
  // Any bytes count as a sign of life, even part of a message.
  m_dwLastRecvTime = Now();
  m_dwRecvTotal += data.GetPackageLength();
  // A single block marked DONT_DELETE is lent for this call only and can be parsed in place. A
  // chain goes through AppendReceived, which copies its lent blocks whatever their size.
  if (!data.GetNext() && OS_BIT_ENABLED(data.GetFlag(), CDataPackage::DONT_DELETE)) {
    ReceiveLent(data, lower);
    return;
  }
  if (!AppendReceived(data)) return OnNoMemory(lower);
  ParseReceived(lower);
}

bool CTPBase::AppendReceived(CDataPackage& data) {
  for (const CDataPackage* p = &data; p; p = p->GetNext()) {
    const DWORD length = p->GetTopLevelLength();
    if (length == 0) continue;
    // A 4096-byte block of shared memory is linked as it is; one of 200 bytes is copied, so that
    // many small deliveries don't each pin a block of their own.
    if (OS_BIT_DISABLED(p->GetFlag(), CDataPackage::DONT_DELETE) && length >= kShareMin) {
      CDataPackage* dup = p->DuplicateTopLevel();
      if (m_recvBuffer) {
        m_recvBuffer->Append(dup);
      } else {
        m_recvBuffer = dup;
      }
    } else if (!CopyReceived(p->GetTopLevelReadPtr(), length)) {
      return false;
    }
  }
  return true;
}

bool CTPBase::CopyReceived(const char* bytes, DWORD length) {
  while (length != 0) {
    if (!m_recvSpare || m_recvSpare->GetTopLevelSpace() == 0) {
      if (m_recvSpare) m_recvSpare->DestroyPackage();
      // At least as large as what is left to copy, so the remainder fits in one window.
      m_recvSpare = NewPdu(std::max(kSpareSize, length));
      // No room in a new block means its memory could not be had.
      if (m_recvSpare->GetTopLevelSpace() == 0) return false;
    }
    const DWORD n = std::min(length, m_recvSpare->GetTopLevelSpace());
    // Taken before Write moves the write position; this address tells whether the new bytes
    // continue the last window.
    char* at = m_recvSpare->GetTopLevelWritePtr();
    m_recvSpare->Write(bytes, n);

    CDataPackage* last = m_recvBuffer;
    while (last && last->GetNext()) last = last->GetNext();
    // Two deliveries of 10 bytes thus end up as one window of 20. A linked block in between breaks
    // the run, and a new window is started.
    if (last && last->GetTopLevelWritePtr() == at && last->GetTopLevelSpace() >= n) {
      // The buffer's last window ends where these bytes begin: it just grows over them.
      last->AdvanceTopLevelWritePtr(n);
    } else {
      // The spare's read position still stands at the start of the new bytes, so the duplicate
      // covers exactly those n. It may move past them only afterwards.
      CDataPackage* window = m_recvSpare->DuplicateTopLevel();
      if (last) {
        last->Append(window);
      } else {
        m_recvBuffer = window;
      }
    }
    m_recvSpare->AdvanceTopLevelReadPtr(n);
    bytes += n;
    length -= n;
  }
  return true;
}

DWORD CTPBase::PendingNeed() const {
  // Unknown for bytes kept after a connection request, and a request is taken with all that
  // follows it (it may move the connection).
  if (m_recvPduType == 0xFF || m_recvPduType == TP_PDU_CONN_REQ) return 0;
  const DWORD buffered = m_recvBuffer->GetPackageLength();
  // m_recvPduLen includes the type byte, which has already been read, hence the 1 less. Once a
  // length is decoded the header is gone too, and only the body counts: 3000 announced with 2500
  // buffered leaves 500.
  const DWORD wanted = m_recvDataLen != 0 ? m_recvDataLen : m_recvPduLen - 1;
  return wanted > buffered ? wanted - buffered : 0;
}

void CTPBase::ReceiveLent(CDataPackage& data, ITransport* lower) {
  const char* at = data.GetTopLevelReadPtr();
  DWORD left = data.GetTopLevelLength();
  // The message left unfinished by earlier deliveries is completed first; only its own bytes
  // are copied.
  while (left != 0 && m_recvBuffer) {
    const DWORD need = PendingNeed();
    // With 500 bytes lacking and 1400 delivered, 500 are copied to complete the message and the
    // other 900 can be parsed in place. If only the header was completed, the next round asks for
    // the body.
    const DWORD n = need == 0 ? left : std::min(need, left);
    if (!CopyReceived(at, n)) return OnNoMemory(lower);
    at += n;
    left -= n;
    if (!ParseReceived(lower)) {
      // Stopped (a request taken, the link ended or moved): the rest waits as it would have.
      if (left != 0 && m_status != CS_IDLE && !CopyReceived(at, left)) OnNoMemory(lower);
      return;
    }
  }
  if (left == 0) return;
  // The messages that lie whole in the rest go to the user straight from the lent memory.
  CDataPackage window(left, at, CDataPackage::DONT_DELETE, left);
  // The window lives on this stack frame. m_bRecvBorrowed keeps DropRecvBuffer from destroying it,
  // and AdoptBorrowedRest must detach it before the function returns.
  m_recvBuffer = &window;
  m_bRecvBorrowed = true;
  ParseReceived(lower);
  if (!AdoptBorrowedRest()) OnNoMemory(lower);
}

void CTPBase::OnNoMemory(ITransport* lower) {
  LOG_THIS_ERROR("no memory for received data");
  // With bytes lost, the next message boundary can't be found again, so the connection ends
  // instead of going on.
  DropRecvBuffer();
  ResetParseState();
  OnDisconnect(RV_ERROR_NO_MEMORY, lower);
}

bool CTPBase::AdoptBorrowedRest() {
  // TakeConnReq may have copied the rest already during the parse; a second call then does
  // nothing.
  if (!m_bRecvBorrowed) return true;
  CDataPackage* borrowed = m_recvBuffer;
  // Detached before copying, because CopyReceived appends to m_recvBuffer and would otherwise link
  // its window behind the borrowed one.
  m_recvBuffer = nullptr;
  m_bRecvBorrowed = false;
  if (!borrowed || borrowed->GetTopLevelLength() == 0 || m_status == CS_IDLE) return true;
  return CopyReceived(borrowed->GetTopLevelReadPtr(), borrowed->GetTopLevelLength());
}

void CTPBase::DropRecvBuffer() {
  if (m_recvBuffer && !m_bRecvBorrowed) m_recvBuffer->DestroyPackage();
  m_recvBuffer = nullptr;
  m_bRecvBorrowed = false;
}

void CTPBase::TrimRecvBuffer() {
  if (m_recvBuffer) m_recvBuffer = m_recvBuffer->ReclaimGarbage();
}

void CTPBase::ResetParseState() {
  m_recvPduLen = 1;
  m_recvDataLen = 0;
  m_recvPduType = 0xFF;
}

int CTPBase::GetPduType() {
  uint8 type = 0xFF;
  m_recvBuffer->Read(&type, 1);
  m_recvPduType = type;
  m_recvPduLen = CTPPduBase::GetFixLength(type);
  // Refusing the types above the maximum also keeps a received 0xFF apart from the same value used
  // as the mark for no type read yet.
  if (type > TP_PDU_TYPE_MAX) {
    LOG_THIS_ERROR("invalid pdu type=" << static_cast<unsigned>(type));
    return RV_ERROR_FAILURE;
  }
  return 0;
}

void CTPBase::OnInvalidPdu(ITransport* lower) {
  CNetAddress peer;
  if (m_lowerTransport) m_lowerTransport->GetOption(TP_OPT_TRANSPORT_PEER_ADDR, &peer);
  // Logged before the reset below, which wipes the type and length shown here.
  LOG_THIS_ERROR("Invalid PDU type, byType=" << static_cast<unsigned>(m_recvPduType)
                                             << ", status=" << m_status << ", dwDataLen=" << m_recvDataLen
                                             << ", peer addr=" << peer.GetWholeAddress(false, 0));
  DropRecvBuffer();
  ResetParseState();
  OnDisconnect(RV_ERROR_CHECK_FAILED, lower);
}

CTPBase::RecvStep CTPBase::CurrentRecvStep() const {
  // The step is derived from two fields, so a parse can stop after any delivery and resume at the
  // right place. A body of length 0 never reaches RECV_BODY: ParseHeader finishes such a message
  // itself.
  if (m_recvPduType == 0xFF) return RECV_TYPE;
  // Types 0, 4 and 5 keep their decoded length across deliveries.
  return m_recvDataLen != 0 ? RECV_BODY : RECV_HEADER;
}

bool CTPBase::ParseReceived(ITransport* lower) {
  // Remembered so that TakeData can tell whether a callback moved the connection, after which this
  // thread must leave the buffer alone.
  CThreadWrapper* const thread = GetBindThread();
  while (m_recvBuffer) {
    RecvResult rv = RECV_NEXT;
    switch (CurrentRecvStep()) {
      case RECV_TYPE:
        rv = ParseType(lower);
        break;
      case RECV_HEADER:
        rv = ParseHeader(lower, thread);
        break;
      case RECV_BODY:
        rv = ParseBody(lower, thread);
        break;
    }
    if (rv != RECV_NEXT) return rv == RECV_WAIT;
  }
  return true;
}

CTPBase::RecvResult CTPBase::InvalidReceived(ITransport* lower) {
  OnInvalidPdu(lower);
  return RECV_STOP;
}

CTPBase::RecvResult CTPBase::ParseType(ITransport* lower) {
  // Removes what earlier messages consumed; a null buffer afterwards means there is no type byte
  // to read.
  TrimRecvBuffer();
  if (!m_recvBuffer) return RECV_WAIT;
  if (GetPduType() != 0) {
    DropRecvBuffer();
    ResetParseState();
    OnDisconnect(RV_ERROR_CHECK_FAILED, lower);
    return RECV_STOP;
  }
  return RECV_NEXT;
}

CTPBase::RecvResult CTPBase::ParseHeader(ITransport* lower, CThreadWrapper* thread) {
  // Nothing of the header is consumed until all of it is there, so waiting needs no undo.
  if (m_recvBuffer->GetPackageLength() < m_recvPduLen - 1) return RECV_WAIT;
  switch (m_recvPduType) {
    case TP_PDU_CONN_REQ: {
      if (!m_bServer) return InvalidReceived(lower);
      CTPPduConnReq req;
      req.DecodeFixLength(*m_recvBuffer);
      m_recvDataLen = req.GetIdLength();
      return TakeConnReq(lower);
    }
    case TP_PDU_CONN_RESP: {
      if (m_bServer) return InvalidReceived(lower);
      CTPPduConnResp resp;
      resp.DecodeFixLength(*m_recvBuffer);
      // Reset before the handler runs, since nothing more is decoded; the next message starts at
      // its type byte whatever the handler does.
      ResetParseState();
      OnRecvConnResp();
      return m_status == CS_IDLE ? RECV_STOP : RECV_NEXT;
    }
    case TP_PDU_DISCONN_REQ:
      // The handler still decodes the reason from the buffer, so the parse state is reset after
      // it. Bytes behind a disconnect request are not parsed in this run.
      OnRecvDisconn();
      ResetParseState();
      TrimRecvBuffer();
      return RECV_STOP;
    case TP_PDU_KEEPALIVE:
      // The arrival itself has already refreshed m_dwLastRecvTime, which is what the link-loss
      // check looks at.
      OnRecvKeepAlive();
      ResetParseState();
      return RECV_NEXT;
    case TP_PDU_DATA:
    case TP_PDU_LARGE_DATA: {
      if (m_status != CS_OPEN) return InvalidReceived(lower);
      CTPPduData header(m_recvPduType);
      header.DecodeFixLength(*m_recvBuffer);
      m_recvDataLen = header.GetDataLength();
      // Checked before any of the body is gathered, so an excessive length never makes the buffer
      // grow. By default a message of exactly 16777216 bytes still passes.
      if (m_recvDataLen > GetMaxRecvMessageSize()) {
        LOG_THIS_ERROR("data length above the limit=" << GetMaxRecvMessageSize());
        return InvalidReceived(lower);
      }
      return TakeData(lower, thread);
    }
    case TP_PDU_RTT_REQ:
    case TP_PDU_RTT_RESP:
      // OnRecvRTT reads m_recvPduType to tell request from answer, so the reset has to follow it.
      OnRecvRTT();
      ResetParseState();
      return RECV_NEXT;
    case TP_PDU_RTT2_REQ:
    case TP_PDU_RTT2_RESP:
      OnRecvRTT2(m_recvPduType, m_recvBuffer);
      ResetParseState();
      return RECV_NEXT;
    default:
      return InvalidReceived(lower);
  }
}

CTPBase::RecvResult CTPBase::ParseBody(ITransport* lower, CThreadWrapper* thread) {
  switch (m_recvPduType) {
    case TP_PDU_CONN_REQ:
      return m_bServer ? TakeConnReq(lower) : InvalidReceived(lower);
    case TP_PDU_DATA:
    case TP_PDU_LARGE_DATA:
      // The status may have changed since the header was taken in an earlier delivery, so it is
      // checked again.
      return m_status == CS_OPEN ? TakeData(lower, thread) : InvalidReceived(lower);
    default:
      return InvalidReceived(lower);
  }
}

CTPBase::RecvResult CTPBase::TakeConnReq(ITransport* lower) {
  // The decoded length stays set while waiting, which brings the next delivery back here through
  // ParseBody.
  if (m_recvBuffer->GetPackageLength() < m_recvDataLen) return RECV_WAIT;
  if (m_recvDataLen != 0) {
    std::string id(m_recvDataLen, '\0');
    // Read in any status, because the text must leave the stream even when it is not used.
    m_recvBuffer->Read(id.data(), m_recvDataLen);
    // Once the handshake is done the group text is fixed; a repeated request changes nothing.
    if (m_status == CS_CONNECTED) m_multicastId = id;
  }
  // OnRecvConnReq returns nothing; its outcome is seen by comparing the status before and after.
  const DWORD before = m_status;
  ResetParseState();
  TrimRecvBuffer();
  // An accepted request may move the connection: what follows it must be its own by then.
  if (!AdoptBorrowedRest()) return InvalidReceived(lower);
  OnRecvConnReq();
  // An accepted request may move the connection to another thread: the rest waits.
  return m_status != before || m_status == CS_IDLE ? RECV_STOP : RECV_NEXT;
}

CTPBase::RecvResult CTPBase::TakeData(ITransport* lower, CThreadWrapper* thread) {
  if (m_recvBuffer->GetPackageLength() < m_recvDataLen) return RECV_WAIT;
  DeliverData(lower);
  // The user may have disconnected or moved the connection from its OnReceive.
  return m_status != CS_OPEN || GetBindThread() != thread ? RECV_STOP : RECV_NEXT;
}

void CTPBase::DeliverData(ITransport*) {
  // Saved first, as the reset sets m_recvDataLen to 0. Resetting before the sink is called leaves
  // the parser at a message start even if the callback disconnects or moves the connection.
  const DWORD length = m_recvDataLen;
  ResetParseState();
  if (length == 0) return;  // an empty data message carries nothing to hand on
  TrimRecvBuffer();
  if (!m_sink) {
    LOG_THIS_WARN("can't get the sink,discard data, len =" << length);
    // The payload is skipped even without a sink, or its bytes would be read as the next message
    // type.
    m_recvBuffer->AdvancePackageReadPtr(length);
    return;
  }
  if (m_bRecvBorrowed) {
    // Valid for the call only, like every package a transport hands on.
    CDataPackage payload(length, m_recvBuffer->GetTopLevelReadPtr(), CDataPackage::DONT_DELETE, length);
    // Stepped over before the callback, so the buffer already stands at the next message when user
    // code runs.
    m_recvBuffer->AdvanceTopLevelReadPtr(length);
    m_sink->OnReceive(payload, this);
    return;
  }
  CDataPackage* payload = m_recvBuffer;
  // With 700 bytes buffered and a length of 500, payload keeps the first 500 and m_recvBuffer the
  // other 200. After the split, dropping m_recvBuffer during the callback can't free the payload
  // being read.
  m_recvBuffer = payload->Disjoint(length);
  m_sink->OnReceive(*payload, this);
  payload->DestroyPackage();
}

// ---- received control messages ----

void CTPBase::OnRecvDisconn() {
  CTPPduDisconnReq req;
  req.DecodeFixLength(*m_recvBuffer);
  LOG_THIS_INFO("reason=" << req.GetReason());
  m_timer.Cancel();
  OnDisconnect(req.GetReason(), m_lowerTransport.Get());
}

void CTPBase::OnRecvRTT() {
  CTPPduRTT rtt(m_recvPduType);
  rtt.DecodeFixLength(*m_recvBuffer);
  if (m_recvPduType == TP_PDU_RTT_REQ) {
    // Only the type changes; the requester's tick goes back as it came.
    rtt.SetType(TP_PDU_RTT_RESP);
    CDataPackage* out = NewPdu(CTPPduBase::GetFixLength(TP_PDU_RTT_RESP));
    rtt.Encode(*out);
    QueueAndFlush(out);
    return;
  }
  if (TakeRTTSample(Now() - rtt.GetTick())) LOG_THIS_INFO("dwCurrentRTT=" << m_dwCurrentRTT);
}

bool CTPBase::TakeRTTSample(DWORD sample) {
  // With a current value of 50, samples from 30 to 50 are ignored, while 29 and 51 are taken: any
  // rise counts at once, a fall only beyond 20 ms.
  if (sample <= m_dwCurrentRTT && sample + 20 >= m_dwCurrentRTT) return false;
  m_dwCurrentRTT = sample;
  return true;
}

uint8 CTPBase::LossPercent(DWORD sent, DWORD arrived) {
  // 800 sent and 600 arrived give 25; fractions are cut off. The comparison also keeps a sent
  // count of 0 from being divided by.
  return sent > arrived ? static_cast<uint8>(static_cast<float>(sent - arrived) / sent * 100.0f) : 0;
}

void CTPBase::OnRecvRTT2(unsigned char type, CDataPackage* buffer) {
  CTPPduRTT2 rtt(type);
  rtt.DecodeFixLength(*buffer);
  if (type == TP_PDU_RTT2_REQ) {
    CDataPackage* out = NewPdu(CTPPduBase::GetFixLength(TP_PDU_RTT2_RESP));
    // OnReceive adds a delivery to the total before parsing it, so the count returned includes the
    // request itself.
    CTPPduRTT2(rtt.GetTick(), m_dwRecvTotal, TP_PDU_RTT2_RESP).Encode(*out);
    QueueAndFlush(out);
    return;
  }
  const DWORD peer = rtt.GetBytes();
  const DWORD sample = Now() - rtt.GetTick();
  const DWORD distance = sample > m_dwCurrentRTT ? sample - m_dwCurrentRTT : m_dwCurrentRTT - sample;
  // An answer whose round trip is far from the current value leaves both rates as they were: at a
  // current value of 80, samples from 30 to 130 are used.
  if (distance <= 50) {
    m_byLossRate = LossPercent(m_dwSendTotal, peer);
    // Covers only the span since the last answer. Totals going from 4000 to 5000 here and from
    // 3950 to 4700 at the peer mean 750 of 1000 arrived, so 25 percent.
    m_byRecentLossRate = LossPercent(m_dwSendTotal - m_dwLastSendSample, peer - m_dwLastPeerRecv);
  }
  // Moved on even when the rates were skipped, so the next span starts at this answer.
  // OnKeepAliveTimer also compares against this mark to detect new traffic.
  m_dwLastSendSample = m_dwSendTotal;
  m_dwLastPeerRecv = peer;
}
