// The audio operations (IRoutine slots 18 and 93 to 108): each goes to the audio module through
// its port. Music: the audio engine plays no music stream, so AudioStreamPlay answers false and
// tells the room nothing; AudioStreamStop still tells the room the music ended.
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/room_control.h"

namespace {
AudioPortAccessor g_audioPort = nullptr;
}  // namespace

void SetAudioPortAccessor(AudioPortAccessor accessor) {
  g_audioPort = accessor;
}
AudioPortAccessor GetAudioPortAccessor() {
  return g_audioPort;
}

IAudioPort* CorvaneImpl::AudioModule(const char* operation) {
  IAudioPort* port = g_audioPort ? g_audioPort() : nullptr;
  if (!port) Waiting(operation, "audio module");
  return port;
}

// slot 18: the audio module stops listening in the background; the video module follows, and
// sends and displays no video there.
BOOL CorvaneImpl::RoomToBackground(BOOL back) {
  IAudioPort* audio = AudioModule(__func__);
  if (audio) audio->OnRoomBackGround(back ? 1 : 0);
  IVideoPort* video = VideoModule(__func__);
  if (video) video->OnRoomBackGround(back != 0);
  return audio || video ? TRUE : FALSE;
}

// slot 93
BOOL CorvaneImpl::AudioOpenMic() {
  IAudioPort* audio = AudioModule(__func__);
  return audio ? audio->MicOpen() : FALSE;
}

// slot 94
BOOL CorvaneImpl::AudioCloseMic() {
  IAudioPort* audio = AudioModule(__func__);
  return audio ? audio->MicClose() : FALSE;
}

// slot 95
BOOL CorvaneImpl::AudioOpenSpeaker() {
  IAudioPort* audio = AudioModule(__func__);
  return audio ? audio->SpeakerOpen() : FALSE;
}

// slot 96
BOOL CorvaneImpl::AudioCloseSpeaker() {
  IAudioPort* audio = AudioModule(__func__);
  return audio ? audio->SpeakerClose() : FALSE;
}

// slot 97
BOOL CorvaneImpl::AudioMuteMic(BOOL mute) {
  IAudioPort* audio = AudioModule(__func__);
  return audio ? audio->MuteMic(mute ? 1 : 0) : FALSE;
}

// slot 98
BOOL CorvaneImpl::AudioIsMicMute() {
  IAudioPort* audio = AudioModule(__func__);
  return audio ? audio->IsMicMuted() : FALSE;
}

// slot 99
BOOL CorvaneImpl::AudioMuteSpeaker(BOOL mute) {
  IAudioPort* audio = AudioModule(__func__);
  return audio ? audio->MuteSpeaker(mute ? 1 : 0) : FALSE;
}

// slot 100
BOOL CorvaneImpl::AudioIsSpeakerMute() {
  IAudioPort* audio = AudioModule(__func__);
  return audio ? audio->IsSpeakerMuted() : FALSE;
}

// slot 101
WORD CorvaneImpl::AudioGetMicVolume() {
  IAudioPort* audio = AudioModule(__func__);
  return audio ? audio->GetMicVolume() : 0;
}

// slot 102
BOOL CorvaneImpl::AudioSetMicVolume(WORD volume) {
  IAudioPort* audio = AudioModule(__func__);
  return audio ? audio->MicSetVolume(volume) : FALSE;
}

// slot 103
WORD CorvaneImpl::AudioGetSpeakerVolume() {
  IAudioPort* audio = AudioModule(__func__);
  return audio ? audio->GetSpeakerVolume() : 0;
}

// slot 104
BOOL CorvaneImpl::AudioSetSpeakerVolume(WORD volume) {
  IAudioPort* audio = AudioModule(__func__);
  return audio ? audio->SpeakerSetVolume(volume) : FALSE;
}

// slot 105: the room hears of the music only when it started.
BOOL CorvaneImpl::AudioStreamPlay(const std::string& file, const std::string& title, BOOL notify,
                                  const std::string& second) {
  IAudioPort* audio = AudioModule(__func__);
  if (!audio || !audio->PlayMp3(file, second)) return FALSE;
  if (notify) {
    if (IRoomControl* room = RoomControl(__func__)) room->NotifyMuiscBegin(title);
  }
  return TRUE;
}

// slot 106
BOOL CorvaneImpl::AudioStreamStop() {
  IAudioPort* audio = AudioModule(__func__);
  if (!audio) return FALSE;
  if (IRoomControl* room = RoomControl(__func__)) room->NotifyMuiscEnd();
  return audio->StopPlayMp3();
}

// slot 107
BOOL CorvaneImpl::SetVadFlag(BOOL on) {
  IAudioPort* audio = AudioModule(__func__);
  return audio ? audio->SetVadFlag(on ? 1 : 0) : FALSE;
}

// slot 108
BOOL CorvaneImpl::GetVadFlag() {
  IAudioPort* audio = AudioModule(__func__);
  return audio ? audio->GetVadFlag() : FALSE;
}
