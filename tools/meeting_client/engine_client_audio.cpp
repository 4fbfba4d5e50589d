// The audio family of corvane_engine_client: microphone, speaker and mute, the host's mute of
// another user's microphone, and the audio events as lines.
//   mic open|close                  AudioOpenMic / AudioCloseMic: the result (1: done or waiting)
//   speaker open|close              AudioOpenSpeaker / AudioCloseSpeaker
//   mute mic|speaker <0|1>          AudioMuteMic / AudioMuteSpeaker
//   usermute <user ID>              RoomCloseUserAudio: the host closes that user's microphone
//   audio state                     "<mic open> <muted>" as the audio module holds them, or -1
//                                   while no audio module is bound
//   audio stamps                    "<join> <mic opened> <speaker opened>": CLOCK_MONOTONIC in
//                                   microseconds of the last of each event (0: none yet), for the
//                                   benchmarks' delays across processes
//   audio lod                       1 while the audio module has the media file's channel, else
//                                   0 (-1 while no audio module is bound)
//   audio lodwithmic                set_allow_lod_with_mic, as Peltrix calls it before it joins: a
//                                   media file keeps the speak channel and the microphone
// Events:
//   audio join <ok>                 audio mic available <0|1>    audio mic opened | closed | gone
//   audio speaker available <0|1>   audio speaker opened | closed
//   audio level <level> <user ID>   a remote speaker's level (every 200 ms while heard; 0 once
//                                   when the speaker fell silent)
// The microphone's own level and the overall play-out level are not lines (five a second).
#include <time.h>

#include <string>

#include "engine/include/corvane.h"
#include "engine/modules/audio/module_audio.h"
#include "engine/sdk/singleton.h"
#include "tools/meeting_client/command_loop.h"
#include "tools/meeting_client/engine_client_commands.h"

namespace {

using corvane_test::EngineCommandContext;
using corvane_test::Out;

std::string N(long long v) {
  return std::to_string(v);
}

long long MonotonicUs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

class AudioLines : public IAudioEvent {
 public:
  long long joined = 0, micOpened = 0, speakerOpened = 0;

  void OnAudioJoinConfirm(unsigned char ok) override {
    joined = MonotonicUs();
    Out("audio join " + N(ok));
  }
  void OnAudioMicAvailable(unsigned char a) override { Out("audio mic available " + N(a)); }
  void OnAudioMicOpened() override {
    micOpened = MonotonicUs();
    Out("audio mic opened");
  }
  void OnAudioMicClosed() override { Out("audio mic closed"); }
  void OnAudioMicLevel(unsigned short) override {}
  void OnAudioMicVolume(unsigned short) override {}
  void OnAudioSpeakerAvailable(unsigned char a) override { Out("audio speaker available " + N(a)); }
  void OnAudioMicCurUnavailable(unsigned char) override { Out("audio mic gone"); }
  void OnAudioSpeakerOpened() override {
    speakerOpened = MonotonicUs();
    Out("audio speaker opened");
  }
  void OnAudioSpeakerClosed() override { Out("audio speaker closed"); }
  void OnAudioSpeakerLevel(unsigned short) override {}
  void OnAudioSpeakerLevel(unsigned short level, long long user) override {
    Out("audio level " + N(level) + " " + N(user));
  }
  void OnAudioSpeakerVolume(unsigned short) override {}
  void OnAudioStreamPlayStatus(AudioStreamStatus) override {}
};

AudioLines g_lines;

// "open" or "close" as 1 or 0; -1 for anything else.
int OpenClose(EngineCommandContext& c) {
  std::string verb;
  c.args >> verb;
  return verb == "open" ? 1 : verb == "close" ? 0 : -1;
}

std::string Mic(EngineCommandContext& c) {
  const int open = OpenClose(c);
  if (open < 0) return "-1";
  return N(open ? c.routine.AudioOpenMic() : c.routine.AudioCloseMic());
}

std::string Speaker(EngineCommandContext& c) {
  const int open = OpenClose(c);
  if (open < 0) return "-1";
  return N(open ? c.routine.AudioOpenSpeaker() : c.routine.AudioCloseSpeaker());
}

std::string Mute(EngineCommandContext& c) {
  std::string which;
  int on = -1;
  c.args >> which >> on;
  if (on != 0 && on != 1) return "-1";
  if (which == "mic") return N(c.routine.AudioMuteMic(on));
  if (which == "speaker") return N(c.routine.AudioMuteSpeaker(on));
  return "-1";
}

std::string UserMute(EngineCommandContext& c) {
  long long user = 0;
  c.args >> user;
  return user ? N(c.routine.RoomCloseUserAudio(user)) : "-1";
}

std::string State(EngineCommandContext& c) {
  std::string what;
  c.args >> what;
  if (what == "lodwithmic") {
    set_allow_lod_with_mic();
    return "1";
  }
  if (what == "stamps") return N(g_lines.joined) + " " + N(g_lines.micOpened) + " " + N(g_lines.speakerOpened);
  ModuleAudio* module = Singleton<ModuleAudio>::existing();
  if (what == "lod") return module ? N(module->LodActive()) : "-1";
  if (what != "state" || !module || !module->IsReady()) return "-1";
  return N(module->MicOpened()) + " " + N(module->IsMicMuted());
}

const corvane_test::EngineModule g_audio(1, [] { return static_cast<ModuleBase*>(Singleton<ModuleAudio>::existing()); });

const corvane_test::EngineCommandFamily g_family(
    {
        {"mic", Mic},
        {"speaker", Speaker},
        {"mute", Mute},
        {"usermute", UserMute},
        {"audio", State},
    },
    [](IRoutine& routine, bool on) { routine.SetAuidoEvent(on ? &g_lines : nullptr); });

}  // namespace
