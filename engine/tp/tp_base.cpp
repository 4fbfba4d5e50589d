#include "engine/tp/tp_base.h"

#include <algorithm>

#include "engine/base/log_wrapper.h"
#include "engine/base/tick_count.h"
#include "engine/net/msg_del.h"
#include "engine/net/net_address.h"
#include "engine/net/net_result_codes.h"
#include "engine/tp/tp_pdu.h"

std::atomic<DWORD> CTPBase::s_maxRecvMessage{CTPBase::kDefaultMaxRecvMessage};

namespace {

// Received blocks this long over shared memory are linked rather than copied.
constexpr DWORD kShareMin = 1024;
// Size of the blocks that copied received bytes are gathered in.
constexpr DWORD kSpareSize = 16384;

constexpr DWORD kUnlimited = 0xFFFFFFFF;

#define TP_ASSERT_THREAD(thread)                                                  \
  do {                                                                            \
    if (!IsEqualCurrentThread((thread)->GetId()))                                 \
      CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__,        \
                                  "IsEqualCurrentThread(m_bindThread->GetId())"); \
  } while (0)

CDataPackage* NewPdu(DWORD size) {
  return new CDataPackage(size, nullptr, CDataPackage::DUPLICATED);
}

}  // namespace

CTPBase::CTPBase(CThreadWrapper* bindThread, const std::string& multicastId, unsigned char isServer)
    : m_multicastId(multicastId),
      m_bindThread(bindThread),
      m_bServer(isServer != 0),
      m_dwNextReportTime(Now() + kReportIntervalMs) {}

CTPBase::~CTPBase() {
  CTPBase::Reset();
}

DWORD CTPBase::Now() {
  return get_tick_count();
}

DWORD CTPBase::AddReference() {
  return CReferenceControlTimerDeleteT<CMutexWrapper>::AddReference();
}

DWORD CTPBase::ReleaseReference() {
  return CReferenceControlTimerDeleteT<CMutexWrapper>::ReleaseReference();
}

void CTPBase::OnReferenceDestory() {
  CThreadWrapper* owner = GetBindThread();
  if (owner && !IsEqualCurrentThread(owner->GetId())) {
    (new CMsgDelT<CTPBase>(this))->Launch(owner);
    return;
  }
  CReferenceControlTimerDeleteT<CMutexWrapper>::OnReferenceDestory();
}

int CTPBase::OpenWithSink(ITransportSink* sink) {
  m_sink = sink;
  return 0;
}

// ---- sending ----

int CTPBase::SendData(CDataPackage& data) {
  TP_ASSERT_THREAD(GetBindThread());
  if (m_status != CS_OPEN) return RV_ERROR_CHECK_FAILED;
  const DWORD length = data.GetPackageLength();
  if (length == 0) return 0;

  int rv = SendData_i();
  if (rv != 0) {
    m_bNeedOnSend = true;
    return rv;
  }
  // The header is encoded alone and the block linked behind it: the payload is shared, not copied.
  CTPPduData header(nullptr, length);
  CDataPackage* out = NewPdu(header.GetFixLength());
  header.Encode(*out);
  out->Append(data.DuplicatePackage());
  m_sendBuffer = out;
  data.AdvancePackageReadPtr(length);
  SendData_i();
  return 0;
}

int CTPBase::SendDataByUDP(CDataPackage&, DataFlag, int, unsigned char) {
  return RV_ERROR_NOT_IMPLEMENTED;
}

int CTPBase::SendData_i() {
  if (!m_sendBuffer) return 0;
  if (m_dwBudget == 0) return RV_ERROR_WOULD_BLOCK;
  if (!m_lowerTransport) return RV_ERROR_CHECK_FAILED;

  // The lower transport leaves a package it sent whole untouched; on 10013 the package holds
  // exactly the bytes it did not take.
  const DWORD pending = m_sendBuffer->GetPackageLength();
  DWORD taken = 0;
  int rv = 0;
  if (m_dwBudget == kUnlimited || m_dwBudget >= pending) {
    rv = m_lowerTransport->SendData(*m_sendBuffer);
    taken = rv == 0 ? pending : pending - m_sendBuffer->GetPackageLength();
    if (rv == 0) {
      m_sendBuffer->DestroyPackage();
      m_sendBuffer = nullptr;
    } else {
      m_sendBuffer = m_sendBuffer->ReclaimGarbage();
    }
  } else {
    CDataPackage* rest = m_sendBuffer->Disjoint(m_dwBudget);
    rv = m_lowerTransport->SendData(*m_sendBuffer);
    taken = rv == 0 ? m_dwBudget : m_dwBudget - m_sendBuffer->GetPackageLength();
    if (rv == 0) {
      m_sendBuffer->DestroyPackage();
      m_sendBuffer = rest;
      rv = RV_ERROR_WOULD_BLOCK;
    } else {
      CDataPackage* first = m_sendBuffer->ReclaimGarbage();
      if (first) {
        first->Append(rest);
      } else {
        first = rest;
      }
      m_sendBuffer = first;
    }
  }
  m_dwSendTotal += taken;
  if (m_dwBudget != kUnlimited) m_dwBudget -= taken;
  m_dwLastSendTime = Now();
  return rv;
}

int CTPBase::SendDirect(CDataPackage& pdu) {
  if (!m_lowerTransport) return RV_ERROR_CHECK_FAILED;
  const DWORD length = pdu.GetPackageLength();
  int rv = m_lowerTransport->SendData(pdu);
  if (rv == 0) {
    m_dwSendTotal += length;
    return 0;
  }
  const DWORD left = rv == RV_ERROR_WOULD_BLOCK ? pdu.GetPackageLength() : length;
  m_dwSendTotal += length - left;
  if (left != 0 && left != length) {
    // Part of the message is on the wire: the rest must follow before anything else.
    CDataPackage* rest = pdu.DuplicatePackage();
    if (m_sendBuffer) rest->Append(m_sendBuffer);
    m_sendBuffer = rest;
    rv = 0;
  }
  return rv;
}

void CTPBase::QueueAndFlush(CDataPackage* pdu) {
  if (m_sendBuffer) {
    m_sendBuffer->Append(pdu);
  } else {
    m_sendBuffer = pdu;
  }
  SendData_i();
}

void CTPBase::OnSend(ITransport*) {
  LOG_THIS_INFO("m_sink=" << static_cast<const void*>(m_sink));
  // Writable again: the pending bytes go first. A handshake under way stays as it is.
  int rv = SendData_i();
  if (m_sink && rv != RV_ERROR_WOULD_BLOCK) {
    m_bNeedOnSend = false;
    m_sink->OnSend(this);
  }
}

int CTPBase::SendKeepAlive() {
  if (m_status != CS_OPEN || m_sendBuffer) return RV_ERROR_WRONG_STATE;
  CDataPackage out(CTPPduBase::GetFixLength(TP_PDU_KEEPALIVE));
  CTPPduKeepalive().Encode(out);
  int rv = SendDirect(out);
  if (rv == 0) m_dwLastSendTime = Now();
  return rv;
}

int CTPBase::SendRTT() {
  if (m_status != CS_OPEN || m_sendBuffer) return RV_ERROR_WRONG_STATE;
  CDataPackage out(CTPPduBase::GetFixLength(TP_PDU_RTT_REQ));
  CTPPduRTT(static_cast<DWORD>(Now())).Encode(out);
  return SendDirect(out);
}

int CTPBase::SendRTT2() {
  if (m_status != CS_OPEN) return RV_ERROR_WRONG_STATE;
  CDataPackage* out = NewPdu(CTPPduBase::GetFixLength(TP_PDU_RTT2_REQ));
  CTPPduRTT2(Now(), m_dwSendTotal, TP_PDU_RTT2_REQ).Encode(*out);
  QueueAndFlush(out);
  return 0;
}

int CTPBase::SendDisconn(int reason) {
  if (m_status != CS_OPEN) return RV_ERROR_WRONG_STATE;
  SendData_i();
  CDataPackage* out = NewPdu(CTPPduBase::GetFixLength(TP_PDU_DISCONN_REQ));
  CTPPduDisconnReq(reason).Encode(*out);
  QueueAndFlush(out);
  return 0;
}

int CTPBase::Disconnect(int reason) {
  LOG_THIS_INFO("aReason = " << reason << "m_status =" << m_status);
  m_timer.Cancel();
  m_bwTimer.Cancel();
  int rv = 0;
  if (m_lowerTransport) {
    SendDisconn(reason);
    rv = m_lowerTransport->Disconnect(reason);
  }
  m_status = CS_IDLE;
  m_sink = nullptr;
  return rv;
}

void CTPBase::Reset() {
  m_bwTimer.Cancel();
  m_timer.Cancel();
  if (m_lowerTransport) {
    m_lowerTransport->Disconnect(0);
    m_lowerTransport = nullptr;
  }
  DropRecvBuffer();
  if (m_sendBuffer) m_sendBuffer->DestroyPackage();
  if (m_recvSpare) m_recvSpare->DestroyPackage();
  m_sendBuffer = m_recvSpare = nullptr;
}

// ---- options ----

int CTPBase::SetOption(unsigned int option, void* value) {
  switch (option) {
    case TP_OPT_BIND_THREAD:
      return SetBindThreadOption(value);
    case TP_OPT_KEEPALIVE_INTERVAL:
      return SetKeepAliveOption(value);
    case TP_OPT_BANDWIDTH:
      return SetBandwidthOption(value);
    case TP_OPT_RTT2_ENABLE:
      UC_ASSERT_RETURN(value, RV_ERROR_INVALID_ARG);
      m_bRTT2 = *static_cast<uint8*>(value) != 0;
      return 0;
    default:
      if (!m_lowerTransport) return RV_ERROR_CHECK_FAILED;
      return m_lowerTransport->SetOption(option, value);
  }
}

int CTPBase::GetOption(unsigned int option, void* value) {
  switch (option) {
    case TP_OPT_TRANSPORT_TYPE:
      UC_ASSERT_RETURN(value, RV_ERROR_INVALID_ARG);
      *static_cast<DWORD*>(value) = m_connType;
      return 0;
    case TP_OPT_KEEPALIVE_INTERVAL:
      UC_ASSERT_RETURN(value, RV_ERROR_INVALID_ARG);
      *static_cast<uint16*>(value) = static_cast<uint16>(m_keepAliveInterval / 1000);
      return 0;
    case TP_OPT_LB_STRATEGY:
      UC_ASSERT_RETURN(value, RV_ERROR_INVALID_ARG);
      *static_cast<DWORD*>(value) = GetLBStrategy();
      return 0;
    case TP_OPT_MULTICAST_ID:
      UC_ASSERT_RETURN(value, RV_ERROR_INVALID_ARG);
      *static_cast<std::string*>(value) = m_multicastId;
      return 0;
    case TP_OPT_RTT:
      UC_ASSERT_RETURN(value, RV_ERROR_INVALID_ARG);
      *static_cast<DWORD*>(value) = m_dwCurrentRTT;
      return 0;
    case TP_OPT_RESERVED_1025:
      return RV_ERROR_NOT_IMPLEMENTED;
    case TP_OPT_SEND_TOTAL:
      UC_ASSERT_RETURN(value, RV_ERROR_INVALID_ARG);
      *static_cast<DWORD*>(value) = m_dwSendTotal;
      return 0;
    case TP_OPT_LOSS_RATE:
    case TP_OPT_RECENT_LOSS_RATE:
      if (!m_bRTT2) return RV_ERROR_WRONG_STATE;
      UC_ASSERT_RETURN(value, RV_ERROR_INVALID_ARG);
      *static_cast<DWORD*>(value) = option == TP_OPT_LOSS_RATE ? m_byLossRate : m_byRecentLossRate;
      return 0;
    default:
      if (!m_lowerTransport) return RV_ERROR_CHECK_FAILED;
      return m_lowerTransport->GetOption(option, value);
  }
}

int CTPBase::SetKeepAliveOption(void* value) {
  UC_ASSERT_RETURN(value, RV_ERROR_INVALID_ARG);
  const uint16 seconds = *static_cast<uint16*>(value);
  // The interval is held in 16-bit milliseconds.
  if (seconds == 0 || seconds > 65) {
    LOG_THIS_WARN("keepalive interval refused, seconds=" << seconds);
    return RV_ERROR_INVALID_ARG;
  }
  m_keepAliveInterval = static_cast<uint16>(seconds * 1000);
  LOG_THIS_INFO("new keepalive interval=" << seconds);
  if (m_status == CS_CONNECTED) ScheduleKeepAlive();
  return 0;
}

int CTPBase::SetBandwidthOption(void* value) {
  UC_ASSERT_RETURN(value, RV_ERROR_INVALID_ARG);
  const DWORD bandwidth = *static_cast<DWORD*>(value);
  CThreadWrapper* thread = GetBindThread();
  if (!IsEqualCurrentThread(thread->GetId())) {
    IMsgQueue* queue = thread->GetMsgQueue();
    UC_ASSERT_RETURN(queue, RV_ERROR_NULL_OBJECT);
    return queue->Post(new CTPSetBWMsg(bandwidth, this), static_cast<IMsgQueue::MsgPriority>(1));
  }
  m_dwBandwidth = m_dwBudget = bandwidth;
  if (bandwidth == kUnlimited) {
    m_bwTimer.Cancel();
  } else {
    m_bwTimer.Schedule(this, CTimeValueWrapper(1, 0), 0);
  }
  // Bytes held back by the old budget may go now.
  OnBandwidthTimer();
  return 0;
}

int CTPBase::SetBindThreadOption(void* value) {
  UC_ASSERT_RETURN(value, RV_ERROR_INVALID_ARG);
  if (m_status != CS_OPEN) {
    LOG_THIS_WARN("status is not OK! status=" << m_status);
    return RV_ERROR_WRONG_STATE;
  }
  CBindThreadOptParam* param = static_cast<CBindThreadOptParam*>(value);
  if (param->m_thread && param->m_thread != GetBindThread()) {
    m_bindThread.store(param->m_thread, std::memory_order_release);
    // Both timers belong to the old thread's queue; the new thread starts them again.
    m_timer.Cancel();
    m_timer.Reset();
    m_bwTimer.Cancel();
    m_bwTimer.Reset();
    param->AddMsg(new CTPScheduleTimerMsg(this));
  }
  if (!m_lowerTransport) return RV_ERROR_CHECK_FAILED;
  return m_lowerTransport->SetOption(TP_OPT_BIND_THREAD, param);
}

int CTPBase::BindNetworkThread(CBindThreadOptParam& param) {
  m_bindThread.store(param.m_thread, std::memory_order_release);
  if (!m_lowerTransport) return RV_ERROR_CHECK_FAILED;
  return m_lowerTransport->SetOption(TP_OPT_BIND_THREAD, &param);
}

// ---- timers ----

int CTPBase::ScheduleKeepAlive() {
  return m_timer.Schedule(this, CTimeValueWrapper(m_keepAliveInterval / 1000, 0), 0);
}

void CTPBase::OnKeepAliveTimer() {
  const DWORD now = Now();
  if (m_bRTT2) {
    if (m_dwLastSendSample != m_dwSendTotal) {
      SendRTT2();
    } else if (now - m_dwLastSendTime >= m_keepAliveInterval) {
      SendRTT();
    }
  } else if (now - m_dwLastSendTime >= m_keepAliveInterval) {
    SendKeepAlive();
  }

  ReportTraffic(now);

  const DWORD silence = now - m_dwLastRecvTime;
  if (silence >= kLinkLossMs) {
    LOG_THIS_WARN("dwCurrent - m_dwLastRecvTime = " << silence);
    EndSilentLink();
  }
}

void CTPBase::ReportTraffic(DWORD now) {
  if (static_cast<int32_t>(now - m_dwNextReportTime) > 0) {
    LOG_THIS_INFO("send=" << (m_dwSendTotal - m_dwReportSend) << ", recv=" << (m_dwRecvTotal - m_dwReportRecv)
                          << ", total send=" << m_dwSendTotal << ", total recv=" << m_dwRecvTotal
                          << ", cur=" << now << ", last send=" << m_dwLastSendTime
                          << ", last recvtime=" << m_dwLastRecvTime);
    m_dwReportSend = m_dwSendTotal;
    m_dwReportRecv = m_dwRecvTotal;
    m_dwNextReportTime = now + kReportIntervalMs;
  }
}

void CTPBase::EndSilentLink() {
  m_timer.Cancel();
  m_status = CS_IDLE;
  if (m_lowerTransport) m_lowerTransport->Disconnect(RV_ERROR_NETWORK_CONNECT_ERROR);
  ITransportSink* sink = m_sink;
  m_sink = nullptr;
  if (sink) sink->OnDisconnect(RV_ERROR_NETWORK_CONNECT_ERROR, this);
}

bool CTPBase::OnCommonTimer(CTimerWrapper* timer) {
  if (timer == &m_bwTimer) {
    OnBandwidthTimer();
    return true;
  }
  if (m_status != CS_OPEN) return false;
  OnKeepAliveTimer();
  return true;
}

void CTPBase::OnBandwidthTimer() {
  m_dwBudget = m_dwBandwidth;
  if (SendData_i() == 0 && m_bNeedOnSend && m_sink) {
    m_bNeedOnSend = false;
    m_sink->OnSend(this);
  }
}

// ---- receiving ----

void CTPBase::OnReceive(CDataPackage& data, ITransport* lower) {
  TP_ASSERT_THREAD(GetBindThread());
  m_dwLastRecvTime = Now();
  m_dwRecvTotal += data.GetPackageLength();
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
      m_recvSpare = NewPdu(std::max(kSpareSize, length));
      if (m_recvSpare->GetTopLevelSpace() == 0) return false;
    }
    const DWORD n = std::min(length, m_recvSpare->GetTopLevelSpace());
    char* at = m_recvSpare->GetTopLevelWritePtr();
    m_recvSpare->Write(bytes, n);

    CDataPackage* last = m_recvBuffer;
    while (last && last->GetNext()) last = last->GetNext();
    if (last && last->GetTopLevelWritePtr() == at && last->GetTopLevelSpace() >= n) {
      // The buffer's last window ends where these bytes begin: it just grows over them.
      last->AdvanceTopLevelWritePtr(n);
    } else {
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
  m_recvBuffer = &window;
  m_bRecvBorrowed = true;
  ParseReceived(lower);
  if (!AdoptBorrowedRest()) OnNoMemory(lower);
}

void CTPBase::OnNoMemory(ITransport* lower) {
  LOG_THIS_ERROR("no memory for received data");
  DropRecvBuffer();
  ResetParseState();
  OnDisconnect(RV_ERROR_NO_MEMORY, lower);
}

bool CTPBase::AdoptBorrowedRest() {
  if (!m_bRecvBorrowed) return true;
  CDataPackage* borrowed = m_recvBuffer;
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
  if (type > TP_PDU_TYPE_MAX) {
    LOG_THIS_ERROR("invalid pdu type=" << static_cast<unsigned>(type));
    return RV_ERROR_FAILURE;
  }
  return 0;
}

void CTPBase::OnInvalidPdu(ITransport* lower) {
  CNetAddress peer;
  if (m_lowerTransport) m_lowerTransport->GetOption(TP_OPT_TRANSPORT_PEER_ADDR, &peer);
  LOG_THIS_ERROR("Invalid PDU type, byType=" << static_cast<unsigned>(m_recvPduType)
                                             << ", status=" << m_status << ", dwDataLen=" << m_recvDataLen
                                             << ", peer addr=" << peer.GetWholeAddress(false, 0));
  DropRecvBuffer();
  ResetParseState();
  OnDisconnect(RV_ERROR_CHECK_FAILED, lower);
}

CTPBase::RecvStep CTPBase::CurrentRecvStep() const {
  if (m_recvPduType == 0xFF) return RECV_TYPE;
  // Types 0, 4 and 5 keep their decoded length across deliveries.
  return m_recvDataLen != 0 ? RECV_BODY : RECV_HEADER;
}

bool CTPBase::ParseReceived(ITransport* lower) {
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
      ResetParseState();
      OnRecvConnResp();
      return m_status == CS_IDLE ? RECV_STOP : RECV_NEXT;
    }
    case TP_PDU_DISCONN_REQ:
      OnRecvDisconn();
      ResetParseState();
      TrimRecvBuffer();
      return RECV_STOP;
    case TP_PDU_KEEPALIVE:
      OnRecvKeepAlive();
      ResetParseState();
      return RECV_NEXT;
    case TP_PDU_DATA:
    case TP_PDU_LARGE_DATA: {
      if (m_status != CS_OPEN) return InvalidReceived(lower);
      CTPPduData header(m_recvPduType);
      header.DecodeFixLength(*m_recvBuffer);
      m_recvDataLen = header.GetDataLength();
      if (m_recvDataLen > GetMaxRecvMessageSize()) {
        LOG_THIS_ERROR("data length above the limit=" << GetMaxRecvMessageSize());
        return InvalidReceived(lower);
      }
      return TakeData(lower, thread);
    }
    case TP_PDU_RTT_REQ:
    case TP_PDU_RTT_RESP:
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
      return m_status == CS_OPEN ? TakeData(lower, thread) : InvalidReceived(lower);
    default:
      return InvalidReceived(lower);
  }
}

CTPBase::RecvResult CTPBase::TakeConnReq(ITransport* lower) {
  if (m_recvBuffer->GetPackageLength() < m_recvDataLen) return RECV_WAIT;
  if (m_recvDataLen != 0) {
    std::string id(m_recvDataLen, '\0');
    m_recvBuffer->Read(id.data(), m_recvDataLen);
    // Once the handshake is done the group text is fixed; a repeated request changes nothing.
    if (m_status == CS_CONNECTED) m_multicastId = id;
  }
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
  const DWORD length = m_recvDataLen;
  ResetParseState();
  if (length == 0) return;  // an empty data message carries nothing to hand on
  TrimRecvBuffer();
  if (!m_sink) {
    LOG_THIS_WARN("can't get the sink,discard data, len =" << length);
    m_recvBuffer->AdvancePackageReadPtr(length);
    return;
  }
  if (m_bRecvBorrowed) {
    // Valid for the call only, like every package a transport hands on.
    CDataPackage payload(length, m_recvBuffer->GetTopLevelReadPtr(), CDataPackage::DONT_DELETE, length);
    m_recvBuffer->AdvanceTopLevelReadPtr(length);
    m_sink->OnReceive(payload, this);
    return;
  }
  CDataPackage* payload = m_recvBuffer;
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
    rtt.SetType(TP_PDU_RTT_RESP);
    CDataPackage* out = NewPdu(CTPPduBase::GetFixLength(TP_PDU_RTT_RESP));
    rtt.Encode(*out);
    QueueAndFlush(out);
    return;
  }
  if (TakeRTTSample(Now() - rtt.GetTick())) LOG_THIS_INFO("dwCurrentRTT=" << m_dwCurrentRTT);
}

bool CTPBase::TakeRTTSample(DWORD sample) {
  if (sample <= m_dwCurrentRTT && sample + 20 >= m_dwCurrentRTT) return false;
  m_dwCurrentRTT = sample;
  return true;
}

uint8 CTPBase::LossPercent(DWORD sent, DWORD arrived) {
  return sent > arrived ? static_cast<uint8>(static_cast<float>(sent - arrived) / sent * 100.0f) : 0;
}

void CTPBase::OnRecvRTT2(unsigned char type, CDataPackage* buffer) {
  CTPPduRTT2 rtt(type);
  rtt.DecodeFixLength(*buffer);
  if (type == TP_PDU_RTT2_REQ) {
    CDataPackage* out = NewPdu(CTPPduBase::GetFixLength(TP_PDU_RTT2_RESP));
    CTPPduRTT2(rtt.GetTick(), m_dwRecvTotal, TP_PDU_RTT2_RESP).Encode(*out);
    QueueAndFlush(out);
    return;
  }
  const DWORD peer = rtt.GetBytes();
  const DWORD sample = Now() - rtt.GetTick();
  const DWORD distance = sample > m_dwCurrentRTT ? sample - m_dwCurrentRTT : m_dwCurrentRTT - sample;
  if (distance <= 50) {
    m_byLossRate = LossPercent(m_dwSendTotal, peer);
    m_byRecentLossRate = LossPercent(m_dwSendTotal - m_dwLastSendSample, peer - m_dwLastPeerRecv);
  }
  m_dwLastSendSample = m_dwSendTotal;
  m_dwLastPeerRecv = peer;
}

// ---- messages ----

int CTPScheduleTimerMsg::OnMsgHandled() {
  m_tp->ScheduleKeepAlive();
  if (m_tp->m_dwBandwidth != kUnlimited) m_tp->m_bwTimer.Schedule(m_tp.Get(), CTimeValueWrapper(1, 0), 0);
  return 0;
}

int CTPSetBWMsg::OnMsgHandled() {
  m_tp->SetOption(TP_OPT_BANDWIDTH, &m_dwBandwidth);
  return 0;
}
