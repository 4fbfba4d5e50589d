// CTPBase, options and timers: the options its user sets and reads, the keep-alive, traffic and
// bandwidth timers, and the messages that set them on the bind thread.
#include "engine/tp/tp_base.h"

#include <algorithm>

#include "engine/base/log_wrapper.h"
#include "engine/base/tick_count.h"
#include "engine/net/msg_del.h"
#include "engine/net/net_address.h"
#include "engine/net/net_result_codes.h"
#include "engine/tp/tp_base_shared.h"
#include "engine/tp/tp_pdu.h"

using tp_base::kUnlimited;

// ---- options ----

int CTPBase::SetOption(unsigned int option, void* value) {
  switch (option) {
    case TP_OPT_BIND_THREAD:
      return SetBindThreadOption(value);
    case TP_OPT_KEEPALIVE_INTERVAL:
      return SetKeepAliveOption(value);
    case TP_OPT_BANDWIDTH:
      return SetBandwidthOption(value);
    // Besides choosing the probe in OnKeepAliveTimer, this opens the two loss-rate options to
    // GetOption.
    case TP_OPT_RTT2_ENABLE:
      UC_ASSERT_RETURN(value, RV_ERROR_INVALID_ARG);
      m_bRTT2 = *static_cast<uint8*>(value) != 0;
      return 0;
    default:
      // Options not handled above belong to the lower transport and fail without one.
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
    // Answered in whole seconds through a 16-bit slot: 10000 ms reads as 10. The caller's variable
    // must have the width its option writes.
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
    // 65 s gives 65000, which fits in 16 bits; 66 s would give 66000 and be stored as 464.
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
    // The value is copied into the message because the caller's variable may be gone when it runs.
    // A result of success here means queued, not yet applied.
    return queue->Post(new CTPSetBWMsg(bandwidth, this), static_cast<IMsgQueue::MsgPriority>(1));
  }
  // The rate is also the budget of the current second. With 50000 set and 120000 bytes pending,
  // 50000 go now, 50000 at the next refill and 20000 at the one after, if the lower transport
  // takes them all.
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
  // A null or unchanged thread leaves the timers running, but the parameter still goes down to the
  // lower transport.
  if (param->m_thread && param->m_thread != GetBindThread()) {
    m_bindThread.store(param->m_thread, std::memory_order_release);
    // Both timers belong to the old thread's queue; the new thread starts them again.
    m_timer.Cancel();
    m_timer.Reset();
    m_bwTimer.Cancel();
    m_bwTimer.Reset();
    // The message holds a counted reference, so the connection lives at least until its timers are
    // started on the new thread.
    param->AddMsg(new CTPScheduleTimerMsg(this));
  }
  if (!m_lowerTransport) return RV_ERROR_CHECK_FAILED;
  // The lower transport has to follow, because its callbacks enter this object without a lock and
  // must arrive on the bind thread.
  return m_lowerTransport->SetOption(TP_OPT_BIND_THREAD, param);
}

// Unlike the option, this neither checks the status nor touches the timers, so a timer already
// running would stay with the old thread.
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
  // Tick differences are unsigned and so survive the wrap of the counter: from 0xFFFFFF00 to
  // 0x00000100 is 512 ms.
  const DWORD now = Now();
  if (m_bRTT2) {
    // m_dwLastSendSample is the send total at the last RTT2 answer. If it differs, there is new
    // traffic to measure loss on; otherwise a plain RTT request probes the link once it has been
    // idle for an interval.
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
  // The signed difference keeps the order across the wrap: with the report due at 0x10 and now at
  // 0xFFFFFFF0 it is -32, so the report waits, where a plain comparison would fire early.
  if (static_cast<int32_t>(now - m_dwNextReportTime) > 0) {
    LOG_THIS_INFO("send=" << (m_dwSendTotal - m_dwReportSend) << ", recv=" << (m_dwRecvTotal - m_dwReportRecv)
                          << ", total send=" << m_dwSendTotal << ", total recv=" << m_dwRecvTotal
                          << ", cur=" << now << ", last send=" << m_dwLastSendTime
                          << ", last recvtime=" << m_dwLastRecvTime);
    // Only the marks move; the totals run on, because the loss figures are computed from them.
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
  // Cleared before the call, so a Disconnect made from inside the callback finds no sink to tell
  // again.
  m_sink = nullptr;
  if (sink) sink->OnDisconnect(RV_ERROR_NETWORK_CONNECT_ERROR, this);
}

bool CTPBase::OnCommonTimer(CTimerWrapper* timer) {
  if (timer == &m_bwTimer) {
    OnBandwidthTimer();
    return true;
  }
  // The budget timer is served in every status, while m_timer before CS_OPEN is left to the
  // handshake code of the subclass.
  if (m_status != CS_OPEN) return false;
  OnKeepAliveTimer();
  return true;
}

void CTPBase::OnBandwidthTimer() {
  // The budget is set, not added to, so what one second leaves unused is not carried into the
  // next.
  m_dwBudget = m_dwBandwidth;
  // The sink is called only if a send was refused earlier and the queue is now empty; otherwise
  // the user would be woken without need.
  if (SendData_i() == 0 && m_bNeedOnSend && m_sink) {
    m_bNeedOnSend = false;
    m_sink->OnSend(this);
  }
}

// ---- messages ----

int CTPScheduleTimerMsg::OnMsgHandled() {
  m_tp->ScheduleKeepAlive();
  // Until the first refill on the new thread the connection goes on with what is left of its old
  // budget.
  if (m_tp->m_dwBandwidth != kUnlimited) m_tp->m_bwTimer.Schedule(m_tp.Get(), CTimeValueWrapper(1, 0), 0);
  return 0;
}

int CTPSetBWMsg::OnMsgHandled() {
  // SetOption compares threads again, so if the connection has moved since the post, the value is
  // posted on to the new thread.
  m_tp->SetOption(TP_OPT_BANDWIDTH, &m_dwBandwidth);
  return 0;
}
