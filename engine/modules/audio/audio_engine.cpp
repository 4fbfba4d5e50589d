/*
 * Passes audio commands down to a media engine object and carries that engine's callbacks back up
 * to the audio module and the client facade. A maker creates and releases the engine object; init
 * then starts it with this class as its callback sink and schedules the timer that notices silent
 * speakers. Device reports are moved to the main thread before they touch the stored status, while
 * level and volume reports go straight through on the calling thread. Once Close has run, commands
 * find no engine and return FALSE, and device and timer reports are dropped.
 */
#include "engine/modules/audio/audio_engine.h"

#include "engine/base/log_wrapper.h"
#include "engine/base/tick_count.h"
#include "engine/base/time_value_wrapper.h"
#include "engine/media/video/multimedia_manager.h"
#include "engine/modules/audio/module_audio.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"

namespace {

constexpr BOOL kMic = 1;
constexpr BOOL kSpeaker = 0;
constexpr DWORD kMinuteMs = 60000;
// Compared with whole seconds on a 3 s timer: a speaker last heard at 100 survives a tick at 103
// (3 < 4) and is dropped at 106.
constexpr int64_t kSilentSeconds = 4;
constexpr const char* kMicKey = "save.audio.def.mic";
constexpr const char* kSpeakerKey = "save.audio.def.speaker";

const AudioEngineMaker kManagerMaker{&CreateAudioEngine, &DeleteAudioEngine};
// The same maker has to create and release an engine, so change it only while no AudioEngine holds
// one.
const AudioEngineMaker* g_maker = &kManagerMaker;

// Looks up the facade without creating it, so callers test the result for null.
CorvaneImpl* Facade() {
  return Singleton<CorvaneImpl>::existing();
}

int64_t NowSeconds() {
  return CTimeValueWrapper::TimeOfDay().GetSec();
}

// A device report made off the engine main thread, handled there by the module's adapter (the
// module lives for the process; a test that released it drops the report).
class DeviceStatusMsg final : public IMsg {
 public:
  DeviceStatusMsg(WORD status, bool mic) : m_status(status), m_mic(mic) {}
  int OnMsgHandled() override {
    // Looked up when the message is handled, not when it is posted, so no module pointer is kept
    // across the wait in the queue.
    ModuleAudio* module = Singleton<ModuleAudio>::existing();
    if (!module) return 0;
    // Calls the same notify method that posted the message; this time it finds itself on the main
    // thread and goes on.
    if (m_mic)
      module->Engine().OnMicDeviceStatusNotify(m_status);
    else
      module->Engine().OnSpeakerDeviceStatusNotify(m_status);
    return 0;
  }

 private:
  WORD m_status;
  bool m_mic;
};

}  // namespace

// A null maker restores the default one.
void SetAudioEngineMaker(const AudioEngineMaker* maker) {
  g_maker = maker ? maker : &kManagerMaker;
}

AudioEngine::AudioEngine(ModuleAudio* owner) : m_owner(owner) {
  AcquireEngine();
}

AudioEngine::~AudioEngine() {
  Close();
}

void AudioEngine::Close() {
  // Set before the release, so that a device or timer report raised while the engine is being torn
  // down is ignored. A second Close, such as the destructor's after an explicit one, finds m_eng
  // null and releases nothing.
  m_bDestroying = true;
  m_timer.Cancel();
  ReleaseEngine();
}

void AudioEngine::AcquireEngine() {
  m_eng = g_maker->create();
}

void AudioEngine::ReleaseEngine() {
  if (m_eng) g_maker->release(m_eng);
  m_eng = nullptr;
}

// ---- commands ----

BOOL AudioEngine::micOpen() {
  return m_eng ? Result(m_eng->StartMic()) : FALSE;
}

BOOL AudioEngine::micClose() {
  return m_eng ? Result(m_eng->StopMic()) : FALSE;
}

BOOL AudioEngine::micTuneVolume(WORD volume) {
  LOG_THIS_INFO(" AudioEngine::micTuneVolume:" << volume);
  return m_eng ? Result(m_eng->SetMicVolume(volume)) : FALSE;
}

BOOL AudioEngine::speakerOpen() {
  LOG_THIS_INFO("AudioEngine::speakerOpen");
  return m_eng ? Result(m_eng->StartSpeaker()) : FALSE;
}

BOOL AudioEngine::speakClose() {
  LOG_THIS_INFO("AudioEngine::speakClose");
  return m_eng ? Result(m_eng->StopSpeaker()) : FALSE;
}

BOOL AudioEngine::speakTuneVolume(WORD volume) {
  LOG_THIS_INFO("AudioEngine::speakTuneVolume:" << volume);
  return m_eng ? Result(m_eng->SetSpeakerVolume(volume)) : FALSE;
}

BOOL AudioEngine::MuteMic(BYTE mute) {
  LOG_THIS_INFO("AudioEngine::MuteMic:" << int(mute));
  return m_eng ? Result(m_eng->MuteMic(mute)) : FALSE;
}

BOOL AudioEngine::MuteSpeaker(BYTE mute) {
  LOG_THIS_INFO("AudioEngine::MuteSpeaker:" << int(mute));
  return m_eng ? Result(m_eng->MuteSpeaker(mute)) : FALSE;
}

BOOL AudioEngine::SetMixing(BYTE enable) {
  LOG_THIS_INFO("AudioEngine::SetMixing, bEnable = " << int(enable));
  return m_eng ? Result(m_eng->SetMixer(enable)) : FALSE;
}

BOOL AudioEngine::SetVadFlag(BYTE on) {
  LOG_THIS_INFO("AudioEngine::SetVadFlag, bVadFlag = " << int(on) << ", m_eng = " << m_eng);
  return m_eng ? Result(m_eng->SetVadFlag(on)) : FALSE;
}

BOOL AudioEngine::StartPlayMp3(std::string file, std::string second) {
  LOG_THIS_INFO("AudioEngine::StartPlayMp3:" << file << ", " << second);
  // The engine's return value is tested directly here and in StopPlayMp3, not through Result as in
  // the other commands.
  return m_eng && m_eng->StartPlayMp3(file, second) ? TRUE : FALSE;
}

BOOL AudioEngine::StopPlayMp3() {
  LOG_THIS_INFO("AudioEngine::StopPlayMp3");
  return m_eng && m_eng->StopPlay() ? TRUE : FALSE;
}

BOOL AudioEngine::IsMixing() {
  if (!m_eng) return FALSE;
  // Preset to off, which is the answer if the engine leaves it unwritten.
  BOOL on = 0;
  m_eng->GetMixer(on);
  return on ? TRUE : FALSE;
}

BOOL AudioEngine::GetVadFlag() {
  LOG_THIS_INFO("AudioEngine::GetVadFlag, m_eng = " << m_eng);
  if (!m_eng) return FALSE;
  BOOL on = 0;
  m_eng->GetVadFlag(on);
  LOG_THIS_INFO("AudioEngine::GetVadFlag, bVadFlag = " << on);
  return on ? TRUE : FALSE;
}

// Returns 0 both for a volume of zero and when there is no engine.
WORD AudioEngine::GetMicVolume() {
  WORD volume = 0;
  if (m_eng) m_eng->GetMicVolume(volume);
  return volume;
}

WORD AudioEngine::GetSpeakerVolume() {
  WORD volume = 0;
  if (m_eng) m_eng->GetSpeakerVolume(volume);
  return volume;
}

BOOL AudioEngine::SetSrcId(DWORD sourceId) {
  return m_eng ? Result(m_eng->SetSrcId(sourceId)) : FALSE;
}

void AudioEngine::PushData(WORD dataFlag, CDataPackage& packet) {
  if (m_eng) m_eng->ReceivedData(dataFlag, packet);
}

void AudioEngine::FlushPlayerBuffer() {
  if (m_eng) m_eng->FlashPlayerbuffer();
}

// With recreate set, the old engine is released and a new one acquired before anything is started.
// Returns FALSE if there is no engine, though the timer has been scheduled by then.
BOOL AudioEngine::init(int codecType, BYTE recreate) {
  if (recreate) {
    m_timer.Cancel();
    ReleaseEngine();
    AcquireEngine();
  }
  m_timer.Schedule(this, CTimeValueWrapper(3, 0), 0);
  // Forgets the last statuses before Init, so the first report afterwards gets through even if it
  // repeats the old value, and one raised inside Init is not overwritten.
  m_wMicStatus = kNoStatus;
  m_wSpeakerStatus = kNoStatus;
  if (!m_eng) return FALSE;
  const AUDIO_CODEC_PARAM path = codecType == 106 ? AUDIO_CODEC_PARAM_HEAAC44 : AUDIO_CODEC_PARAM_SPEEX16;
  return Result(m_eng->Init(this, path));
}

// ---- the engine's reports ----

int AudioEngine::OnMicData(CDataPackage& packet) {
  return m_owner ? m_owner->SendVoipData(packet) : 0;
}

void AudioEngine::OnMicLevelIndication(WORD level) {
  const DWORD now = get_tick_count();
  if (!m_levelSeen) {
    m_levelSeen = true;
    m_maxVolume = level;
    m_lastLogTime = now;
  }
  // Done before the minute check, so the level that closes a minute still counts in that minute's
  // logged maximum.
  if (level > m_maxVolume) m_maxVolume = level;
  // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to 0x100 is 512
  // ms.
  if (now - m_lastLogTime > kMinuteMs) {
    LOG_THIS_INFO("AudioEngine::OnMicLevelIndication max Volume in this minute : " << m_maxVolume);
    m_maxVolume = 0;
    m_lastLogTime = now;
  }
  ModuleAudio* module = Singleton<ModuleAudio>::existing();
  // A muted microphone shows as level 0 to the client, while the logged maximum keeps the real
  // level.
  const WORD forwarded = module && module->IsMicMuted() ? 0 : level;
  if (CorvaneImpl* facade = Facade()) facade->OnAudioLevelIndication(kMic, forwarded, 0);
}

// The global id is looked up at a speaker's first report and cached with the time last heard. An
// id of 0 is stored as kUnknownSpeaker and stays so until OnTimer drops the entry; the next report
// then looks it up again.
void AudioEngine::OnSpeakerLevelIndication(DWORD sourceId, WORD level) {
  const int64_t now = NowSeconds();
  auto it = m_userVoiceTime.find(sourceId);
  if (it == m_userVoiceTime.end()) {
    ModuleAudio* module = Singleton<ModuleAudio>::existing();
    const LONGLONG id = module ? module->GetGlobalId(sourceId) : 0;
    LOG_THIS_INFO("AudioEngine::OnSpeakerLevelIndication, new user, src id: " << sourceId << ", guid:" << id);
    it = m_userVoiceTime.emplace(sourceId, UserVoiceTime{id ? id : kUnknownSpeaker, now}).first;
  }
  it->second.lastTime = now;
  if (CorvaneImpl* facade = Facade()) facade->OnAudioLevelIndication(kSpeaker, level, it->second.globalId);
}

// Sends a closing level of 0 for each speaker gone silent, then forgets the speaker. The report
// comes before the erase because it needs the entry's global id.
void AudioEngine::OnTimer(CTimerWrapper*) {
  if (m_bDestroying) return;
  const int64_t now = NowSeconds();
  for (auto it = m_userVoiceTime.begin(); it != m_userVoiceTime.end();) {
    if (now - it->second.lastTime < kSilentSeconds) {
      ++it;
      continue;
    }
    if (CorvaneImpl* facade = Facade()) facade->OnAudioLevelIndication(kSpeaker, 0, it->second.globalId);
    it = m_userVoiceTime.erase(it);
  }
}

void AudioEngine::OnSpeakerAverageLevelIndication(WORD level) {
  // The average belongs to no single speaker, so the id is 0.
  if (CorvaneImpl* facade = Facade()) facade->OnAudioLevelIndication(kSpeaker, level, 0);
}

void AudioEngine::OnSpeakerVolumeIndication(WORD volume) {
  if (CorvaneImpl* facade = Facade()) facade->OnAudioVolumeChange(kSpeaker, volume);
}

void AudioEngine::OnMicVolumeIndication(WORD volume) {
  if (CorvaneImpl* facade = Facade()) facade->OnAudioVolumeChange(kMic, volume);
}

// Returns true if the caller should handle the status now, false if it was posted to the main
// thread. With no manager, main thread or queue to post to, it is handled in place.
bool AudioEngine::OnMainThreadOrPost(WORD status, bool mic) {
  CThreadManager* manager = CThreadManager::Existing();
  CThreadWrapper* main = manager ? manager->GetMainThread() : nullptr;
  if (!main || manager->GetCurrentThread() == main) return true;
  IMsgQueue* queue = main->GetMsgQueue();
  if (!queue) return true;
  queue->Post(new DeviceStatusMsg(status, mic), IMsgQueue::MP_NORMAL);
  return false;
}

void AudioEngine::OnMicDeviceStatusNotify(WORD status) {
  // Comes first so that the log line and the comparison with the stored status happen once, after
  // the change of thread.
  if (!OnMainThreadOrPost(status, true)) return;
  LOG_THIS_INFO("AudioEngine::OnMicDeviceStatusNotify: wDeviceStatus = " << status);
  // Repeats are dropped: reports 0, 0, 2 reach MicStatus as 0 and 2.
  if (m_bDestroying || status == m_wMicStatus) return;
  m_wMicStatus = status;
  MicStatus(status);
}

// Status 0 means available and 1 unavailable, 2 opened, 3 closed, 4 current device unavailable.
// Closing is told to the module alone and 4 to the facade alone; where both are told, the facade
// hears first.
void AudioEngine::MicStatus(WORD status) {
  ModuleAudio* module = Singleton<ModuleAudio>::existing();
  CorvaneImpl* facade = Facade();
  switch (status) {
    case 0:
    case 1:
      if (facade) facade->OnAudioDeviceAvailable(kMic, status == 0);
      if (module) module->whenMicAvailable(status == 0);
      break;
    case 2:
      if (facade) facade->OnAudioDeviceOpened(kMic);
      if (module) module->whenMicOpened();
      break;
    case 3:
      if (module) module->whenMicClosed();
      break;
    case 4:
      if (facade) facade->OnCurrentAudioDeviceUnavailable(kMic);
      break;
    default:
      break;
  }
}

void AudioEngine::OnSpeakerDeviceStatusNotify(WORD status) {
  if (!OnMainThreadOrPost(status, false)) return;
  LOG_THIS_INFO("AudioEngine::OnSpeakerDeviceStatusNotify: wDeviceStatus = " << status);
  if (m_bDestroying || status == m_wSpeakerStatus) return;
  m_wSpeakerStatus = status;
  SpeakerStatus(status);
}

// Unlike the microphone, the module is not involved: closing goes to the facade, and status 4 is
// ignored.
void AudioEngine::SpeakerStatus(WORD status) {
  CorvaneImpl* facade = Facade();
  if (!facade) return;
  switch (status) {
    case 0:
    case 1:
      facade->OnAudioDeviceAvailable(kSpeaker, status == 0);
      break;
    case 2:
      facade->OnAudioDeviceOpened(kSpeaker);
      break;
    case 3:
      facade->OnAudioDeviceClosed(kSpeaker);
      break;
    default:
      break;
  }
}

// ---- settings and music ----

void AudioEngine::OnSaveDefMicDeviceName(std::string name) {
  if (CorvaneImpl* facade = Facade()) facade->SettingSet(kMicKey, name);
}

void AudioEngine::OnReadDefMicDeviceName(std::string& name) {
  // Without a facade the caller's name is left as it was.
  if (CorvaneImpl* facade = Facade()) facade->SettingQuery(kMicKey, name);
}

void AudioEngine::OnSaveDefSpeakerDeviceName(std::string name) {
  if (CorvaneImpl* facade = Facade()) facade->SettingSet(kSpeakerKey, name);
}

void AudioEngine::OnReadDefSpeakerDeviceName(std::string& name) {
  if (CorvaneImpl* facade = Facade()) facade->SettingQuery(kSpeakerKey, name);
}

void AudioEngine::OnMp3Playing() {
  // Stream status as passed to the facade: 1 playing, 2 caching, 0 stopped.
  if (CorvaneImpl* facade = Facade()) facade->OnAudioStreamPlayStatus(static_cast<AudioStreamStatus>(1));
}

void AudioEngine::OnRoomMp3Caching() {
  if (CorvaneImpl* facade = Facade()) facade->OnAudioStreamPlayStatus(static_cast<AudioStreamStatus>(2));
}

void AudioEngine::OnRoomMp3Stop() {
  if (CorvaneImpl* facade = Facade()) facade->OnAudioStreamPlayStatus(static_cast<AudioStreamStatus>(0));
}
