// corvane: own unit (its file-local names are also those of another unit in its library)
#include "engine/media/video/video_send_channel.h"

#include <atomic>
#include <cstring>

#include "engine/media/audio/av_util.h"
#include "engine/media/audio/rtp_packet.h"
#include "engine/base/byte_stream.h"
#include "engine/base/log_wrapper.h"
#include "engine/media/video/video_worker.h"

namespace {

constexpr int kMaxFps = 30;
constexpr DWORD kStatIntervalMs = 60000;
constexpr unsigned kRtpHeader = 12;
constexpr unsigned kPayloadType = 98;

std::atomic<unsigned short> g_firstSequence{0};

DWORD Now() { return CUtilFunction::GetTimeStamp(); }

// The first start code 00 00 00 01 at offset 4 or later, or len when there is none.
DWORD SecondStartCode(const unsigned char* data, DWORD len) {
  // len is unsigned, so len - 4 would wrap for a unit under four bytes; i + 4 <= len does not.
  for (DWORD i = 4; i + 4 <= len; ++i)
    if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 0 && data[i + 3] == 1) return i;
  return len;
}

}  // namespace

// The 8 extra bytes are three 16-bit values and the record's 16-bit length. The caller gets a
// duplicate of the local package, or null when the stream failed.
void CVideoParam::video_avg_encode(CDataPackage*& out, unsigned short width, unsigned short height,
                                   unsigned short qpFps, const std::string& record) {
  out = nullptr;
  CDataPackage package(static_cast<unsigned>(record.size()) + 8);
  CByteStreamT<CDataPackage, CLittleEndianConvertor> stream(package);
  stream << width << height << qpFps;
  stream.WriteString(record.data(), static_cast<DWORD>(record.size()));
  if (stream.IsGood()) out = package.DuplicatePackage();
}

void CUcVideoSendChannel::SetFirstSequence(unsigned short first) { g_firstSequence.store(first); }

CUcVideoSendChannel::CUcVideoSendChannel(IUcSendChannelSink* sink)
    : m_wSequence(g_firstSequence.load()), m_pSink(sink) {
  UC_ASSERT(sink);
  m_sendTimer.Schedule(this, CTimeValueWrapper(0, 50000), 0);
  LOG_THIS_INFO("CUcVideoSendChannel construction");
}

// The worker goes before the codec its passes use, and the timer before the last packets are
// freed.
CUcVideoSendChannel::~CUcVideoSendChannel() {
  StopSend();
  DestoryH264Codec(m_pCodec);
  m_pCodec = nullptr;
  m_sendTimer.Cancel();
  LOG_THIS_INFO("CUcVideoSendChannel destruction");
  CLockObjT<CMutexWrapper> guard(m_queueLock);
  m_stamps.clear();
  ClearQueueLocked();
}

// The caller holds m_queueLock. Sequence numbers already given out are not taken back.
void CUcVideoSendChannel::ClearQueueLocked() {
  for (_PACKT_FLAG& entry : m_queue) entry.pkg->DestroyPackage();
  m_queue.clear();
}

int CUcVideoSendChannel::OnVideoData(const VideoParam& param, void* data, int len) {
  if (m_bSending.load()) m_input.SetBuffer(static_cast<char*>(data), len, param);
  return 0;
}

void CUcVideoSendChannel::OnTimer(CTimerWrapper* timer) {
  if (timer == &m_sendTimer) OnSendThread();
}

bool CUcVideoSendChannel::OnThreadRun(int, CTimeValueWrapper& wait) {
  CTimeValueWrapper chosen(0, 0);
  OnEncodeThread(chosen);
  wait = chosen;
  return true;
}

// A call while already sending only changes the rate and leaves codec, queue and worker alone. The
// interval is whole milliseconds: 30 fps gives 33.
int CUcVideoSendChannel::StartSend(int fps) {
  CLockObjT<CMutexWrapper> guard(m_channelLock);
  LOG_THIS_INFO("CUcVideoSendChannel::StartSend fps (" << fps << ")");
  if (fps > kMaxFps) fps = kMaxFps;
  if (fps < 1) fps = 1;
  const DWORD now = Now();
  m_nFps.store(fps);
  m_dwInterval.store(static_cast<DWORD>(1000 / fps));
  m_dwLateness.store(0);
  // One interval back, so the first slot is due once the clock moves on by 1 ms.
  m_dwLastSlot.store(now - m_dwInterval.load());
  if (m_bSending.load()) return 0;
  // No real frame has width 0, so the first pass makes a new codec, which picks up the new fps.
  m_nCodecWidth.store(0);
  // A frame left from an earlier run is dropped; no encode thread touches the work frame now.
  m_input.GetFrame(m_work);
  m_bInitAvg.store(false);
  m_bForceKey.store(false);
  m_nRecordLength = 0;
  m_nRecordPos = 0;
  m_sendStat.Init("CUcVideoSendChannel stat send", now, kStatIntervalMs);
  m_encodeStat.Init("CUcVideoSendChannel stat encode", now, kStatIntervalMs);
  m_dwLastKey = now;
  m_bSending.store(true);
  m_pThread = video_worker::Make(this, 0);
  return 0;
}

// The worker is deleted before the queue and the stamps are cleared, because its passes fill both.
int CUcVideoSendChannel::StopSend() {
  LOG_THIS_INFO("CUcVideoSendChannel::StopSend");
  {
    CLockObjT<CMutexWrapper> guard(m_channelLock);
    CUCLnxThreadTaskImpl* thread = m_pThread;
    delete thread;
    LOG_THIS_INFO("CUcVideoSendChannel::CUcVideoSendChannel delete thread=" << static_cast<void*>(thread));
    m_pThread = nullptr;
    m_bSending.store(false);
  }
  CLockObjT<CMutexWrapper> guard(m_queueLock);
  ClearQueueLocked();
  m_stamps.clear();
  return 0;
}

int CUcVideoSendChannel::ForceKeyFrame(bool bAvc) {
  CLockObjT<CMutexWrapper> guard(m_channelLock);
  LOG_THIS_INFO("CUcVideoSendChannel::ForceKeyFrame(" << bAvc << ")");
  m_bForceKey.store(true);
  if (bAvc) m_bInitAvg.store(false);
  return 0;
}

// Changes the pacing; a codec already made keeps the fps it was initialised with.
int CUcVideoSendChannel::SetFps(int fps) {
  LOG_THIS_INFO("CUcVideoSendChannel::SetFps(" << fps << ")");
  if (fps < 1) fps = 1;
  m_nFps.store(fps);
  m_dwInterval.store(static_cast<DWORD>(1000 / fps));
  m_dwLastSlot.store(Now() - m_dwInterval.load());
  return 0;
}

// A true answer also takes the slot. Lateness is carried to hold the average rate: with interval
// 40, a slot granted after 45 ms leaves 5, so the next is due 36 ms later (5 + 36 - 40 = 1).
// Lateness above one interval is dropped, so a long pause causes no burst.
bool CUcVideoSendChannel::CanEncode() {
  const DWORD now = Now();
  const DWORD interval = m_dwInterval.load();
  // Unsigned differences stay right when the millisecond clock wraps; the signed cast then
  // separates early from late.
  const int32_t c = static_cast<int32_t>(m_dwLateness.load() + (now - m_dwLastSlot.load()) - interval);
  if (c <= 0) return false;
  m_dwLateness.store(static_cast<DWORD>(c) > interval ? 0 : static_cast<DWORD>(c));
  m_dwLastSlot.store(now);
  return true;
}

// Mirrors CanEncode, with 1 ms added because a slot needs a positive remainder. Interval 40, last
// slot 100, lateness 5 and now 110 give 25 + 1 = 26 ms, returned as 26000 microseconds.
unsigned int CUcVideoSendChannel::GetNextEncodeTime() {
  int64_t b = static_cast<int64_t>(
                  static_cast<int32_t>(m_dwInterval.load() + m_dwLastSlot.load() - Now() - m_dwLateness.load())) +
              1;
  if (b < 1) b = 1;
  return static_cast<unsigned int>(b * 1000);
}

unsigned short CUcVideoSendChannel::GetSequence() const {
  CLockObjT<CMutexWrapper> guard(m_queueLock);
  return m_wSequence;
}

size_t CUcVideoSendChannel::QueueSize() const {
  CLockObjT<CMutexWrapper> guard(m_queueLock);
  return m_queue.size();
}

// The codec, the work frame and the stamps are used here without a lock, so other threads may
// change them only while no worker runs.
void CUcVideoSendChannel::OnEncodeThread(CTimeValueWrapper& wait) {
  {
    CLockObjT<CMutexWrapper> guard(m_queueLock);
    // No slot is taken while the queue is full, so m_dwLastSlot ages and the stale test below can
    // measure how long the sink held on.
    if (m_queue.size() >= kBrakePackets) {
      wait.Set(0, 30000);
      return;
    }
  }
  const DWORD now0 = Now();
  // Read before CanEncode, which overwrites it with the current time.
  const DWORD previousSlot = m_dwLastSlot.load();
  // The frame is fetched only after a slot is granted, so until then a newer one can replace it.
  if (CanEncode() && m_input.GetFrame(m_work)) {
    // A sink that held the queue for seconds leaves nothing worth sending: start again on a
    // key frame. The gap runs from the slot granted before this one.
    if (now0 - previousSlot > static_cast<DWORD>(kStaleQueueMs)) {
      LOG_THIS_WARN("CUcVideoSendChannel::OnEncodeThread stale queue, gap=" << (now0 - previousSlot));
      CLockObjT<CMutexWrapper> guard(m_queueLock);
      ClearQueueLocked();
      m_bForceKey.store(true);
    }
    const VideoParam& frame = m_work.GetParam();
    if (!m_pCodec || m_nCodecWidth.load() != frame.Width || m_nCodecHeight.load() != frame.Height) {
      // A new codec has a record of its own, so m_bInitAvg is cleared to send it.
      m_bInitAvg.store(false);
      DestoryH264Codec(m_pCodec);
      m_pCodec = CreateH264Codec(VIDEO_CODEC_ENCODER);
      m_nCodecWidth.store(frame.Width);
      m_nCodecHeight.store(frame.Height);
      UcVideoCodecParam param;
      param.cx = frame.Width;
      param.cy = frame.Height;
      param.m_iKeyInterval = 300;
      param.m_iMinKeyInterval = 150;
      param.m_iFps = m_nFps.load();
      param.m_iInColorFormat = frame.PixFmt;
      param.m_iOuColorFormat = 0;
      param.m_iQP = m_iQP.load();
      param.bitrate = 500;
      const int rv = m_pCodec->Init(param);
      if (rv != 0) {
        LOG_THIS_ERROR("CUcVideoSendChannel::OnEncodeThread codec Init rv=" << rv << ", width=" << frame.Width
                                                                             << ", height=" << frame.Height);
        wait.Set(0, 5000);
        return;
      }
      bool adjust = true;
      m_pCodec->SetOption(VIDEO_CODEC_OPT_BANDWIDTH_ADJUST, &adjust);
    }
    // Read and cleared in one step, so a request arriving meanwhile is kept for the next frame.
    if (m_bForceKey.exchange(false)) {
      m_pCodec->ForceKey();
    } else {
      const DWORD limit = m_nCodecWidth.load() < 641 ? 7000 : 14000;
      const DWORD now = Now();
      if (now - m_dwLastKey > limit) {
        m_dwLastKey = now;
        m_pCodec->ForceKey();
      }
    }
    unsigned int ts = CUtilFunction::GetRelativeTimeStamp();
    // Each frame fed adds a stamp and each picture sent takes the oldest, so a picture delivered
    // late still gets an earlier input's time.
    m_stamps.push_back(ts);
    unsigned char* out = nullptr;
    unsigned int outLen = 0;
    const int type = m_pCodec->EncodeFrame(reinterpret_cast<unsigned char*>(const_cast<char*>(m_work.GetData())),
                                           static_cast<unsigned int>(m_work.GetLength()), m_nCodecWidth.load(),
                                           m_nCodecHeight.load(), out, outLen, ts);
    if (!m_bInitAvg.load()) {
      LOG_THIS_INFO("CUcVideoSendChannel::EncodeBlock_t !m_bInitAvg, frame_type=" << type);
      unsigned char* record = nullptr;
      unsigned int recordLength = 0;
      m_pCodec->GetAvgData(record, recordLength);
      LOG_THIS_INFO("CUcVideoSendChannel::EncodeBlock_t GetAvgData, dwOutLen=" << outLen << ",lpAvg="
                                                                               << static_cast<void*>(record));
      // Until the encoder gives both output and a record, m_bInitAvg stays false and the next pass
      // asks again. Queued here, the record precedes its picture.
      if (record && recordLength && outLen) {
        PacketRTPPacket(VIDEO_DATAFLAG_AVC, record, recordLength, 0);
        m_bInitAvg.store(true);
        LOG_THIS_INFO("CUcVideoSendChannel::EncodeBlock_t send avg frame ");
      }
    }
    if (type == VIDEO_FRAME_NONE) {
      // Before the record has gone the stamps are kept for later pictures; afterwards a skipped
      // frame drops the oldest.
      if (!m_bInitAvg.load()) {
        LOG_THIS_WARN("CUcVideoSendChannel::EncodeBlock_t(B) video_frame_type_invalid"
                      << ", len= " << m_work.GetLength());
      } else if (!m_stamps.empty()) {
        LOG_THIS_WARN("CUcVideoSendChannel::EncodeBlock_t(A-1) video_frame_type_invalid, dwLostTimeStamp="
                      << m_stamps.front() << ", len= " << m_work.GetLength());
        m_stamps.pop_front();
      } else {
        LOG_THIS_WARN("CUcVideoSendChannel::EncodeBlock_t(A-2) video_frame_type_invalid"
                      << ", len= " << m_work.GetLength());
      }
      return;
    }
    const bool key = type == VIDEO_FRAME_KEY || type == VIDEO_FRAME_KEY2;
    if (key) {
      const DWORD now = Now();
      LOG_THIS_INFO("CUcVideoSendChannel::SendVideoData, Key Frame dwrtptimestamp " << (now - m_dwLastKey));
      // Key frames the encoder chose itself count too and restart the age limit.
      m_dwLastKey = now;
    }
    if (outLen == 0 || !out) return;
    bool report = false;
    const char* text = m_encodeStat.AddAndStatInfo(now0, report);
    if (report) LOG_THIS_INFO(text);
    if (!m_stamps.empty()) {
      ts = m_stamps.front();
      m_stamps.pop_front();
    }
    PacketRTPPacket(key ? VIDEO_DATAFLAG_KEY : VIDEO_DATAFLAG_FRAME, out, outLen, ts);
  }
  unsigned int next = GetNextEncodeTime();
  // At 25 fps up to 41 ms may remain; waking every 5 ms picks up a new frame or rate sooner.
  if (next >= 5001) next = 5000;
  wait.Set(0, next);
}

// The entry leaves the queue before the sink is called, so the lock is free meanwhile and a
// clearing on another thread cannot destroy the package in use.
void CUcVideoSendChannel::OnSendThread() {
  for (;;) {
    _PACKT_FLAG entry;
    {
      CLockObjT<CMutexWrapper> guard(m_queueLock);
      if (m_queue.empty()) return;
      entry = m_queue.front();
      m_queue.pop_front();
    }
    const int rv = m_pSink->OnEncodedPacket(entry.df, *entry.pkg);
    if (rv != 0) {
      CLockObjT<CMutexWrapper> guard(m_queueLock);
      m_queue.push_front(entry);
      return;
    }
    bool report = false;
    const char* text = m_sendStat.AddAndStatInfo(Now(), report);
    if (report) LOG_THIS_INFO(text);
    entry.pkg->DestroyPackage();
  }
}

// Frames get an RTP header and a sequence number, the configuration record gets neither, and any
// other df queues nothing.
void CUcVideoSendChannel::PacketRTPPacket(DATAFLAG df, LPBYTE data, DWORD len, DWORD timestamp) {
  if (df == VIDEO_DATAFLAG_KEY || df == VIDEO_DATAFLAG_FRAME) {
    auto* package = new CDataPackage(kRtpHeader + len, nullptr, CDataPackage::DUPLICATED);
    unsigned char* header = reinterpret_cast<unsigned char*>(package->GetTopLevelWritePtr());
    memset(header, 0, kRtpHeader);
    CRTPPacket rtp(header, static_cast<int>(kRtpHeader), 1);
    rtp.set_version(2);
    rtp.set_payload_type(kPayloadType);
    rtp.set_timestamp(timestamp);
    rtp.set_sync_source(m_dwSSRC.load());
    package->AdvanceTopLevelWritePtr(kRtpHeader);
    package->Write(data, len);
    CLockObjT<CMutexWrapper> guard(m_queueLock);
    // Numbered under the lock that covers the push, so queue order and sequence order agree; after
    // 65535 comes 0.
    rtp.set_sequence_number(m_wSequence);
    m_queue.push_back({package, df});
    ++m_wSequence;
    return;
  }
  if (df != VIDEO_DATAFLAG_AVC) return;
  const int width = m_nCodecWidth.load();
  const int height = m_nCodecHeight.load();
  // QP 2 at 25 fps gives 8192 + 25 = 8217.
  const unsigned short qpFps = static_cast<unsigned short>((m_iQP.load() << 12) | m_nFps.load());
  CDataPackage* package = nullptr;
  CVideoParam::video_avg_encode(package, static_cast<unsigned short>(width), static_cast<unsigned short>(height), qpFps,
                                std::string(reinterpret_cast<const char*>(data), len));
  if (package) {
    CLockObjT<CMutexWrapper> guard(m_queueLock);
    m_queue.push_back({package, df});
  }
  LOG_THIS_INFO("CUcVideoSendChannel::PacketRTPPacket, avg width " << width << " height " << height);
}

// With no complete record nothing is queued, yet the flag is set; the next parameter-set unit
// clears it again.
void CUcVideoSendChannel::PackRecordIfDue() {
  if (m_bInitAvg.load()) return;
  if (m_nRecordLength > 0) PacketRTPPacket(VIDEO_DATAFLAG_AVC, m_record, m_nRecordLength, 0);
  m_bInitAvg.store(true);
}

int CUcVideoSendChannel::PacketRTPPacketBYHARD(VideoParam param, DATAFLAG df, LPBYTE data, DWORD len, DWORD) {
  m_lastParam = param;
  if (param.Width != m_nCodecWidth.load() || param.Height != m_nCodecHeight.load()) {
    m_nCodecWidth.store(param.Width);
    m_nCodecHeight.store(param.Height);
    m_nFps.store(20);
  }
  if (df == VIDEO_DATAFLAG_AVC) {
    CLockObjT<CMutexWrapper> guard(m_queueLock);
    ClearQueueLocked();
  } else if (df == VIDEO_DATAFLAG_KEY) {
    CLockObjT<CMutexWrapper> guard(m_queueLock);
    // A key frame decodes without older frames, so unsent ones are dropped; records stay because
    // it needs them. Numbers of dropped frames are not reused, so receivers see a gap.
    for (auto it = m_queue.begin(); it != m_queue.end();) {
      if (it->df == VIDEO_DATAFLAG_AVC) {
        ++it;
        continue;
      }
      LOG_THIS_INFO("CUcVideoSendChannel.PacketRTPPacketBYHARD.BRC.if , df=" << it->df);
      it->pkg->DestroyPackage();
      it = m_queue.erase(it);
    }
  }
  if (!data) len = 0;
  if (df == VIDEO_DATAFLAG_AVC) {
    if (len <= 4) {
      LOG_THIS_ERROR("CUcVideoSendChannel::PacketRTPPacketBYHARD, error Invalid dwLength=" << len);
      return 0;
    }
    // A 14-byte SPS unit and an 8-byte PPS unit give len 22 and g 14. With a single unit g equals
    // len and the second call is skipped.
    const DWORD g = SecondStartCode(data, len);
    LOG_THIS_INFO("CUcVideoSendChannel::PacketRTPPacketBYHARD, SPS len=" << g << ",ppslen=" << (len - g));
    VIDEO_FRAME_TYPE type = VIDEO_FRAME_NONE;
    m_unit.assign(data, data + len);
    write_nalu_flv(type, m_unit.data(), static_cast<int>(g));
    if (len - g > 0) write_nalu_flv(type, m_unit.data() + g, static_cast<int>(len - g));
    m_bInitAvg.store(false);
    return 0;
  }
  // Every consumer of the capture gets the same bytes: the unit is rewritten in a copy.
  m_unit.assign(data, data + len);
  VIDEO_FRAME_TYPE type = VIDEO_FRAME_NONE;
  if (!write_nalu_flv(type, m_unit.data(), static_cast<int>(len))) {
    LOG_THIS_ERROR("CUcVideoSendChannel::PacketRTPPacketBYHARD df=" << df << ",length=" << len);
    return 0;
  }
  const DWORD ts = CUtilFunction::GetRelativeTimeStamp();
  // A PPS returns true too but leaves type at VIDEO_FRAME_NONE, so nothing is queued for it.
  if (type == VIDEO_FRAME_KEY) {
    PackRecordIfDue();
    PacketRTPPacket(VIDEO_DATAFLAG_KEY, m_pNal, static_cast<DWORD>(m_nNalLength), ts);
  } else if (type == VIDEO_FRAME_OTHER) {
    PacketRTPPacket(VIDEO_DATAFLAG_FRAME, m_pNal, static_cast<DWORD>(m_nNalLength), ts);
  }
  return 0;
}

// Expects a four-byte start code and takes the NAL type from the low 5 bits of the byte behind it:
// 0x67 is 7, 0x65 is 5. Everything after the start code counts as one NAL.
bool CUcVideoSendChannel::write_nalu_flv(VIDEO_FRAME_TYPE& type, unsigned char* unit, int len) {
  if (!unit || len < 5) {
    LOG_THIS_ERROR("CUcVideoSendChannel::write_nalu_flv unit too short, len=" << len);
    m_nNalLength = 0;
    return false;
  }
  const int nal = unit[4] & 0x1F;
  const unsigned payload = static_cast<unsigned>(len - 4);
  if (nal == 1 || nal == 5) {
    m_pNal = unit;
    m_nNalLength = len;
    type = nal == 1 ? VIDEO_FRAME_OTHER : VIDEO_FRAME_KEY;
    // The big-endian length fills exactly the start code's bytes: a 1004-byte unit gets 00 00 03
    // E8 for 1000.
    unit[0] = static_cast<unsigned char>(payload >> 24);
    unit[1] = static_cast<unsigned char>(payload >> 16);
    unit[2] = static_cast<unsigned char>(payload >> 8);
    unit[3] = static_cast<unsigned char>(payload);
    return true;
  }
  if (nal == 7) {
    // The record starts again; it is finished (and sent) only once its PPS is in.
    m_nRecordLength = 0;
    m_nRecordPos = 0;
    // Its profile bytes (5 to 7) and room for a PPS behind it.
    if (len < 8 || 8 + payload + 3 > kRecordArea) {
      LOG_THIS_ERROR("CUcVideoSendChannel::write_nalu_flv SPS does not fit the record, len=" << len);
      return false;
    }
    // Start of an AVC configuration record: the low bits of 0xFF announce four-byte length
    // prefixes, as written for pictures above, and those of 0xE1 one SPS.
    m_record[0] = 1;
    memcpy(m_record + 1, unit + 5, 3);
    m_record[4] = 0xFF;
    m_record[5] = 0xE1;
    m_record[6] = static_cast<unsigned char>(payload >> 8);
    m_record[7] = static_cast<unsigned char>(payload);
    memcpy(m_record + 8, unit + 4, payload);
    // Equals 8 + payload, the first free byte: 18 for a 14-byte unit.
    m_nRecordPos = static_cast<unsigned>(len) + 4;
    return false;
  }
  if (nal == 8) {
    // Position 0 means no SPS has been stored, so a PPS alone is refused.
    if (m_nRecordPos == 0 || m_nRecordPos + 3 + payload > kRecordArea) {
      LOG_THIS_ERROR("CUcVideoSendChannel::write_nalu_flv PPS does not fit the record, len="
                     << len << ", pos=" << m_nRecordPos);
      return false;
    }
    unsigned char* at = m_record + m_nRecordPos;
    at[0] = 1;
    at[1] = static_cast<unsigned char>(payload >> 8);
    at[2] = static_cast<unsigned char>(payload);
    memcpy(at + 3, unit + 4, payload);
    m_nRecordPos += 3 + payload;
    // Only a complete record has a length: with an 8-byte PPS unit, 18 + 3 + 4 = 25.
    m_nRecordLength = m_nRecordPos;
    return true;
  }
  m_nNalLength = 0;
  return false;
}
