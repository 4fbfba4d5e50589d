// IVoiceDevice: the raw audio device of the voice-engine layer. It owns the sound backend
// (null, file or PulseAudio, voe_settings.h), a capture thread and a playout thread, the
// choice of microphone and speaker and the capture processing (audio_processing.h).
//
// - Channels: write (playout) channels get ids 0 to 16 in creation order (voe::kWriteChannels),
//   the reader 17.
// - Capture: while the reader runs, one 10 ms block of 48 kHz s16 stereo (1920 bytes) every
//   10 ms through m_pSink->OnRecord, on the capture thread. The block has been through the
//   boost, the record level, the processing and the mute, in that order.
// - Playout: every 10 ms the playout thread calls m_pSink->OnNeedPlayData once per started
//   write channel (in id order), keeps what comes in a FIFO per channel (converted to 48 kHz
//   stereo when needed), takes 10 ms of each, adds them with saturation, applies the player
//   level and mute, hands the mix to the echo canceller as its reverse stream, meters it and
//   writes it to the backend.
// - Levels are 0 to 100 (a gain of level / 100); the record level defaults to 100, so does the
//   player level.
// Every operation from the thread that drives the device; StopReader and StopPlay return once
// no OnRecord or OnNeedPlayData of that side is running. The sink must outlive the device's
// threads: set m_pSink before starting anything and keep it until the device is destroyed.
#pragma once

#include "engine/outside/voe/voe_types.h"

// The device's callbacks, on its own threads.
class IVoiceDeviceSink {
 public:
  // Capture thread: one block of captured PCM of channelId.
  virtual int OnRecord(int channelId, const void* data, int length, unsigned char channels, unsigned int rate) = 0;
  // Playout thread: the next PCM of channelId, in the sink's own buffer (valid until the
  // sink's next call for that channel); a non-zero result: nothing to play.
  virtual int OnNeedPlayData(int channelId, void*& data, unsigned int& length, unsigned char& channels,
                             unsigned int& rate) = 0;

 protected:
  ~IVoiceDeviceSink() = default;
};

class CZentavoTraceSink {
 public:
  virtual void WriteLog(const char* text) = 0;

 protected:
  ~CZentavoTraceSink() = default;
};

class IVoiceDevice {
 public:
  // Set by the owner directly after creation, before anything starts.
  IVoiceDeviceSink* m_pSink = nullptr;
  // Where the device writes its trace text; null: into the engine log.
  CZentavoTraceSink* m_pTraceSink = nullptr;

  virtual int SetRecordLevel(int level) = 0;                           // 0
  virtual int GetRecordLevel() = 0;                                    // 1
  virtual int SetPlayerLevel(int level) = 0;                           // 2
  virtual int GetPlayerLevel() = 0;                                    // 3
  virtual int SetRecordMute(unsigned char on) = 0;                     // 4
  virtual int SetPlayerMute(unsigned char on) = 0;                     // 5
  virtual int GetRecordMute(unsigned char& on) = 0;                    // 6
  virtual int GetPlayerMute(unsigned char& on) = 0;                    // 7
  // A capture gain while on: value is read in tenths, so 10 is unity and 20 doubles
  // (0 to 100, that is up to 10 times); off, the gain is unity.
  virtual int SetRecordingDeviceBoost(unsigned char on, int value) = 0;  // 8
  virtual int GetRecordingDeviceBoost(unsigned char& on, int& value) = 0;  // 9
  // The level, 0 to 9, of the last mixed playout block.
  virtual int GetSpeechOutputLevel(unsigned int& level) = 0;  // 10
  virtual int SetEc(unsigned char on) = 0;                    // 11
  virtual int GetEc(unsigned char& on) = 0;
  virtual int SetAgc(unsigned char on) = 0;
  virtual int GetAgc(unsigned char& on) = 0;
  virtual int SetNs(unsigned char on) = 0;
  virtual int GetNs(unsigned char& on) = 0;
  virtual int SetVad(unsigned char on) = 0;
  virtual int GetVad(unsigned char& on) = 0;  // 18
  // Switches the device in use: the one with that unique id, else the one at index of the
  // device list; a running side moves to it. 0, or -1 when neither names a device.
  virtual int SetCurrMicphone(int index, char* uniqueId) = 0;  // 19
  virtual int SetCurrSpeaker(int index, char* uniqueId) = 0;   // 20
  virtual int CreateWriteChann(int& wChannId) = 0;             // 21: -1 when all exist
  virtual int DestroyWriteChann(int wChannId) = 0;
  virtual int CreateReaderChann(int& wChannId) = 0;  // 23: -1 when the reader exists
  virtual int DestroyReaderChann(int wChannId) = 0;
  virtual int StartReader(int wChannId) = 0;  // 25: -1 when the backend cannot capture
  // Paused, capture goes on but no OnRecord is made.
  virtual int PauseReader(int wChannId, BOOL bPaused) = 0;
  virtual int StopReader(int wChannId) = 0;
  virtual int StartPlay(int wChannId) = 0;  // 28: -1 when the backend cannot play
  virtual int StopPlay(int wChannId) = 0;
  // Receive noise suppression of one write channel, on its converted PCM before mixing.
  virtual int SetRxNs(int wChannId, unsigned char on) = 0;  // 30
  virtual int GetRxNs(int wChannId, unsigned char& on) = 0;
  // A per-channel flag, kept and given back.
  virtual int SetRxAgc(int wChannId, unsigned char on) = 0;
  virtual int GetRxAgc(int wChannId, unsigned char& on) = 0;  // 33
  // Recording the speaker is never driven by the engine: -1, not available.
  virtual int StartRecordSpeaker(int, char*) = 0;  // 34
  virtual int StopRecordSpeaker() = 0;
  virtual bool IsSupportMixer() = 0;  // 36: false, the engine mixes nothing into the microphone

 protected:
  ~IVoiceDevice() = default;
};

extern "C" {
// A device over the backend of the settings in force; null when it cannot be made.
IVoiceDevice* CreateAudioEngineDevice();
// Stops its threads and frees it; null is ignored.
void DestroyAudioEngineDevice(void* device);
}
