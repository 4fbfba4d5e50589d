/*
 * Holds received audio and video in a list sorted by timestamp and hands it back to the owner at
 * the pace those timestamps set. Recv passes a message straight on or inserts it, and starts
 * playing once enough is held. From then on the timer releases entries against an anchor, a tick
 * and a timestamp that together fix when an entry is due. Running dry lengthens the delay and
 * makes the list fill again. A release may end with the buffer deleted, so m_life is checked
 * before members are touched.
 */
#include "engine/conference/av_buffer.h"

#include <algorithm>

#include "engine/base/log_wrapper.h"
#include "engine/base/tick_count.h"

namespace {

bool IsVideo(uint8 kind) {
  return kind == 3 || kind == 4 || kind == 5 || kind == 8;
}

bool IsBuffered(uint8 kind) {
  return kind == 2 || IsVideo(kind);
}

// Wrap-safe "a is at or after b" for tick counts.
bool Reached(uint32 a, uint32 b) {
  // The unsigned difference read as signed survives the wrap: a = 5 and b = 0xFFFFFFFB differ by
  // 10, so a counts as later.
  return static_cast<int32_t>(a - b) >= 0;
}

}  // namespace

CAVBuffer::CAVBuffer(IAVBufferOwner* pOwner) : m_pOwner(pOwner) {
  uint32 now = get_tick_count();
  m_dwLastDataTick = now;
  m_dwNextStatTick = now + kStatPeriodMs;
  m_dwStartTick = now + kPassThroughMs;
  m_timer.Schedule(this, CTimeValueWrapper(0, static_cast<int64_t>(kTickMs) * 1000), 0);
}

CAVBuffer::~CAVBuffer() {
  m_timer.Cancel();
}

bool CAVBuffer::ReadTimeStamp(const CDataPackage& data, uint8 kind, uint32& timeStamp) {
  unsigned length = data.GetPackageLength();
  unsigned char head[12];
  if (length < sizeof(head) || data.Peek(head, sizeof(head), 0) != 0) return false;
  timeStamp = (static_cast<uint32>(head[4]) << 24) | (head[5] << 16) | (head[6] << 8) | head[7];
  if (kind != 2 || (head[0] >> 6) != 3) return true;
  // The payload starts after the CSRC list and any extension; the system's own 4-octet block
  // stands where an extension would, told apart by its non-zero first half.
  unsigned offset = 12 + 4 * (head[0] & 0x0F);
  if (head[0] & 0x10) {
    unsigned char ext[4];
    if (offset + 4 > length || data.Peek(ext, 4, offset) != 0) return false;
    unsigned id = (ext[0] << 8) | ext[1];
    // A non-zero id skips just the 4 octets; a zero id also skips the extension's 32-bit words, so
    // one CSRC and a length of 2 give 16 + 4 + 8 = 28.
    offset += 4 + (id != 0 ? 0 : 4 * ((ext[2] << 8) | ext[3]));
  }
  unsigned char stamp[4];
  if (offset + 4 > length || data.Peek(stamp, 4, offset) != 0) return false;
  timeStamp = stamp[0] | (stamp[1] << 8) | (stamp[2] << 16) | (static_cast<uint32>(stamp[3]) << 24);
  return true;
}

bool CAVBuffer::OnConferenceClock(const CDataPackage& data, uint8 kind) {
  unsigned char first = 0;
  if (kind != 2 || data.GetPackageLength() == 0 || data.Peek(&first, 1, 0) != 0) return true;
  return (first >> 6) == 3;
}

int CAVBuffer::Pass(CUcSvrSessAppData& data) {
  return m_pOwner ? m_pOwner->HandleRoomData(data, 1) : 0;
}

int CAVBuffer::Recv(CUcSvrSessAppData& data) {
  uint32 now = get_tick_count();
  CDataPackage* payload = data.GetData();
  uint8 kind = static_cast<uint8>(data.GetDataFlag() & 0xFF);
  if (!payload || data.GetDataLength() == 0 || !Reached(now, m_dwStartTick) ||
      (m_pOwner && m_pOwner->IsASChannel(data.GetDstId())) || !IsBuffered(kind))
    return Pass(data);
  if (Reached(now, m_dwNextStatTick)) {
    m_dwNextStatTick = now + kStatPeriodMs;
    m_dwEarlyCount = 0;
  }
  m_dwLastDataTick = now;
  if (kind == 8) {
    LOG_THIS_INFO("CAVBuffer::Recv, get avc configure");
    std::weak_ptr<char> life = m_life;
    // Flushing first puts the older video ahead of the new configuration and leaves an empty list
    // for what follows it.
    NoData();
    if (life.expired()) return 0;
    return Pass(data);
  }
  uint32 stamp = 0;
  if (!OnConferenceClock(*payload, kind) || !ReadTimeStamp(*payload, kind, stamp)) return Pass(data);
  bool video = IsVideo(kind);
  if (video && m_pOwner) {
    uint32 confTime = m_pOwner->GetConfTime();
    if (stamp + 3000 < confTime && m_dwDelayTime <= kMaxDelayMs - 1 && stamp + 10000 < confTime) {
      // Video more than 10 s behind the conference clock moves the delay straight to 3000 ms and
      // stops playing until the list spans that much.
      m_dwDelayTime = kMaxDelayMs;
      m_bPlaying = 0;
    }
  }

  CSaveData entry{&data, stamp, kind};
  if (m_saveList.empty()) {
    m_saveList.push_back(entry);
  } else if (stamp < m_saveList.front().m_dwTimeStamp) {
    uint32 first = m_saveList.front().m_dwTimeStamp;
    // With a delay of 500 and a first entry at 10000, a stamp of 9700 joins the front, while 9400
    // is 600 early and is passed on.
    if (first - stamp >= m_dwDelayTime) {
      // Too early for the delay: passed on, and for video counted towards a longer delay.
      if (video && m_dwDelayTime <= kMaxDelayMs - 1 && ++m_dwEarlyCount >= kStartEntries) {
        // The span from this stamp to the newest entry becomes the delay: 9400 against 11200 gives
        // 1800. It cannot shrink, as the stamp already lies a full delay before the first entry.
        m_dwDelayTime = std::min(m_saveList.back().m_dwTimeStamp - stamp, kMaxDelayMs);
        m_bPlaying = 0;
        m_dwEarlyCount = 0;
      }
      LOG_THIS_INFO("CAVBuffer::Recv, get too early data, dwTimeStamp=" << stamp << ", first=" << first
                                                                         << ", kind=" << unsigned(kind)
                                                                         << ", delay=" << m_dwDelayTime);
      return Pass(data);
    }
    m_saveList.push_front(entry);
  } else if (stamp >= m_saveList.back().m_dwTimeStamp) {
    m_saveList.push_back(entry);
  } else {
    // Behind the first entry whose timestamp is greater; reordering is mostly near the end.
    auto it = m_saveList.end();
    while (it != m_saveList.begin() && std::prev(it)->m_dwTimeStamp > stamp) --it;
    m_saveList.insert(it, entry);
  }
  Bound();

  if (!m_bPlaying && m_saveList.size() >= kStartEntries &&
      m_saveList.back().m_dwTimeStamp - m_saveList.front().m_dwTimeStamp >= m_dwDelayTime)
    m_bPlaying = 1;
  return 0;
}

void CAVBuffer::Bound() {
  while (m_saveList.size() > kMaxEntries ||
         (m_saveList.size() > 1 && m_saveList.back().m_dwTimeStamp - m_saveList.front().m_dwTimeStamp > kMaxSpanMs)) {
    m_saveList.pop_front();
    if (++m_dwDropped == 1 || m_dwDropped % 1000 == 0)
      LOG_THIS_WARN("CAVBuffer::Bound, dropped the oldest, total=" << m_dwDropped << ", size=" << m_saveList.size());
  }
}

bool CAVBuffer::ReleaseFront() {
  CSmartPointer<CUcSvrSessAppData> data = m_saveList.front().m_pData;
  // Popped before delivery, while data keeps the message alive, because the owner may re-enter or
  // delete the buffer during the call. On false the caller must return without touching a member.
  m_saveList.pop_front();
  std::weak_ptr<char> life = m_life;
  IAVBufferOwner* owner = m_pOwner;
  if (owner) owner->HandleRoomData(*data.Get(), 1);
  return !life.expired();
}

void CAVBuffer::ReleaseAll() {
  while (!m_saveList.empty())
    if (!ReleaseFront()) return;
}

void CAVBuffer::NoData() {
  std::list<CSaveData> held;
  // The swap empties the list before the first delivery, so messages received during the flush
  // start a new list and cannot disturb the loop.
  held.swap(m_saveList);
  uint32 audio = 0;
  uint32 video = 0;
  for (const CSaveData& e : held) (e.m_byKind == 2 ? audio : video)++;
  uint32 delay = m_dwDelayTime;
  m_dwDelayTime = kMinDelayMs;
  m_bPlaying = 0;
  LOG_THIS_INFO("CAVBuffer::NoData,size=" << held.size() << ", delay=" << delay << ", audio=" << audio
                                          << ", video=" << video);
  std::weak_ptr<char> life = m_life;
  IAVBufferOwner* owner = m_pOwner;
  uint32 delivered = 0;
  uint32 dropped = 0;
  for (CSaveData& e : held) {
    if (e.m_byKind == 2 || e.m_byKind == 3) {
      if (delivered >= kFlushKeepAV) {
        ++dropped;
        continue;
      }
      ++delivered;
    }
    if (owner) owner->HandleRoomData(*e.m_pData.Get(), 1);
    if (life.expired()) return;
  }
  m_dwFlushDropped += dropped;
}

void CAVBuffer::OnTimer(CTimerWrapper*) {
  uint32 now = get_tick_count();
  if (!m_bPlaying) {
    // Fewer than eleven entries would never start playing, so a short remainder is handed over
    // after 3 s without new data.
    if (!m_saveList.empty() && now - m_dwLastDataTick >= kMaxDelayMs) ReleaseAll();
    return;
  }
  if (m_saveList.empty()) {
    if (m_dwEmptySince == kNone) {
      m_dwEmptySince = now;
    } else if (now - m_dwEmptySince > kMinDelayMs) {
      m_bPlaying = 0;
      // More than 500 ms empty counts as running dry: the delay goes from 500 to 1000, 2000 and
      // then 3000, and the list must refill to it.
      m_dwDelayTime = std::min(2 * m_dwDelayTime, kMaxDelayMs);
      m_dwAnchorTick = kNone;
      m_dwEmptySince = kNone;
      LOG_THIS_INFO("CAVBuffer::OnTimer, set delay=" << m_dwDelayTime);
    }
    return;
  }
  m_dwEmptySince = kNone;
  uint32 confTime = m_pOwner ? m_pOwner->GetConfTime() : 0;
  uint32 last = m_saveList.back().m_dwTimeStamp;
  while (!m_saveList.empty()) {
    uint32 front = m_saveList.front().m_dwTimeStamp;
    if (m_dwAnchorTick == kNone || now - m_dwAnchorTick >= kPassThroughMs || front < m_dwAnchorStamp) {
      // The periodic re-anchor keeps the time of an entry released ahead of it (below), so that
      // the pacing never slips earlier; a late entry moves the pacing to now.
      const uint32 ahead = m_dwAnchorTick == kNone || front < m_dwAnchorStamp
                               ? 0
                               : front - m_dwAnchorStamp - (now - m_dwAnchorTick);
      m_dwAnchorTick = now;
      // With the anchor at tick 0 and stamp 1000, an entry stamped 11030 at tick 10000 is 30 ms
      // ahead, so the new stamp is 11000. For an overdue entry ahead wraps to a huge value and its
      // own stamp is used.
      m_dwAnchorStamp = ahead < kTickMs ? front - ahead : front;
      if (!ReleaseFront()) return;
      continue;
    }
    // An entry due before the next tick goes now: released up to a tick late, AAC frames 46.4 ms
    // apart reached a playout that keeps less than a tick of sound after their time.
    if (now + kTickMs - m_dwAnchorTick <= front - m_dwAnchorStamp && confTime < front + 3000 &&
        last < front + m_dwDelayTime + 500)
      return;
    // Reached when the entry is due, is 3 s or more behind the conference clock, or trails the
    // newest by the delay plus 500. With the anchor at tick 0 and stamp 1000, tick 200 releases
    // stamps up to 1249.
    if (!ReleaseFront()) return;
  }
}
