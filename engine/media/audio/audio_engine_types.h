// IAudioEngine: the meeting's audio engine as the audio module drives it, and
// IAudioEngineSink, what the engine reports back. The one engine of the process is
// CUcAudioEngine (uc_audio_engine.h), owned by the multimedia manager.
// Results: 0 for success, 10001 for failure, unless an operation says otherwise.
// Threads: every operation on the engine thread that called Init; the sink is called on that
// thread too, except OnMicData, which comes on the voice engine's capture or encode thread.
#pragma once

#include <string>

#include "engine/base/data_package.h"
#include "engine/base/engine_types.h"

enum AUDIO_CODEC_PARAM {
  AUDIO_CODEC_PARAM_SPEEX16 = 0,  // the Speex voice engine: 16 kHz mono, payload type 97
  AUDIO_CODEC_PARAM_HEAAC44 = 1,  // the engine's own AAC path: 44.1 kHz stereo, payload type 106
};

// The settings record of ApplyChange: octets 12 to 15 switch gain control, noise suppression,
// echo cancellation and voice detection; the engine reads nothing else of it.
struct AudioSettingParam {
  BYTE reserved[12] = {};
  BOOL bAgc = 0;
  BOOL bNs = 0;
  BOOL bEc = 0;
  BOOL bVad = 0;
};
static_assert(sizeof(AudioSettingParam) == 16, "AudioSettingParam is 16 octets");

class IAudioEngineSink {
 public:
  virtual int OnMicData(CDataPackage& packet) = 0;
  virtual void OnMicLevelIndication(WORD level) = 0;
  virtual void OnSpeakerLevelIndication(DWORD ssrc, WORD level) = 0;
  virtual void OnSpeakerAverageLevelIndication(WORD level) = 0;
  virtual void OnSpeakerVolumeIndication(WORD volume) = 0;
  virtual void OnMicVolumeIndication(WORD volume) = 0;
  // Status: 0 a device of the kind exists, 1 none, 2 opened, 3 closed, 4 the one in use went.
  virtual void OnSpeakerDeviceStatusNotify(WORD status) = 0;
  virtual void OnMicDeviceStatusNotify(WORD status) = 0;
  virtual void OnSaveDefMicDeviceName(std::string uniqueId) = 0;
  virtual void OnReadDefMicDeviceName(std::string& uniqueId) = 0;
  virtual void OnSaveDefSpeakerDeviceName(std::string uniqueId) = 0;
  virtual void OnReadDefSpeakerDeviceName(std::string& uniqueId) = 0;
  virtual void OnMp3Caching() {}
  virtual void OnMp3Stop() {}
  virtual void OnMp3Playing() = 0;
  virtual ~IAudioEngineSink() = default;
};

class IAudioEngine {
 public:
  virtual int Init(IAudioEngineSink* sink, AUDIO_CODEC_PARAM param) = 0;
  virtual bool StartPlayMp3(std::string, std::string) { return false; }
  virtual bool StopPlay() { return true; }
  virtual int SetSrcId(DWORD ssrc) = 0;
  virtual int StartSpeaker() = 0;
  virtual int StopSpeaker() = 0;
  virtual int MuteSpeaker(BOOL mute) = 0;
  virtual int StartMic() = 0;
  virtual int StopMic() = 0;
  virtual int MuteMic(BOOL mute) = 0;
  virtual int SetSpeakerVolume(WORD volume) = 0;
  virtual int SetMicVolume(WORD volume) = 0;
  virtual int GetSpeakerVolume(WORD& volume) = 0;
  virtual int GetMicVolume(WORD& volume) = 0;
  virtual int SetAgcFlag(BOOL on) = 0;
  virtual int GetAgcFlag(BOOL& on) = 0;
  virtual int SetVadFlag(BOOL on) = 0;
  virtual int GetVadFlag(BOOL& on) = 0;
  virtual int SetEcFlag(BOOL on) = 0;
  virtual int GetEcFlag(BOOL& on) = 0;
  virtual int SetNoiseFlag(BOOL on) = 0;
  virtual int GetNoiseFlag(BOOL& on) = 0;
  // One audio packet from the meeting; the WORD is not read.
  virtual int ReceivedData(WORD unused, CDataPackage& packet) = 0;
  virtual int SetMixer(BOOL on) = 0;
  virtual int GetMixer(BOOL& on) = 0;
  virtual int FlashPlayerbuffer() = 0;
  virtual ~IAudioEngine() = default;
};
