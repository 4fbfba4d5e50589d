// CUcAudioEngine: the meeting's one audio engine behind IAudioEngine (audio_engine_types.h). It owns
// a voice engine (the Speex voice engine of the voice-engine layer, or the AAC path
// UsAvDeviceSndAac), its send channel and seventeen write channels, the microphone and speaker
// device lists and the device tests; it moves packets between the voice engine and the meeting
// and reports levels and device states to one IAudioEngineSink.
//
// Packets out (SendPacket, on the voice engine's capture or encode thread): payload type 97
// passes as it is; 105 and 106 leave as version-3 packets (the block, a 4-octet little-endian
// relative time stamp, then the audio data that began behind the voice engine's header).
// Packets in (ReceivedData): the engine's own are dropped; the 4-bit source key (the top bits of
// the word at octet 12, which the conference server stamps) names the packet's play slot, one
// slot for each of the sixteen keys (the device tests' slot 4 aside), so every speaker the
// server can tell apart is played at once. A slot plays one source at a time; once it has had
// no packet for kQuietMs, the next packet, of whatever source, starts a new stream on it, the
// voice engine's channel emptied of the old one (FlashNetBuffer) and the slot's clock started
// again. Version-3 packets are undone, three-frame Speex packets split with a gap-free
// synthetic clock per slot. A remote packet that is dropped is logged once, with its key, until
// its slot's next stream.
//
// Threads: everything on the engine thread that called Init (its 200 ms level timer and 55 ms
// test timer fire there, and so do device notices); SendPacket on the voice engine's thread,
// which reads the mute flag, the test state and the source id as atomics, takes the engine
// mutex only for the loopback queue and holds the sink's lock while the sink has a packet; the speaker test's feed on a worker of its own.
#pragma once

#include <atomic>
#include <cstdio>
#include <list>
#include <mutex>
#include <string>

#include "engine/media/audio/audio_device.h"
#include "engine/media/audio/audio_engine_types.h"
#include "engine/media/audio/device_manager.h"
#include "engine/base/mutex_wrapper.h"
#include "engine/outside/voe/voice_engine.h"
#include "engine/thread/timer_wrapper.h"
#include "engine/media/kernel/av_thread_task.h"
#include "engine/media/kernel/frame_stat.h"

class UsAvDeviceSndAac;

class CUcAudioEngine : public IAudioEngine,
                       public IVOE_EngineSink,
                       public CUcDeviceManagerSink,
                       public CUcAVThreadSink,
                       public CTimerWrapperSink {
 public:
  // A play slot for each source key the server stamps: a key names one member at a time, so a
  // slot per key never runs out and never has to guess when a speaker is done, as slots handed
  // out on demand would. Slot 4 is the device tests' (its write channel voe::kTestChannel), and
  // the keys from 4 on sit one slot further.
  static constexpr int kSourceKeys = 16;
  static constexpr int kTestSlot = 4;
  static constexpr int kPlaySlots = kSourceKeys + 1;
  // A key goes to the next member once its last has left, and every member's stream restarts
  // after a server restart: a slot with no packet for this long starts a new stream with the
  // next one, whoever sends it. Until then a second source on the key is dropped, so that
  // nobody speaking is cut off; a live speaker sends every 46 ms (AAC) or 120 ms (Speex).
  static constexpr DWORD kQuietMs = 1000;
  static constexpr unsigned int kWorkBuffer = 4096;
  static_assert(kPlaySlots <= voe::kWriteChannels, "the device has a write channel for every slot");
  static_assert(kTestSlot == voe::kTestChannel, "the slots' write channels are made in slot order");
  static constexpr int SlotOfKey(int key) { return key < kTestSlot ? key : key + 1; }

  enum TestState { kNoTest = 0, kMicTest = 1, kLoopRecording = 2, kLoopPlaying = 3, kLoopStopping = 4, kSpeakerTest = 5 };

  struct PlayChannel {
    int channel_id = -1;
    int key = -1;
    DWORD lastSsrc = 0;
    DWORD timestamp = 0;
    WORD sequence = 0;
    int countdown = 0;
    DWORD lastPacketMs = 0;  // the tick count of the newest packet taken
    unsigned saidDrops = 0;  // the reasons of drops logged since the stream began
    FrameStat* stat = nullptr;
    // The slot plays a shared media file's sound, whose steady tones receive noise suppression
    // would take for noise: it is off for the slot while that lasts.
    bool fileSound = false;
  };

  // Neither is owned; both may be null.
  CUcAudioEngine(CUcDeviceManagerSink* deviceSink, CAudioTestDevEvent* testEvent);
  ~CUcAudioEngine() override;
  CUcAudioEngine(const CUcAudioEngine&) = delete;
  CUcAudioEngine& operator=(const CUcAudioEngine&) = delete;

  int Init(IAudioEngineSink* sink, AUDIO_CODEC_PARAM param) override;
  int SetSrcId(DWORD ssrc) override;
  int StartSpeaker() override;
  int StopSpeaker() override;
  int MuteSpeaker(BOOL mute) override;
  int StartMic() override;
  int StopMic() override;
  int MuteMic(BOOL mute) override;
  int SetSpeakerVolume(WORD volume) override;
  int SetMicVolume(WORD volume) override;
  int GetSpeakerVolume(WORD& volume) override;
  int GetMicVolume(WORD& volume) override;
  int SetAgcFlag(BOOL on) override;
  int GetAgcFlag(BOOL& on) override;
  int SetVadFlag(BOOL on) override;
  int GetVadFlag(BOOL& on) override;
  int SetEcFlag(BOOL on) override;
  int GetEcFlag(BOOL& on) override;
  int SetNoiseFlag(BOOL on) override;
  int GetNoiseFlag(BOOL& on) override;
  int ReceivedData(WORD unused, CDataPackage& packet) override;
  int SetMixer(BOOL on) override;
  int GetMixer(BOOL& on) override;
  int FlashPlayerbuffer() override;

  virtual void WriteLog(const char* text);
  // IVOE_EngineSink, on the voice engine's thread.
  int SendPacket(int channelId, const void* data, int length) override;
  int OnReadPlayoutToMicphone(void* data, int length) override;
  int OnReadPlayoutToSpeaker(void* data, int length) override;
  // CUcDeviceManagerSink, on the engine thread.
  void OnDeviceAdd(CDevice* device, int count) override;
  void OnDeviceRemove(CDevice* device, int count) override;
  CDevice* CreateDevice(unsigned char kind) override;
  void DeleteDevice(CDevice* device) override;
  // The speaker test's worker.
  bool OnThreadRun(int id, CTimeValueWrapper& wait) override;
  void OnTimer(CTimerWrapper* timer) override;

  // For the multimedia manager and the enumerator factory; kinds 1 microphone, 2 speaker.
  int ApplyChange(AudioSettingParam param);
  void RefreshDevices();
  int DeviceCount(BYTE kind);
  CDevice* Device(BYTE kind, int index);
  CAudioDeviceEnum* CreateAudioEnum(BYTE kind, IDeviceNotify* notify);
  void DeleteAudioEnum(IAvDeviceEnum* e);
  BOOL TestMic(IDevice* mic, CWaveLevelIndication* indication);
  BOOL TestMicEx(IDevice* mic, IDevice* speaker, int durationMs, CWaveLevelIndication* indication);
  BOOL TestSpeaker(IDevice* speaker, const char* path, CWaveLevelIndication* indication);
  BOOL StopTestMic();
  BOOL StopTestMicEx();
  BOOL StopTestSpeaker();

  // For tests.
  IVOE_Engine* VoeEngine() const { return m_pVoeEngine; }
  UsAvDeviceSndAac* AacPath() const { return m_codec_param == AUDIO_CODEC_PARAM_HEAAC44 ? m_pAac : nullptr; }
  int TestStateNow() const { return m_nTestState.load(); }
  const PlayChannel& Slot(int index) const { return m_pPlayChannel[index]; }
  void FireLevelTimer() { OnLevelTimer(); }
  int ReaderChannId() const { return m_iReaderChannId; }
  bool Initialized() const { return m_initialized; }
  CUcDeviceManager* MicList() const { return m_pMicMgr; }
  CUcDeviceManager* SpeakerList() const { return m_pSpeakerMgr; }
  CDevice* CurrentMic() const { return m_pCurMic; }
  CDevice* CurrentSpeaker() const { return m_pCurSpeaker; }
  size_t LoopbackQueued();
  IVoiceDeviceMgr* VoeDeviceMgr() const { return m_pVoeMgr; }

 private:
  int SetCurrMicphone(int index, char* uniqueId, bool unused);
  int SetCurrSpeaker(int index, char* uniqueId, bool unused);
  int SwitchMic(CDevice* device);
  int SwitchSpeaker(CDevice* device);
  CDevice* ChooseDevice(CUcDeviceManager* list, bool mic);
  void ReportDevicePresence();
  void FreeVoeEngine();
  bool NotInit();
  int SetFlag(const char* name, BOOL value, int (IVOE_Engine::*set)(unsigned char));
  int GetFlag(BOOL& out, int (IVOE_Engine::*get)(unsigned char&));
  // Drop reasons, logged once per slot and stream (FirstDrop).
  enum DropReason : unsigned {
    kDropShort = 1,
    kDropLong = 2,
    kDropSecondSource = 4,
    kDropUndoneShort = 8,
    kDropRefused = 16,  // by the voice engine
  };
  // The slot of the key, its stream begun anew when it was quiet; -1 when the key's slot plays
  // another source that is still live.
  int ChooseSlot(DWORD key, DWORD ssrc);
  void StartStream(int index, DWORD key, DWORD ssrc);
  // True the first time since its slot's stream began that a packet of the key (-1: too short
  // to hold one) is dropped for the reason.
  bool FirstDrop(int key, DropReason reason);
  // The receive path's steps after the slot: a standard packet (a media file's AAC, or three
  // Speex frames split on the slot's clock), a version-3 packet undone; and one packet handed to
  // the slot's channel, a refusal logged once per stream.
  int FeedVersionTwo(int index, DWORD key, const unsigned char* bytes, unsigned int length);
  int FeedVersionThree(int index, DWORD key, std::string& flat);
  int Feed(int index, DWORD key, const void* data, unsigned int length);
  void MarkFileSound(int index, bool file);
  void OnLevelTimer();
  void OnTestTimer();
  void FreeLoopbackQueue();
  IAudioEngineSink* Sink() const { return m_pSink.load(); }

 public:
  // The engine's user gave it back: nothing more is reported to its sink. A microphone packet
  // on its way to the sink is waited for, so the user may go once this returns.
  void DetachSink() {
    std::lock_guard<std::mutex> hold(m_micSinkLock);
    m_pSink.store(nullptr);
  }

 private:

  AUDIO_CODEC_PARAM m_codec_param = AUDIO_CODEC_PARAM_SPEEX16;
  IVOE_Engine* m_pVoeEngine = nullptr;
  UsAvDeviceSndAac* m_pAac = nullptr;  // the same object as m_pVoeEngine on the AAC path
  IVoiceDeviceMgr* m_pVoeMgr = nullptr;
  int m_iReaderChannId = -1;
  bool m_initialized = false;
  std::atomic<DWORD> m_dwSrcId{0};
  std::atomic<IAudioEngineSink*> m_pSink{nullptr};
  CUcDeviceManager* m_pMicMgr = nullptr;
  CUcDeviceManager* m_pSpeakerMgr = nullptr;
  BYTE m_bMicRunning = 0;
  BYTE m_bSpeakerRunning = 0;
  FrameStat m_sendStat;  // the sending thread's
  CUcDeviceManagerSink* m_pDeviceSink = nullptr;
  CDevice* m_pCurMic = nullptr;
  CDevice* m_pCurSpeaker = nullptr;
  std::atomic<int> m_nTestState{kNoTest};
  BOOL m_bMixer = 0;
  CUCLnxThreadTaskImpl* m_pSpeakerTestTask = nullptr;
  IDevice* m_pTestMic = nullptr;
  IDevice* m_pTestSpeaker = nullptr;
  FILE* m_pTestFile = nullptr;
  int m_nLoopStart = 0;
  int m_nLoopDuration = 0;
  CMutexWrapper m_mutex;     // the loopback queue
  std::mutex m_micSinkLock;  // a microphone packet with the sink, against DetachSink
  std::list<CDataPackage*> m_loopQueue;
  CAudioTestDevEvent* m_pTestEvent = nullptr;
  CWaveLevelIndication* m_pMicIndication = nullptr;
  CWaveLevelIndication* m_pSpeakerIndication = nullptr;
  CTimerWrapper m_levelTimer;
  CTimerWrapper m_testTimer;
  PlayChannel m_pPlayChannel[kPlaySlots];
  unsigned m_unkeyedDrops = 0;  // FirstDrop's reasons for packets too short for a key
  std::atomic<BOOL> m_bSendMute{0};
  BOOL m_bRecvMute = 0;
  std::list<CAudioDeviceEnum*> m_enums;  // made by CreateAudioEnum, over m_pVoeMgr
  unsigned char m_workBuffer[kWorkBuffer] = {};
};
