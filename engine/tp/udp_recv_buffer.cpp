#include "engine/tp/udp_recv_buffer.h"

#include <list>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/tick_count.h"
#include "engine/tp/seq_number.h"
#include "engine/tp/tp_pdu.h"

CUdpRecvBuffer::CUdpRecvBuffer(IUdpBufferOwner* owner)
    : m_pTP(owner), m_nextStatTime(get_tick_count() + 5000) {}

CUdpRecvBuffer::~CUdpRecvBuffer() {
  Clear();
}

void CUdpRecvBuffer::Clear() {
  m_timer.Cancel();
  m_bTimerStarted = false;
  for (auto& [sn, rd] : m_held) delete rd.m_pdu;
  m_held.clear();
  m_dwHeldBytes = 0;
  DropLarge();
}

void CUdpRecvBuffer::DetachTimer() {
  m_timer.Cancel();
  m_timer.Reset();
}

void CUdpRecvBuffer::ReattachTimer() {
  if (m_bTimerStarted) m_timer.Schedule(this, CTimeValueWrapper(0, kTimerPeriod * 1000), 0);
}

void CUdpRecvBuffer::DropLarge() {
  if (m_large_data) m_large_data->DestroyPackage();
  m_large_data = nullptr;
  m_dwLargeLen = 0;
  m_dwLargeGot = 0;
}

void CUdpRecvBuffer::Duplicate(CTPPduRUDPData* pdu, const char* text) {
  LOG_INFO(text << pdu->GetSeq() << ", m_pTP=" << m_pTP);
  delete pdu;
  ++m_dwDumpRepeatNum;
  ++m_dwRepeatTotal;
  CheckRepeat();
}

int CUdpRecvBuffer::RecvData(CTPPduRUDPData* pdu) {
  UC_ASSERT_RETURN(pdu, RV_ERROR_INVALID_ARG);
  if (!m_bTimerStarted) {
    m_bTimerStarted = true;
    m_timer.Schedule(this, CTimeValueWrapper(0, kTimerPeriod * 1000), 0);
  }
  ++m_dwDumpRecvNum;
  m_lastArrival = get_tick_count();
  DWORD sn = pdu->GetSeq();
  if (sn == m_nCallbackSN) {
    Callback(pdu);
    // The sink may tear the link down while it takes a message; look the next one up afresh.
    while (!m_pTP->IsIdle()) {
      auto it = m_held.find(m_nCallbackSN);
      if (it == m_held.end()) break;
      CTPPduRUDPData* next = it->second.m_pdu;
      m_dwHeldBytes -= next->GetDataLength();
      m_held.erase(it);
      Callback(next);
    }
  } else if (SeqNewer(m_nCallbackSN, sn)) {
    Duplicate(pdu, "re-receive data, sn=");
    return 0;
  } else if (m_held.count(sn)) {
    Duplicate(pdu, "re-receive data2, sn=");
    return 0;
  } else if (m_dwHeldBytes + pdu->GetDataLength() > kMaxHeldBytes || m_held.size() >= kMaxHeldPdus) {
    // Too far ahead of the gap: the sender still keeps it and sends it again when asked.
    ++m_dwDroppedAhead;
    if ((m_dwDroppedAhead & 0x3FF) == 1) {
      LOG_WARN("hold full, drop sn=" << sn << ", m_nCallbackSN=" << m_nCallbackSN
                                     << ", held=" << m_held.size() << ", bytes=" << m_dwHeldBytes
                                     << ", dropped=" << m_dwDroppedAhead << ",m_pTP=" << m_pTP);
    }
    delete pdu;
  } else {
    m_dwHeldBytes += pdu->GetDataLength();
    m_held.emplace(sn, CRecvData{pdu, m_lastArrival});
  }
  CheckRepeat();
  CheckRequest(0);
  return 0;
}

void CUdpRecvBuffer::Callback(CTPPduRUDPData* pdu) {
  m_dwAckBytes += pdu->GetDataLength();
  CDataPackage* payload = pdu->GetData();
  DWORD len = payload ? payload->GetPackageLength() : 0;
  bool failed = false;
  if (pdu->GetType() == TP_PDU_RUDP_DATA_SPLIT_FIRST) {
    DWORD total = static_cast<CTPPduRUDPDataSplitFirst*>(pdu)->GetTotalLength();
    if (m_large_data) {
      UC_ASSERT(!m_large_data);
      DropLarge();
    }
    if (!IsValidSplit(len, total)) {
      LOG_ERROR("invalid split message, sn=" << pdu->GetSeq() << ", len=" << len << ", total=" << total
                                             << ",m_pTP=" << m_pTP);
      failed = true;
    } else if (len == total) {
      if (payload) m_pTP->DeliverToSink(*payload);
    } else {
      m_large_data = payload->DuplicatePackage();
      m_dwLargeLen = total;
      m_dwLargeGot = len;
    }
  } else if (pdu->GetType() == TP_PDU_RUDP_DATA) {
    if (!m_large_data) {
      if (payload && len) m_pTP->DeliverToSink(*payload);
    } else if (m_dwLargeGot + len > m_dwLargeLen) {
      // A piece past the announced total: the sender and this side no longer agree on where
      // messages end, so nothing after this point could be delivered correctly.
      LOG_ERROR("split message overrun, sn=" << pdu->GetSeq() << ", got=" << m_dwLargeGot << ", len=" << len
                                             << ", total=" << m_dwLargeLen << ",m_pTP=" << m_pTP);
      DropLarge();
      failed = true;
    } else if (len) {
      m_large_data->Append(payload->DuplicatePackage());
      m_dwLargeGot += len;
      if (m_dwLargeGot == m_dwLargeLen) {
        CDataPackage* whole = m_large_data;
        m_large_data = nullptr;
        m_dwLargeLen = 0;
        m_dwLargeGot = 0;
        m_pTP->DeliverToSink(*whole);
        whole->DestroyPackage();
      }
    }
  } else {
    UC_ASSERT(FALSE);
  }
  delete pdu;
  ++m_nCallbackSN;
  if (failed) m_pTP->OnBufferFailure(RV_ERROR_CHECK_FAILED);
}

void CUdpRecvBuffer::CheckRepeat() {
  if (!TickReached(m_lastArrival, m_nextStatTime)) return;
  const DWORD pct = RepeatPercent(m_dwDumpRepeatNum, m_dwDumpRecvNum);
  const DWORD before = m_dwReqeustInterval;
  m_dwReqeustInterval =
      AdjustRequestInterval(m_dwReqeustInterval, pct, kMinRequestInterval, kMaxRequestInterval);
  if (pct >= 3) {
    LOG_INFO("m_dwDumpRepeatNum=" << m_dwDumpRepeatNum << ", m_dwDumpRecvNum=" << m_dwDumpRecvNum
                                  << ", nNum=" << pct << ", DIFF=" << m_dwReqeustInterval - before
                                  << ", m_dwReqeustInterval=" << m_dwReqeustInterval << ",m_pTP=" << m_pTP);
  }
  m_nextStatTime = m_lastArrival + 5000;
  m_dwDumpRecvNum = 0;
  m_dwDumpRepeatNum = 0;
}

void CUdpRecvBuffer::CheckRequest(BYTE force) {
  if (m_dwAckBytes >= kAckBytes && m_held.empty()) {
    m_dwAckBytes = 0;
    CTPPduNACK ack(m_nCallbackSN, 1, 0);
    CDataPackage pkg(CTPPduBase::GetFixLength(TP_PDU_ACK));
    ack.Encode(pkg);
    m_pTP->SendPduData(pkg);
    return;
  }
  DWORD now = get_tick_count();
  CTPPduNACK::SeqList list;
  DWORD cursor = m_nCallbackSN;
  for (auto& [sn, rd] : m_held) {
    if (list.size() >= kMaxRequestNum) break;
    if (!TickReached(now, rd.m_tick + m_dwReqeustInterval)) break;
    rd.m_tick = now;
    for (; SeqNewer(sn, cursor) && list.size() < kMaxRequestNum; ++cursor) list.push_back(cursor);
    cursor = sn + 1;
  }
  if (list.empty()) {
    if (force) {
      CTPPduNACK ack(m_nCallbackSN, 1, 0);
      CDataPackage pkg(CTPPduBase::GetFixLength(TP_PDU_ACK));
      ack.Encode(pkg);
      m_pTP->SendPduData(pkg);
    }
    return;
  }
  DWORD first = list.front();
  // Measured on the tick count, and with a single missing number too: one lost PDU that never
  // comes back must not stall the stream for ever.
  if (m_bGiveUpSet && TickReached(now, m_giveUpTime) && m_dwGiveUpSN == first) {
    LOG_INFO("too long to wait the re-send,disconect it,m_pTP=" << m_pTP);
    m_pTP->OnBufferFailure(20016);
    return;
  }
  if (!m_bGiveUpSet || m_dwGiveUpSN != first) {
    m_bGiveUpSet = true;
    m_dwGiveUpSN = first;
    m_giveUpTime = now + kGiveUpMs;
  }
  LOG_INFO("nRequestNum=" << list.size() << ", first=" << first << ", last=" << list.back()
                          << ", m_nCallbackSN=" << m_nCallbackSN << ",m_pTP=" << m_pTP);
  CTPPduNACK nack(list, 0, 0);
  CDataPackage pkg(CTPPduBase::GetFixLength(TP_PDU_NACK) + 4 * static_cast<DWORD>(list.size()));
  nack.Encode(pkg);
  m_pTP->SendPduData(pkg);
}

void CUdpRecvBuffer::OnTimer(CTimerWrapper*) {
  CheckRequest(1);
}
