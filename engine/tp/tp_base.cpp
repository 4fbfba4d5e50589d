// CTPBase: its making, its references and the sending side (framing, queueing and flushing the
// user's blocks, the control messages it sends, disconnecting).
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
using tp_base::NewPdu;

std::atomic<DWORD> CTPBase::s_maxRecvMessage{CTPBase::kDefaultMaxRecvMessage};

// The first traffic report falls due one full interval after construction, not on the first timer
// expiry.
CTPBase::CTPBase(CThreadWrapper* bindThread, const std::string& multicastId, unsigned char isServer)
    : m_multicastId(multicastId),
      m_bindThread(bindThread),
      m_bServer(isServer != 0),
      m_dwNextReportTime(Now() + kReportIntervalMs) {}

CTPBase::~CTPBase() {
  // Virtual calls made from a destructor go no further than CTPBase, so a subclass has to let go
  // of its own resources in its own destructor.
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
  // Reset cancels timers and disconnects the lower transport, which is work for the bind thread.
  // So a last release elsewhere posts the deletion there and must not fall through to the base
  // call below.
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

  // Earlier bytes must leave first. While some remain, the new block is refused unread and the
  // user keeps it. m_bNeedOnSend then makes the budget refill call the sink's OnSend once the
  // queue is empty.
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
  // From here the block counts as taken, so the result of the flush is ignored. An error now would
  // make the user send the same block twice.
  data.AdvancePackageReadPtr(length);
  SendData_i();
  return 0;
}

int CTPBase::SendDataByUDP(CDataPackage&, DataFlag, int, unsigned char) {
  return RV_ERROR_NOT_IMPLEMENTED;
}

int CTPBase::SendData_i() {
  if (!m_sendBuffer) return 0;
  // Tested after the empty queue, so a spent budget with nothing pending still counts as success.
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
    // With a budget of 1000 and 3000 bytes pending, Disjoint keeps the first 1000 in m_sendBuffer
    // and returns the other 2000. If the lower transport takes only 600, the 400 left are joined
    // to the 2000 again and the budget falls to 400.
    CDataPackage* rest = m_sendBuffer->Disjoint(m_dwBudget);
    rv = m_lowerTransport->SendData(*m_sendBuffer);
    taken = rv == 0 ? m_dwBudget : m_dwBudget - m_sendBuffer->GetPackageLength();
    if (rv == 0) {
      m_sendBuffer->DestroyPackage();
      m_sendBuffer = rest;
      // The lower transport took all it was given, but bytes remain for the next refill, so
      // callers must not see 0.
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
  // The unlimited value is a marker, not a count; subtracting from it would turn it into a real
  // limit.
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
  // Only a would-block result leaves the untaken bytes in pdu; after another failure the whole
  // message counts as unsent. When nothing was taken the framing is intact, so the message is
  // simply dropped and the error returned.
  const DWORD left = rv == RV_ERROR_WOULD_BLOCK ? pdu.GetPackageLength() : length;
  m_dwSendTotal += length - left;
  if (left != 0 && left != length) {
    // Part of the message is on the wire: the rest must follow before anything else.
    CDataPackage* rest = pdu.DuplicatePackage();
    // SendKeepAlive and SendRTT pass a package on their stack, so the rest is kept through a
    // duplicate.
    if (m_sendBuffer) rest->Append(m_sendBuffer);
    m_sendBuffer = rest;
    rv = 0;
  }
  return rv;
}

// Takes over pdu. Unlike SendData it accepts a message while bytes are pending, and the flush
// result is dropped because the message stays queued.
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
    // Cleared before the callback, since a send from inside OnSend may be refused and set it
    // again.
    m_bNeedOnSend = false;
    m_sink->OnSend(this);
  }
}

int CTPBase::SendKeepAlive() {
  // SendDirect bypasses the queue, so with bytes pending the probe could land in the middle of a
  // message.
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
  // The peer returns this tick unchanged, so the round trip is measured on our clock alone.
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
    // The message is sent only in CS_OPEN, so the status may be cleared only after this call.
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
