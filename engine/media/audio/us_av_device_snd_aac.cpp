// corvane: own unit (its file-local names are also those of another unit in its library)
#include "engine/media/audio/us_av_device_snd_aac.h"

#include <algorithm>
#include <cstring>

#include "engine/base/log_wrapper.h"
#include "engine/media/audio/av_util.h"
#include "engine/media/audio/rtp_packet.h"
#include "engine/media/audio/lod_av_sync.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"

namespace {

const int kFailed = 10001;
const int kHeader = 12;

// Runs nothing: a barrier in the encode thread's queue.
class CEncodeBarrier : public IMsg {
 public:
  int OnMsgHandled() override { return 0; }
};

}  // namespace

int CAACEncodeMsg::OnMsgHandled() {
  if (m_pOwner)
    m_pOwner->DoEncodeData(m_nChannelId, m_data.data.data(), static_cast<int>(m_data.data.size()), m_nChannels,
                           m_nSampleRate);
  return 0;
}

void CAACEncodeMsg::AssginData(int channelId, const void* data, int length, unsigned char channels, unsigned int rate,
                               UsAvDeviceSndAac* owner) {
  m_nChannelId = channelId;
  m_nChannels = channels;
  m_nSampleRate = rate;
  m_data.data.assign(static_cast<const char*>(data), static_cast<size_t>(std::max(0, length)));
  m_pOwner = owner;
}

UsAvDeviceSndAac::UsAvDeviceSndAac() {
  m_pCaptureResample = CreateAudioResample();
  for (IAudioResample*& r : m_pPlayResample) r = CreateAudioResample();
  m_pVoiceDevice = CreateAudioEngineDevice();
  if (!m_pVoiceDevice) {
    UC_ASSERT(m_pVoiceDevice);
    return;
  }
  m_pVoiceDevice->m_pSink = static_cast<IVoiceDeviceSink*>(this);
  m_pVoiceDevice->m_pTraceSink = static_cast<CZentavoTraceSink*>(this);
  Init();
  LOG_THIS_INFO("UsAvDeviceSndAac::UsAvDeviceSndAac()");
}

UsAvDeviceSndAac::~UsAvDeviceSndAac() {
  LOG_THIS_INFO("UsAvDeviceSndAac::~UsAvDeviceSndAac() begin\r\n");
  // The device's threads first: no OnRecord can post to a thread that is going.
  if (m_pVoiceDevice) {
    for (int id = 0; id < kSlots; ++id) {
      m_pVoiceDevice->StopPlay(id);
      m_pVoiceDevice->StopReader(id);
    }
  }
  if (m_AACEncodeThread) {
    m_AACEncodeThread->Stop(nullptr);
    m_AACEncodeThread->Join(static_cast<DWORD>(-1));
    m_AACEncodeThread->Destory(0);
    m_AACEncodeThread = nullptr;
  }
  DestoryAudioResample(m_pCaptureResample);
  for (IAudioResample* r : m_pPlayResample) DestoryAudioResample(r);
  if (m_pVoiceDevice) DestroyAudioEngineDevice(m_pVoiceDevice);
  m_pVoiceDevice = nullptr;
  LOG_THIS_INFO("UsAvDeviceSndAac::~UsAvDeviceSndAac() end \r\n");
}

int UsAvDeviceSndAac::Init() {
  if (!m_pVoiceDevice) {
    UC_ASSERT(m_pVoiceDevice);
    return 10005;
  }
  LOG_THIS_INFO("UsAvDeviceSndAac::Init()");
  m_iDeviceSampleRate.store(0);
  if (!m_AACEncodeThread && CThreadManager::Instance())
    CThreadManager::Instance()->CreateTaskThread(m_AACEncodeThread, FALSE, CThreadManager::TF_JOINABLE, -1);
  return 0;
}

void UsAvDeviceSndAac::SetSink(IVOE_EngineSink* pSink) {
  LOG_THIS_INFO("UsAvDeviceSndAac::SetSink, pSink=" << static_cast<void*>(pSink));
  CLockObjT<CMutexWrapper> guard(m_sinkLock);
  m_pSink.store(pSink);
}

int UsAvDeviceSndAac::AttachSndSink(IVOE_EngineSink* pSink) {
  LOG_THIS_INFO("UsAvDeviceSndAac::AttachSndSink, pSink=" << static_cast<void*>(pSink));
  CLockObjT<CMutexWrapper> guard(m_sinkLock);
  m_pSink.store(pSink);
  return 0;
}

int UsAvDeviceSndAac::DetachSndSink() {
  CLockObjT<CMutexWrapper> guard(m_sinkLock);
  LOG_THIS_INFO("UsAvDeviceSndAac::DetachSndSink pSink=" << static_cast<void*>(m_pSink.load()));
  m_pSink.store(nullptr);
  return 0;
}

void UsAvDeviceSndAac::WriteLog(const char* text) { LOG_THIS_INFO((text ? text : "")); }

#define AAC_FORWARD(call) return m_pVoiceDevice ? m_pVoiceDevice->call : 0

int UsAvDeviceSndAac::SetRecordLevel(int level) {
  if (m_pVoiceDevice) m_pVoiceDevice->SetRecordLevel(level);
  return 0;
}
int UsAvDeviceSndAac::GetRecordLevel() { AAC_FORWARD(GetRecordLevel()); }
int UsAvDeviceSndAac::SetPlayerLevel(int level) {
  if (m_pVoiceDevice) m_pVoiceDevice->SetPlayerLevel(level);
  return 0;
}
int UsAvDeviceSndAac::GetPlayerLevel() { AAC_FORWARD(GetPlayerLevel()); }
int UsAvDeviceSndAac::SetRecordMute(unsigned char on) { AAC_FORWARD(SetRecordMute(on)); }
int UsAvDeviceSndAac::SetPlayerMute(unsigned char on) { AAC_FORWARD(SetPlayerMute(on)); }
int UsAvDeviceSndAac::GetRecordMute(unsigned char& on) { AAC_FORWARD(GetRecordMute(on)); }
int UsAvDeviceSndAac::GetPlayerMute(unsigned char& on) { AAC_FORWARD(GetPlayerMute(on)); }
int UsAvDeviceSndAac::SetRecordingDeviceBoost(unsigned char on, int value) {
  AAC_FORWARD(SetRecordingDeviceBoost(on, value));
}
int UsAvDeviceSndAac::SetEc(unsigned char on) { AAC_FORWARD(SetEc(on)); }
int UsAvDeviceSndAac::GetEc(unsigned char& on) { AAC_FORWARD(GetEc(on)); }
int UsAvDeviceSndAac::SetAgc(unsigned char on) { AAC_FORWARD(SetAgc(on)); }
int UsAvDeviceSndAac::GetAgc(unsigned char& on) { AAC_FORWARD(GetAgc(on)); }
int UsAvDeviceSndAac::SetNs(unsigned char on) { AAC_FORWARD(SetNs(on)); }
int UsAvDeviceSndAac::GetNs(unsigned char& on) { AAC_FORWARD(GetNs(on)); }
int UsAvDeviceSndAac::SetVad(unsigned char on) { AAC_FORWARD(SetVad(on)); }
int UsAvDeviceSndAac::GetVad(unsigned char& on) { AAC_FORWARD(GetVad(on)); }
int UsAvDeviceSndAac::StartRecordSpeaker(int a, char* b) { AAC_FORWARD(StartRecordSpeaker(a, b)); }
int UsAvDeviceSndAac::StopRecordSpeaker() { AAC_FORWARD(StopRecordSpeaker()); }
#undef AAC_FORWARD

bool UsAvDeviceSndAac::IsSupportMixer() { return m_pVoiceDevice && m_pVoiceDevice->IsSupportMixer(); }

int UsAvDeviceSndAac::SetCurrMicphone(int index, char* uniqueId) {
  if (m_pVoiceDevice) m_pVoiceDevice->SetCurrMicphone(index, uniqueId);
  LOG_THIS_INFO("UsAvDeviceSndAac::SetCurrMicphone (" << (uniqueId ? uniqueId : "") << ")\r\n");
  return 0;
}

int UsAvDeviceSndAac::SetCurrSpeaker(int index, char* uniqueId) {
  if (m_pVoiceDevice) m_pVoiceDevice->SetCurrSpeaker(index, uniqueId);
  LOG_THIS_INFO("UsAvDeviceSndAac::SetCurrSpeaker (" << (uniqueId ? uniqueId : "") << ")\r\n");
  return 0;
}

int UsAvDeviceSndAac::FindSlot(int channelId) const {
  for (int i = 0; i < kSlots; ++i)
    if (m_channels[i].m_nChannNum.load() == channelId) return i;
  return -1;
}

int UsAvDeviceSndAac::CreateReaderChann(int& wChannId, enctype, int channels, int) {
  LOG_THIS_INFO("UsAvDeviceSndAac::CreateReaderChann");
  if (m_pVoiceDevice) m_pVoiceDevice->CreateReaderChann(wChannId);
  CUcAvSndChann& reader = m_channels[0];
  if (reader.m_bActived.load()) return 0;
  reader.m_nChannNum.store(wChannId);
  m_codecInfo.sampleRate = 44100;
  m_codecInfo.codecType = ENCTYPE_HEAAC;
  m_codecInfo.channels = channels;
  m_codecInfo.bitrate = 48000;
  m_codecInfo.smft = 1;
  reader.Initlize(m_codecInfo, 1, wChannId);
  reader.m_nOwnerValue.store(2);
  return 0;
}

int UsAvDeviceSndAac::DestroyReaderChann(int wChannId) {
  LOG_THIS_INFO("UsAvDeviceSndAac::DestroyReaderChann wChannId=" << wChannId);
  CUcAvSndChann& reader = m_channels[0];
  if (reader.m_nChannNum.load() != wChannId) return kFailed;
  reader.m_nChannNum.store(-1);
  reader.m_bActived.store(false);
  reader.m_nOwnerValue.store(0);
  reader.UnActive();
  return m_pVoiceDevice ? m_pVoiceDevice->DestroyReaderChann(wChannId) : 0;
}

int UsAvDeviceSndAac::CreateWriteChann(int& wChannId) {
  LOG_THIS_INFO("UsAvDeviceSndAac::CreateWriteChann");
  if (m_pVoiceDevice) {
    int rc = m_pVoiceDevice->CreateWriteChann(wChannId);
    if (rc != 0) return rc;
  }
  int taken = -1;
  for (int i = 1; i < kSlots && taken < 0; ++i) {
    CUcAvSndChann& slot = m_channels[i];
    if (slot.m_nChannNum.load() != -1 || slot.m_bActived.load()) continue;
    slot.m_nChannNum.store(wChannId);
    slot.m_bActived.store(true);
    slot.m_nOwnerValue.store(1);
    slot.Initlize(m_codecInfo, 0, wChannId);
    taken = i;
  }
  LOG_THIS_INFO("UsAvDeviceSndAac::CreateWriteChann wChannId=" << wChannId);
  return taken < 0 ? kFailed : 0;
}

int UsAvDeviceSndAac::DestroyWriteChann(int wChannId) {
  LOG_THIS_INFO("UsAvDeviceSndAac::DestroyWriteChann wChannId=" << wChannId);
  int rc = m_pVoiceDevice ? m_pVoiceDevice->DestroyWriteChann(wChannId) : 0;
  int slot = FindSlot(wChannId);
  if (slot < 0) return kFailed;
  m_channels[slot].m_nChannNum.store(-1);
  m_channels[slot].m_bActived.store(false);
  m_channels[slot].m_nOwnerValue.store(0);
  return rc;
}

int UsAvDeviceSndAac::StartReader(const int wChannId) {
  if (!m_pVoiceDevice) return 0;
  {
    CLockObjT<CMutexWrapper> guard(m_encodeLock);
    m_probeClock.Reset();
    m_probePackets = 0;
  }
  m_pVoiceDevice->SetRecordingDeviceBoost(1, 10);
  int rc = m_pVoiceDevice->StartReader(wChannId);
  if (rc != 0) {
    LOG_THIS_ERROR("UsAvDeviceSndAac::StartReader failed channel wChannId " << wChannId << " return " << rc);
    return rc;
  }
  return 0;
}

int UsAvDeviceSndAac::PauseReader(const int wChannId, BOOL bPaused) {
  LOG_THIS_INFO("StartReader::PauseReader, wChannId=" << wChannId << " bPaused=" << static_cast<int>(bPaused));
  return 0;
}

int UsAvDeviceSndAac::StopReader(const int wChannId) {
  LOG_THIS_INFO("UsAvDeviceSndAac::StopReader, wChannId=" << wChannId);
  int rc = m_pVoiceDevice ? m_pVoiceDevice->StopReader(wChannId) : 0;
  if (rc != 0) LOG_THIS_ERROR("UsAvDeviceSndAac::StopReader failed channel wChannId " << wChannId << " return " << rc);
  LOG_THIS_INFO("UsAvDeviceSndAac::StopReader, wChannId=" << wChannId);
  return 0;
}

int UsAvDeviceSndAac::StartPlay(const int wChannId) {
  LOG_THIS_INFO("StartReader::StartPlay, wChannId=" << wChannId);
  const int64_t block = static_cast<int64_t>(m_codecInfo.channels) * m_codecInfo.sampleRate / 50;
  if (block <= 0 || block > kScratch) {
    LOG_THIS_ERROR("UsAvDeviceSndAac::StartPlay, a 10 ms block of " << static_cast<int>(block)
                                                                     << " bytes does not fit the playout area");
    return kFailed;
  }
  if (wChannId >= 0 && wChannId < kSlots) {
    std::lock_guard<std::mutex> guard(m_playLocks[wChannId]);
    m_pending[wChannId].clear();
    m_bPrimed[wChannId] = false;
    m_dryBytes[wChannId] = 0;
    m_probeMarks[wChannId].Clear();
  }
  if (!m_pVoiceDevice) return 0;
  if (m_bRxNs) m_pVoiceDevice->SetRxNs(wChannId, m_bRxNs);
  // The resamplers are made ready before the device's playout thread first asks for PCM.
  if (m_iDeviceSampleRate.load() == 0) {
    LOG_THIS_INFO("UsAvDeviceSndAac.StartPlay.if m_iDeviceSampleRate=" << m_iDeviceSampleRate.load());
    for (int i = 0; i < kSlots; ++i) {
      std::lock_guard<std::mutex> guard(m_playLocks[i]);
      m_pPlayResample[i]->Init(2, 2, 48000, m_codecInfo.channels, 2, m_codecInfo.sampleRate);
    }
    m_iDeviceSampleRate.store(48000);
  }
  int rc = m_pVoiceDevice->StartPlay(wChannId);
  if (rc != 0) {
    LOG_THIS_ERROR("UsAvDeviceSndAac::StartPlay failed channel wChannId " << wChannId << " return " << rc);
  } else if (Sink()) {
    int slot = FindSlot(wChannId);
    if (slot >= 0) m_channels[slot].m_bActived.store(true);
  }
  return rc;
}

int UsAvDeviceSndAac::StopPlay(const int wChannId) {
  LOG_THIS_INFO("UsAvDeviceSndAac::StopPlay, wChannId=" << wChannId);
  int rc = m_pVoiceDevice ? m_pVoiceDevice->StopPlay(wChannId) : 0;
  if (rc != 0) {
    LOG_THIS_ERROR("UsAvDeviceSndAac::StopPlay failed channel wChannId " << wChannId << " return " << rc);
  } else if (Sink()) {
    int slot = FindSlot(wChannId);
    if (slot >= 0) {
      m_channels[slot].UnActive();
      m_channels[slot].m_bActived.store(false);
    }
  }
  return 0;
}

int UsAvDeviceSndAac::SetRxNs(int wChannId, unsigned char on) {
  m_bRxNs = on;
  if (m_pVoiceDevice) m_pVoiceDevice->SetRxNs(wChannId, on);
  return 0;
}

int UsAvDeviceSndAac::GetRxNs(int, unsigned char& on) {
  on = m_bRxNs;
  return 0;
}

int UsAvDeviceSndAac::SetRxAgc(int, unsigned char on) {
  m_bRxAgc = on;
  if (m_pVoiceDevice) m_pVoiceDevice->SetAgc(on);
  return 0;
}

int UsAvDeviceSndAac::GetRxAgc(int wChannId, unsigned char& on) {
  unsigned char value = m_bRxAgc;
  if (m_pVoiceDevice) m_pVoiceDevice->GetRxAgc(wChannId, value);
  m_bRxAgc = value;
  on = value;
  return 0;
}

int UsAvDeviceSndAac::GetSpeechInputLevel(unsigned int& level) {
  level = m_inputLevel.load();
  return 0;
}

int UsAvDeviceSndAac::GetSpeechOutputLevel(int, unsigned int& level) {
  unsigned int highest = 0;
  for (int id = 0; id < kSlots; ++id) {
    int slot = FindSlot(id);
    if (slot < 0 || m_channels[slot].m_nOwnerValue.load() != 1 || !m_channels[slot].m_bActived.load()) continue;
    highest = std::max<unsigned int>(highest, m_levels[id].load());
  }
  level = 10 * std::min(highest, 9u);
  return 0;
}

int UsAvDeviceSndAac::SetLocalSSRC(unsigned int ssrc) {
  m_dwLocalSSRC.store(ssrc);
  return 0;
}

int UsAvDeviceSndAac::OnRecord(int channelId, const void* data, int length, unsigned char channels,
                               unsigned int rate) {
  if (!data || length <= 0 || static_cast<unsigned int>(length) > kMaxBlock) return -1;
  if (!m_AACEncodeThread) {
    LOG_THIS_ERROR("NULL ==  m_AACEncodeThread !!!!!!!!!");
    return 0;
  }
  if (latency_probe::Active()) {
    std::lock_guard<std::mutex> guard(m_probeLock);
    m_probeBlocks.push_back(latency_probe::CurrentBlock());
  }
  CAACEncodeMsg* msg = new CAACEncodeMsg();
  msg->AssginData(channelId, data, length, channels, rate, this);
  m_AACEncodeThread->GetMsgQueue()->Post(msg, IMsgQueue::MP_NORMAL);
  return 0;
}

void UsAvDeviceSndAac::FlushEncoder() {
  if (m_AACEncodeThread) m_AACEncodeThread->GetMsgQueue()->Send(new CEncodeBarrier());
}

int UsAvDeviceSndAac::DoEncodeData(int channelId, const void* data, int length, unsigned char channels,
                                   unsigned int rate) {
  CLockObjT<CMutexWrapper> guard(m_encodeLock);
  if (!data || length <= 0 || static_cast<unsigned int>(length) > kMaxBlock) return -1;
  int slot = FindSlot(channelId);
  if (slot < 0) return -1;
  latency_probe::Recorder* probe = latency_probe::Active();
  latency_probe::BlockTimes block;
  const int64_t reached = probe ? latency_probe::NowNs() : 0;
  if (probe) {
    std::lock_guard<std::mutex> guard(m_probeLock);
    if (!m_probeBlocks.empty()) {
      block = m_probeBlocks.front();
      m_probeBlocks.pop_front();
    }
  }
  if (!m_bCaptureFormat || channels != m_nCaptureChannels || rate != m_nCaptureRate) {
    m_bCaptureFormat = true;
    m_nCaptureChannels = channels;
    m_nCaptureRate = rate;
    m_pCaptureResample->Init(m_codecInfo.channels, 2, m_codecInfo.sampleRate, channels, 2, static_cast<int>(rate));
  }
  _UCPacketData record;
  if (static_cast<int>(rate) == m_codecInfo.sampleRate && channels == m_codecInfo.channels) {
    record.data.assign(static_cast<const char*>(data), static_cast<size_t>(length));
  } else {
    memcpy(m_encodeScratch, data, static_cast<size_t>(length));
    unsigned char* out = nullptr;
    int outLength = 0;
    if (m_pCaptureResample->ReSample(m_encodeScratch, length, out, outLength) == 0 && out && outLength > 0)
      record.data.assign(reinterpret_cast<char*>(out), static_cast<size_t>(outLength));
    else
      record.data.assign(reinterpret_cast<char*>(m_encodeScratch), static_cast<size_t>(length));
  }
  const int64_t resampled = probe ? latency_probe::NowNs() : 0;
  if (probe && m_codecInfo.channels > 0)
    m_probeClock.Add(block.captured, static_cast<int64_t>(record.data.size() / (2u * m_codecInfo.channels)));
  m_channels[slot].OnRecvPacket(record);
  _UCPacketData frame;
  unsigned short level = 0;
  if (m_channels[0].GetPacket(frame, level) != 0) return 0;
  m_inputLevel.store(level);
  if (probe) {
    // A frame is 2048 samples at 44.1 kHz; the decoder's first frame holds the encoder's
    // priming, so packet p plays input frame p - 1.
    const int64_t samples = 2048, first = (m_probePackets - 1) * samples;
    if (m_probePackets > 0) {
      latency_probe::MarkAt(latency_probe::kFirstCaptured, frame.recvsn, m_probeClock.Captured(first));
      latency_probe::MarkAt(latency_probe::kFramed, frame.recvsn, m_probeClock.Captured(first + samples - 1));
    }
    latency_probe::MarkAt(latency_probe::kCaptured, frame.recvsn, block.captured);
    latency_probe::MarkAt(latency_probe::kProcessed, frame.recvsn, block.processed);
    latency_probe::MarkAt(latency_probe::kEncodeThread, frame.recvsn, reached);
    latency_probe::MarkAt(latency_probe::kResampled, frame.recvsn, resampled);
  }
  ++m_probePackets;
  const unsigned int n = static_cast<unsigned int>(frame.data.size());
  if (n > kMaxFrame) {
    LOG_THIS_ERROR("UsAvDeviceSndAac::DoEncodeData, an encoded frame of " << n << " bytes is dropped");
    return 0;
  }
  unsigned char buffer[1024] = {};
  CRTPPacket packet(buffer, static_cast<int>(n) + kHeader + 4, 1);
  packet.set_payload_size(0);
  packet.set_version(2);
  packet.set_timestamp(frame.recvtm);
  packet.set_sync_source(m_dwLocalSSRC.load());
  packet.set_sequence_number(static_cast<unsigned short>(frame.recvsn));
  packet.set_payload_type(frame.packetpayload);
  unsigned int frameLevel = level == 0 ? 1 : level;
  packet.set_first_audio_packet_len(n * 65536 + frameLevel);
  memcpy(buffer + packet.get_header_size(), frame.data.data(), n);
  packet.set_payload_size(static_cast<int>(n));
  if (probe) latency_probe::Mark(latency_probe::kSent, frame.recvsn);
  if (IVOE_EngineSink* sink = Sink()) sink->SendPacket(m_channels[0].GetChannelId(), buffer, packet.get_packet_size());
  return 0;
}

int UsAvDeviceSndAac::ReceivedRTPPacket(int wChannId, const void* data, unsigned int length) {
  int slot = FindSlot(wChannId);
  if (slot < 0) return kFailed;
  if (!m_channels[slot].m_bActived.load()) return 0;
  if (!data || length < static_cast<unsigned int>(kHeader) || length > 65536) return -1;
  unsigned char* bytes = static_cast<unsigned char*>(const_cast<void*>(data));
  CRTPPacket received(bytes, static_cast<int>(length), 1);
  const int header = received.get_header_size();
  if (header < kHeader || header > static_cast<int>(length)) return -1;
  const unsigned int arrived = length - static_cast<unsigned int>(header);
  unsigned int payload;
  if (received.get_extension_flag()) {
    // Bits 16 to 27 of the block; its top four bits carry the sender's source key.
    payload = (received.get_first_audio_packet_len() >> 16) & 0xFFF;
    if (payload == 1) payload = 0;
  } else {
    payload = length - kHeader;
  }
  if (payload > arrived || payload > kMaxReceived) return -1;
  unsigned char buffer[1024] = {};
  memcpy(buffer, bytes, kHeader);
  CRTPPacket plain(buffer, kHeader + static_cast<int>(payload), 1);
  plain.set_extension_flag(false);
  plain.set_sequence_number(received.get_sequence_number());
  plain.set_timestamp(received.get_timestamp());
  memcpy(buffer + kHeader, bytes + header, payload);
  plain.set_payload_size(static_cast<int>(payload));
  _UCPacketData record;
  record.data.assign(reinterpret_cast<char*>(buffer), kHeader + payload);
  record.recvsn = received.get_sequence_number();
  record.recvtm = received.get_timestamp();
  record.packetpayload = received.get_payload_type();
  CUcAvSndChann& channel = m_channels[slot];
  unsigned int ssrc = received.get_sync_source();
  // The channel keeps the SSRC as the int it was given.
  if (static_cast<int>(ssrc) != channel.GetSsrc()) channel.SetssrcId(static_cast<int>(ssrc));
  // Voice reaches this point in the version-3 framing, whose block the audio engine has taken
  // off; a packet that still carries its block came as the server frames a shared media
  // file's sound, whose standing backlog the channel drains.
  channel.SetDrainBacklog(received.get_extension_flag());
  channel.OnRecvPacket(record);
  return 0;
}

void UsAvDeviceSndAac::RepayDryTime(int channelId, unsigned int block, size_t concealed, bool more) {
  std::string& pending = m_pending[channelId];
  const size_t frame = static_cast<size_t>(m_codecInfo.channels) * 2;
  size_t spare = pending.size() > block ? pending.size() - block : 0;
  // Cutting the one frame held when nothing waits behind it runs the channel dry again, as long
  // as the cut, and owes that once more: frames that came late (not lost) at their own pace
  // then played a block each in every frame's time, for good. Their lateness is kept as delay.
  if (!more) spare = std::min(spare, concealed);
  size_t drop = std::min(m_dryBytes[channelId], spare);
  drop -= drop % frame;
  pending.erase(0, drop);
  m_dryBytes[channelId] = more ? m_dryBytes[channelId] - drop : 0;
}

void UsAvDeviceSndAac::NoteFileSound(int slot, size_t decodedBytes, size_t pendingBytes) {
  uint32_t stamp = 0;
  size_t lead = 0;
  if (!m_channels[slot].LastOutStamp(stamp, lead) || lead >= decodedBytes) return;
  const double bytesPerMs = 2.0 * m_codecInfo.channels * m_codecInfo.sampleRate / 1000;
  if (bytesPerMs <= 0) return;
  const size_t unit = decodedBytes - lead;
  // The block handed out now is heard now, and the unit's first sample after what is before it.
  const size_t before = pendingBytes > unit ? pendingBytes - unit : 0;
  const uint32_t now = CUtilFunction::GetTimeStamp();
  const uint32_t heard = now + static_cast<uint32_t>(before / bytesPerMs);
  // The owner stamps a unit when it leaves the encoder, at the start of the 20 ms block that
  // completed the frame just handed in (10 ms early on average). The encoder hands out its first
  // unit on its third frame, and a unit plays the content of the frame before its own and the
  // encoder's 1024 samples of priming: its first sample is the owner's content of four frames
  // and 1024 samples before the stamp's frame end.
  const double frameMs = static_cast<double>(unit) / bytesPerMs;
  const double primingMs = 1024.0 * 1000 / m_codecInfo.sampleRate;
  const uint32_t framing =
      static_cast<uint32_t>((2 + kEncoderLookahead) * frameMs + primingMs + 0.5) - kOwnerBlockMs / 2;
  CLodAvSync& sync = CLodAvSync::Instance();
  sync.NoteSound(stamp - framing, heard, now);
  if (m_bSyncLogged && static_cast<int32_t>(now - m_syncLogAt) < 0) return;
  m_bSyncLogged = true;
  m_syncLogAt = now + kSyncLogMs;
  const CLodAvSync::Figures f = sync.Snapshot();
  // The two offsets share the unknown difference of the owner's clock and this one: their
  // difference is how much longer the sound's path is than the pictures' up to their arrival.
  LOG_THIS_INFO("UsAvDeviceSndAac: the media file's sound is heard "
                << static_cast<int32_t>(f.soundOffset) << " ms after its owner time "
                << "(jitter queue " << m_channels[slot].QueuedUnits() << " units, "
                << static_cast<int>(before / bytesPerMs) << " ms pending); its pictures first looked at "
                << (f.picture ? static_cast<int32_t>(f.pictureOffset) : 0) << " ms after theirs, held "
                << f.pictureHeld << " ms");
}

int UsAvDeviceSndAac::OnNeedPlayData(int channelId, void*& data, unsigned int& length, unsigned char& channels,
                                     unsigned int& rate) {
  rate = static_cast<unsigned int>(m_iDeviceSampleRate.load());
  channels = 2;
  if (channelId < 0 || channelId >= kSlots) return -1;
  const unsigned int block = static_cast<unsigned int>(m_codecInfo.channels * m_codecInfo.sampleRate / 50);
  if (block == 0 || block > kScratch) return -1;
  std::lock_guard<std::mutex> guard(m_playLocks[channelId]);
  std::string& pending = m_pending[channelId];
  if (pending.size() < block) {
    int slot = FindSlot(channelId);
    if (slot < 0) return -1;
    _UCPacketData decoded;
    unsigned short level = 0;
    const bool watched = latency_probe::Watched(channelId);
    if (watched) latency_probe::t_decoded = -1;
    size_t concealed = 0;
    if (m_channels[slot].GetPacket(decoded, level, &concealed) == 0 && !decoded.data.empty()) {
      // Only a stream's start goes behind the silence (the decoder's first frames garble
      // without it); after a short dry spell the time already played in silence is owed.
      if (!m_bPrimed[channelId]) {
        pending.append(static_cast<size_t>(kStartBlocks) * block, '\0');
        m_bPrimed[channelId] = true;
      }
      pending.append(decoded.data);
      m_levels[channelId].store(level);
      const size_t held = pending.size();
      RepayDryTime(channelId, block, concealed, m_channels[slot].QueuedUnits() > 0);
      if (watched) {
        m_probeMarks[channelId].Take(held - pending.size(), channelId);
        if (latency_probe::t_decoded >= 0)
          m_probeMarks[channelId].Add(pending.size() - std::min(pending.size(), decoded.data.size()),
                                      static_cast<uint32_t>(latency_probe::t_decoded));
      }
      if (m_channels[slot].DrainsBacklog()) NoteFileSound(slot, decoded.data.size(), pending.size());
    }
  }
  unsigned char* scratch = m_playScratch[channelId];
  size_t take = std::min<size_t>(pending.size(), block);
  // Silence played once the stream has started is time the frames that come later have lost:
  // what the concealment puts in front of them (the lost frames' stand-ins) is dropped for it.
  // A spell longer than the concealment covers starts the stream again.
  if (m_bPrimed[channelId]) {
    m_dryBytes[channelId] += block - take;
    if (m_dryBytes[channelId] > kMaxDryBlocks * block) {
      m_dryBytes[channelId] = 0;
      m_bPrimed[channelId] = false;
    }
  }
  if (pending.empty()) return -1;
  memcpy(scratch, pending.data(), take);
  memset(scratch + take, 0, block - take);
  pending.erase(0, take);
  if (latency_probe::Watched(channelId)) m_probeMarks[channelId].Take(take, channelId);
  if (rate == static_cast<unsigned int>(m_codecInfo.sampleRate) && m_codecInfo.channels == 2) {
    data = scratch;
    length = block;
    return 0;
  }
  unsigned char* out = nullptr;
  int outLength = 0;
  if (m_pPlayResample[channelId]->ReSample(scratch, static_cast<int>(block), out, outLength) != 0) return -1;
  data = out;
  length = static_cast<unsigned int>(outLength);
  return 0;
}
