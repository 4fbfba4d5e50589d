// corvane: own unit (its file-local names are also those of another unit in its library)
#include "engine/tp/tp_udp_base.h"

#include <algorithm>

#include "engine/base/log_wrapper.h"
#include "engine/base/tick_count.h"
#include "engine/net/net_address.h"
#include "engine/net/net_result_codes.h"
#include "engine/tp/tp_pdu.h"

std::atomic<DWORD> CTPUdpBase::s_udp_num{0};

namespace {

CDataPackage* NewPdu(DWORD size) {
  return new CDataPackage(size, nullptr, CDataPackage::DUPLICATED);
}

void Assertion(const char* function, int line, const char* expression) {
  CLogWrapper::WriteAssertion(function, line, __FILE__, expression);
}

}  // namespace

// Arms the buffers' timers on the thread a connection has moved to.
class CTPUdpBase::CReattachTimersMsg : public IMsg {
 public:
  explicit CReattachTimersMsg(CTPUdpBase* tp) : m_tp(tp) {}
  int OnMsgHandled() override {
    m_tp->ReattachBufferTimers();
    return 0;
  }

 private:
  CSmartPointer<CTPUdpBase> m_tp;
};

CTPUdpBase::CTPUdpBase(CThreadWrapper* thread, const std::string& text, BOOL isServer)
    : CTPBase(thread, text, isServer),
      m_send_buffer(kSendBufferLimit, this),
      m_recv_buffer(this),
      m_send_bufferrtt(this),
      m_recv_bufferrtt(this),
      m_nextRTT2Time(Now() + kRTT2IntervalMs) {
  m_connType = kConnType;
  m_bRTT2 = true;
  DWORD live = ++s_udp_num;
  LOG_THIS_INFO("s_udp_num=" << live);
}

CTPUdpBase::~CTPUdpBase() {
  DWORD live = s_udp_num.load();
  if (live == 0) {
    Assertion(__PRETTY_FUNCTION__, __LINE__, "s_udp_num > 0");
  } else {
    live = --s_udp_num;
  }
  LOG_THIS_INFO("s_udp_num=" << live);
}

// ---- sending ----

int CTPUdpBase::SendControl(CDataPackage& pdu) {
  if (!m_lowerTransport) return RV_ERROR_CHECK_FAILED;
  m_dwSendTotal += pdu.GetPackageLength();
  return m_lowerTransport->SendData(pdu);
}

int CTPUdpBase::SendPduData(CDataPackage& pdu) {
  if (m_status == CS_IDLE) return RV_ERROR_WRONG_STATE;
  SendControl(pdu);
  return 0;
}

int CTPUdpBase::SendData(CDataPackage& data) {
  const DWORD length = data.GetPackageLength();
  if (length == 0 || m_status != CS_OPEN) return RV_ERROR_WRONG_STATE;
  if (length >= m_nMaxPackSize) {
    Assertion(__PRETTY_FUNCTION__, __LINE__, "dwLen < m_nMaxPackSize");
    return RV_ERROR_INVALID_ARG;
  }
  CTPPduData header(nullptr, length);
  CDataPackage* out = NewPdu(header.GetFixLength());
  header.Encode(*out);
  out->Append(data.DuplicatePackage());
  int rv = SendControl(*out);
  out->DestroyPackage();
  data.AdvancePackageReadPtr(length);
  return rv;
}

int CTPUdpBase::SendDataByUDP(CDataPackage& data, DataFlag flag, int ttl, unsigned char channel) {
  if (flag == DF_PLAIN || ttl == 0) {
    if (data.GetPackageLength() > m_nMaxPackSize) {
      Assertion(__PRETTY_FUNCTION__, __LINE__, "inData.GetPackageLength() <= m_nMaxPackSize");
    }
    return SendData(data);
  }
  if (flag == DF_RELIABLE) return SendReliableData(data);
  if (channel == 0) {
    Assertion(__PRETTY_FUNCTION__, __LINE__, "byChannelID > 0");
    return RV_ERROR_FAILURE;
  }
  return SendReliableData(data, ttl, channel);
}

int CTPUdpBase::SendReliableData(CDataPackage& data) {
  if (m_status != CS_OPEN) return RV_ERROR_WRONG_STATE;
  const DWORD total = data.GetPackageLength();
  // An empty message would take a number that never reaches the peer, which would then wait for
  // it until the link gives up; a message above the receiver's limit could never be delivered.
  if (total == 0) return RV_ERROR_WRONG_STATE;
  if (total > CUdpRecvBuffer::kMaxMessageSize) return RV_ERROR_INVALID_ARG;
  if (m_send_buffer.IsFull()) {
    m_bNeedOnSend = true;
    return RV_ERROR_WOULD_BLOCK;
  }
  CDataPackage* piece = data.DuplicatePackage();
  bool first = true;
  while (piece) {
    CDataPackage* rest =
        piece->GetPackageLength() > m_nMaxPackSize ? piece->Disjoint(m_nMaxPackSize) : nullptr;
    const DWORD sn = m_dwSendSN;
    CDataPackage* out;
    if (first && total > m_nMaxPackSize) {
      CTPPduRUDPDataSplitFirst pdu(total, sn, piece);
      out = NewPdu(CTPPduBase::GetFixLength(TP_PDU_RUDP_DATA_SPLIT_FIRST));
      pdu.Encode(*out);
    } else {
      CTPPduRUDPData pdu(sn, piece, TP_PDU_RUDP_DATA);
      out = NewPdu(CTPPduBase::GetFixLength(TP_PDU_RUDP_DATA));
      pdu.Encode(*out);
    }
    SendControl(*out);  // a lost datagram is made good by NACK or the resend timer
    ++m_dwSendSN;
    m_send_buffer.AddData(*out, sn);
    out->DestroyPackage();
    piece->DestroyPackage();
    piece = rest;
    first = false;
  }
  data.AdvancePackageReadPtr(total);
  return 0;
}

int CTPUdpBase::SendReliableData(CDataPackage& data, int ttl, BYTE channel) {
  if (m_channelSN.size() <= channel) m_channelSN.resize(channel + 1u, 0);
  const DWORD length = data.GetPackageLength();
  if (m_status != CS_OPEN || length == 0) return RV_ERROR_WRONG_STATE;
  if (length > m_nMaxPackSize) {
    // Channel messages are never split; the caller keeps them within one datagram.
    Assertion(__PRETTY_FUNCTION__, __LINE__, "dwLen <=m_nMaxPackSize");
    return RV_ERROR_INVALID_ARG;
  }
  const DWORD sn = m_channelSN[channel];
  CTPPduRUDPChannelData pdu(sn, channel, &data, TP_PDU_RUDP_CHANNEL_DATA);
  CDataPackage* out = NewPdu(CTPPduBase::GetFixLength(TP_PDU_RUDP_CHANNEL_DATA));
  pdu.Encode(*out);
  m_send_bufferrtt.AddData(*out, sn, ttl, channel);
  SendControl(*out);
  out->DestroyPackage();
  ++m_channelSN[channel];
  return 0;
}

int CTPUdpBase::SendRTT() {
  if (m_status != CS_OPEN) return RV_ERROR_WRONG_STATE;
  CDataPackage out(CTPPduBase::GetFixLength(TP_PDU_RTT_REQ));
  CTPPduRTT(Now()).Encode(out);
  return SendControl(out);
}

int CTPUdpBase::SendRTT2() {
  if (m_status != CS_OPEN) return RV_ERROR_FAILURE;
  CDataPackage out(CTPPduBase::GetFixLength(TP_PDU_RTT2_REQ));
  CTPPduRTT2(Now(), m_dwSendTotal, TP_PDU_RTT2_REQ).Encode(out);
  SendControl(out);
  return 0;
}

int CTPUdpBase::SendDisconn(int reason) {
  LOG_THIS_INFO("aReason=" << reason);
  if (m_status == CS_IDLE) return RV_ERROR_WRONG_STATE;
  m_status = CS_IDLE;
  CDataPackage out(CTPPduBase::GetFixLength(TP_PDU_DISCONN_REQ));
  CTPPduDisconnReq(reason).Encode(out);
  out.SavePackageReadPtr();
  // Datagrams may be lost: the request goes several times.
  for (int i = 0; i < kDisconnRepeat; ++i) {
    SendControl(out);
    out.RewindPackage(1);
  }
  m_send_buffer.Clear();
  m_send_bufferrtt.Clear();
  return 0;
}

void CTPUdpBase::DeliverToSink(CDataPackage& payload) {
  if (m_sink) m_sink->OnReceive(payload, this);
}

// ---- options ----

int CTPUdpBase::SetOption(unsigned int option, void* value) {
  switch (option) {
    case TP_OPT_UDP_MAX_PACK_SIZE: {
      UC_ASSERT_RETURN(value, RV_ERROR_INVALID_ARG);
      const uint16 size = *static_cast<uint16*>(value);
      if (size == 0) return RV_ERROR_INVALID_ARG;  // pieces must carry something
      m_nMaxPackSize = std::min(size, kMaxPackSizeCap);
      return 0;
    }
    case TP_OPT_UDP_MAX_DELAY:
      UC_ASSERT_RETURN(value, RV_ERROR_INVALID_ARG);
      m_recv_bufferrtt.SetMaxDelay(*static_cast<uint16*>(value));
      return 0;
    case TP_OPT_UDP_ORDERED:
      UC_ASSERT_RETURN(value, RV_ERROR_INVALID_ARG);
      m_recv_bufferrtt.SetOrdered(*static_cast<uint8*>(value) != 0);
      return 0;
    case TP_OPT_BIND_THREAD:
      return RebindBuffers(value);
    default:
      return CTPBase::SetOption(option, value);
  }
}

int CTPUdpBase::GetOption(unsigned int option, void* value) {
  if (option == TP_OPT_UDP_SEND_BUFFER) {
    UC_ASSERT_RETURN(value, RV_ERROR_INVALID_ARG);
    *static_cast<DWORD*>(value) = m_send_buffer.GetCurrentBuffer();
    return 0;
  }
  return CTPBase::GetOption(option, value);
}

int CTPUdpBase::RebindBuffers(void* value) {
  CBindThreadOptParam* param = static_cast<CBindThreadOptParam*>(value);
  if (param && m_status == CS_OPEN && param->m_thread && param->m_thread != GetBindThread()) {
    // The buffers' timers belong to the old thread's queue; the new thread arms them again.
    m_send_buffer.DetachTimer();
    m_recv_buffer.DetachTimer();
    m_recv_bufferrtt.DetachTimer();
    param->AddMsg(new CReattachTimersMsg(this));
  }
  return CTPBase::SetOption(TP_OPT_BIND_THREAD, value);
}

void CTPUdpBase::ReattachBufferTimers() {
  m_send_buffer.ReattachTimer();
  m_recv_buffer.ReattachTimer();
  m_recv_bufferrtt.ReattachTimer();
}

// ---- receiving ----

void CTPUdpBase::OnReceive(CDataPackage& data, ITransport* lower) {
  CThreadWrapper* thread = GetBindThread();
  if (thread && !IsEqualCurrentThread(thread->GetId())) {
    Assertion(__PRETTY_FUNCTION__, __LINE__, "IsEqualCurrentThread(m_bindThread->GetId())");
  }
  m_dwLastRecvTime = Now();
  m_bReceived = true;
  m_dwRecvTotal += data.GetPackageLength();
  if (m_recvBuffer) m_recvBuffer->DestroyPackage();
  ResetParseState();
  m_recvBuffer = data.DuplicatePackage();
  if (m_recvBuffer && m_recvBuffer->GetPackageLength() != 0) ParseDatagram(lower);
  // One message per datagram: what follows it belongs to nothing.
  if (m_recvBuffer) {
    const DWORD left = m_recvBuffer->GetPackageLength();
    if (left != 0) LOG_THIS_INFO("STILL LEAVE DATA,len=" << left << ", discarded");
    m_recvBuffer->DestroyPackage();
    m_recvBuffer = nullptr;
  }
  ResetParseState();
}

void CTPUdpBase::InvalidPdu(ITransport* lower, bool sendDisconn) {
  CNetAddress peer;
  if (m_lowerTransport) m_lowerTransport->GetOption(TP_OPT_TRANSPORT_PEER_ADDR, &peer);
  LOG_THIS_ERROR("Invalid PDU type,byType=" << static_cast<unsigned>(m_recvPduType) << ", status=" << m_status
                                            << ", dwDataLen=" << m_recvDataLen
                                            << ", peer addr=" << peer.GetWholeAddress(true, 0));
  if (m_recvBuffer) m_recvBuffer->DestroyPackage();
  m_recvBuffer = nullptr;
  ResetParseState();
  if (sendDisconn) {
    // The peer is told, and the teardown below still sees the state the link was in, so an
    // open link reports to its sink and a client in its handshake to its connector.
    const DWORD before = m_status;
    SendDisconn(0);
    m_status = before;
  }
  OnDisconnect(RV_ERROR_CHECK_FAILED, lower);
}

void CTPUdpBase::ParseDatagram(ITransport* lower) {
  // The type step; the header and body steps follow at once, as the datagram is whole.
  if (GetPduType() != 0) {
    m_recvBuffer->DestroyPackage();
    m_recvBuffer = nullptr;
    ResetParseState();
    OnDisconnect(RV_ERROR_CHECK_FAILED, lower);
    return;
  }
  const bool headerComplete = m_recvBuffer->GetPackageLength() >= m_recvPduLen - 1;
  switch (m_recvPduType) {
    case TP_PDU_CONN_REQ:
      return RecvConnReqDatagram(lower, headerComplete);
    case TP_PDU_CONN_RESP:
      if (m_bServer || !headerComplete) return InvalidPdu(lower, false);
      OnRecvConnResp();
      return;
    case TP_PDU_DISCONN_REQ:
      if (!headerComplete) return InvalidPdu(lower, false);
      OnRecvDisconn();
      return;
    case TP_PDU_KEEPALIVE:
      OnRecvKeepAlive();
      return;
    case TP_PDU_DATA:
    case TP_PDU_LARGE_DATA:
      return RecvDataDatagram(lower, headerComplete);
    case TP_PDU_RTT_REQ:
    case TP_PDU_RTT_RESP:
      if (!headerComplete) return InvalidPdu(lower, false);
      OnRecvRTT();
      return;
    case TP_PDU_RUDP_DATA:
    case TP_PDU_RUDP_DATA_SPLIT_FIRST:
    case TP_PDU_NACK:
    case TP_PDU_ACK:
    case TP_PDU_RUDP_CHANNEL_DATA:
    case TP_PDU_RUDP_CHANNEL_DATA_SPLIT_FIRST:
      return RecvReliableDatagram(lower, headerComplete);
    case TP_PDU_RTT2_REQ:
    case TP_PDU_RTT2_RESP:
      if (!headerComplete) return InvalidPdu(lower, false);
      OnRecvRTT2(m_recvPduType, m_recvBuffer);
      return;
    default:
      return InvalidPdu(lower, false);
  }
}

void CTPUdpBase::RecvConnReqDatagram(ITransport* lower, bool headerComplete) {
  if (!m_bServer || !headerComplete) return InvalidPdu(lower, false);
  CTPPduConnReq req;
  req.DecodeFixLength(*m_recvBuffer);
  m_recvDataLen = req.GetIdLength();
  if (m_recvDataLen != m_recvBuffer->GetPackageLength()) {
    Assertion(__PRETTY_FUNCTION__, __LINE__, "m_recvDataLen == m_recvBuffer->GetPackageLength()");
    return InvalidPdu(lower, false);
  }
  std::string text(m_recvDataLen, '\0');
  m_recvBuffer->Read(text.data(), m_recvDataLen);
  // The group text is fixed once the connection has opened.
  if (m_status == CS_CONNECTED) m_multicastId = text;
  ResetParseState();
  OnRecvConnReq();
}

void CTPUdpBase::RecvDataDatagram(ITransport* lower, bool headerComplete) {
  if (m_status != CS_OPEN) return InvalidPdu(lower, true);
  if (!headerComplete) {
    UC_ASSERT(FALSE);
    return InvalidPdu(lower, true);
  }
  CTPPduData header(m_recvPduType);
  header.DecodeFixLength(*m_recvBuffer);
  m_recvDataLen = header.GetDataLength();
  if (m_recvDataLen != m_recvBuffer->GetPackageLength()) {
    Assertion(__PRETTY_FUNCTION__, __LINE__, "m_recvDataLen == m_recvBuffer->GetPackageLength()");
    return InvalidPdu(lower, false);
  }
  if (!m_sink) {
    LOG_THIS_WARN("can't get the sink,discard data, len =" << m_recvDataLen);
    return;
  }
  if (m_recvDataLen == 0) return;
  CDataPackage* payload = m_recvBuffer;
  m_recvBuffer = nullptr;
  ResetParseState();
  m_sink->OnReceive(*payload, this);
  payload->DestroyPackage();
}

void CTPUdpBase::RecvReliableDatagram(ITransport* lower, bool headerComplete) {
  if (m_status != CS_OPEN) return InvalidPdu(lower, true);
  if (!headerComplete) {
    UC_ASSERT(FALSE);
    return InvalidPdu(lower, false);
  }
  const uint8 type = m_recvPduType;
  bool valid;
  if (type == TP_PDU_NACK || type == TP_PDU_ACK) {
    valid = RecvAck();
  } else if (type == TP_PDU_RUDP_DATA || type == TP_PDU_RUDP_DATA_SPLIT_FIRST) {
    valid = RecvStreamData();
  } else {
    valid = RecvChannelData();
  }
  if (!valid) InvalidPdu(lower, false);
}

bool CTPUdpBase::RecvStreamData() {
  const uint8 type = m_recvPduType;
  DWORD seq = 0;
  DWORD total = 0;
  if (type == TP_PDU_RUDP_DATA_SPLIT_FIRST) {
    CTPPduRUDPDataSplitFirst header;
    header.DecodeFixLength(*m_recvBuffer);
    seq = header.GetSeq();
    m_recvDataLen = header.GetDataLength();
    total = header.GetTotalLength();
  } else {
    CTPPduRUDPData header(type);
    header.DecodeFixLength(*m_recvBuffer);
    seq = header.GetSeq();
    m_recvDataLen = header.GetDataLength();
  }
  if (m_recvDataLen != m_recvBuffer->GetPackageLength()) {
    Assertion(__PRETTY_FUNCTION__, __LINE__, "m_recvDataLen == m_recvBuffer->GetPackageLength()");
    return false;
  }
  if (type == TP_PDU_RUDP_DATA_SPLIT_FIRST && !CUdpRecvBuffer::IsValidSplit(m_recvDataLen, total)) {
    LOG_THIS_ERROR("invalid split message, sn=" << seq << ", len=" << m_recvDataLen << ", total=" << total);
    return false;
  }
  CTPPduRUDPData* pdu = type == TP_PDU_RUDP_DATA_SPLIT_FIRST
                            ? new CTPPduRUDPDataSplitFirst(total, seq, m_recvBuffer)
                            : new CTPPduRUDPData(seq, m_recvBuffer, TP_PDU_RUDP_DATA);
  m_recvBuffer->AdvancePackageReadPtr(m_recvDataLen);
  ResetParseState();
  m_recv_buffer.RecvData(pdu);
  return true;
}

bool CTPUdpBase::RecvChannelData() {
  const uint8 type = m_recvPduType;
  DWORD seq = 0;
  uint8 channel = 0;
  if (type == TP_PDU_RUDP_CHANNEL_DATA_SPLIT_FIRST) {
    CTPPduRUDPChannelDataSplitFirst header;
    header.DecodeFixLength(*m_recvBuffer);
    seq = header.GetSeq();
    channel = header.GetChannel();
    m_recvDataLen = header.GetDataLength();
  } else {
    CTPPduRUDPChannelData header(type);
    header.DecodeFixLength(*m_recvBuffer);
    seq = header.GetSeq();
    channel = header.GetChannel();
    m_recvDataLen = header.GetDataLength();
  }
  if (m_recvDataLen != m_recvBuffer->GetPackageLength()) {
    Assertion(__PRETTY_FUNCTION__, __LINE__, "m_recvDataLen == m_recvBuffer->GetPackageLength()");
    return false;
  }
  if (type == TP_PDU_RUDP_CHANNEL_DATA_SPLIT_FIRST) {
    // Nothing here sends split channel data and the channel path has no reassembly: a piece of
    // a message is of no use on its own.
    LOG_THIS_WARN("split channel data dropped, sn=" << seq << ", len=" << m_recvDataLen);
    return true;
  }
  CTPPduRUDPChannelData pdu(seq, channel, m_recvBuffer, TP_PDU_RUDP_CHANNEL_DATA);
  m_recvBuffer->AdvancePackageReadPtr(m_recvDataLen);
  ResetParseState();
  m_recv_bufferrtt.RecvData(&pdu);
  return true;
}

bool CTPUdpBase::RecvAck() {
  CTPPduNACK nack(m_recvPduType);
  nack.DecodeFixLength(*m_recvBuffer);
  m_recvDataLen = nack.GetListLength();
  if (m_recvDataLen > m_recvBuffer->GetPackageLength()) {
    Assertion(__PRETTY_FUNCTION__, __LINE__, "m_recvDataLen <= m_recvBuffer->GetPackageLength()");
    return false;
  }
  nack.DecodeOther(*m_recvBuffer);
  ResetParseState();
  if (nack.GetChannel() != 0) {
    m_send_bufferrtt.Ack(&nack);
    return true;
  }
  if (m_send_buffer.Ack(&nack) && m_bNeedOnSend && m_sink) {
    m_bNeedOnSend = false;
    m_sink->OnSend(this);
  }
  return true;
}

// ---- received control messages ----

void CTPUdpBase::OnRecvDisconn() {
  if ((m_bServer && m_status == CS_CONNECTED) || (!m_bServer && m_status == CS_IDLE)) return;
  CTPPduDisconnReq req;
  req.DecodeFixLength(*m_recvBuffer);
  LOG_THIS_INFO("Normal disconnect, aReason = " << req.GetReason());
  if (m_lowerTransport) m_lowerTransport->Disconnect(0);
  m_timer.Cancel();
  m_status = CS_IDLE;
  ITransportSink* sink = m_sink;
  m_sink = nullptr;  // one report per link
  if (sink) sink->OnDisconnect(req.GetReason(), this);
}

void CTPUdpBase::OnRecvRTT() {
  CTPPduRTT rtt(m_recvPduType);
  rtt.DecodeFixLength(*m_recvBuffer);
  if (m_recvPduType == TP_PDU_RTT_REQ) {
    rtt.SetType(TP_PDU_RTT_RESP);
    CDataPackage out(CTPPduBase::GetFixLength(TP_PDU_RTT_RESP));
    rtt.Encode(out);
    SendControl(out);
    return;
  }
  if (TakeRTTSample(Now() - rtt.GetTick()))
    LOG_THIS_INFO("CTPBase::OnRecvRTT, dwCurrentRTT=" << m_dwCurrentRTT);
}

void CTPUdpBase::OnRecvRTT2(unsigned char type, CDataPackage* buffer) {
  if (!buffer) {
    Assertion(__PRETTY_FUNCTION__, __LINE__, "data");
    return;
  }
  CTPPduRTT2 rtt(type);
  rtt.DecodeFixLength(*buffer);
  if (type == TP_PDU_RTT2_REQ) {
    CDataPackage out(CTPPduBase::GetFixLength(TP_PDU_RTT2_RESP));
    CTPPduRTT2(rtt.GetTick(), m_dwRecvTotal, TP_PDU_RTT2_RESP).Encode(out);
    SendControl(out);
    return;
  }
  const DWORD now = Now();
  const DWORD sample = now - rtt.GetTick();
  const DWORD peerRecv = rtt.GetBytes();
  const DWORD recvInterval = peerRecv - m_dwLastPeerRecv;
  const DWORD sendInterval = m_dwSendTotal - m_dwLastSendSample;
  if (!TickReached(now, m_nextRTT2Time)) return;
  m_nextRTT2Time = now + kRTT2IntervalMs;
  const DWORD previous = m_dwCurrentRTT;
  m_dwCurrentRTT = sample;
  const uint8 total = LossPercent(m_dwSendTotal, peerRecv);
  const uint8 interval = LossPercent(sendInterval, recvInterval);
  m_byLossRate = total;
  m_byRecentLossRate = sendInterval >= 40960 ? interval : std::min(total, interval);
  m_dwLastSendSample = m_dwSendTotal;
  m_dwLastPeerRecv = peerRecv;
  LOG_THIS_INFO("dwDiff=" << (sample > previous ? sample - previous : previous - sample) << ", rtt time="
                          << sample << ", dwRecvTotal=" << peerRecv << ", sendTotal=" << m_dwSendTotal
                          << ", recvinterval=" << recvInterval << ", send interval=" << sendInterval
                          << ", lost rate=" << static_cast<unsigned>(m_byLossRate)
                          << ", lost rate interval=" << static_cast<unsigned>(m_byRecentLossRate));
}

// ---- link supervision ----

void CTPUdpBase::OnDisconnect(int reason, ITransport*) {
  LOG_THIS_INFO("");
  if (m_lowerTransport) m_lowerTransport->Disconnect(0);
  m_timer.Cancel();
  m_status = CS_IDLE;
  ITransportSink* sink = m_sink;
  m_sink = nullptr;
  if (sink) sink->OnDisconnect(reason, this);
}

void CTPUdpBase::OnPeriodicTimer(bool isClient) {
  if (m_status != CS_OPEN) return;
  const DWORD now = Now();
  if (m_bRTT2) {
    if (m_dwLastSendSample != m_dwSendTotal) {
      SendRTT2();
    } else {
      SendRTT();
      if (isClient) m_byRecentLossRate = 0;
    }
  } else if (now - m_dwLastSendTime >= m_keepAliveInterval) {
    CDataPackage out(CTPPduBase::GetFixLength(TP_PDU_KEEPALIVE));
    CTPPduKeepalive().Encode(out);
    if (SendControl(out) == 0) m_dwLastSendTime = now;
  }

  ReportTraffic(now);

  const DWORD silence = now - m_dwLastRecvTime;
  if (isClient) {
    if (!m_bReceived || silence < kLinkLossMs) return;
  } else {
    LOG_THIS_INFO("dwCurrent - m_dwLastRecvTime = " << silence);
    if (silence < kLinkLossMs) return;
  }
  SendDisconn(RV_ERROR_TIMEOUT);
  EndSilentLink();
}
