// The audio engine's ReceivedData on arbitrary packets of any version and payload type, into
// the Speex voice engine or the AAC path (the first octet chooses), with the speaker started:
// key slots, the own-packet drop, the three-frame split, version-3 undoing and the work-buffer
// bound. The devices run on the stepped clock and are never stepped, so their threads wait.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/quiet_audio_engine_sink.h"
#include "engine/media/audio/uc_audio_engine.h"
#include "engine/base/data_package.h"
#include "engine/outside/voe/voe_settings.h"
#include "engine/thread/thread_manager.h"

namespace {

// Ends the engines, and with them the devices' threads, before the stepped clock they wait on.
struct Engines {
  corvane_test::QuietAudioEngineSink sink;
  CUcAudioEngine* engine[2] = {};
  Engines() {
    CThreadManager::Instance();
    voe::VoeSettings settings;
    settings.backend = voe::Backend::kNull;
    settings.stepped = true;
    voe::SetVoeSettings(settings);
    const AUDIO_CODEC_PARAM params[2] = {AUDIO_CODEC_PARAM_SPEEX16, AUDIO_CODEC_PARAM_HEAAC44};
    for (int i = 0; i < 2; ++i) {
      engine[i] = new CUcAudioEngine(nullptr, nullptr);
      engine[i]->Init(&sink, params[i]);
      engine[i]->SetSrcId(0x01020304);
      engine[i]->StartSpeaker();
    }
  }
  ~Engines() {
    for (CUcAudioEngine* e : engine) delete e;
  }
};

CUcAudioEngine* Engine(int which) {
  static Engines engines;
  return engines.engine[which];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 16384) return 0;
  // The first octet: bit 0 the engine, the upper bits the packet length the rest is cut into
  // (20 to 5000 octets, so the 4096-octet work buffer is passed both ways).
  CUcAudioEngine* engine = Engine(data[0] & 1);
  const size_t step = 20 + (data[0] >> 1) * 40u;
  for (size_t at = 1; at < size; at += step) {
    const size_t n = size - at < step ? size - at : step;
    std::string packet(reinterpret_cast<const char*>(data + at), n);
    CDataPackage package(static_cast<DWORD>(n), packet.data(), CDataPackage::DONT_DELETE, static_cast<DWORD>(n));
    engine->ReceivedData(0, package);
  }
  return 0;
}
