// IAudioPort: the audio module's operations as the facade forwards the application's audio
// commands to them (IRoutine slots 18 and 93 to 108, and the export clear_audio_playbuffer). The
// module lives in a higher layer: it installs an accessor here (from its *_install.cpp unit),
// which makes the module on first use and returns its port; until then the facade's audio
// operations answer failure.
//
// Threads: engine main thread only. The port is the module's.
#pragma once

#include <string>

#include "engine/include/corvane_types.h"

class IAudioPort {
 public:
  virtual BOOL MicOpen() = 0;
  virtual BOOL MicClose() = 0;
  virtual BOOL SpeakerOpen() = 0;
  virtual BOOL SpeakerClose() = 0;
  virtual BOOL MuteMic(BYTE mute) = 0;
  virtual BOOL IsMicMuted() = 0;
  virtual BOOL MuteSpeaker(BYTE mute) = 0;
  virtual BOOL IsSpeakerMuted() = 0;
  virtual BOOL MicSetVolume(WORD volume) = 0;
  virtual BOOL SpeakerSetVolume(WORD volume) = 0;
  virtual WORD GetMicVolume() = 0;
  virtual WORD GetSpeakerVolume() = 0;
  virtual BOOL PlayMp3(const std::string& file, const std::string& second) = 0;
  virtual BOOL StopPlayMp3() = 0;
  virtual BOOL SetVadFlag(BYTE on) = 0;
  virtual BOOL GetVadFlag() = 0;
  virtual void OnRoomBackGround(BYTE back) = 0;
  virtual void FlushPlayerBuffer() = 0;

 protected:
  ~IAudioPort() = default;
};

// The module's accessor: makes the module when it does not exist and returns its port. Null
// withdraws it.
using AudioPortAccessor = IAudioPort* (*)();
void SetAudioPortAccessor(AudioPortAccessor accessor);
AudioPortAccessor GetAudioPortAccessor();
