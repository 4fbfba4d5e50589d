// IAudioEvent: audio events, raised through the audio module on the heartbeat thread. The slot
// order is part of the interface.
#pragma once

#include "corvane_types.h"

class IAudioEvent {
 public:
  virtual void OnAudioJoinConfirm(unsigned char ok) = 0;
  virtual void OnAudioMicAvailable(unsigned char available) = 0;
  virtual void OnAudioMicOpened() = 0;
  virtual void OnAudioMicClosed() = 0;
  virtual void OnAudioMicLevel(unsigned short level) = 0;
  virtual void OnAudioMicVolume(unsigned short volume) = 0;
  virtual void OnAudioSpeakerAvailable(unsigned char available) = 0;
  virtual void OnAudioMicCurUnavailable(unsigned char value) = 0;
  virtual void OnAudioSpeakerOpened() = 0;
  virtual void OnAudioSpeakerClosed() = 0;
  virtual void OnAudioSpeakerLevel(unsigned short level) = 0;
  virtual void OnAudioSpeakerLevel(unsigned short level, long long userId) = 0;
  virtual void OnAudioSpeakerVolume(unsigned short volume) = 0;
  virtual void OnAudioStreamPlayStatus(AudioStreamStatus status) = 0;

 protected:
  ~IAudioEvent() = default;
};
