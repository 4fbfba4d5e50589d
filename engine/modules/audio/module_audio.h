// ModuleAudio: the meeting module of the audio session (type 1). It keeps the local client on
// the right channel of that session: "VOIP_SPEAKER" while it speaks (open, unmuted microphone),
// "VOIP_LISTEN" while it only listens, and also "A_LIVE_ON_DEMAND" while a shared media file
// plays. It opens, closes and mutes microphone and speaker through its engine
// adapter (AudioEngine), multicasts the encoded microphone packets on the speak channel, hands
// every received audio packet to the engine (which routes it by its RTP source), and reports its
// readiness through the facade's audio forwarders.
//
// Only its user opens the microphone. A media file keeps it open where set_allow_lod_with_mic
// keeps the speak channel; without that the file closes it (its user gets the closed report) and
// it stays closed after the file.
//
// A muted client tells nobody: it leaves the speak channel and stops sending. Members in
// "VOIP_LISTEN" are buffered by the conference layer (500 ms to 3 s, after the first 10 s);
// speaking members are not.
//
// Threads: engine main thread (facade, room, session), except SendVoipData, which the engine's
// sending path calls: the three values it reads are atomic, and a packet from another thread is
// posted to the main thread, where the session is set and cleared. No lock. Lifetime: made on first use
// by Singleton<ModuleAudio>::instance and kept for the process (tests release it).
#pragma once

#include <atomic>
#include <string>

#include "engine/base/export.h"
#include "engine/include/corvane.h"
#include "engine/modules/audio/audio_engine.h"
#include "engine/modules/base/module_base.h"
#include "engine/sdk/singleton.h"

class ModuleAudio : public Singleton<ModuleAudio>, public ModuleBase {
 public:
  // The channel modes of a selection.
  enum Mode { kListen = 0, kSpeak = 1, kMediaFile = 2 };

  ModuleAudio() = default;
  // The engine goes first: its sending path calls SendVoipData until it is given back.
  ~ModuleAudio() override { m_audioEngine.Close(); }

  // IMeetingSessionSink.
  void OnRegisterConfirm(int result, const CSimpleResource* resources, DWORD count,
                         IFileBlock* fileBlock) override;
  void OnUnRegister(int reason) override;
  void OnUpdateResource(DWORD count, CUpdateResource* updates) override;
  void OnUnicast(DATAFLAG flag, LONGLONG sender, const BYTE* data, DWORD length) override;
  void OnBroadcast(DATAFLAG flag, LONGLONG sender, DWORD channel, const BYTE* data, DWORD length) override;
  void OnSvrData(DATAFLAG, const BYTE*, DWORD) override {}
  // The configured codec type (a DWORD); 106 selects the engine's own AAC path.
  virtual DWORD SetFeature(void* feature);
  // The room lost its link and will reconnect: the microphone closes.
  virtual void OnUnRegisterByRoom(int reason);
  // In the background the module stops listening and sending.
  virtual void OnRoomBackGround(BYTE back);

  // Microphone: before registration an open waits for it (TRUE).
  BOOL MicOpen();
  BOOL MicClose();
  BOOL MuteMic(BYTE mute);
  BOOL MuteSpeaker(BYTE mute);
  BOOL MicSetVolume(WORD volume) { return m_audioEngine.micTuneVolume(volume); }
  BOOL SpeakerOpen() { return m_audioEngine.speakerOpen(); }
  BOOL SpeakerClose() { return m_audioEngine.speakClose(); }
  BOOL SpeakerSetVolume(WORD volume) { return m_audioEngine.speakTuneVolume(volume); }
  BOOL PlayMp3(const std::string& file, const std::string& second) {
    return m_audioEngine.StartPlayMp3(file, second);
  }
  BOOL StopPlayMp3() { return m_audioEngine.StopPlayMp3(); }
  BOOL StartMixing();
  BOOL StopMixing();
  BOOL IsMicMuted() const { return m_bMicMuted.load() ? TRUE : FALSE; }
  BOOL IsSpeakerMuted() const { return m_bSpeakerMuted ? TRUE : FALSE; }

  // One encoded microphone packet from the engine's sending path: TRUE when sent, and also
  // when nothing is to be sent (muted, background).
  BOOL SendVoipData(CDataPackage& packet);
  // A packet SendVoipData posted from another thread; sent unless muted or in the background.
  void SendOnMainThread(const std::string& packet);
  // The user ID of an audio source of the session; 0 when not ready or unknown.
  LONGLONG GetGlobalId(DWORD sourceId);
  // Releases the audio engine and obtains it again, initialised.
  BOOL ResetEngine();

  // The adapter's microphone reports.
  void whenMicOpened();
  void whenMicClosed();
  void whenMicAvailable(BYTE available);
  // The media-file channel appeared or went.
  void whenBeginLod(const CSimpleResource& resource);
  void whenEndLod(const CSimpleResource& resource);

  AudioEngine& Engine() { return m_audioEngine; }
  // State for the tests.
  bool MicPending() const { return m_bOpenMicPending; }
  bool MicStarted() const { return m_bMicStarted; }
  bool MicOpened() const { return m_micOpened; }
  bool LodActive() const { return m_bLodActive; }
  DWORD SpeakChannel() const { return m_dwSpeakChannel.load(); }

  // The channel operations; a missing channel is skipped.
  DWORD GetAudioChan4Speak() const;
  BOOL SwtichAudioChannelAllowLOD(int mode);
  BOOL SwtichAudioChannelNormal(int mode);

 private:
  // Chooses the variant of the channel selection by set_allow_lod_with_mic.
  void SelectMode(int mode);
  // Sends the update of that kind (3 join, 4 leave) for the named channel when it exists.
  void ChannelUpdate(const char* name, uint32 kind);
  // The open asked for before the registration, made at it; lod: the media file's channel is there.
  void OpenWaitingMic(bool lod);

  AudioEngine m_audioEngine{this};
  std::atomic<DWORD> m_dwSpeakChannel{0};
  bool m_bOpenMicPending = false;
  bool m_micOpened = false;
  bool m_bMicStarted = false;
  DWORD m_dwCodecType = 0;
  std::atomic<bool> m_bMicMuted{false};
  bool m_bSpeakerMuted = false;
  bool m_bLodActive = false;
  // The media file closed the microphone (or held a waiting open closed), for the log at its end.
  bool m_bMicClosedForLod = false;
  bool m_bMixing = false;
  std::atomic<bool> m_bBackground{false};
};

// ModuleAudio::ResetEngine of the process's module.
CORVANE_EXPORT BOOL reset_audio_engine();
// Whether set_allow_lod_with_mic was called (for the tests, which also clear it).
bool IsAllowLodWithMic();
void ClearAllowLodWithMicForTest();
