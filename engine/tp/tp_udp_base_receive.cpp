// CTPUdpBase, receiving: the checks and decoding of each datagram's message, the reliable
// stream's and channels' data and acknowledgements, and the control messages.
#include "engine/tp/tp_udp_base.h"

#include <algorithm>

#include "engine/base/log_wrapper.h"
#include "engine/base/tick_count.h"
#include "engine/net/net_address.h"
#include "engine/net/net_result_codes.h"
#include "engine/tp/tp_pdu.h"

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
