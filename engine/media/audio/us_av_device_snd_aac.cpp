// corvane: own unit (its file-local names are also those of another unit in its library)
// UsAvDeviceSndAac: the AAC sound device over the voice device; its making, the device settings
// it passes on, and its reader and writer channels (us_av_device_snd_aac_stream.cpp the sound).
#include "engine/media/audio/us_av_device_snd_aac.h"

#include <algorithm>
#include <cstring>

#include "engine/base/log_wrapper.h"
#include "engine/media/audio/av_util.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"

namespace {

const int kFailed = 10001;

}  // namespace

// Runs on the encode thread, and hands the copied block back to the device object that posted it.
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
  // The block is copied because the message is handled later, on another thread, when the caller's
  // buffer may hold new sound. A negative length gives an empty block.
  m_data.data.assign(static_cast<const char*>(data), static_cast<size_t>(std::max(0, length)));
  // A plain pointer that does not keep the owner alive; the owner's destructor joins the encode
  // thread before its members go.
  m_pOwner = owner;
}

UsAvDeviceSndAac::UsAvDeviceSndAac() {
  m_pCaptureResample = CreateAudioResample();
  for (IAudioResample*& r : m_pPlayResample) r = CreateAudioResample();
  m_pVoiceDevice = CreateAudioEngineDevice();
  // Without a device no sink is set and no encode thread is made. The object can still be called:
  // the methods below test m_pVoiceDevice before they use it.
  if (!m_pVoiceDevice) {
    UC_ASSERT(m_pVoiceDevice);
    return;
  }
  // Both sinks are set before Init and before a caller can start a channel, so the device's
  // callbacks have a target from the first block on.
  m_pVoiceDevice->m_pSink = static_cast<IVoiceDeviceSink*>(this);
  m_pVoiceDevice->m_pTraceSink = static_cast<CZentavoTraceSink*>(this);
  Init();
  LOG_THIS_INFO("UsAvDeviceSndAac::UsAvDeviceSndAac()");
}

UsAvDeviceSndAac::~UsAvDeviceSndAac() {
  LOG_THIS_INFO("UsAvDeviceSndAac::~UsAvDeviceSndAac() begin\r\n");
  // The device's threads first: no OnRecord can post to a thread that is going.
  if (m_pVoiceDevice) {
    // Goes through all ids, started or not. The reader's id is the last of them, which is why
    // StopReader is called in the same loop.
    for (int id = 0; id < kSlots; ++id) {
      m_pVoiceDevice->StopPlay(id);
      m_pVoiceDevice->StopReader(id);
    }
  }
  if (m_AACEncodeThread) {
    m_AACEncodeThread->Stop(nullptr);
    // Waits without a time limit, so no CAACEncodeMsg can call DoEncodeData on a half-destroyed
    // object.
    m_AACEncodeThread->Join(static_cast<DWORD>(-1));
    m_AACEncodeThread->Destory(0);
    m_AACEncodeThread = nullptr;
  }
  // The resamplers are used by the playout and encode threads, so they are freed after both have
  // been stopped.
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
  // 0 marks the playout resamplers as not set up, so the next StartPlay prepares them again.
  m_iDeviceSampleRate.store(0);
  // A repeated Init keeps the running thread. The thread has to be joinable because the destructor
  // joins it.
  if (!m_AACEncodeThread && CThreadManager::Instance())
    CThreadManager::Instance()->CreateTaskThread(m_AACEncodeThread, FALSE, CThreadManager::TF_JOINABLE, -1);
  return 0;
}

// The lock orders the methods that change the sink among themselves; Sink() reads the atomic
// without it.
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

// Expands to a whole return statement. Without a device the answer is 0, and a getter with a
// reference parameter leaves the caller's variable untouched.
#define AAC_FORWARD(call) return m_pVoiceDevice ? m_pVoiceDevice->call : 0

int UsAvDeviceSndAac::SetRecordLevel(int level) {
  // Unlike the forwarded setters, the two level setters drop the device's answer and return 0.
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

// Turns a channel id into a table index, and the two differ: write channel 0 sits in slot 1 or
// later, as slot 0 is the reader's. m_channels is indexed by slot, but m_pending, m_playLocks,
// m_levels and m_pPlayResample by channel id. Free slots hold -1, so the id looked for should be 0
// or more.
int UsAvDeviceSndAac::FindSlot(int channelId) const {
  for (int i = 0; i < kSlots; ++i)
    if (m_channels[i].m_nChannNum.load() == channelId) return i;
  return -1;
}

int UsAvDeviceSndAac::CreateReaderChann(int& wChannId, enctype, int channels, int) {
  LOG_THIS_INFO("UsAvDeviceSndAac::CreateReaderChann");
  if (m_pVoiceDevice) m_pVoiceDevice->CreateReaderChann(wChannId);
  CUcAvSndChann& reader = m_channels[0];
  // A reader that is already active keeps its channel number and its format.
  if (reader.m_bActived.load()) return 0;
  reader.m_nChannNum.store(wChannId);
  // The playout side shares this format: CreateWriteChann passes it to its channels, and StartPlay
  // and FlashNetBuffer set the resamplers by it. Creating the reader first therefore gives the
  // write channels 44100 Hz too.
  m_codecInfo.sampleRate = 44100;
  m_codecInfo.codecType = ENCTYPE_HEAAC;
  m_codecInfo.channels = channels;
  m_codecInfo.bitrate = 48000;
  m_codecInfo.smft = 1;
  reader.Initlize(m_codecInfo, 1, wChannId);
  // The owner value tells the kinds of slot apart: 2 for the reader, 1 for a write channel, 0 for
  // a free slot. GetSpeechOutputLevel counts those with 1.
  reader.m_nOwnerValue.store(2);
  return 0;
}

int UsAvDeviceSndAac::DestroyReaderChann(int wChannId) {
  LOG_THIS_INFO("UsAvDeviceSndAac::DestroyReaderChann wChannId=" << wChannId);
  CUcAvSndChann& reader = m_channels[0];
  // A wrong id is refused before the device or the slot is touched.
  if (reader.m_nChannNum.load() != wChannId) return kFailed;
  // Cleared first, so FindSlot no longer finds the reader while UnActive runs.
  reader.m_nChannNum.store(-1);
  reader.m_bActived.store(false);
  reader.m_nOwnerValue.store(0);
  reader.UnActive();
  return m_pVoiceDevice ? m_pVoiceDevice->DestroyReaderChann(wChannId) : 0;
}

int UsAvDeviceSndAac::CreateWriteChann(int& wChannId) {
  LOG_THIS_INFO("UsAvDeviceSndAac::CreateWriteChann");
  if (m_pVoiceDevice) {
    // The device chooses the id and writes it to wChannId; if it fails, no slot is taken.
    int rc = m_pVoiceDevice->CreateWriteChann(wChannId);
    if (rc != 0) return rc;
  }
  int taken = -1;
  for (int i = 1; i < kSlots && taken < 0; ++i) {
    CUcAvSndChann& slot = m_channels[i];
    // Both tests are needed: a channel stopped by StopPlay is inactive but still owns its number,
    // and its slot must not be given away.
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
  // The device is asked before the slot is looked up, so an id without a slot still reaches it,
  // although the result is then kFailed.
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
    // The encode thread works with these figures too, so they are reset under its lock, and before
    // the device can deliver the first block.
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
  // A failure to stop is logged but not returned, unlike one in StartReader; StopPlay does the
  // same.
  if (rc != 0) LOG_THIS_ERROR("UsAvDeviceSndAac::StopReader failed channel wChannId " << wChannId << " return " << rc);
  LOG_THIS_INFO("UsAvDeviceSndAac::StopReader, wChannId=" << wChannId);
  return 0;
}

int UsAvDeviceSndAac::StartPlay(const int wChannId) {
  LOG_THIS_INFO("StartReader::StartPlay, wChannId=" << wChannId);
  // Octets in 10 ms of 16-bit sound: a hundredth of the rate times 2 octets is rate / 50 for each
  // channel. 44100 Hz stereo gives 1764, which fits; 192000 Hz stereo would give 7680 and is
  // refused. The 64-bit product cannot overflow.
  const int64_t block = static_cast<int64_t>(m_codecInfo.channels) * m_codecInfo.sampleRate / 50;
  if (block <= 0 || block > kScratch) {
    LOG_THIS_ERROR("UsAvDeviceSndAac::StartPlay, a 10 ms block of " << static_cast<int>(block)
                                                                     << " bytes does not fit the playout area");
    return kFailed;
  }
  // The id is used as an array index here, hence the range test. Leftovers of an earlier run are
  // cleared under the play lock, and the cleared primed flag brings the start silence back.
  if (wChannId >= 0 && wChannId < kSlots) {
    std::lock_guard<std::mutex> guard(m_playLocks[wChannId]);
    m_pending[wChannId].clear();
    m_bPrimed[wChannId] = false;
    m_dryBytes[wChannId] = 0;
    m_probeMarks[wChannId].Clear();
  }
  if (!m_pVoiceDevice) return 0;
  // SetRxNs keeps one setting for all channels, so a channel started later receives it here; an
  // off setting is not sent.
  if (m_bRxNs) m_pVoiceDevice->SetRxNs(wChannId, m_bRxNs);
  // The resamplers are made ready before the device's playout thread first asks for PCM.
  if (m_iDeviceSampleRate.load() == 0) {
    LOG_THIS_INFO("UsAvDeviceSndAac.StartPlay.if m_iDeviceSampleRate=" << m_iDeviceSampleRate.load());
    // The first StartPlay prepares all slots, each under its own lock, to turn the codec's format
    // into 48000 Hz stereo. Later calls find the rate set and skip this, which keeps them from
    // resetting resamplers in use.
    for (int i = 0; i < kSlots; ++i) {
      std::lock_guard<std::mutex> guard(m_playLocks[i]);
      m_pPlayResample[i]->Init(2, 2, 48000, m_codecInfo.channels, 2, m_codecInfo.sampleRate);
    }
    // Stored after the loop, so a non-zero rate means that all resamplers are ready;
    // FlashNetBuffer relies on it.
    m_iDeviceSampleRate.store(48000);
  }
  int rc = m_pVoiceDevice->StartPlay(wChannId);
  if (rc != 0) {
    LOG_THIS_ERROR("UsAvDeviceSndAac::StartPlay failed channel wChannId " << wChannId << " return " << rc);
  } else if (Sink()) {
    int slot = FindSlot(wChannId);
    // StopPlay clears this flag, so a restarted channel needs it set again to count in
    // GetSpeechOutputLevel.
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
      // The slot keeps its channel number, so StartPlay can resume it; DestroyWriteChann is what
      // frees it.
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
  // Starts from the last known value, so that is what the caller gets when there is no device to
  // ask.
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

int UsAvDeviceSndAac::GetSpeechOutputLevel(int wChannId, unsigned int& level) {
  // Each speaker's own level for its play slot: the loudest one's for every slot would show
  // the quiet ones speaking.
  unsigned int highest = 0;
  for (int id = 0; id < kSlots; ++id) {
    // An id of -1 takes in all channels, any other just its own. The levels are indexed by id,
    // while the owner and active flags come from the slot.
    if (wChannId != -1 && id != wChannId) continue;
    int slot = FindSlot(id);
    if (slot < 0 || m_channels[slot].m_nOwnerValue.load() != 1 || !m_channels[slot].m_bActived.load()) continue;
    highest = std::max<unsigned int>(highest, m_levels[id].load());
  }
  // The cap keeps the result within 0 to 90: a level of 7 gives 70, and anything above 9 gives 90.
  // Without a matching active channel it is 0.
  level = 10 * std::min(highest, 9u);
  return 0;
}

int UsAvDeviceSndAac::FlashNetBuffer(int wChannId) {
  const int slot = FindSlot(wChannId);
  if (slot < 1 || wChannId < 0 || wChannId >= kSlots) return -1;  // slot 0 is the reader
  // The play lock before the channel's, as the playout thread takes them.
  std::lock_guard<std::mutex> guard(m_playLocks[wChannId]);
  m_channels[slot].Restart();
  m_pending[wChannId].clear();
  // The new speaker's stream starts behind the start silence again, and the dry time owed by the
  // old one is forgotten.
  m_bPrimed[wChannId] = false;
  m_dryBytes[wChannId] = 0;
  m_probeMarks[wChannId].Clear();
  // Otherwise the new speaker would show the old one's level until the next update.
  m_levels[wChannId].store(0);
  // With a rate of 0 the resamplers have not been set up yet, and StartPlay will do it. Otherwise
  // this channel's is initialised again, so that the old speaker's sound does not run into the new
  // one's.
  if (m_iDeviceSampleRate.load() != 0)
    m_pPlayResample[wChannId]->Init(2, 2, 48000, m_codecInfo.channels, 2, m_codecInfo.sampleRate);
  return 0;
}

int UsAvDeviceSndAac::SetLocalSSRC(unsigned int ssrc) {
  m_dwLocalSSRC.store(ssrc);
  return 0;
}
