// The AAC path's ReceivedRTPPacket on arbitrary packets, each followed by the playout side's
// takes, which decode what the jitter buffer hands out; at most kMaxPackets per input, which
// keeps the runs fast (a longer stream adds nothing the buffer's bounds do not already meet). The device runs on the stepped clock and
// is never stepped, so its own playout thread waits.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/media/audio/us_av_device_snd_aac.h"
#include "engine/outside/voe/voe_settings.h"

namespace {

constexpr size_t kMaxPackets = 48;

// Ends the path, and with it the device's threads, before the stepped clock they wait on.
struct Holder {
  UsAvDeviceSndAac* path;
  ~Holder() { delete path; }
};

UsAvDeviceSndAac* Path() {
  static Holder holder{[] {
    voe::VoeSettings settings;
    settings.backend = voe::Backend::kNull;
    settings.stepped = true;
    voe::SetVoeSettings(settings);
    auto* made = new UsAvDeviceSndAac();
    int reader = -1, id = -1;
    made->CreateReaderChann(reader, ENCTYPE_HEAAC, 2, 44100);
    for (int c = 0; c < 5; ++c) {
      made->CreateWriteChann(id);
      made->StartPlay(id);
    }
    return made;
  }()};
  return holder.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 8192) return 0;
  UsAvDeviceSndAac* path = Path();
  const int channel = data[0] % 6;
  // The rest is cut into packets at the length the first octet's upper bits choose.
  const size_t step = 12 + (data[0] >> 3) * 40u;
  std::vector<uint8_t> bytes(data + 1, data + size);
  for (size_t at = 0, packets = 0; at < bytes.size() && packets < kMaxPackets; at += step, ++packets) {
    size_t n = bytes.size() - at < step ? bytes.size() - at : step;
    std::vector<uint8_t> packet(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + n));
    path->ReceivedRTPPacket(channel, packet.data(), static_cast<unsigned int>(packet.size()));
    for (int take = 0; take < 3; ++take) {
      void* pcm = nullptr;
      unsigned int length = 0, rate = 0;
      unsigned char channels = 0;
      path->OnNeedPlayData(channel, pcm, length, channels, rate);
    }
  }
  return 0;
}
