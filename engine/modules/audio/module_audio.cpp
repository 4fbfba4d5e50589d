// corvane: own unit (its file-local names are also those of another unit in its library)
#include "engine/modules/audio/module_audio.h"

#include "engine/base/log_wrapper.h"
#include "engine/room/module_features.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/thread/msg_queue.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"

namespace {

constexpr const char* kListenName = "VOIP_LISTEN";
constexpr const char* kLodName = "A_LIVE_ON_DEMAND";
constexpr uint32 kJoin = 3;
constexpr uint32 kLeave = 4;
constexpr DATAFLAG kAudioFlag = 2;

bool isAllowLodWithMic = false;

CorvaneImpl* Facade() {
  return Singleton<CorvaneImpl>::existing();
}

// The engine main thread's queue when the caller is another thread; null on the main thread
// (or before there is one).
IMsgQueue* MainQueueFromElsewhere() {
  CThreadManager* manager = CThreadManager::Existing();
  CThreadWrapper* main = manager ? manager->GetMainThread() : nullptr;
  return main && manager->GetCurrentThread() != main ? main->GetMsgQueue() : nullptr;
}

// A microphone packet of the engine's sending path, sent on the engine main thread, where the
// session is set and cleared (a released module drops it).
class VoipSendMsg final : public IMsg {
 public:
  explicit VoipSendMsg(CDataPackage& packet) : m_bytes(packet.FlattenPackage()) {}
  int OnMsgHandled() override {
    if (ModuleAudio* module = Singleton<ModuleAudio>::existing()) module->SendOnMainThread(m_bytes);
    return 0;
  }

 private:
  std::string m_bytes;
};

}  // namespace

// ---- registration and the session ----

void ModuleAudio::OnRegisterConfirm(int result, const CSimpleResource* resources, DWORD count,
                                    IFileBlock* fileBlock) {
  ModuleBase::OnRegisterConfirm(result, resources, count, fileBlock);
  const BOOL ready = IsReady();
  LOG_THIS_INFO("ModuleAudio::OnRegisterConfirm, isReady = " << ready << ", server failover = "
                                                             << int(m_bServerFailover));
  if (ready) {
    for (DWORD i = 0; i < count; ++i)
      LOG_THIS_INFO("ModuleAudio::OnRegisterConfirm, res id: " << resources[i].m_dwValue
                                                               << ", desc: " << resources[i].m_strDesc);
    m_dwSpeakChannel = GetAudioChan4Speak();
    LOG_THIS_INFO("ModuleAudio::OnRegisterConfirm, SwtichAudioChannel 0");
    SelectMode(kListen);
    m_audioEngine.init(static_cast<int>(m_dwCodecType), 0);
    const DWORD meetId = m_pSession->GetUserMeetingID();
    LOG_THIS_INFO("ModuleAudio::OnRegisterConfirm, meet id: " << meetId);
    m_audioEngine.SetSrcId(meetId);
    bool lod = false;
    for (DWORD i = 0; i < count && !lod; ++i) {
      if (resources[i].m_strDesc != kLodName) continue;
      lod = true;
      whenBeginLod(resources[i]);
    }
    if (m_bOpenMicPending) OpenWaitingMic(lod);
    if (CorvaneImpl* facade = Facade()) facade->SettingSet("audio.key.mixing", m_bMixing ? 1 : 0);
  }
  if (CorvaneImpl* facade = Facade()) facade->OnAudioJoinConfirm(ready ? 1 : 0);
}

void ModuleAudio::OnUnRegister(int reason) {
  ModuleBase::OnUnRegister(reason);
  m_bMicStarted = false;
  m_bMicClosedForLod = false;
}

void ModuleAudio::OnUnRegisterByRoom(int reason) {
  LOG_THIS_INFO("ModuleAudio::OnUnRegisterByRoom, reason = " << reason << ", m_micOpened = " << m_micOpened);
  if (m_micOpened) m_audioEngine.micClose();
}

void ModuleAudio::OnUpdateResource(DWORD count, CUpdateResource* updates) {
  ModuleBase::OnUpdateResource(count, updates);
  for (DWORD i = 0; i < count; ++i) {
    if (updates[i].m_resource.m_strDesc != kLodName) continue;
    if (updates[i].m_dwUpdateType == UT_REMOVE)
      whenEndLod(updates[i].m_resource);
    else if (updates[i].m_dwUpdateType == UT_ADD)
      whenBeginLod(updates[i].m_resource);
  }
}

// The engine routes each packet by the RTP source inside it: sender and channel are not read.
void ModuleAudio::OnUnicast(DATAFLAG flag, LONGLONG, const BYTE* data, DWORD length) {
  if (!data || length == 0) return;
  CDataPackage package(length, reinterpret_cast<const char*>(data), CDataPackage::DONT_DELETE, length);
  m_audioEngine.PushData(flag, package);
}

void ModuleAudio::OnBroadcast(DATAFLAG flag, LONGLONG sender, DWORD, const BYTE* data, DWORD length) {
  OnUnicast(flag, sender, data, length);
}

DWORD ModuleAudio::SetFeature(void* feature) {
  if (feature) m_dwCodecType = static_cast<const AudioFeature*>(feature)->codec;
  return m_dwCodecType;
}

void ModuleAudio::OnRoomBackGround(BYTE back) {
  m_bBackground = back != 0;
  CSimpleResource listen;
  if (!m_resMgr.QueryChannel(kListenName, listen)) return;
  LOG_THIS_INFO("ModuleAudio::OnRoomBackGround back=" << int(back) << ", dwChannel = " << listen.m_dwValue);
  UpdateResource(static_cast<UpdateType>(back ? kLeave : kJoin), listen);
}

// ---- the microphone ----

BOOL ModuleAudio::MicOpen() {
  LOG_THIS_INFO("ModuleAudio::MicOpen");
  if (!IsReady()) {
    m_bOpenMicPending = true;
    return TRUE;
  }
  // The engine reports the device opened from within micOpen, before the result is stored.
  if (!m_bMicStarted) m_bMicStarted = m_audioEngine.micOpen() != 0;
  return m_bMicStarted ? TRUE : FALSE;
}

BOOL ModuleAudio::MicClose() {
  LOG_THIS_INFO("ModuleAudio::MicClose");
  m_bMicStarted = false;
  m_bOpenMicPending = false;
  return m_audioEngine.micClose();
}

BOOL ModuleAudio::MuteMic(BYTE mute) {
  if (!IsReady()) return FALSE;
  LOG_THIS_INFO("ModuleAudio::MuteMic " << int(mute));
  m_bMicMuted = mute != 0;
  m_audioEngine.MuteMic(mute);
  if (!m_bLodActive) SelectMode(mute ? kListen : kSpeak);
  return TRUE;
}

BOOL ModuleAudio::MuteSpeaker(BYTE mute) {
  m_bSpeakerMuted = mute != 0;
  m_audioEngine.MuteSpeaker(mute);
  return TRUE;
}

void ModuleAudio::whenMicOpened() {
  LOG_THIS_INFO("Audio.ModuleAudio::whenMicOpened");
  m_micOpened = true;
  m_bMicStarted = false;
  m_bMicClosedForLod = false;
  SelectMode(m_bMicMuted ? kListen : kSpeak);
  if (m_bMixing) m_audioEngine.SetMixing(1);
}

void ModuleAudio::whenMicClosed() {
  LOG_THIS_INFO("ModuleAudio::whenMicClosed");
  if (m_micOpened) {
    if (CorvaneImpl* facade = Facade()) facade->OnAudioDeviceClosed(1);
  }
  m_micOpened = false;
  m_bMicStarted = false;
  if (IsReady()) SelectMode(m_bLodActive ? kMediaFile : kListen);
  if (m_audioEngine.IsMixing()) m_audioEngine.SetMixing(0);
}

void ModuleAudio::whenMicAvailable(BYTE available) {
  if (!available) m_bMicStarted = false;
}

// ---- the media file ----

// A microphone goes live only by its user's act. Where the channel table keeps the speak channel
// during a media file (set_allow_lod_with_mic), the file leaves the microphone as it is; without
// it the file closes an open microphone, the closed report tells its user, and it stays closed
// after the file until its user opens it again: nothing opens it by itself.
void ModuleAudio::whenBeginLod(const CSimpleResource&) {
  LOG_THIS_INFO("Audio.ModuleAudio::whenBeginLod");
  m_bLodActive = true;
  if (m_micOpened && !IsAllowLodWithMic()) {
    LOG_THIS_INFO(
        "ModuleAudio::whenBeginLod, the microphone closes for the media file and stays closed after it");
    m_bMicClosedForLod = true;
    // The channel change follows from the closed report.
    m_audioEngine.micClose();
  } else {
    SelectMode(kMediaFile);
  }
}

void ModuleAudio::whenEndLod(const CSimpleResource&) {
  LOG_THIS_INFO("Audio.ModuleAudio::whenEndLod");
  m_bLodActive = false;
  if (m_bMicClosedForLod && !m_micOpened)
    LOG_THIS_INFO(
        "ModuleAudio::whenEndLod, the microphone the media file closed stays closed until its user opens it");
  m_bMicClosedForLod = false;
  SelectMode(m_micOpened ? kSpeak : kListen);
}

// An open asked for before the registration: made now, unless the media file's channel holds
// microphones closed, when the user is told it stays closed.
void ModuleAudio::OpenWaitingMic(bool lod) {
  m_bOpenMicPending = false;
  if (!lod || IsAllowLodWithMic()) {
    MicOpen();
    return;
  }
  LOG_THIS_INFO("ModuleAudio::OnRegisterConfirm, the waiting open is dropped: a media file plays");
  m_bMicClosedForLod = true;
  if (CorvaneImpl* facade = Facade()) facade->OnAudioDeviceClosed(1);
}

// ---- sending, users, mixing, reset ----

BOOL ModuleAudio::SendVoipData(CDataPackage& packet) {
  if (m_bMicMuted.load() || m_bBackground.load()) return TRUE;
  // The session is set and cleared on the main thread (a lost link clears it while the engine
  // still sends): the packet goes there, as the session itself would move it.
  if (IMsgQueue* main = MainQueueFromElsewhere())
    return main->Post(new VoipSendMsg(packet), IMsgQueue::MP_NORMAL) == 0 ? TRUE : FALSE;
  return Broadcast(m_dwSpeakChannel.load(), kAudioFlag, packet, FALSE) == 0 ? TRUE : FALSE;
}

void ModuleAudio::SendOnMainThread(const std::string& packet) {
  if (m_bMicMuted.load() || m_bBackground.load()) return;
  Broadcast(m_dwSpeakChannel.load(), kAudioFlag, packet, FALSE);
}

LONGLONG ModuleAudio::GetGlobalId(DWORD sourceId) {
  return IsReady() ? m_pSession->GetGlobalUserID(sourceId) : 0;
}

BOOL ModuleAudio::StartMixing() {
  LOG_THIS_INFO("ModuleAudio::StartMixing, m_micOpened = " << m_micOpened);
  m_bMixing = true;
  if (CorvaneImpl* facade = Facade()) facade->SettingSet("audio.key.mixing", 1);
  return m_micOpened ? m_audioEngine.SetMixing(1) : TRUE;
}

BOOL ModuleAudio::StopMixing() {
  LOG_THIS_INFO("ModuleAudio::StopMixing, m_micOpened = " << m_micOpened);
  m_bMixing = false;
  if (CorvaneImpl* facade = Facade()) facade->SettingSet("audio.key.mixing", 0);
  return m_micOpened ? m_audioEngine.SetMixing(0) : TRUE;
}

// The local source ID is given again at the next registration.
BOOL ModuleAudio::ResetEngine() {
  LOG_THIS_WARN("ModuleAudio::ResetEngine");
  return m_audioEngine.init(static_cast<int>(m_dwCodecType), 1);
}

// ---- the exports ----

CORVANE_EXPORT void set_allow_lod_with_mic() {
  isAllowLodWithMic = true;
}

CORVANE_EXPORT BOOL reset_audio_engine() {
  return Singleton<ModuleAudio>::instance()->ResetEngine();
}

bool IsAllowLodWithMic() {
  return isAllowLodWithMic;
}

void ClearAllowLodWithMicForTest() {
  isAllowLodWithMic = false;
}
