// The audio module's OnBroadcast and OnUnicast on arbitrary bytes and data flags, into the
// process's real audio engine (Speex or AAC path, the first octet chooses) with the speaker
// started. Receiving never sends: the session must see no multicast. The devices run on the
// stepped clock and are never stepped, so their threads wait.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/modules/audio/module_audio.h"
#include "engine/outside/voe/voe_settings.h"
#include "engine/room/module_features.h"
#include "engine/room/tests/recording_session.h"
#include "engine/thread/thread_manager.h"
#include "fuzz/fuzz_clock.h"

namespace {

// The module bound to a session of its own and registered with the speak and listen channels;
// switching paths registers again. Made inside the constructor, so that the engine, and with it
// the devices' threads, ends before the stepped clock they wait on.
struct Bound {
  corvane_test::RecordingSession session;
  DWORD codec = 0;
  ModuleAudio* module = nullptr;
  Bound() {
    CThreadManager::Instance();
    fuzz_clock::QuietLog();
    voe::VoeSettings settings;
    settings.backend = voe::Backend::kNull;
    settings.stepped = true;
    voe::SetVoeSettings(settings);
    module = Singleton<ModuleAudio>::instance();
    Register(97);
  }
  ~Bound() {
    if (session.sink) session.sink->OnUnRegister(0);
    Singleton<ModuleAudio>::release();
  }
  void Register(DWORD path) {
    if (module->IsReady()) session.sink->OnUnRegister(0);
    codec = path;
    AudioFeature feature{codec};
    module->SetFeature(&feature);
    module->Init(&session, nullptr, nullptr);
    CSimpleResource channels[2];
    channels[0].m_wType = channels[1].m_wType = 0;
    channels[0].m_strDesc = "VOIP_SPEAKER";
    channels[0].m_dwValue = 0x101;
    channels[1].m_strDesc = "VOIP_LISTEN";
    channels[1].m_dwValue = 0x102;
    session.sink->OnRegisterConfirm(0, channels, 2, nullptr);
    module->SpeakerOpen();
    session.calls.clear();
  }
};

Bound& State() {
  static Bound bound;
  return bound;
}

ModuleAudio* Module(DWORD codec) {
  Bound& bound = State();
  if (bound.codec != codec) bound.Register(codec);
  return bound.module;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > 16384) return 0;
  // Octet 0: bit 0 the path (AAC, Speex), bit 1 unicast or broadcast, the upper bits the length
  // the rest is cut into (1 to 3781 octets); octets 1 and 2 the data flag.
  ModuleAudio* module = Module(data[0] & 1 ? 106 : 97);
  const bool unicast = (data[0] & 2) != 0;
  const size_t step = 1 + (data[0] >> 2) * 60u;
  const DATAFLAG flag = static_cast<DATAFLAG>(data[1] | data[2] << 8);
  for (size_t at = 3; at < size; at += step) {
    const size_t n = size - at < step ? size - at : step;
    const std::vector<BYTE> packet(data + at, data + at + n);
    if (unicast)
      module->OnUnicast(flag, 7, packet.data(), static_cast<DWORD>(n));
    else
      module->OnBroadcast(flag, 7, 0x101, packet.data(), static_cast<DWORD>(n));
  }
  for (const std::string& call : State().session.calls) fuzz_clock::Check(call.rfind("multicast", 0) != 0);
  State().session.calls.clear();
  return 0;
}
