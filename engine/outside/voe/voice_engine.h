// The voice-engine library's engine interface and device list, and the factories of our own
// Speex voice engine (CreateVOEAudioEngine) and device list (CreateVOEVoiceDeviceMgr).
//
// IVOE_Engine is implemented twice: by the Speex voice engine here and by the audio engine's
// own AAC path. The interfaces have no virtual destructor: each object is freed by the destroy
// half of its factory pair (or, for the AAC path, by its own class).
//
// The Speex engine's packets (payload type 97), as the receive path of the audio engine splits
// them into three and steps the time stamp by 640 at 16 kHz:
//
//   octets 0-11   RTP version 2, X set, CSRC count 0, payload type 97, sequence number + 1 per
//                 packet from 0, time stamp in 16 kHz samples (+ 1920 per packet), local SSRC
//   octets 12-15  the first-audio-packet-length block, big-endian: upper 16 bits the length of
//                 the audio that follows (3 x S), lower 16 bits the packet's level (0 to 9)
//   octets 16-    three sub-frames of S octets each; a sub-frame holds 40 ms, two 20 ms
//                 wideband frames (320 samples each) in one SpeexBits, closed by the
//                 terminator; CBR at a fixed quality, so every sub-frame has the same size
//                 (139 octets at quality 8)
//
// So one packet holds 120 ms. The sub-frame layout is what speexenc --wideband --nframes 2
// writes as one Ogg packet. kSpeexFramesPerSubFrame and kSpeexSubFramesPerPacket hold it.
#pragma once

#include "engine/outside/voe/voe_types.h"

namespace voe {
constexpr int kSpeexRate = 16000;
constexpr int kSpeexFrameSamples = 320;                                          // 20 ms
constexpr int kSpeexFramesPerSubFrame = 2;                                       // 40 ms
constexpr int kSpeexSubFramesPerPacket = 3;                                      // 120 ms
constexpr int kSpeexSubFrameStep = kSpeexFrameSamples * kSpeexFramesPerSubFrame;  // 640
constexpr int kSpeexQuality = 8;
constexpr int kSpeexPayloadType = 97;
// The speaker test's payload: 160 big-endian 16-bit samples at 16 kHz mono.
constexpr int kL16PayloadType = 108;
}  // namespace voe

// What a voice engine calls back, on its capture or encoder thread.
class IVOE_EngineSink {
 public:
  virtual int SendPacket(int channelId, const void* data, int length) = 0;
  virtual int OnReadPlayoutToMicphone(void* data, int length) = 0;
  virtual int OnReadPlayoutToSpeaker(void* data, int length) = 0;

 protected:
  ~IVOE_EngineSink() = default;
};

// The voice engine. Results are 0 for success unless said otherwise. Every operation on the
// thread that drives the engine; ReceivedRTPPacket also from a device test's worker.
class IVOE_Engine {
 public:
  virtual void SetSink(IVOE_EngineSink* pSink) = 0;
  virtual int SetRecordLevel(int level) = 0;
  virtual int GetRecordLevel() = 0;
  virtual int SetPlayerLevel(int level) = 0;
  virtual int GetPlayerLevel() = 0;
  virtual int SetRecordMute(unsigned char on) = 0;
  virtual int SetPlayerMute(unsigned char on) = 0;
  virtual int GetRecordMute(unsigned char& on) = 0;
  virtual int GetPlayerMute(unsigned char& on) = 0;
  virtual int SetRecordingDeviceBoost(unsigned char on, int value) = 0;
  virtual int SetEc(unsigned char on) = 0;
  virtual int GetEc(unsigned char& on) = 0;
  virtual int SetAgc(unsigned char on) = 0;
  virtual int GetAgc(unsigned char& on) = 0;
  virtual int SetNs(unsigned char on) = 0;
  virtual int GetNs(unsigned char& on) = 0;
  virtual int SetVad(unsigned char on) = 0;
  virtual int GetVad(unsigned char& on) = 0;
  virtual int SetCurrMicphone(int index, char* uniqueId) = 0;
  virtual int SetCurrSpeaker(int index, char* uniqueId) = 0;
  virtual int CreateWriteChann(int& wChannId) = 0;
  virtual int DestroyWriteChann(int wChannId) = 0;
  virtual int CreateReaderChann(int& wChannId, enctype type, int channels, int sampleRate) = 0;
  virtual int DestroyReaderChann(int wChannId) = 0;
  virtual int StartReader(const int wChannId) = 0;
  virtual int PauseReader(const int wChannId, BOOL bPaused) = 0;
  virtual int StopReader(const int wChannId) = 0;
  virtual int StartPlay(const int wChannId) = 0;
  virtual int StopPlay(const int wChannId) = 0;
  virtual int SetRxNs(int wChannId, unsigned char on) = 0;
  virtual int GetRxNs(int wChannId, unsigned char& on) = 0;
  virtual int SetRxAgc(int wChannId, unsigned char on) = 0;
  virtual int GetRxAgc(int wChannId, unsigned char& on) = 0;
  virtual int GetSpeechInputLevel(unsigned int& level) = 0;
  virtual int GetSpeechOutputLevel(int wChannId, unsigned int& level) = 0;
  virtual int ReceivedRTPPacket(int wChannId, const void* data, unsigned int length) = 0;
  virtual int SetLocalSSRC(unsigned int ssrc) = 0;
  // Playing a buffer into the microphone or speaker stream: no caller drives these, so they do
  // nothing and answer 0 unless an engine has the feature.
  virtual int StartPlayoutToMicphone(int, int, bool, play_buffer_mode) { return 0; }
  virtual int StopPlayoutToMicphone() { return 0; }
  virtual int WriteMicphonePlayout(const void*, int) { return 0; }
  virtual int ScalePlayoutMicrophone(float) { return 0; }
  virtual int StartPlayoutToSpeaker(int, int, const char*, play_buffer_mode) { return 0; }
  virtual int StopPlayoutToSpeaker() { return 0; }
  virtual int WriteSpeakerPlayout(const void*, int) { return 0; }
  virtual int ScalePlayoutSpeaker(float) { return 0; }
  virtual int StartRecordSpeaker(int, char*) = 0;
  virtual int StopRecordSpeaker() = 0;
  virtual bool IsSupportMixer() = 0;
  // Forgets what the write channel holds of the stream it played (de-jitter queue, decoder
  // state, PCM not yet handed out), so that the next packet starts a stream afresh; it stays
  // playing. 0, or -1 for a channel that does not exist.
  virtual int FlashNetBuffer(int) { return 0; }

 protected:
  ~IVOE_Engine() = default;
};

// The device list: microphones (recording) and speakers (playout), named with their unique
// ids. The name and id buffers hold 300 bytes; the naming operations answer 0 when found.
// Indexes follow the same enumeration as the device's SetCurrMicphone and SetCurrSpeaker.
class IVoiceDeviceMgr {
 public:
  virtual int GetNumOfPlayoutDevices() = 0;
  virtual int GetNumOfRecordingDevices() = 0;
  virtual int GetRecordingDeviceName(int index, int kind, char* name, char* uniqueId) = 0;
  virtual int GetPlayoutDeviceName(int index, char* name, char* uniqueId) = 0;

 protected:
  ~IVoiceDeviceMgr() = default;
};

// Told of devices that come and go, on the device list's own thread (PulseAudio's), never with
// a lock of the list held. capture: a microphone, else a speaker; count: the devices of that
// kind now listed.
class IVoiceDeviceChangeSink {
 public:
  virtual void OnVoiceDeviceChanged(bool capture, const char* name, const char* uniqueId, bool removed,
                                    int count) = 0;

 protected:
  ~IVoiceDeviceChangeSink() = default;
};

extern "C" {
// Null when the voice engine cannot be made. Freed by DestroyVOEAudioEngine (null ignored).
IVOE_Engine* CreateVOEAudioEngine();
void DestroyVOEAudioEngine(void* engine);
IVoiceDeviceMgr* CreateVOEVoiceDeviceMgr();
void DestroyVOEVoiceDeviceMgr(void* mgr);
// Subscribes a sink to the changes of a device list made by CreateVOEVoiceDeviceMgr, until it
// is removed or the list is destroyed; removing returns once no call to the sink runs.
// 0, or -1 for another object.
int VOEAddDeviceChangeSink(IVoiceDeviceMgr* mgr, IVoiceDeviceChangeSink* sink);
int VOERemoveDeviceChangeSink(IVoiceDeviceMgr* mgr, IVoiceDeviceChangeSink* sink);
}

// For tests: makers of other objects behind the four factories above (a null member leaves
// ours), so that the audio engine can run over a voice engine or device list a test controls.
// Change them only while none of their objects lives. Any thread.
struct VoeFactoryMakers {
  IVOE_Engine* (*createEngine)() = nullptr;
  void (*destroyEngine)(void* engine) = nullptr;
  IVoiceDeviceMgr* (*createMgr)() = nullptr;
  void (*destroyMgr)(void* mgr) = nullptr;
};
void VOESetFactoryMakers(const VoeFactoryMakers& makers);
namespace voe {
VoeFactoryMakers CurrentFactoryMakers();
}
