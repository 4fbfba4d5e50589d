// CUcAudioEngine: the send and receive paths and the 200 ms level timer.
#include <cstring>
#include <mutex>
#include <string>

#include "engine/media/audio/aac_boundary_tap.h"
#include "engine/media/audio/av_util.h"
#include "engine/outside/voe/latency_probe.h"
#include "engine/media/audio/rtp_packet.h"
#include "engine/media/audio/uc_audio_engine.h"
#include "engine/base/log_wrapper.h"
#include "engine/base/tick_count.h"

namespace {

// Carries packets between the voice engine and the meeting, and reports sound levels. SendPacket
// reframes AAC, passes Speex as it is, or queues packets for the loopback test. ReceivedData
// filters a packet, has ChooseSlot find its play slot and hands it to FeedVersionTwo or
// FeedVersionThree, which both end in Feed. ChooseSlot must come before feeding, as it flushes the
// old stream and resets the clock that the Speex split counts on. It also arms the countdown by
// which the level timer knows who spoke lately.
const int kPathFailed = 10001;
// The time-stamp step between two split-out frames. Three of them advance the clock by 1920 for
// each packet; at one packet every 120 ms, a frame covers 40 ms.
const int kSubFrameStep = 640;

// Reads network order: 00 00 02 80 gives 640. The first octet is widened before its shift, so a
// high bit does not land in an int's sign.
uint32_t Be32(const unsigned char* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}
void PutBe32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}

}  // namespace

int CUcAudioEngine::OnReadPlayoutToMicphone(void* data, int length) {
  if (data && length > 0) memset(data, 0, static_cast<size_t>(length));
  return 0;
}

int CUcAudioEngine::OnReadPlayoutToSpeaker(void*, int) { return 0; }

size_t CUcAudioEngine::LoopbackQueued() {
  CLockObjT<CMutexWrapper> guard(m_mutex);
  return m_loopQueue.size();
}

// In the states after kLoopRecording (loopback playing or stopping, speaker test) nothing is sent;
// the microphone level test still sends. The length check ensures that the 12 header octets and
// the type octet can be read.
int CUcAudioEngine::SendPacket(int, const void* data, int length) {
  if (m_bSendMute.load()) return 0;
  const int state = m_nTestState.load();
  if (state > kLoopRecording) return 0;
  if (!data || length <= 24) {
    LOG_THIS_ERROR("webrtc send speex len" << length << "less then 25");
    return length;
  }
  if (state == kLoopRecording) {
    CDataPackage wrapped(static_cast<unsigned>(length), static_cast<const char*>(data), CDataPackage::DONT_DELETE,
                         static_cast<unsigned>(length));
    // The wrapper only borrows the caller's memory, so the queue gets its own copy, which
    // OnTestTimer or FreeLoopbackQueue destroys.
    CDataPackage* copy = wrapped.DuplicatePackage();
    CLockObjT<CMutexWrapper> guard(m_mutex);
    m_loopQueue.push_back(copy);
    return length;
  }
  DWORD now = CUtilFunction::GetRelativeTimeStamp();
  unsigned int level = 0;
  if (m_pVoeEngine) m_pVoeEngine->GetSpeechInputLevel(level);
  if (static_cast<int>(level) < 0) level = 1;
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  const unsigned int type = bytes[1] & 0x7F;
  // Taken before the sink is read and held through OnMicData, so DetachSink cannot return while a
  // packet is with the sink. The mutex is not recursive: OnMicData must not call DetachSink on
  // this thread.
  std::unique_lock<std::mutex> holdSink(m_micSinkLock);
  IAudioEngineSink* sink = Sink();
  if (type == ENCTYPE_SPEEX) {
    CDataPackage packet(static_cast<unsigned>(length), static_cast<const char*>(data), CDataPackage::DONT_DELETE,
                        static_cast<unsigned>(length));
    if (sink) sink->OnMicData(packet);
  } else if (type == ENCTYPE_AAC || type == ENCTYPE_HEAAC) {
    TapAacBoundary(true, data, static_cast<size_t>(length));
    // The audio begins behind the voice engine's whole header, its block included.
    CRTPPacket in(const_cast<unsigned char*>(bytes), length, 1);
    const int header = in.get_header_size();
    const int audio = length - header;
    std::string out(20 + static_cast<size_t>(audio > 0 ? audio : 0), '\0');
    unsigned char* p = reinterpret_cast<unsigned char*>(&out[0]);
    memcpy(p, bytes, 12);
    p[0] = static_cast<unsigned char>(0xC0 | (p[0] & 0x20) | 0x10);  // version 3, padding kept, X, no CSRC
    PutBe32(p + 8, m_dwSrcId.load());
    // Audio length in the upper half, level in the lower: 200 octets at level 5 make 0x00C80005.
    // Lengths below 4096 leave the top four bits zero, which is where the receiver reads the
    // source key.
    PutBe32(p + 12, (static_cast<uint32_t>(audio > 0 ? audio : 0) << 16) | (level & 0xFFFF));
    for (int i = 0; i < 4; ++i) p[16 + i] = static_cast<unsigned char>(now >> (8 * i));
    if (audio > 0) memcpy(p + 20, bytes + header, static_cast<size_t>(audio));
    CDataPackage packet(static_cast<unsigned>(out.size()), out.data(), CDataPackage::DONT_DELETE,
                        static_cast<unsigned>(out.size()));
    if (sink) sink->OnMicData(packet);
  } else {
    return 0;
  }
  holdSink.unlock();
  bool report = false;
  const char* text = m_sendStat.AddAndStatInfo(CUtilFunction::GetTimeStamp(), report);
  if (report) LOG_THIS_INFO(text);
  return length;
}

int CUcAudioEngine::ChooseSlot(DWORD key, DWORD ssrc) {
  const int index = SlotOfKey(static_cast<int>(key));
  PlayChannel& slot = m_pPlayChannel[index];
  const DWORD now = CUtilFunction::GetTimeStamp();
  // The unsigned difference survives a wrap of the tick count. If the last packet was taken at
  // 5000, another source is refused at 5999 and starts a stream at 6000. Refused packets do not
  // renew lastPacketMs, so they cannot keep the slot busy.
  const bool quiet = slot.key == -1 || now - slot.lastPacketMs >= kQuietMs;
  if (!quiet && ssrc != slot.lastSsrc) {
    if (FirstDrop(static_cast<int>(key), kDropSecondSource))
      LOG_THIS_ERROR("CUcAudioEngine::ReceivedData, key " << key << " plays ssrc " << slot.lastSsrc
                                                          << ": the packets of ssrc " << ssrc
                                                          << " on it are dropped until it falls quiet");
    return -1;
  }
  if (quiet) StartStream(index, key, ssrc);
  slot.lastPacketMs = now;
  // Level reports go on for four ticks of the 200 ms timer, about 800 ms after the last packet.
  slot.countdown = 4;
  return index;
}

void CUcAudioEngine::StartStream(int index, DWORD key, DWORD ssrc) {
  PlayChannel& slot = m_pPlayChannel[index];
  // A stream the slot played before, this source's or another's: none of its de-jitter queue,
  // decoder state or clock goes into the new one's first packets.
  if (slot.key != -1) m_pVoeEngine->FlashNetBuffer(slot.channel_id);
  slot.key = static_cast<int>(key);
  slot.lastSsrc = ssrc;
  slot.timestamp = 0;
  slot.sequence = 0;
  slot.saidDrops = 0;
  LOG_THIS_INFO("CUcAudioEngine::ReceivedData, key " << key << " plays ssrc " << ssrc << " on channel "
                                                     << slot.channel_id);
}

bool CUcAudioEngine::FirstDrop(int key, DropReason reason) {
  // Each reason is one bit: after a short packet (1) and a second source (4) the mask is 5, and
  // both stay quiet. StartStream clears a slot's mask, but not the one for packets without a key.
  unsigned& said = key < 0 ? m_unkeyedDrops : m_pPlayChannel[SlotOfKey(key)].saidDrops;
  if (said & reason) return false;
  said |= reason;
  return true;
}

// Receive noise suppression, which the speaker's start turns on for every slot, follows what the
// slot plays: off for a media file's sound, on again for a microphone's.
void CUcAudioEngine::MarkFileSound(int index, bool file) {
  PlayChannel& slot = m_pPlayChannel[index];
  // Called for each packet, so the voice engine is asked only when the kind of sound changes.
  if (slot.fileSound == file) return;
  slot.fileSound = file;
  if (m_bSpeakerRunning) m_pVoeEngine->SetRxNs(slot.channel_id, file ? 0 : 1);
}

int CUcAudioEngine::ReceivedData(WORD, CDataPackage& package) {
  if (!m_initialized) {
    LOG_THIS_INFO("CUcAudioEngine engine did not init");
    return kPathFailed;
  }
  if (m_bRecvMute) return 0;
  const int state = m_nTestState.load();
  // Remote sound plays on during the speaker test, which has a slot of its own; the microphone and
  // loopback tests shut it out.
  if (state != kNoTest && state != kSpeakerTest) return 0;
  std::string flat = package.FlattenPackage();
  unsigned char* bytes = reinterpret_cast<unsigned char*>(&flat[0]);
  if (flat.size() < 20) {
    // The key sits in octets 12 to 15, so a packet of 16 to 19 octets can still be logged under
    // its key; 0x30000000 there gives key 3.
    const int key = flat.size() >= 16 ? static_cast<int>(Be32(bytes + 12) >> 28) : -1;
    if (FirstDrop(key, kDropShort))
      LOG_THIS_ERROR("CUcAudioEngine::ReceivedData, a packet of " << flat.size() << " octets of key " << key
                                                                  << " is too short and dropped");
    return -1;
  }
  const DWORD ssrc = Be32(bytes + 8);
  // Checked before a slot is chosen, so the engine's own packets coming back never occupy one.
  if (ssrc == m_dwSrcId.load()) return 0;
  const DWORD key = Be32(bytes + 12) >> 28;
  const int index = ChooseSlot(key, ssrc);
  if (index < 0) return -1;
  PlayChannel& slot = m_pPlayChannel[index];
  bool report = false;
  const char* text = slot.stat ? slot.stat->AddAndStatInfo(CUtilFunction::GetTimeStamp(), report) : nullptr;
  if (report) LOG_THIS_INFO(text);
  const unsigned int length = static_cast<unsigned int>(flat.size());
  const uint16_t sequence = static_cast<uint16_t>((bytes[2] << 8) | bytes[3]);
  latency_probe::MarkOn(slot.channel_id, latency_probe::kReceived, sequence);
  if ((bytes[0] >> 6) == 2) return FeedVersionTwo(index, key, bytes, length);
  return FeedVersionThree(index, key, flat);
}

int CUcAudioEngine::FeedVersionTwo(int index, DWORD key, const unsigned char* bytes, unsigned int length) {
  if (length > kWorkBuffer) {
    if (FirstDrop(static_cast<int>(key), kDropLong))
      LOG_THIS_ERROR("CUcAudioEngine::ReceivedData, a packet of " << length << " octets of key " << key
                                                                  << " is longer than " << kWorkBuffer
                                                                  << " and dropped");
    return -1;
  }
  memcpy(m_workBuffer, bytes, length);
  const unsigned int type = bytes[1] & 0x7F;
  if (type == ENCTYPE_AAC || type == ENCTYPE_HEAAC) {
    // Every engine's send path frames its microphone's AAC as version 3: a version-2 AAC
    // packet is a media file's sound.
    MarkFileSound(index, true);
    TapAacBoundary(false, m_workBuffer, length);
    Feed(index, key, m_workBuffer, length);
    return 0;
  }
  MarkFileSound(index, false);
  // Three speech frames of equal size behind the word at octet 12, each sent on with the
  // slot's own gap-free clock.
  PlayChannel& slot = m_pPlayChannel[index];
  const uint16_t sequence = static_cast<uint16_t>((bytes[2] << 8) | bytes[3]);
  m_workBuffer[0] = static_cast<unsigned char>((m_workBuffer[0] & 0x2F) | 0x80);
  // ReceivedData lets through no packet under 20 octets, so this cannot wrap. A 196-octet packet
  // gives three frames of 60; octets left over by the division are not played.
  const unsigned int size = (length - 16) / 3;
  // A stream seen from its sequence 0 keeps the sender's clock: the first frame gets the packet's
  // own time stamp, and 0xFFFF plus 1 wraps to sequence 0. A stream joined later counts from zero
  // instead, its first frames numbered 1, 2, 3 at 640, 1280, 1920.
  if (slot.timestamp == 0 && sequence == 0) {
    slot.timestamp = Be32(bytes + 4) - kSubFrameStep;
    slot.sequence = 0xFFFF;
  }
  if (latency_probe::Watched(slot.channel_id))
    latency_probe::Active()->Alias(slot.timestamp + kSubFrameStep, sequence);
  for (unsigned int k = 0; k < 3; ++k) {
    PutBe32(m_workBuffer + 4, slot.timestamp + kSubFrameStep * (k + 1));
    const uint16_t seq = static_cast<uint16_t>(slot.sequence + k + 1);
    m_workBuffer[2] = static_cast<unsigned char>(seq >> 8);
    m_workBuffer[3] = static_cast<unsigned char>(seq);
    // Copied from the untouched input, because each round overwrites the audio in the work buffer.
    memcpy(m_workBuffer + 12, bytes + 16 + k * size, size);
    Feed(index, key, m_workBuffer, 12 + size);
  }
  slot.timestamp += 3 * kSubFrameStep;
  slot.sequence = static_cast<WORD>(slot.sequence + 3);
  return 0;
}

int CUcAudioEngine::FeedVersionThree(int index, DWORD key, std::string& flat) {
  MarkFileSound(index, false);
  // Keeps the padding bit and CSRC count, clears the extension bit and sets version 2: 0xD0
  // becomes 0x80. The block and time stamp cut out next are the 8 octets SendPacket put in, so 33
  // received octets are the least that reach the voice engine.
  flat[0] = static_cast<char>((static_cast<unsigned char>(flat[0]) & 0x2F) | 0x80);
  flat.erase(12, 8);
  const unsigned int plain = static_cast<unsigned int>(flat.size());
  if (plain >= 25) {
    TapAacBoundary(false, flat.data(), plain);
    return Feed(index, key, flat.data(), plain);
  }
  if (FirstDrop(static_cast<int>(key), kDropUndoneShort))
    LOG_THIS_ERROR("webrtc receive speex len" << plain << "less then 25, key " << key);
  return 0;
}

int CUcAudioEngine::Feed(int index, DWORD key, const void* data, unsigned int length) {
  const int rc = m_pVoeEngine->ReceivedRTPPacket(m_pPlayChannel[index].channel_id, data, length);
  if (rc != 0 && FirstDrop(static_cast<int>(key), kDropRefused))
    LOG_THIS_ERROR("CUcAudioEngine::ReceivedData, the voice engine refuses a packet of "
                   << length << " octets of key " << key << ", payload type "
                   << (static_cast<const unsigned char*>(data)[1] & 0x7F) << ": " << rc);
  return rc;
}

void CUcAudioEngine::OnTimer(CTimerWrapper* timer) {
  if (timer == &m_levelTimer)
    OnLevelTimer();
  else if (timer == &m_testTimer)
    OnTestTimer();
}

void CUcAudioEngine::OnLevelTimer() {
  unsigned int input = 0;
  unsigned int output = 0;
  if (m_pVoeEngine) {
    m_pVoeEngine->GetSpeechInputLevel(input);
    m_pVoeEngine->GetSpeechOutputLevel(-1, output);
    input *= 10;
    output *= 10;
  }
  IAudioEngineSink* sink = Sink();
  // A microphone under test reports its level even while the meeting's microphone is off.
  if (m_pTestMic || m_bMicRunning) {
    if (sink) sink->OnMicLevelIndication(static_cast<WORD>(input));
    if (m_pMicIndication) m_pMicIndication->OnMicLevelIndication(static_cast<WORD>(input));
  }
  if (m_pSpeakerIndication) m_pSpeakerIndication->OnSpeakerLevelIndication(static_cast<WORD>(output));
  if (sink) sink->OnSpeakerAverageLevelIndication(static_cast<WORD>(output));
  // Walks the keys rather than the slots, which leaves out the test slot. A slot whose countdown
  // has run out is no longer reported until ChooseSlot takes another packet for it.
  for (int key = 0; key < kSourceKeys; ++key) {
    PlayChannel& slot = m_pPlayChannel[SlotOfKey(key)];
    if (slot.countdown <= 0) continue;
    unsigned int level = 0;
    if (m_pVoeEngine) m_pVoeEngine->GetSpeechOutputLevel(slot.channel_id, level);
    if (sink) sink->OnSpeakerLevelIndication(slot.lastSsrc, static_cast<WORD>(level * 10));
    --slot.countdown;
  }
}
