// The audio module's channel selection: which of "VOIP_SPEAKER", "VOIP_LISTEN" and
// "A_LIVE_ON_DEMAND" the client leaves and joins for each mode. With set_allow_lod_with_mic the
// media-file channel is never left for speaking or listening. A channel the session does not
// have is skipped without a message.
#include "engine/base/log_wrapper.h"
#include "engine/modules/audio/module_audio.h"

namespace {

constexpr const char* kSpeakName = "VOIP_SPEAKER";
constexpr const char* kListenName = "VOIP_LISTEN";
constexpr const char* kLodName = "A_LIVE_ON_DEMAND";
constexpr uint32 kJoin = 3;
constexpr uint32 kLeave = 4;

struct Step {
  const char* name;
  uint32 kind;
};
struct Steps {
  Step step[3];
  int count;
};

constexpr Steps kNormal[] = {
    {{{kLodName, kLeave}, {kSpeakName, kLeave}, {kListenName, kJoin}}, 3},   // listen
    {{{kLodName, kLeave}, {kListenName, kLeave}, {kSpeakName, kJoin}}, 3},   // speak
    {{{kListenName, kLeave}, {kSpeakName, kLeave}, {kLodName, kJoin}}, 3},   // media file
};
constexpr Steps kAllowLod[] = {
    {{{kSpeakName, kLeave}, {kListenName, kJoin}, {}}, 2},
    {{{kListenName, kLeave}, {kSpeakName, kJoin}, {}}, 2},
    {{{kLodName, kJoin}, {}, {}}, 1},
};

}  // namespace

DWORD ModuleAudio::GetAudioChan4Speak() const {
  CSimpleResource speak;
  return m_resMgr.QueryChannel(kSpeakName, speak) ? speak.m_dwValue : 0;
}

void ModuleAudio::ChannelUpdate(const char* name, uint32 kind) {
  CSimpleResource channel;
  if (m_resMgr.QueryChannel(name, channel)) UpdateResource(static_cast<UpdateType>(kind), channel);
}

BOOL ModuleAudio::SwtichAudioChannelNormal(int mode) {
  if (mode < kListen || mode > kMediaFile) return FALSE;
  const Steps& steps = kNormal[mode];
  for (int i = 0; i < steps.count; ++i) ChannelUpdate(steps.step[i].name, steps.step[i].kind);
  return FALSE;
}

BOOL ModuleAudio::SwtichAudioChannelAllowLOD(int mode) {
  if (mode < kListen || mode > kMediaFile) return FALSE;
  const Steps& steps = kAllowLod[mode];
  for (int i = 0; i < steps.count; ++i) ChannelUpdate(steps.step[i].name, steps.step[i].kind);
  return FALSE;
}

void ModuleAudio::SelectMode(int mode) {
  if (IsAllowLodWithMic())
    SwtichAudioChannelAllowLOD(mode);
  else
    SwtichAudioChannelNormal(mode);
}
