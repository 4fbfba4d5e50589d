#include "engine/tp/udp_send_buffer.h"

#include "engine/base/log_wrapper.h"
#include "engine/base/tick_count.h"
#include "engine/tp/seq_number.h"
#include "engine/tp/tp_pdu.h"

CUdpSendBuffer::CUdpSendBuffer(DWORD maxBuffer, IUdpBufferOwner* owner)
    : m_pTP(owner), m_dwMaxBuffer(maxBuffer), m_lastProgressTime(get_tick_count()) {}

CUdpSendBuffer::~CUdpSendBuffer() {
  Clear();
}

int CUdpSendBuffer::AddData(CDataPackage& pdu, DWORD sn) {
  if (!m_bTimerStarted) {
    m_bTimerStarted = true;
    m_timer.Schedule(this, CTimeValueWrapper(0, kTimerPeriod * 1000), 0);
  }
  DWORD len = pdu.GetPackageLength();
  m_kept.push_back({pdu.DuplicatePackage(), sn, len, get_tick_count()});
  m_dwCurrentBuffer += len;
  pdu.AdvancePackageReadPtr(len);
  m_dwLastSN = sn;
  if (m_dwCurrentBuffer >= m_dwMaxBuffer) {
    LOG_INFO("buffer full,m_dwResendInterval=" << m_dwResendInterval << ",m_dwCurrentBuffer="
                                               << m_dwCurrentBuffer << ", current sn=" << sn
                                               << ",ack sn=" << m_dwAckSN << ",m_pTP=" << m_pTP);
  }
  return 0;
}

DWORD CUdpSendBuffer::Resend(CSaveData& sd, DWORD now) {
  sd.m_data->SavePackageReadPtr();
  m_pTP->SendPduData(*sd.m_data);
  sd.m_data->RewindPackage(1);
  sd.m_sendTime = now;
  ++m_dwResendCount;
  return sd.m_len;
}

void CUdpSendBuffer::FreeFront() {
  CSaveData& sd = m_kept.front();
  m_dwCurrentBuffer -= sd.m_len;
  if (sd.m_data) sd.m_data->DestroyPackage();
  m_kept.pop_front();
}

void CUdpSendBuffer::OnTimer(CTimerWrapper*) {
  DWORD now = get_tick_count();
  if (m_kept.empty() || now - m_lastProgressTime < m_dwResendInterval) return;
  DWORD bytes = 0;
  int count = 0;
  for (CSaveData& sd : m_kept) {
    if (now - sd.m_sendTime < m_dwResendInterval) break;
    LOG_INFO("send again, sn=" << sd.m_sn << ", last send time=" << sd.m_sendTime << ", dwCurrent=" << now
                               << ", m_dwResendInterval=" << m_dwResendInterval
                               << ", add=" << sd.m_sendTime + m_dwResendInterval << ", m_pTP=" << m_pTP
                               << ", datalen=" << sd.m_len);
    bytes += Resend(sd, now);
    if (++count >= kMaxTimerResends || bytes >= kMaxResendBytes) break;
  }
}

bool CUdpSendBuffer::Ack(const CTPPduNACK* nack) {
  if (m_kept.empty()) return true;
  DWORD now = get_tick_count();
  if (nack->GetType() == TP_PDU_ACK) {
    DWORD next = nack->GetSeq();  // the peer's next expected number
    if (next > 0 && SeqNewer(next - 1, m_dwAckSN)) {
      m_dwAckSN = next - 1;
      m_lastProgressTime = now;
    }
    if (next > 0 && SeqNewerOrEqual(next - 1, m_dwLastSN)) {
      while (!m_kept.empty()) FreeFront();
      m_dwCurrentBuffer = 0;
      return true;
    }
    while (!m_kept.empty() && SeqNewer(next, m_kept.front().m_sn)) FreeFront();
    if (nack->GetFlag() == 0) {
      DWORD bytes = 0;
      for (CSaveData& sd : m_kept) {
        if (!sd.m_data) {
          UC_ASSERT(sd.m_data);
          continue;
        }
        LOG_INFO("send again, sn=" << sd.m_sn << ", len =" << sd.m_len << ",m_pTP=" << m_pTP);
        bytes += Resend(sd, now);
        if (bytes >= kMaxResendBytes) break;
      }
    }
    return !IsFull();
  }

  const CTPPduNACK::SeqList* seqs = nack->GetSeqs();
  if (!seqs || seqs->empty()) return !IsFull();
  DWORD first = seqs->front();
  if (SeqNewer(first, m_dwAckSN)) {
    m_dwAckSN = first;
    m_lastProgressTime = now;
  }
  while (!m_kept.empty() && SeqNewer(first, m_kept.front().m_sn)) FreeFront();
  auto want = seqs->begin();
  auto kept = m_kept.begin();
  DWORD bytes = 0;
  while (want != seqs->end() && kept != m_kept.end() && bytes < kMaxResendBytes) {
    if (SeqNewer(*want, kept->m_sn)) {
      ++kept;
    } else if (kept->m_sn == *want) {
      LOG_INFO("send again, sn=" << kept->m_sn << ",len=" << kept->m_len << ",m_pTP=" << m_pTP);
      bytes += Resend(*kept, now);
      ++want;
    } else {
      LOG_INFO("get wrong sn=" << *want << ", current sn=" << kept->m_sn << ",m_pTP=" << m_pTP);
      ++want;
    }
  }
  return !IsFull();
}

void CUdpSendBuffer::DetachTimer() {
  m_timer.Cancel();
  m_timer.Reset();
}

void CUdpSendBuffer::ReattachTimer() {
  if (m_bTimerStarted) m_timer.Schedule(this, CTimeValueWrapper(0, kTimerPeriod * 1000), 0);
}

void CUdpSendBuffer::Clear() {
  while (!m_kept.empty()) FreeFront();
  m_dwCurrentBuffer = 0;
  m_timer.Cancel();
  m_bTimerStarted = false;
}
