// corvane: own unit (its file-local names are also those of another unit in its library)
#include "engine/media/audio/uc_av_snd_chann.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "engine/media/audio/av_util.h"
#include "engine/outside/voe/latency_probe.h"
#include "engine/base/log_wrapper.h"
#include "engine/base/tick_count.h"

namespace {
// GetPacket and its two paths return this when no record comes out, and Restart returns it outside
// decode mode. The other operations return 0 even when a codec could not be made.
const int kFailed = 10001;
bool IsAac(int type) { return type == ENCTYPE_AAC || type == ENCTYPE_HEAAC; }
// Read once by each constructor, so a later store leaves the counters of existing channels alone.
std::atomic<uint16_t> g_firstSequence{0};
}  // namespace

void CUcAvSndChann::SetFirstSequence(uint16_t first) { g_firstSequence.store(first); }

CUcAvSndChann::CUcAvSndChann() : m_wPacketSequence(g_firstSequence.load()) {
  m_info.sampleRate = 48000;
  m_info.codecType = ENCTYPE_HEAAC;
  m_info.channels = 2;
  m_info.bitrate = 51264;
  m_info.smft = 1;
  m_dwSendWindowEnd = get_tick_count() + 10000;
}

CUcAvSndChann::~CUcAvSndChann() {
  LOG_THIS_INFO("CUcAvSndChann::~CUcAvSndChann() channId=" << m_nChannNum.load() << " Is Actived="
                                                          << (m_bActived.load() ? 1 : 0));
  // The lock is not taken here, so every other thread must be done with the channel before it is
  // destroyed.
  DestoryUniAudioCodec(m_pAudioCodec);
  m_pAudioCodec = nullptr;
  FreeQueueLocked();
}

void CUcAvSndChann::FreeQueueLocked() {
  for (_UCPacketData* p : m_inputQueue) delete p;
  m_inputQueue.clear();
}

int CUcAvSndChann::Initlize(const _UCAudioCodecInfo& info, unsigned char isEncode, int channelId) {
  LOG_THIS_INFO("CUcAvSndChann::Initlize() codec type =" << info.codecType << " IsEncode" << static_cast<int>(isEncode)
                                                         << ",iChannelId=" << channelId << ", codec samplerate="
                                                         << info.sampleRate << ",iRate=" << info.bitrate);
  CLockObjT<CMutexWrapper> guard(m_lock);
  m_mode = isEncode == 0 ? UC_VOICE_DECODE : UC_VOICE_ENCODE;
  m_iChannelId = channelId;
  if (m_mode == UC_VOICE_ENCODE) {
    // An encoder asked for the same codec type, rate and smft is kept, along with whatever it has
    // primed. Channels and bitrate are not compared, so a call that changes only those ends here;
    // SetChannParam is the call that applies a new bitrate.
    if (info.codecType == m_info.codecType && info.sampleRate == m_info.sampleRate && info.smft == m_info.smft &&
        m_pAudioCodec)
      return 0;
    m_info.sampleRate = info.sampleRate;
    m_info.codecType = info.codecType;
    m_info.channels = info.channels;
    m_info.bitrate = info.bitrate;
    m_info.smft = info.smft;
  }
  // Decode mode takes nothing from info. The decoder starts from the settings in m_info, and
  // DecodePath changes the codec type once a packet carries another one.
  CreateCodecLocked();
  return 0;
}

int CUcAvSndChann::CreateCodec() {
  CLockObjT<CMutexWrapper> guard(m_lock);
  return CreateCodecLocked();
}

// Needs the lock held. The old codec goes first, with all its state, and m_pAudioCodec may be null
// afterwards although 0 is returned, so callers that use the codec test the pointer.
int CUcAvSndChann::CreateCodecLocked() {
  DestoryUniAudioCodec(m_pAudioCodec);
  m_pAudioCodec = CreateUniAudioCodec(m_info, static_cast<UC_VOICE_MODE>(m_mode));
  if (m_pAudioCodec) {
    if (m_mode == UC_VOICE_DECODE) {
      // The configuration flows in opposite directions: a decoder is given the one OnRecvAvgPacket
      // stored, while an encoder produces its own, which waits here for GetAVCData.
      m_pAudioCodec->SetAvcConfigure(m_strAVCData);
    } else {
      m_strAVCData.clear();
      m_pAudioCodec->GetAvcConfigure(m_strAVCData);
    }
  }
  LOG_THIS_INFO("CUcAvSndChann::CreateCodec() m_mode=" << m_mode << ",m_strAVCData=" << m_strAVCData.size());
  return 0;
}

int CUcAvSndChann::OnRecvPacket(const _UCPacketData& packet) {
  CLockObjT<CMutexWrapper> guard(m_lock);
  // Both modes keep a copy. Decode mode sorts by sequence number in the jitter buffer, while
  // encode mode relies on arrival order.
  if (m_mode == UC_VOICE_DECODE)
    m_jitter.ReceivePacket(packet);
  else
    m_inputQueue.push_back(new _UCPacketData(packet));
  return 0;
}

int CUcAvSndChann::GetPacket(_UCPacketData& out, unsigned short& level, size_t* concealed) {
  CLockObjT<CMutexWrapper> guard(m_lock);
  if (concealed) *concealed = 0;
  if (!m_pAudioCodec) CreateCodecLocked();
  if (!m_pAudioCodec) return kFailed;
  switch (m_pAudioCodec->GetMode()) {
    case UC_VOICE_DECODE:
      return DecodePath(out, level, concealed);
    case UC_VOICE_ENCODE:
      return EncodePath(out, level);
    default:
      return kFailed;
  }
}

// Pulls one unit, decodes it and builds the record, with the lock held by GetPacket. The pulled
// packet belongs to this function, so each exit after the pull has to delete it.
int CUcAvSndChann::DecodePath(_UCPacketData& out, unsigned short& level, size_t* concealed) {
  _UCPacketData* packet = nullptr;
  int lost = 0;
  int r = m_jitter.GetPacket(packet, lost);
  if (r == CUdpJitterBuffer::kNone || !packet) return kFailed;
  // Runs after the pull, so the depth noted is what stays queued behind this unit.
  if (m_bDrain.load()) NoteDepthLocked();
  const uint32_t key = packet->recvsn & 0xFFFF;
  const bool watched = latency_probe::Watched(m_iChannelId);
  if (watched) latency_probe::MarkOn(m_iChannelId, latency_probe::kJitterOut, key);
  // Restarts the noise check, which then covers this unit and the next three (counts 0 to 3). The
  // starting value of 10 keeps the check off until a gap is reported.
  if (r == CUdpJitterBuffer::kAfterGap && IsAac(m_pAudioCodec->GetPayloadType())) m_nNoiseCheck = 0;
  // The payload type in the packet decides the decoder. A change rebuilds it before this unit is
  // decoded; the sample rate and channel count in m_info stay as they were.
  if (static_cast<int>(packet->packetpayload) != m_pAudioCodec->GetPayloadType()) {
    LOG_THIS_INFO("CUcAvSndChann.GetPacket, packetpayload=" << packet->packetpayload
                                                           << ",m_pAudioCodec->GetPayloadType()="
                                                           << m_pAudioCodec->GetPayloadType());
    m_info.codecType = static_cast<int>(packet->packetpayload);
    CreateCodecLocked();
    if (!m_pAudioCodec) {
      delete packet;
      return kFailed;
    }
  }
  unsigned char* pcm = nullptr;
  unsigned int pcmLength = 0;
  unsigned short a = 0, b = 0;
  // The first 12 octets are the RTP header and are skipped. A record with nothing behind them is
  // not decoded, leaves pcm null and fails just below.
  if (packet->data.size() > 12)
    m_pAudioCodec->DecodeBuff(reinterpret_cast<unsigned char*>(&packet->data[12]),
                              static_cast<unsigned int>(packet->data.size() - 12), pcm, pcmLength, a, b);
  if (!pcm || pcmLength == 0) {
    LOG_THIS_ERROR("CUcAvSndChann::GetPacket, packet len =" << m_inputQueue.size() << " m_wPacketSequence="
                                                            << m_wPacketSequence << ",dwOutLen=" << pcmLength
                                                            << ",m_iChannelId=" << m_iChannelId << ", input data="
                                                            << (static_cast<int>(packet->data.size()) - 12));
    delete packet;
    return kFailed;
  }
  // A drained unit was decoded all the same, so the decoder runs on without a jump; the next
  // one stands in for it at once (each drop takes one owed unit, which bounds the recursion).
  if (r == CUdpJitterBuffer::kInOrder && DrainsUnitLocked(pcm, pcmLength)) {
    delete packet;
    return DecodePath(out, level, concealed);
  }
  if (m_nNoiseCheck <= 3) {
    if (r != CUdpJitterBuffer::kDiscard && m_voiceBuffer.SetBuffer(pcm, static_cast<int>(pcmLength), m_info.channels) &&
        m_voiceBuffer.DealNoise() == 0) {
      // MergeChannel may change the length; pcmLength follows it only on success, so the copy
      // below takes the right number of octets.
      int merged = static_cast<int>(pcmLength);
      if (m_voiceBuffer.MergeChannel(pcm, merged)) pcmLength = static_cast<unsigned int>(merged);
    }
    ++m_nNoiseCheck;
  }
  if (watched) {
    latency_probe::MarkOn(m_iChannelId, latency_probe::kDecoded, key);
    latency_probe::t_decoded = key;
  }
  std::string decoded(reinterpret_cast<char*>(pcm), pcmLength);
  out.packetpayload = static_cast<DWORD>(m_pAudioCodec->GetPayloadType());
  // A kDiscard unit has been through the decoder to keep its state continuous, but its sound is
  // left out: out.data, m_lastFrame and the stamp keep their earlier values, while the call still
  // returns 0 and uses up a sequence number.
  if (r != CUdpJitterBuffer::kDiscard) {
    if (r == CUdpJitterBuffer::kAfterGap && lost > 0 && !m_lastFrame.empty()) {
      // The last frame once, then silence, for the frames that never came.
      std::string filled = m_lastFrame;
      // With 2 lost, min(2, 4) - 1 gives 1 silent frame, so 2 frames stand in. With 10 lost it
      // gives 3, so 4 frames stand in and the rest of the gap is not filled.
      int silent = std::min(lost, kMaxConcealFrames) - 1;
      for (int i = 0; i < silent; ++i) filled.append(m_lastFrame.size(), '\0');
      out.data = filled + decoded;
      if (concealed) *concealed = filled.size();
    } else {
      out.data = decoded;
    }
    m_lastFrame = decoded;
    m_bOutStamp = true;
    m_outStamp = packet->recvtm;
    m_outLead = out.data.size() - decoded.size();
  }
  out.recvtm = CUtilFunction::GetRelativeTimeStamp();
  // Output records have their own numbering, separate from the packet's recvsn; it wraps from
  // 65535 to 0.
  out.recvsn = m_wPacketSequence++;
  level = static_cast<unsigned short>(CUniAudioCodec::CalcFrameEnergy(reinterpret_cast<unsigned char*>(&decoded[0]),
                                                                      pcmLength, 16));
  delete packet;
  return 0;
}

// Each call moves at most one queued record into m_pending and encodes at most one frame. With a
// frame of 4096 octets and records of 1920, two calls fail at 1920 and 3840; the third reaches
// 5760, encodes, and leaves 1664 for later.
int CUcAvSndChann::EncodePath(_UCPacketData& out, unsigned short& level) {
  // Octets in m_pending are enough to go on, since one large record can hold several frames.
  if (m_inputQueue.empty() && m_pending.data.empty()) return kFailed;
  size_t frame = static_cast<size_t>(m_pAudioCodec->GetPerPacketLen()) * m_pAudioCodec->GetPerPacketNum();
  if (!m_inputQueue.empty()) {
    _UCPacketData* record = m_inputQueue.front();
    m_inputQueue.pop_front();
    if (m_pending.data.empty())
      m_pending.data.swap(record->data);
    else
      m_pending.data.append(record->data);
    delete record;
  }
  if (frame == 0 || m_pending.data.size() < frame) return kFailed;
  unsigned char* encoded = nullptr;
  unsigned int encodedLength = 0;
  unsigned short a = 0;
  unsigned char* pcm = reinterpret_cast<unsigned char*>(&m_pending.data[0]);
  m_pAudioCodec->EncodeBuff(pcm, static_cast<unsigned int>(frame), encoded, encodedLength, a, m_info.sampleRate);
  // pcm points into m_pending, so the level has to be taken before the erase moves those octets.
  level = static_cast<unsigned short>(CUniAudioCodec::CalcFrameEnergy(pcm, static_cast<unsigned int>(frame), 16));
  // The encoder has taken these octets, also when it is still priming.
  m_pending.data.erase(0, frame);
  // A priming encoder uses up no sequence number, so the outgoing numbers stay without gaps. The
  // level has already been written by then.
  if (!encoded || encodedLength == 0) return kFailed;
  out.packetpayload = static_cast<DWORD>(m_pAudioCodec->GetPayloadType());
  out.data.assign(reinterpret_cast<char*>(encoded), encodedLength);
  out.recvtm = CUtilFunction::GetRelativeTimeStamp();
  out.recvsn = m_wPacketSequence++;
  ++m_dwSendNum;
  DWORD now = get_tick_count();
  // The signed difference survives a wrap of the tick counter: with the end at 5000 and now at
  // 4294967000 it is -5296, so the window is still open.
  if (static_cast<int32_t>(now - m_dwSendWindowEnd) >= 0) {
    LOG_THIS_INFO("CUcAvSndChann::GetPacket,m_dwSendNum=" << m_dwSendNum);
    m_dwSendWindowEnd = now + 10000;
    m_dwSendNum = 0;
  }
  return 0;
}

int CUcAvSndChann::GetAVCData(std::string& data) {
  // Hands the configuration over once: a second call gets an empty string until a codec is made
  // again or a new configuration arrives.
  data.swap(m_strAVCData);
  m_strAVCData.clear();
  return 0;
}

int CUcAvSndChann::SetssrcId(int ssrc) {
  CLockObjT<CMutexWrapper> guard(m_lock);
  // A new positive ssrc gets a fresh codec. The same one, or a value of 0 or below, keeps the
  // codec but still empties the queue.
  if (ssrc > 0 && ssrc != m_ssrc) CreateCodecLocked();
  m_ssrc = ssrc;
  m_jitter.Clear();
  // After Clear the jitter buffer measures from sequence number 0, so a first unit numbered 500
  // reports 499 lost. With no last frame, DecodePath fills in nothing for that false gap.
  m_lastFrame.clear();
  ResetDrainLocked();
  return 0;
}

// Drops what is queued but keeps the codec and its state, unlike Restart.
int CUcAvSndChann::UnActive() {
  CLockObjT<CMutexWrapper> guard(m_lock);
  FreeQueueLocked();
  m_jitter.Clear();
  m_lastFrame.clear();
  ResetDrainLocked();
  return 0;
}

int CUcAvSndChann::Restart() {
  CLockObjT<CMutexWrapper> guard(m_lock);
  if (m_mode != UC_VOICE_DECODE) return kFailed;
  m_jitter.Clear();
  m_lastFrame.clear();
  ResetDrainLocked();
  m_nNoiseCheck = 10;
  m_bOutStamp = false;
  // The new decoder is given the stored m_strAVCData again, so the stream's configuration outlives
  // the restart.
  CreateCodecLocked();
  return 0;
}

int CUcAvSndChann::OnRecvAvgPacket(const _UCPacketData& packet) {
  // One hold of the lock: the configuration is the codec's and changes with it.
  CLockObjT<CMutexWrapper> guard(m_lock);
  if (m_mode == UC_VOICE_DECODE)
    m_jitter.Clear();
  else
    FreeQueueLocked();
  // The units cleared above were coded for the old configuration, and a drain counted on them
  // means nothing now.
  ResetDrainLocked();
  m_strAVCData = packet.data;
  m_info.codecType = static_cast<int>(packet.packetpayload);
  // Must follow both assignments, because the new codec is built from m_info and, in decode mode,
  // m_strAVCData.
  CreateCodecLocked();
  return 0;
}

int CUcAvSndChann::SetChannParam(const _UCAudioCodecInfo& info) {
  CLockObjT<CMutexWrapper> guard(m_lock);
  if (m_mode == UC_VOICE_ENCODE && m_pAudioCodec) {
    m_info.codecType = info.codecType;
    m_info.bitrate = info.bitrate;
    CreateCodecLocked();
  }
  return 0;
}

int CUcAvSndChann::SetMaxDelayTime(unsigned long ms) {
  // Values under 500 are raised to 500, which keeps the limit above the 400 ms at which
  // DiscardPacket stops dropping.
  m_maxDelay = std::max<int64_t>(500, static_cast<int64_t>(ms));
  return 0;
}

int CUcAvSndChann::DiscardPacket() {
  CLockObjT<CMutexWrapper> guard(m_lock);
  int64_t now = get_tick_count();
  // The first call only starts the clock, so nothing is dropped in the first 2 seconds.
  if (m_lastDiscard == 0) m_lastDiscard = now;
  if (now - m_lastDiscard < 2000 || m_inputQueue.size() < 2) return 0;
  int64_t span = static_cast<int32_t>(m_inputQueue.back()->recvtm - m_inputQueue.front()->recvtm);
  if (span <= m_maxDelay) return 0;
  m_lastDiscard = now;
  int dropped = 0;
  // Cuts well below the limit, so that dropping does not start again at once. With the default
  // limit of 700 and 11 records 100 ms apart, the span is 1000; 7 are dropped and 4 remain,
  // spanning 300.
  while (span >= 400 && m_inputQueue.size() > 1) {
    delete m_inputQueue.front();
    m_inputQueue.pop_front();
    ++dropped;
    span = static_cast<int32_t>(m_inputQueue.back()->recvtm - m_inputQueue.front()->recvtm);
  }
  if (dropped)
    LOG_THIS_INFO("CUcAvSndChann::DiscardPacket() channel " << m_iChannelId << " Jitterbuffer discard " << dropped
                                                           << "pack!");
  return 0;
}

int CUcAvSndChann::SetWaveFormat(_UC_SndFormatWave format) {
  m_wave = format;
  LOG_THIS_INFO("CUcAvSndChann::SetWaveFormat() Sample rate=" << format.sampleRate);
  return 0;
}

// The peak is held across calls and halved after each update, so the level falls gradually: a peak
// of 8000 followed by silence gives index 8, then 4, then 2.
void CUcAvSndChann::ComputeLevel(const short* samples, short count) {
  if (!samples) return;
  int largest = m_nLargest;
  for (short i = 0; i < count; ++i) largest = std::max(largest, std::abs(static_cast<int>(samples[i])));
  m_nLargest = largest;
  // The counter steps 0, 2, ..., 10: every sixth call updates the level.
  if (m_nCalls < 10) {
    m_nCalls += 2;
    return;
  }
  m_nCalls = 0;
  // A peak up to 250 counts as silence and 251 to 1999 as 1; above that it is whole thousands, so
  // 5400 gives 5. The loudest sample, -32768, gives 32, the highest index used.
  int index = m_nLargest <= 250 ? 0 : m_nLargest < 1000 ? 1 : m_nLargest / 1000;
  if (index <= 32) m_nLevel = voe::LevelOfPeak(index * 1000);
  m_nLargest /= 2;
}

void CUcAvSndChann::SetDrainBacklog(bool on) {
  // Repeating the current setting returns without touching the lock or the running window.
  if (m_bDrain.load() == on) return;
  CLockObjT<CMutexWrapper> guard(m_lock);
  m_bDrain.store(on);
  ResetDrainLocked();
}

// Stamp and lead are read under one hold of the lock, so both belong to the same record.
bool CUcAvSndChann::LastOutStamp(uint32_t& stamp, size_t& lead) {
  CLockObjT<CMutexWrapper> guard(m_lock);
  stamp = m_outStamp;
  lead = m_outLead;
  return m_bOutStamp;
}

size_t CUcAvSndChann::QueuedUnits() {
  CLockObjT<CMutexWrapper> guard(m_lock);
  return m_jitter.Size();
}

void CUcAvSndChann::ResetDrainLocked() {
  if (m_drainOwed > 0) LogDrainedLocked();
  // SIZE_MAX lets the first depth of a window become its minimum whatever it is.
  m_drainLeast = SIZE_MAX;
  m_drainPulls = 0;
  m_drainOwed = 0;
  m_drainWaited = 0;
}

void CUcAvSndChann::NoteDepthLocked() {
  if (m_drainOwed > 0) return;  // a window opens once the owed units are gone
  m_drainLeast = std::min(m_drainLeast, m_jitter.Size());
  if (++m_drainPulls < kDrainWindow) return;
  // The smallest depth is what never drained away during the window; a burst raises only the
  // larger ones. A minimum of 7 owes 5 units, while a single dip to 2 owes none.
  if (m_drainLeast > kDrainTarget) {
    m_drainOwed = m_drainLeast - kDrainTarget;
    m_drainWaited = 0;
    LOG_THIS_INFO("CUcAvSndChann::DecodePath channel " << m_iChannelId << " drains a standing backlog of "
                                                       << m_drainOwed << " units (" << m_nDrained.load()
                                                       << " drained before)");
  }
  m_drainLeast = SIZE_MAX;
  m_drainPulls = 0;
}

bool CUcAvSndChann::DrainsUnitLocked(const unsigned char* pcm, unsigned int length) {
  if (!m_bDrain.load() || m_drainOwed == 0) return false;
  // What a burst brought since the window closed may already be gone again.
  if (m_jitter.Size() <= kDrainTarget) {
    m_drainOwed = 0;
    LogDrainedLocked();
    return false;
  }
  int peak = 0;
  // Stops before an odd last octet. memcpy reads the sample without needing pcm to be aligned for
  // 16 bits.
  for (unsigned int i = 0; i + 1 < length; i += 2) {
    int16_t s;
    memcpy(&s, pcm + i, 2);
    peak = std::max(peak, std::abs(static_cast<int>(s)));
  }
  // Quiet units go at once. The first 80 loud ones are let through; from the 81st on, loud units
  // are dropped too, because the count is not reset until a new backlog is found.
  if (peak > kDrainQuietPeak && ++m_drainWaited <= kDrainMaxWait) return false;
  --m_drainOwed;
  m_nDrained.fetch_add(1);
  if (m_drainOwed == 0) LogDrainedLocked();
  return true;
}

// One line when an episode ends, with the count a measurement needs to place the sound.
void CUcAvSndChann::LogDrainedLocked() {
  LOG_THIS_INFO("CUcAvSndChann::DecodePath channel " << m_iChannelId << " drained, " << m_nDrained.load()
                                                     << " units in all");
}
