// The Speex voice engine's ReceivedRTPPacket on arbitrary packets for each write channel, each
// followed by the playout side's takes: sub-frames, whole packets with the block and L16 alike.
// The device runs on the stepped clock and is never stepped, so its own playout thread waits.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/outside/voe/speex_engine.h"
#include "engine/outside/voe/voe_settings.h"
#include "engine/outside/voe/voice_engine.h"

namespace {

// Ends the engine, and with it the device's threads, before the stepped clock they wait on.
struct Holder {
  voe::CSpeexVoiceEngine* engine;
  ~Holder() { DestroyVOEAudioEngine(engine); }
};

voe::CSpeexVoiceEngine* Engine() {
  static Holder holder{[] {
    voe::VoeSettings settings;
    settings.backend = voe::Backend::kNull;
    settings.stepped = true;
    voe::SetVoeSettings(settings);
    auto* made = static_cast<voe::CSpeexVoiceEngine*>(CreateVOEAudioEngine());
    int id = -1;
    for (int c = 0; c < 5; ++c) {
      made->CreateWriteChann(id);
      made->StartPlay(id);
    }
    return made;
  }()};
  return holder.engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 8192) return 0;
  voe::CSpeexVoiceEngine* engine = Engine();
  // The first octet picks the channel (and one out of range) and whether denoising runs.
  const int channel = data[0] % 6;
  engine->SetRxNs(channel < 5 ? channel : 0, data[0] & 0x80 ? 1 : 0);
  // The rest is one packet, then the same again cut into 200-octet packets.
  std::vector<uint8_t> bytes(data + 1, data + size);
  engine->ReceivedRTPPacket(channel, bytes.data(), static_cast<unsigned int>(bytes.size()));
  for (size_t at = 0; at < bytes.size(); at += 200) {
    size_t n = bytes.size() - at < 200 ? bytes.size() - at : 200;
    std::vector<uint8_t> part(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + n));
    engine->ReceivedRTPPacket(channel, part.data(), static_cast<unsigned int>(part.size()));
  }
  for (int take = 0; take < 30; ++take) {
    void* pcm = nullptr;
    unsigned int length = 0, rate = 0;
    unsigned char channels = 0;
    if (engine->OnNeedPlayData(channel, pcm, length, channels, rate) == 0 &&
        (length != static_cast<unsigned int>(voe::kBlockBytes) || !pcm))
      __builtin_trap();
  }
  return 0;
}
