#include "engine/tp/udp_recv_buffer_rtt.h"

#include "engine/base/log_wrapper.h"
#include "engine/base/tick_count.h"
#include "engine/tp/seq_number.h"
#include "engine/tp/tp_pdu.h"

CUdpRecvBufferRTT::CSaveData& CUdpRecvBufferRTT::CSaveData::operator=(const CSaveData& other) {
  if (this == &other) return *this;
  if (m_data) m_data->DestroyPackage();
  m_sn = other.m_sn;
  m_arrival = other.m_arrival;
  m_lastRequest = other.m_lastRequest;
  m_data = other.m_data ? other.m_data->DuplicatePackage() : nullptr;
  return *this;
}

CUdpRecvBufferRTT::CUdpRecvBufferRTT(IUdpBufferOwner* owner)
    : m_pTP(owner), m_nextStatTime(get_tick_count() + 5000), m_lastAckTime(get_tick_count()) {}

CUdpRecvBufferRTT::~CUdpRecvBufferRTT() {
  m_timer.Cancel();
  m_records.clear();
}

void CUdpRecvBufferRTT::DetachTimer() {
  m_timer.Cancel();
  m_timer.Reset();
}

void CUdpRecvBufferRTT::ReattachTimer() {
  if (m_bTimerStarted) m_timer.Schedule(this, CTimeValueWrapper(0, kTimerPeriod * 1000), 0);
}

void CUdpRecvBufferRTT::Repeat(DWORD sn) {
  ++m_dwRepeatNum;
  ++m_dwDumpRepeatNum;
  LOG_WARN("recv less sn=" << sn << ", m_nCallbackSN=" << m_nCallbackSN << ",m_dwRepeatNum=" << m_dwRepeatNum
                           << ",m_dwRecvNum=" << m_dwRecvNum << ", m_dwMissNum=" << m_dwMissNum);
  CheckRepeat();
}

int CUdpRecvBufferRTT::RecvData(const CTPPduRUDPChannelData* pdu) {
  UC_ASSERT_RETURN(pdu, 0);
  DWORD sn = pdu->GetSeq();
  ++m_dwRecvNum;
  ++m_dwDumpRecvNum;
  if (SeqNewer(m_nCallbackSN, sn)) {
    Repeat(sn);
    return 0;
  }
  if (sn - m_nCallbackSN >= kWindow) {
    ++m_dwDroppedAhead;
    if ((m_dwDroppedAhead & 0x3FF) == 1) {
      LOG_WARN("out of window sn=" << sn << ", m_nCallbackSN=" << m_nCallbackSN
                                   << ", dropped=" << m_dwDroppedAhead << ",m_pTP=" << m_pTP);
    }
    return 0;
  }
  if (m_records.count(sn)) {
    Repeat(sn);
    return 0;
  }
  DWORD now = get_tick_count();
  CDataPackage* payload = pdu->GetData();
  if (m_bOrdered) {
    if (!m_bFirstTaken) {
      m_bTimerStarted = true;
      m_timer.Schedule(this, CTimeValueWrapper(0, kTimerPeriod * 1000), 0);
    }
    m_bFirstTaken = true;
    m_records.emplace(sn, CSaveData(sn, now, payload ? payload->DuplicatePackage() : nullptr));
    if (sn == m_nCallbackSN) ReleaseInOrder();
  } else {
    m_bFirstTaken = true;
    m_records.emplace(sn, CSaveData(sn, now, nullptr));
    if (payload) m_pTP->DeliverToSink(*payload);
    if (sn == m_nCallbackSN) {
      while (!m_records.empty() && m_records.begin()->first == m_nCallbackSN) {
        m_records.erase(m_records.begin());
        ++m_nCallbackSN;
      }
    } else {
      while (!m_records.empty()) {
        const CSaveData& first = m_records.begin()->second;
        if (now - first.m_arrival < kWriteOffMs && first.m_sn != m_nCallbackSN) break;
        LOG_WARN("too large,dwCur=" << now << ",recvtime=" << first.m_arrival << ",sdsn=" << first.m_sn
                                    << ",sn=" << sn);
        if (SeqNewerOrEqual(first.m_sn, m_nCallbackSN)) m_nCallbackSN = first.m_sn + 1;
        m_records.erase(m_records.begin());
      }
    }
  }
  CheckRepeat();
  SendAck();
  return 0;
}

void CUdpRecvBufferRTT::ReleaseInOrder() {
  while (!m_pTP->IsIdle()) {
    auto it = m_records.begin();
    if (it == m_records.end() || it->first != m_nCallbackSN) return;
    CDataPackage* payload = it->second.m_data;
    it->second.m_data = nullptr;
    m_records.erase(it);
    ++m_nCallbackSN;
    if (payload) {
      m_pTP->DeliverToSink(*payload);
      payload->DestroyPackage();
    }
  }
}

void CUdpRecvBufferRTT::CheckRepeat() {
  DWORD now = get_tick_count();
  if (!TickReached(now, m_nextStatTime)) return;
  const DWORD pct = RepeatPercent(m_dwDumpRepeatNum, m_dwDumpRecvNum);
  const DWORD before = m_dwDelay;
  m_dwDelay = AdjustRequestInterval(m_dwDelay, pct, kMinDelay, kMaxDelay);
  if (pct >= 3) {
    LOG_INFO("m_dwDumpRepeatNum=" << m_dwDumpRepeatNum << ", m_dwDumpRecvNum=" << m_dwDumpRecvNum
                                  << ", nNum=" << pct << ", DIFF=" << m_dwDelay - before
                                  << ", m_dwDelay=" << m_dwDelay << ",m_pTP=" << m_pTP);
  }
  m_nextStatTime = now + 5000;
  m_dwDumpRecvNum = 0;
  m_dwDumpRepeatNum = 0;
}

void CUdpRecvBufferRTT::SendAck(BYTE) {
  DWORD now = get_tick_count();
  CTPPduNACK::SeqList list;
  DWORD cursor = m_nCallbackSN;
  for (auto& [sn, rec] : m_records) {
    if (list.size() > kMaxGapRequest) break;
    if (sn == cursor) {
      ++cursor;
      continue;
    }
    if (now - rec.m_lastRequest >= m_dwDelay) {
      for (DWORD n = 0; SeqNewer(sn, cursor) && n < kMaxGapRequest; ++cursor, ++n) list.push_back(cursor);
      rec.m_lastRequest = now;
    }
    cursor = sn + 1;
  }
  int rv;
  if (!list.empty()) {
    LOG_INFO("reqeus size=" << list.size() << ", first=" << list.front() << ", last=" << list.back()
                            << ", m_nCallbackSN=" << m_nCallbackSN << ",m_pTP=" << m_pTP);
    CTPPduNACK nack(list, 1, 0);
    CDataPackage pkg(CTPPduBase::GetFixLength(TP_PDU_NACK) + 4 * static_cast<DWORD>(list.size()));
    nack.Encode(pkg);
    rv = m_pTP->SendPduData(pkg);
  } else if (m_nCallbackSN != 0 && now - m_lastAckTime > kAckInterval) {
    CTPPduNACK ack(m_nCallbackSN - 1, 1, 1);
    CDataPackage pkg(CTPPduBase::GetFixLength(TP_PDU_ACK));
    ack.Encode(pkg);
    rv = m_pTP->SendPduData(pkg);
  } else {
    return;
  }
  if (rv == 0) m_lastAckTime = now;
}

void CUdpRecvBufferRTT::OnTimer(CTimerWrapper*) {
  if (m_pTP->IsIdle()) {
    m_timer.Cancel();
    m_bTimerStarted = false;
    return;
  }
  if (!m_bOrdered) return;
  DWORD now = get_tick_count();
  DWORD released = 0;
  while (!m_records.empty()) {
    auto it = m_records.begin();
    CSaveData& head = it->second;
    int32_t gap = static_cast<int32_t>(head.m_sn - m_nCallbackSN);
    if (now - head.m_arrival < m_dwMaxDelay / 2) {
      if (head.m_sn != m_nCallbackSN) break;
    } else if (gap >= 2 && now - head.m_arrival < m_dwMaxDelay) {
      break;
    }
    DWORD sn = head.m_sn;
    CDataPackage* payload = head.m_data;
    head.m_data = nullptr;
    m_records.erase(it);
    if (gap != 0) m_dwMissNum += static_cast<DWORD>(gap);
    m_nCallbackSN = sn + 1;
    ++released;
    if (payload) {
      m_pTP->DeliverToSink(*payload);
      payload->DestroyPackage();
      if (m_pTP->IsIdle()) return;  // the sink tore the link down
    }
  }
  if (released) {
    LOG_INFO("m_nCallbackSN=" << m_nCallbackSN << ",m_dwRepeatNum=" << m_dwRepeatNum
                              << ",m_dwRecvNum=" << m_dwRecvNum << ", m_dwMissNum=" << m_dwMissNum
                              << ",nCallNum=" << released << ",m_pTP=" << m_pTP);
  }
  SendAck();
}
