// CUcAudioEngine: set-up, the voice-engine choice, microphone and speaker, settings.
#include "engine/media/audio/uc_audio_engine.h"

#include "engine/media/audio/av_util.h"
#include "engine/media/audio/us_av_device_snd_aac.h"
#include "engine/base/log_wrapper.h"
#include "engine/base/tick_count.h"

namespace {
// Error result shared by the public methods that need an initialized engine. SetCurrMicphone,
// SetCurrSpeaker, SwitchMic and SwitchSpeaker answer -1 instead, so callers should test for
// nonzero rather than for one value.
const int kFailed = 10001;
}

// Construction only stores the two pointers, and the destructor deletes neither. The voice engine,
// device managers and channels are made in Init.
CUcAudioEngine::CUcAudioEngine(CUcDeviceManagerSink* deviceSink, CAudioTestDevEvent* testEvent)
    : m_pDeviceSink(deviceSink), m_pTestEvent(testEvent) {}

// Teardown runs from users to providers: timers first, then the running streams, then the device
// managers, and the voice engine after them. StopSpeaker and StopMic still notify the sink from
// here, so a sink that is set must outlive this object.
CUcAudioEngine::~CUcAudioEngine() {
  LOG_THIS_INFO("CUcAudioEngine::~CUcAudioEngine()");
  // The level timer was scheduled with this object as its target, so it is cancelled before the
  // state it could reach is taken apart.
  m_levelTimer.Cancel();
  m_testTimer.Cancel();
  // Both stops call into m_pVoeEngine and so must precede FreeVoeEngine. If Init never succeeded
  // they return kFailed and touch nothing.
  StopSpeaker();
  StopMic();
  delete m_pSpeakerTestTask;
  m_pSpeakerTestTask = nullptr;
  // fclose must not be given a null pointer, hence the test.
  if (m_pTestFile) fclose(m_pTestFile);
  m_pTestFile = nullptr;
  delete m_pMicMgr;
  delete m_pSpeakerMgr;
  m_pMicMgr = m_pSpeakerMgr = nullptr;
  FreeVoeEngine();
  FreeLoopbackQueue();
  for (PlayChannel& slot : m_pPlayChannel) {
    delete slot.stat;
    slot.stat = nullptr;
  }
  LOG_THIS_INFO("CUcAudioEngine::~CUcAudioEngine() end");
}

// Releases the voice engine and its device list and clears the pointers, which makes a second call
// harmless: Init calls it after a failed creation and the destructor calls it again.
void CUcAudioEngine::FreeVoeEngine() {
  // In AAC mode m_pAac and m_pVoeEngine point to the same object, made with new, so it is deleted
  // once, through m_pAac. The other engine came from the library's create function and goes back
  // through its destroy function.
  if (m_pAac) {
    delete m_pAac;
  } else if (m_pVoeEngine) {
    DestroyVOEAudioEngine(m_pVoeEngine);
  }
  m_pAac = nullptr;
  m_pVoeEngine = nullptr;
  // The enumerators follow the device list; none may keep a freed one.
  for (CAudioDeviceEnum* e : m_enums) e->SetDeviceMgr(nullptr);
  if (m_pVoeMgr) DestroyVOEVoiceDeviceMgr(m_pVoeMgr);
  m_pVoeMgr = nullptr;
}

// Guard used at the top of most public methods: true means "refuse the call", and the refusal is
// logged.
bool CUcAudioEngine::NotInit() {
  if (m_initialized) return false;
  LOG_THIS_INFO("CUcAudioEngine engine did not init");
  return true;
}

// A null text is logged as an empty string, because streaming a null char pointer is undefined.
void CUcAudioEngine::WriteLog(const char* text) { LOG_THIS_INFO((text ? text : "")); }

// Builds the engine for one codec, then the reader channel, the play channels and the level timer.
// Calling it again with the same codec only replaces the sink and reports device presence; another
// codec rebuilds the voice engine.
int CUcAudioEngine::Init(IAudioEngineSink* sink, AUDIO_CODEC_PARAM acp) {
  LOG_THIS_INFO("CUcAudioEngine::Init() m_initialized=" << (m_initialized ? 1 : 0) << ",acp=" << static_cast<int>(acp)
                                                        << ",m_codec_param=" << static_cast<int>(m_codec_param)
                                                        << ",2018.08.07");
  // Stored before the early return, so a repeated Init with an unchanged codec still puts the new
  // sink in place and ReportDevicePresence reaches it.
  m_pSink.store(sink);
  // Every value except HEAAC44 is treated as SPEEX16. The comparison below uses this reduced
  // value, so two Inits with different unsupported values count as the same codec.
  const AUDIO_CODEC_PARAM codec = acp == AUDIO_CODEC_PARAM_HEAAC44 ? AUDIO_CODEC_PARAM_HEAAC44 : AUDIO_CODEC_PARAM_SPEEX16;
  if (m_initialized && codec == m_codec_param) {
    ReportDevicePresence();
    return 0;
  }
  // A voice engine left by a failed Init is made again, too.
  if (m_pVoeEngine) FreeVoeEngine();
  m_codec_param = codec;
  const bool aac = codec == AUDIO_CODEC_PARAM_HEAAC44;
  if (aac) {
    m_pAac = new UsAvDeviceSndAac();
    m_pVoeEngine = m_pAac;
    LOG_THIS_INFO("CUcAudioEngine::Init() AUDIO_CODEC_PARAM_HEAAC44");
  } else {
    m_pVoeEngine = CreateVOEAudioEngine();
  }
  m_pVoeMgr = CreateVOEVoiceDeviceMgr();
  // Both objects are required. If just one was made, FreeVoeEngine releases it, so a later Init
  // starts from nothing.
  if (!m_pVoeEngine || !m_pVoeMgr) {
    LOG_THIS_ERROR("CUcAudioEngine::Init() the voice engine library gave no "
                   << (m_pVoeEngine ? "device list" : "voice engine"));
    FreeVoeEngine();
    return kFailed;
  }
  // The enumerators must hold the new list before the managers are initialized and ChooseDevice
  // asks for devices below.
  for (CAudioDeviceEnum* e : m_enums) e->SetDeviceMgr(m_pVoeMgr);
  // Hands a fresh engine the id kept by SetSrcId, which may have been called before any engine
  // existed.
  m_pVoeEngine->SetLocalSSRC(m_dwSrcId.load());
  // The two managers are created together and kept when a codec change rebuilds the engine. That
  // is why testing m_pMicMgr alone is enough, here and in ReportDevicePresence. The first argument
  // is 1 for the microphone and 2 for the speaker.
  if (!m_pMicMgr) {
    m_pMicMgr = new CUcDeviceManager(1, this);
    m_pSpeakerMgr = new CUcDeviceManager(2, this);
    m_pMicMgr->Init();
    m_pSpeakerMgr->Init();
  }
  if (aac) {
    m_pAac->AttachSndSink(this);
  } else {
    m_pVoeEngine->SetSink(this);
    LOG_THIS_INFO("CUcAudioEngine::Init() mac SetSink m_pVoeEngine=" << static_cast<void*>(m_pVoeEngine));
  }
  // The reader format follows the codec: HEAAC captures 2 channels at 44100, SPEEX 1 channel at
  // 16000.
  const enctype type = aac ? ENCTYPE_HEAAC : ENCTYPE_SPEEX;
  const int channels = aac ? 2 : 1;
  const int rate = aac ? 44100 : 16000;
  // Fills in m_iReaderChannId, which StartMic, StopMic and SetCurrMicphone use afterwards.
  if (m_pVoeEngine->CreateReaderChann(m_iReaderChannId, type, channels, rate) != 0) {
    LOG_THIS_INFO("CUcAudioEngine::Init() CreateReaderChann failed, iCodecType=" << static_cast<int>(type)
                                                                                  << "channel, =" << channels
                                                                                  << ", samplerate=" << rate);
    return kFailed;
  }
  char name[64];
  snprintf(name, sizeof name, "webrtc_send channel %d", m_iReaderChannId);
  m_sendStat.Init(name, CUtilFunction::GetTimeStamp(), 60000);
  ChooseDevice(m_pMicMgr, true);
  ChooseDevice(m_pSpeakerMgr, false);
  m_unkeyedDrops = 0;
  for (int i = 0; i < kPlaySlots; ++i) {
    PlayChannel& slot = m_pPlayChannel[i];
    // Real source keys count up from 0, so -1 matches none of them.
    slot.key = -1;
    if (m_pVoeEngine->CreateWriteChann(slot.channel_id) != 0) {
      LOG_THIS_ERROR("can not create. i=" << i);
      return kFailed;
    }
    slot.timestamp = 0;
    slot.sequence = 0;
    slot.countdown = 0;
    slot.lastPacketMs = 0;
    slot.saidDrops = 0;
    slot.fileSound = false;
    // The statistics object is reused when Init runs again and is freed only in the destructor;
    // Init on it restarts it under the new channel id.
    if (!slot.stat) slot.stat = new FrameStat();
    snprintf(name, sizeof name, "webrtc_receive channel %d", slot.channel_id);
    slot.stat->Init(name, CUtilFunction::GetTimeStamp(), 3000);
    LOG_THIS_INFO("CUcAudioEngine.Init.for  m_pPlayChannel[i].channel_id=" << slot.channel_id << ",i=" << i);
  }
  // Cancelled first because a codec change gets here with the timer from the earlier Init still
  // scheduled.
  m_levelTimer.Cancel();
  m_levelTimer.Schedule(this, CTimeValueWrapper(0, 200000), 0);
  // Must be set before SetMicVolume below, which would otherwise be turned away by NotInit.
  m_initialized = true;
  ReportDevicePresence();
  SetMicVolume(99);
  LOG_THIS_INFO("CUcAudioEngine::Init() success");
  return 0;
}

// Tells the sink whether each kind of device exists: 1 means the list is empty, 0 means at least
// one device. The start and stop methods send 2 and 3 through the same callbacks.
void CUcAudioEngine::ReportDevicePresence() {
  IAudioEngineSink* sink = Sink();
  if (!sink || !m_pMicMgr) return;
  sink->OnMicDeviceStatusNotify(m_pMicMgr->DeviceCount() < 1 ? 1 : 0);
  sink->OnSpeakerDeviceStatusNotify(m_pSpeakerMgr->DeviceCount() < 1 ? 1 : 0);
}

// Picks a device in three steps: the one already active, then the one whose saved name the sink
// supplies, then the first in the list. The choice is made active, so the next call finds it at
// the first step. Null means no device was found.
CDevice* CUcAudioEngine::ChooseDevice(CUcDeviceManager* list, bool mic) {
  if (!list) return nullptr;
  CDevice* device = list->ActiveDevice();
  if (!device) {
    std::string saved;
    if (IAudioEngineSink* sink = Sink()) {
      if (mic)
        sink->OnReadDefMicDeviceName(saved);
      else
        sink->OnReadDefSpeakerDeviceName(saved);
    }
    device = list->Device(saved.c_str());
    if (!device) device = list->Device(0);
  }
  if (device) device->SetActive();
  return device;
}

// Selects the device in the engine. A running reader is started again so that capture continues on
// the new device; otherwise the selection waits for StartMic. The last parameter is ignored.
int CUcAudioEngine::SetCurrMicphone(int index, char* uniqueId, bool) {
  LOG_THIS_INFO("CUcAudioEngine::SetCurrMicphone device " << index);
  if (!m_pVoeEngine) {
    LOG_THIS_INFO("CUcAudioEngine::SetCurrMicphone device failed, m_pVoeEngine == NULL");
    return -1;
  }
  m_pVoeEngine->SetCurrMicphone(index, uniqueId);
  return m_bMicRunning ? m_pVoeEngine->StartReader(m_iReaderChannId) : 0;
}

int CUcAudioEngine::SetCurrSpeaker(int index, char* uniqueId, bool) {
  LOG_THIS_INFO("CUcAudioEngine::SetCurrSpeaker device " << index);
  if (!m_pVoeEngine) {
    LOG_THIS_INFO("CUcAudioEngine::SetCurrSpeaker device failed, m_pVoeEngine == NULL");
    return -1;
  }
  // As with the microphone, playback is started again on the source channels only if the speaker
  // was already running.
  m_pVoeEngine->SetCurrSpeaker(index, uniqueId);
  if (!m_bSpeakerRunning) return 0;
  int rc = 0;
  for (int key = 0; key < kSourceKeys; ++key) rc = m_pVoeEngine->StartPlay(m_pPlayChannel[SlotOfKey(key)].channel_id);
  return rc;
}

int CUcAudioEngine::SwitchMic(CDevice* device) {
  if (!device || !m_pMicMgr) return -1;
  // The cast only fits the char* parameter; SetCurrMicphone passes the name on without writing to
  // it.
  return SetCurrMicphone(m_pMicMgr->DeviceIndex(device), const_cast<char*>(device->UniqueName()), false);
}

int CUcAudioEngine::SwitchSpeaker(CDevice* device) {
  if (!device || !m_pSpeakerMgr) return -1;
  return SetCurrSpeaker(m_pSpeakerMgr->DeviceIndex(device), const_cast<char*>(device->UniqueName()), false);
}

// Usable before Init: the id is kept and applied when the engine is created, and an existing
// engine gets it at once.
int CUcAudioEngine::SetSrcId(DWORD ssrc) {
  m_dwSrcId.store(ssrc);
  LOG_THIS_INFO("CUcAudioEngine::SetSrcId, m_dwSrcId=" << ssrc);
  if (m_pVoeEngine) m_pVoeEngine->SetLocalSSRC(ssrc);
  return 0;
}

int CUcAudioEngine::StartMic() {
  LOG_THIS_INFO("CUcAudioEngine::StartMic m_iReaderChannId=" << m_iReaderChannId);
  if (NotInit()) return kFailed;
  CDevice* remembered = m_pCurMic;
  CDevice* chosen = ChooseDevice(m_pMicMgr, true);
  if (!chosen) {
    LOG_THIS_INFO("CUcAudioEngine did not has a mic device");
    return kFailed;
  }
  // The device is switched only when it differs from the one in use. StopMic clears m_pCurMic, so
  // the first start after a stop always selects the device again.
  if (chosen != remembered) {
    SwitchMic(chosen);
    LOG_THIS_INFO("CUcAudioEngine::StartMic, deviceName=" << chosen->Name());
  }
  m_pCurMic = chosen;
  m_bMicRunning = 1;
  if (m_pVoeEngine->StartReader(m_iReaderChannId) != 0) {
    LOG_THIS_INFO("CUcAudioEngine::StartMic  m_pVoeEngine->StartReader(" << m_iReaderChannId << ") failed");
    return kFailed;
  }
  if (IAudioEngineSink* sink = Sink()) {
    // Sent only after the reader has started. The name saved here is what ChooseDevice reads back
    // when no device is active.
    sink->OnMicDeviceStatusNotify(2);
    sink->OnSaveDefMicDeviceName(m_pCurMic->UniqueName());
  }
  return 0;
}

int CUcAudioEngine::StopMic() {
  LOG_THIS_INFO("CUcAudioEngine::StopMic");
  if (NotInit()) return kFailed;
  m_bMicRunning = 0;
  // If the reader does not stop, the method returns early: no stopped status is sent and m_pCurMic
  // keeps its device.
  if (m_pVoeEngine->StopReader(m_iReaderChannId) != 0) return kFailed;
  if (IAudioEngineSink* sink = Sink()) sink->OnMicDeviceStatusNotify(3);
  m_pCurMic = nullptr;
  return 0;
}

// Chooses and selects the device, then starts the play channel behind each source key. A failed
// StartPlay is logged with its rv and does not end the loop or change the result.
int CUcAudioEngine::StartSpeaker() {
  LOG_THIS_INFO("CUcAudioEngine::StartSpeaker()");
  if (NotInit()) return kFailed;
  DWORD t0 = get_tick_count();
  CDevice* remembered = m_pCurSpeaker;
  CDevice* chosen = ChooseDevice(m_pSpeakerMgr, false);
  if (!chosen) {
    LOG_THIS_INFO("CUcAudioEngine do not has a spk device");
    return kFailed;
  }
  if (chosen != remembered) SwitchSpeaker(chosen);
  m_pCurSpeaker = chosen;
  DWORD t1 = get_tick_count();
  for (int key = 0; key < kSourceKeys; ++key) {
    const int i = SlotOfKey(key);
    const PlayChannel& slot = m_pPlayChannel[i];
    // Receive noise suppression is set per channel before play starts, and is turned off for a
    // slot that carries file sound.
    m_pVoeEngine->SetRxNs(slot.channel_id, slot.fileSound ? 0 : 1);
    int rv = m_pVoeEngine->StartPlay(slot.channel_id);
    LOG_THIS_INFO("CUcAudioEngine.StartSpeaker.for  m_pPlayChannel[i].channel_id=" << slot.channel_id << ",i=" << i
                                                                                  << ",rv=" << rv);
  }
  DWORD t2 = get_tick_count();
  m_bSpeakerRunning = 1;
  if (IAudioEngineSink* sink = Sink()) {
    sink->OnSpeakerDeviceStatusNotify(2);
    sink->OnSaveDefSpeakerDeviceName(m_pCurSpeaker->UniqueName());
  }
  // Each figure is the length of one stage: device choice, channel start, sink calls. With ticks
  // 100, 130, 150 and 155 the log shows t1=30, t2=20, t3=5.
  LOG_THIS_INFO("Profiling: open speaker cost time: t1=" << (t1 - t0) << ",t2=" << (t2 - t1)
                                                          << ",t3=" << (get_tick_count() - t2));
  return 0;
}

int CUcAudioEngine::StopSpeaker() {
  LOG_THIS_INFO("CUcAudioEngine::StopSpeaker()");
  if (NotInit()) return kFailed;
  m_bSpeakerRunning = 0;
  for (int key = 0; key < kSourceKeys; ++key) m_pVoeEngine->StopPlay(m_pPlayChannel[SlotOfKey(key)].channel_id);
  // Forgetting the device makes the next StartSpeaker select it in the engine again.
  m_pCurSpeaker = nullptr;
  if (IAudioEngineSink* sink = Sink()) sink->OnSpeakerDeviceStatusNotify(3);
  return 0;
}

int CUcAudioEngine::MuteSpeaker(BOOL mute) {
  if (NotInit()) return kFailed;
  LOG_THIS_INFO("CUcAudioEngine::MuteSpeaker(" << static_cast<int>(mute) << ")");
  // Only the flag changes; the play channels keep running.
  m_bRecvMute = mute;
  return 0;
}

int CUcAudioEngine::MuteMic(BOOL mute) {
  if (NotInit()) return kFailed;
  LOG_THIS_INFO("CUcAudioEngine::MuteMic(" << static_cast<int>(mute) << ")");
  m_bSendMute.store(mute);
  return 0;
}

int CUcAudioEngine::SetSpeakerVolume(WORD volume) {
  if (NotInit()) return kFailed;
  return m_pVoeEngine->SetPlayerLevel(volume) != 0 ? kFailed : 0;
}

int CUcAudioEngine::SetMicVolume(WORD volume) {
  if (NotInit()) return kFailed;
  return m_pVoeEngine->SetRecordLevel(volume) != 0 ? kFailed : 0;
}

int CUcAudioEngine::GetSpeakerVolume(WORD& volume) {
  if (NotInit()) return kFailed;
  volume = 0;
  // The engine's level is narrowed to a WORD. Before Init the caller's variable is left untouched.
  volume = static_cast<WORD>(m_pVoeEngine->GetPlayerLevel());
  return 0;
}

int CUcAudioEngine::GetMicVolume(WORD& volume) {
  if (NotInit()) return kFailed;
  volume = 0;
  volume = static_cast<WORD>(m_pVoeEngine->GetRecordLevel());
  return 0;
}

int CUcAudioEngine::SetAgcFlag(BOOL on) {
  if (NotInit()) return kFailed;
  LOG_THIS_INFO("CUcAudioEngine::SetAgcFlag(" << static_cast<int>(on) << ")");
  return 0;
}

int CUcAudioEngine::GetAgcFlag(BOOL&) {
  if (NotInit()) return kFailed;
  return 0;
}

// Shared body of the flag setters: the caller passes the engine method as a member pointer, and
// name serves only the log. The BOOL is converted to unsigned char, so values should be 0 or 1.
int CUcAudioEngine::SetFlag(const char* name, BOOL value, int (IVOE_Engine::*set)(unsigned char)) {
  if (NotInit()) return kFailed;
  LOG_THIS_INFO("CUcAudioEngine::" << name << "(" << static_cast<int>(value) << ")");
  return (m_pVoeEngine->*set)(value) != 0 ? kFailed : 0;
}

int CUcAudioEngine::GetFlag(BOOL& out, int (IVOE_Engine::*get)(unsigned char&)) {
  if (NotInit()) return kFailed;
  // Seeded with the caller's value, so a getter that fails without writing leaves it as it was:
  // with out at 1, the result is kFailed and out is still 1.
  unsigned char value = out;
  int rc = (m_pVoeEngine->*get)(value);
  out = value;
  return rc != 0 ? kFailed : 0;
}

int CUcAudioEngine::SetVadFlag(BOOL on) { return SetFlag("SetVadFlag", on, &IVOE_Engine::SetVad); }
int CUcAudioEngine::GetVadFlag(BOOL& on) { return GetFlag(on, &IVOE_Engine::GetVad); }
int CUcAudioEngine::SetEcFlag(BOOL on) { return SetFlag("SetEcFlag", on, &IVOE_Engine::SetEc); }
int CUcAudioEngine::GetEcFlag(BOOL& on) { return GetFlag(on, &IVOE_Engine::GetEc); }
// This switches the engine-wide SetNs, separate from the SetRxNs that StartSpeaker sets on each
// play channel.
int CUcAudioEngine::SetNoiseFlag(BOOL on) { return SetFlag("SetNoiseFlag", on, &IVOE_Engine::SetNs); }
int CUcAudioEngine::GetNoiseFlag(BOOL& on) { return GetFlag(on, &IVOE_Engine::GetNs); }

int CUcAudioEngine::SetMixer(BOOL on) {
  LOG_THIS_INFO("CUcAudioEngine::SetMixer(" << static_cast<int>(on) << ")");
  return 0;
}

int CUcAudioEngine::GetMixer(BOOL& on) {
  on = m_bMixer;
  return 0;
}

int CUcAudioEngine::FlashPlayerbuffer() {
  // Asked before every speaker start, so also before the engine exists: nothing to flush then.
  return m_pVoeEngine ? 0 : kFailed;
}

// Applies the processing flags, then moves to whichever devices are now active in the managers.
// The result is 0 once the engine is initialized, whatever the single steps return.
int CUcAudioEngine::ApplyChange(AudioSettingParam param) {
  LOG_THIS_INFO("CUcAudioEngine::ApplyChange");
  if (NotInit()) return kFailed;
  SetAgcFlag(param.bAgc);
  SetNoiseFlag(param.bNs);
  SetEcFlag(param.bEc);
  SetVadFlag(param.bVad);
  IAudioEngineSink* sink = Sink();
  // A list of one device is switched to like a longer one; only an empty list is "no device".
  int mics = m_pMicMgr->DeviceCount();
  CDevice* mic = m_pMicMgr->ActiveDevice();
  // Comparing with m_pCurMic avoids switching to the device already in use. While the microphone
  // is stopped m_pCurMic may be null, so the switch happens, but SwitchMic then only selects the
  // device and does not start capture.
  if (mics >= 1 && mic && mic != m_pCurMic) {
    LOG_THIS_INFO("CUcAudioEngine::ApplyChange setMic Begin");
    // Recorded here so that a following StartMic sees the same device and skips a second switch.
    m_pCurMic = mic;
    if (sink) sink->OnSaveDefMicDeviceName(mic->UniqueName());
    SwitchMic(mic);
    LOG_THIS_INFO("CUcAudioEngine::ApplyChange setMic End");
  }
  if (mics == 0 && sink) sink->OnMicDeviceStatusNotify(1);
  int speakers = m_pSpeakerMgr->DeviceCount();
  CDevice* speaker = m_pSpeakerMgr->ActiveDevice();
  // The speaker follows the same rule: no active device, or an unchanged one, leaves playback
  // alone.
  if (speakers >= 1 && speaker && speaker != m_pCurSpeaker) {
    LOG_THIS_INFO("CUcAudioEngine::ApplyChange setSpk Begin");
    m_pCurSpeaker = speaker;
    if (sink) sink->OnSaveDefSpeakerDeviceName(speaker->UniqueName());
    SwitchSpeaker(speaker);
    LOG_THIS_INFO("CUcAudioEngine::ApplyChange setSpk End");
  }
  if (speakers == 0 && sink) sink->OnSpeakerDeviceStatusNotify(1);
  LOG_THIS_INFO("CUcAudioEngine::ApplyChange End");
  return 0;
}
