// Puts the audio module behind the room (session type 1, the microphone commands and the lost
// link) and behind the facade's audio operations: every program that links the module has them.
#include "engine/modules/audio/module_audio.h"
#include "engine/modules/base/module_registration.h"
#include "engine/room/room_media_hooks.h"
#include "engine/sdk/audio_port.h"

namespace {

ModuleAudio* M() {
  return Singleton<ModuleAudio>::instance();
}

// The facade's way to the module, which it makes on first use.
class AudioPort final : public IAudioPort {
 public:
  static IAudioPort* Get() {
    static AudioPort port;
    M();
    return &port;
  }
  BOOL MicOpen() override { return M()->MicOpen(); }
  BOOL MicClose() override { return M()->MicClose(); }
  BOOL SpeakerOpen() override { return M()->SpeakerOpen(); }
  BOOL SpeakerClose() override { return M()->SpeakerClose(); }
  BOOL MuteMic(BYTE mute) override { return M()->MuteMic(mute); }
  BOOL IsMicMuted() override { return M()->IsMicMuted(); }
  BOOL MuteSpeaker(BYTE mute) override { return M()->MuteSpeaker(mute); }
  BOOL IsSpeakerMuted() override { return M()->IsSpeakerMuted(); }
  BOOL MicSetVolume(WORD volume) override { return M()->MicSetVolume(volume); }
  BOOL SpeakerSetVolume(WORD volume) override { return M()->SpeakerSetVolume(volume); }
  WORD GetMicVolume() override { return M()->Engine().GetMicVolume(); }
  WORD GetSpeakerVolume() override { return M()->Engine().GetSpeakerVolume(); }
  BOOL PlayMp3(const std::string& file, const std::string& second) override { return M()->PlayMp3(file, second); }
  BOOL StopPlayMp3() override { return M()->StopPlayMp3(); }
  BOOL SetVadFlag(BYTE on) override { return M()->Engine().SetVadFlag(on); }
  BOOL GetVadFlag() override { return M()->Engine().GetVadFlag(); }
  void OnRoomBackGround(BYTE back) override { M()->OnRoomBackGround(back); }
  void FlushPlayerBuffer() override { M()->Engine().FlushPlayerBuffer(); }
};

// The room's microphone commands and the lost link; the camera belongs to the video module.
class AudioRoomControl final : public IRoomMediaControl {
 public:
  BOOL MicOpen() override { return M()->MicOpen(); }
  BOOL MicClose() override { return M()->MicClose(); }
  BOOL OpenCamera() override { return FALSE; }
  BOOL CloseCamera() override { return FALSE; }
  void OnUnRegisterByRoom(int reason) override {
    if (ModuleAudio* module = Singleton<ModuleAudio>::existing()) module->OnUnRegisterByRoom(reason);
  }
};

const RoomModuleRegistration<ModuleAudio> g_registration(1);

struct Install {
  Install() {
    SetAudioPortAccessor(&AudioPort::Get);
    SetRoomMediaControl(RoomMediaSlot::kAudio, &control);
  }
  ~Install() {
    if (GetAudioPortAccessor() == &AudioPort::Get) SetAudioPortAccessor(nullptr);
    if (GetRoomMediaControl(RoomMediaSlot::kAudio) == &control) SetRoomMediaControl(RoomMediaSlot::kAudio, nullptr);
  }
  AudioRoomControl control;
} g_install;

}  // namespace
