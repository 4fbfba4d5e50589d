// CTPUdpBase: its making, the sending side (plain, reliable and channel data, the control
// messages), its options and the link's supervision; receiving is tp_udp_base_receive.cpp.
#include "engine/tp/tp_udp_base.h"

#include <algorithm>

#include "engine/base/log_wrapper.h"
#include "engine/base/tick_count.h"
#include "engine/net/net_address.h"
#include "engine/net/net_result_codes.h"
#include "engine/tp/tp_base_shared.h"
#include "engine/tp/tp_pdu.h"

using tp_base::NewPdu;

std::atomic<DWORD> CTPUdpBase::s_udp_num{0};

void CTPUdpBase::Assertion(const char* function, int line, const char* expression) {
  CLogWrapper::WriteAssertion(function, line, __FILE__, expression);
}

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
