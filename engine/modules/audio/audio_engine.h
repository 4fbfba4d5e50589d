// AudioEngine: the audio module's adapter over the process's audio engine (IAudioEngine). It
// turns the module's commands into BOOL results, and is the engine's sink: microphone packets go
// to the module for sending; levels, volumes and device states go to the application through
// the facade's audio forwarders; each remote speaker's source ID is mapped to a user ID for the
// per-user speech level, and a repeating 3 s sweep reports speakers who fell silent (level 0
// after 4 s without a report, by the engine's time of day). The default device names live in
// the application's settings ("save.audio.def.mic", "save.audio.def.speaker").
//
// Threads: the commands, init, the levels and the sweep on the engine main thread. OnMicData
// comes on the engine's sending path and goes straight to the owning module's SendVoipData: it
// never reads the module's process-wide pointer, which the room's end clears on the main thread
// while that path may still send; the owner releases the engine (Close), which sends nothing
// more once given back, before any of its own members go. A device
// report made on another thread (the device manager's hot-plug) is posted to the engine main
// thread and handled there, because it reaches the room's status and the facade. No lock.
// Ownership: held by value by ModuleAudio; one reference of the process's engine.
#pragma once

#include <map>
#include <string>

#include "engine/include/corvane_types.h"
#include "engine/media/audio/audio_engine_types.h"
#include "engine/thread/timer_wrapper.h"

// How the adapter obtains and releases the engine: by default the multimedia manager's
// CreateAudioEngine and DeleteAudioEngine; a test puts its own pair (null restores the default).
struct AudioEngineMaker {
  IAudioEngine* (*create)();
  void (*release)(void* engine);
};
void SetAudioEngineMaker(const AudioEngineMaker* maker);

class ModuleAudio;

class AudioEngine : public IAudioEngineSink, public CTimerWrapperSink {
 public:
  // The user ID reported for a speaker the session cannot name (and for media-file video).
  static constexpr LONGLONG kUnknownSpeaker = 0x7F00000000000000LL;
  // Device status codes of the engine.
  static constexpr WORD kNoStatus = 0xFFFF;

  // owner: the module the microphone packets go to (null: they go nowhere).
  explicit AudioEngine(ModuleAudio* owner);
  ~AudioEngine() override;
  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;

  // Commands: TRUE when there is an engine and it returned 0.
  BOOL micOpen();
  BOOL micClose();
  BOOL micTuneVolume(WORD volume);
  BOOL speakerOpen();
  BOOL speakClose();
  BOOL speakTuneVolume(WORD volume);
  BOOL MuteMic(BYTE mute);
  BOOL MuteSpeaker(BYTE mute);
  BOOL SetMixing(BYTE enable);
  BOOL SetVadFlag(BYTE on);
  // The engine's own boolean answers (the engine plays no music stream: false).
  BOOL StartPlayMp3(std::string file, std::string second);
  BOOL StopPlayMp3();
  BOOL IsMixing();
  BOOL GetVadFlag();
  WORD GetMicVolume();
  WORD GetSpeakerVolume();
  BOOL SetSrcId(DWORD sourceId);
  void PushData(WORD dataFlag, CDataPackage& packet);
  void FlushPlayerBuffer();
  // Initialises the engine on the path of the codec type (106: the engine's own AAC path, else
  // Speex); with recreate the engine is released and obtained again first. Restarts the sweep
  // and forgets the last device states, so the next report of each acts again.
  BOOL init(int codecType, BYTE recreate);
  // Ends the sweep and gives the engine back; nothing is reported afterwards. The destructor
  // does it too.
  void Close();

  // IAudioEngineSink.
  int OnMicData(CDataPackage& packet) override;
  void OnMicLevelIndication(WORD level) override;
  void OnSpeakerLevelIndication(DWORD sourceId, WORD level) override;
  void OnSpeakerAverageLevelIndication(WORD level) override;
  void OnSpeakerVolumeIndication(WORD volume) override;
  void OnMicVolumeIndication(WORD volume) override;
  void OnSpeakerDeviceStatusNotify(WORD status) override;
  void OnMicDeviceStatusNotify(WORD status) override;
  void OnSaveDefMicDeviceName(std::string name) override;
  void OnReadDefMicDeviceName(std::string& name) override;
  void OnSaveDefSpeakerDeviceName(std::string name) override;
  void OnReadDefSpeakerDeviceName(std::string& name) override;
  void OnMp3Playing() override;
  virtual void OnRoomMp3Caching();
  virtual void OnRoomMp3Stop();
  // The silence sweep.
  void OnTimer(CTimerWrapper* timer) override;

  // For the module's tests.
  bool HasEngine() const { return m_eng != nullptr; }
  size_t SpeakersHeard() const { return m_userVoiceTime.size(); }

 private:
  struct UserVoiceTime {
    LONGLONG globalId = 0;
    int64_t lastTime = 0;  // seconds of the engine's time of day
  };

  BOOL Result(int rv) const { return m_eng && rv == 0 ? TRUE : FALSE; }
  void AcquireEngine();
  void ReleaseEngine();
  // The device reports on the engine main thread: true when the caller may act now, false when
  // the report was posted there.
  bool OnMainThreadOrPost(WORD status, bool mic);
  void MicStatus(WORD status);
  void SpeakerStatus(WORD status);

  ModuleAudio* const m_owner;
  IAudioEngine* m_eng = nullptr;
  WORD m_wMicStatus = kNoStatus;
  WORD m_wSpeakerStatus = kNoStatus;
  bool m_bDestroying = false;
  std::map<DWORD, UserVoiceTime> m_userVoiceTime;
  CTimerWrapper m_timer;
  // The minute's highest microphone level and the tick count of the last minute log; set by
  // the first level reported.
  bool m_levelSeen = false;
  WORD m_maxVolume = 0;
  DWORD m_lastLogTime = 0;
};
