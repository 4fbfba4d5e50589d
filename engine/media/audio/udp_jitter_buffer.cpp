/*
 * Sorts the incoming packets of one channel by 16-bit sequence number and hands them out oldest
 * first, with a verdict on each. ReceivePacket inserts a copy into the list, and GetPacket takes
 * from its back, comparing with the number played last to find late packets and gaps. All
 * comparisons are modulo 65536, so a wrap from 65535 to 0 is an ordinary step. Each packet handed
 * out also feeds two statistics, one for losses and one for thinning, which only log and do not
 * affect playout.
 */
#include "engine/media/audio/udp_jitter_buffer.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/log_wrapper.h"
#include "engine/base/tick_count.h"

namespace {

// The 16-bit signed distance from b to a.
int SeqDiff(DWORD a, DWORD b) { return static_cast<int16_t>(static_cast<uint16_t>(a - b)); }

}  // namespace

void CLostRateStat::SetKeyWord(const char* keyword) {
  strncpy(m_szKeyWord, keyword ? keyword : "", sizeof m_szKeyWord - 1);
  // strncpy writes no terminator when the keyword fills the buffer, so a long one is cut to 254
  // characters here.
  m_szKeyWord[sizeof m_szKeyWord - 1] = 0;
}

void CLostRateStat::CloseWindowIfFull(unsigned int seq, bool counting) {
  // The mask keeps the span right over a wrap: from 65500 to 63 it is 100, which closes the
  // window. The total stays readable until the next RecvSeq starts a new one.
  unsigned int span = (seq + 1 - m_nFirst) & 0xFFFF;
  if (span < 100) return;
  m_bRestart = true;
  if (counting) {
    LOG_INFO("CUdpJitterBuffer::RecvSeq currentsn=" << seq << ", beginsn=" << m_nFirst << span << " " << m_szKeyWord
                                                    << " " << m_nTotal);
  } else {
    LOG_INFO("CUdpJitterBuffer::RecvSeq # recv ,current sn=" << seq << ", beginsn=" << m_nFirst << ", diff=" << span
                                                             << " " << m_szKeyWord << " " << m_nTotal);
  }
}

void CLostRateStat::RecvSeq(unsigned int seq, int count) {
  if (m_bRestart) {
    m_nFirst = seq;
    m_nTotal = 0;
  }
  m_nTotal += count;
  m_bRestart = false;
  m_nLast = seq;
  CloseWindowIfFull(seq, false);
}

void CLostRateStat::RecvSeq(unsigned int seq) {
  if (m_bRestart) {
    m_nFirst = seq;
    m_nTotal = 0;
    // Acts as if the number before seq had just arrived, so the first packet of a window counts no
    // loss.
    m_nLast = (seq - 1) & 0xFFFF;
  }
  int d = SeqDiff(seq, m_nLast);
  // Duplicates and late numbers change nothing. After 10, a 14 gives d = 4 and adds 3.
  if (d <= 0) return;
  m_bRestart = false;
  m_nTotal += d - 1;
  m_nLast = seq;
  CloseWindowIfFull(seq, true);
}

CUdpJitterBuffer::CUdpJitterBuffer() {
  m_lostStat.SetKeyWord("lost");
  m_discardStat.SetKeyWord("Discard");
  m_dwWindowEnd = get_tick_count() + 10000;
}

CUdpJitterBuffer::~CUdpJitterBuffer() { Clear(); }

void CUdpJitterBuffer::Clear() {
  for (_UCPacketData* p : m_lstPacket) delete p;
  m_lstPacket.clear();
  // Zero is only a placeholder here; m_bFirst tells GetPacket not to judge lateness by it.
  m_lastPlayedSn = m_lastPlayedTm = 0;
  m_lastRecvSn = m_lastRecvTm = 0;
  m_bFirst = true;
  m_ulLastDiscardPacket = 0;
}

bool CUdpJitterBuffer::ReceivePacket(const _UCPacketData& packet) {
  ++m_dwRecvNum;
  DWORD now = get_tick_count();
  if (static_cast<int32_t>(now - m_dwWindowEnd) > 0) {
    LOG_THIS_INFO("CUdpJitterBuffer::ReceivePacket,m_dwRecvNum=" << m_dwRecvNum << ", size=" << m_lstPacket.size()
                                                                 << ", diff=" << (now + 10000 - m_dwWindowEnd));
    m_dwWindowEnd = now + 10000;
    m_dwRecvNum = 0;
  }
  _UCPacketData* copy = new _UCPacketData(packet);
  // Going through a signed 32-bit difference keeps a wrap of the time stamp from looking like a
  // huge jump.
  int64_t timeDiff = std::llabs(static_cast<int64_t>(static_cast<int32_t>(packet.recvtm - m_lastRecvTm)));
  int snDiff = std::abs(SeqDiff(packet.recvsn, m_lastRecvSn));
  // Distances are taken from the packet received last, in either direction. After a Clear that
  // reference is 0, so a first packet numbered above 300 also comes through here, with the list
  // already empty.
  if (timeDiff > 10000 || snDiff > 300 || m_lstPacket.size() >= 501) {
    LOG_THIS_INFO("CUdpJitterBuffer::ReceivePacket clear list, m_lstPacket.size()="
                  << m_lstPacket.size() << ",timediff=" << timeDiff << ", sn diff=" << snDiff
                  << ", recvsn=" << packet.recvsn << ", lastrecvsn=" << m_lastRecvSn << ", recvtm=" << packet.recvtm
                  << ", lasttm=" << m_lastRecvTm);
    Clear();
  }
  // Has to come after Clear, which zeroes both fields.
  m_lastRecvSn = packet.recvsn;
  m_lastRecvTm = packet.recvtm;
  // In-order packets go to the front at once; only late ones walk the list.
  auto it = m_lstPacket.begin();
  while (it != m_lstPacket.end() && SeqDiff(copy->recvsn, (*it)->recvsn) <= 0) ++it;
  // With 12, 11, 9 queued, a late 10 passes 12 and 11 and lands before 9. A duplicate goes behind
  // its equal and is played first; GetPacket then removes the other as already played.
  m_lstPacket.insert(it, copy);
  return true;
}

int CUdpJitterBuffer::GetPacket(_UCPacketData*& packet, int& lost) {
  packet = nullptr;
  if (m_lstPacket.empty()) return kNone;
  _UCPacketData* oldest = m_lstPacket.back();
  // The first packet skips this test: measured from 0, number 40000 would be at distance -25536
  // and be thrown away as late.
  if (!m_bFirst) {
    while (SeqDiff(oldest->recvsn, m_lastPlayedSn) <= 0) {
      LOG_THIS_INFO("CUdpJitterBuffer::GetPacket remove packet " << oldest->recvsn << ", last package sn="
                                                                 << m_lastPlayedSn);
      delete oldest;
      m_lstPacket.pop_back();
      if (m_lstPacket.empty()) return kNone;
      oldest = m_lstPacket.back();
    }
  }
  int result = kInOrder;
  int lostNow = 0;
  // After 20, a 24 gives d = 4 and so 3 lost. d is 0 only for a first packet numbered 0, which is
  // reported as kAfterGap with lost left as the caller set it.
  uint16_t d = static_cast<uint16_t>(oldest->recvsn - m_lastPlayedSn);
  if (d != 1) {
    result = kAfterGap;
    if (d != 0) {
      lostNow = static_cast<uint16_t>(d - 1);
      lost = lostNow;
    }
    LOG_THIS_INFO("CUdpJitterBuffer::GetPacket expect packet " << ((m_lastPlayedSn + 1) & 0xFFFF) << " play "
                                                                << oldest->recvsn);
  }
  m_lostStat.RecvSeq(oldest->recvsn, lostNow);
  m_bFirst = false;
  m_lastPlayedSn = oldest->recvsn;
  m_lastPlayedTm = oldest->recvtm;
  if ((oldest->recvsn & 0xFFFF) == 0) LOG_THIS_INFO("CUdpJitterBuffer::GetPacket receive id == 0 packet!");
  m_lstPacket.pop_back();
  packet = oldest;
  size_t left = m_lstPacket.size();
  uint64_t threshold = left > 100 ? 10 : left > 50 ? 15 : left > 25 ? 20 : 0;
  if (threshold) {
    // The count goes up only while more than 25 packets remain. With 30 left, the 21st such pull
    // exceeds 20 and is marked.
    if (++m_ulLastDiscardPacket > threshold) {
      LOG_THIS_INFO("CUcAvSndChann::GetPacket() m_ulLastDiscardPacket " << m_ulLastDiscardPacket << "discard packet"
                                                                         << oldest->recvsn << "m_lstPacket.size() "
                                                                         << left << "!");
      m_ulLastDiscardPacket = 0;
      // Replaces kAfterGap as well, though lost keeps its count. The packet is still handed out,
      // and the caller must delete it.
      result = kDiscard;
    }
  }
  m_discardStat.RecvSeq(oldest->recvsn, result == kDiscard ? 1 : 0);
  return result;
}
