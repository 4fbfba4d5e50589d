// The decoder noise repair (CVoiceBuffer) on decoded frames of 1 to 31 channels, loaded twice
// into one buffer as the audio channel reuses it: the repair stays inside the loaded frame,
// writes whole blocks of every channel, and only moves samples the frame held.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/media/audio/voice_buffer.h"
#include "fuzz/fuzz_clock.h"

namespace {

using fuzz_clock::Check;

// One frame through the repair as the audio channel calls it.
void Repair(CVoiceBuffer& repair, const uint8_t* bytes, size_t size, int channels) {
  std::vector<unsigned char> frame(bytes, bytes + size);
  const bool loaded = repair.SetBuffer(frame.data(), static_cast<int>(frame.size()), channels);
  const int samples = static_cast<int>(size / 2) / channels;
  Check(loaded == (samples > 0));
  if (!loaded) return;
  Check(repair.SamplesPerChannel() == samples && repair.Channels() == channels);
  const int verdict = repair.DealNoise();
  Check(verdict >= 0 && verdict <= 2);
  for (int b = 0; b < samples / 16; ++b) Check(repair.Flags()[b] <= 1);
  if (verdict != 0) return;
  // Which sample values the frame held, to tell moved samples from made-up ones.
  std::vector<bool> held(65536);
  const int whole = samples * channels * 2;
  for (int i = 0; i < whole; i += 2) {
    int16_t v;
    memcpy(&v, &frame[static_cast<size_t>(i)], 2);
    held[static_cast<uint16_t>(v)] = true;
  }
  int length = whole + 2;  // not the loaded frame's length: refused
  Check(!repair.MergeChannel(frame.data(), length));
  length = whole;
  Check(repair.MergeChannel(frame.data(), length));
  const int step = 16 * channels * 2;
  Check(length >= 0 && length <= whole && length % step == 0);
  for (int i = 0; i < length; i += 2) {
    int16_t v;
    memcpy(&v, &frame[static_cast<size_t>(i)], 2);
    Check(held[static_cast<uint16_t>(v)]);
  }
  // A block past the end is written nowhere.
  std::vector<short> block(static_cast<size_t>(16 * channels) + 1, 0x5A5A);
  repair.MergeBlock(block.data(), samples / 16);
  for (short s : block) Check(s == 0x5A5A);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > 32768) return 0;
  fuzz_clock::QuietLog();
  // The first octet: channels; the second: where the second frame begins (in 1/256ths).
  const int channels = 1 + data[0] % 31;
  const size_t split = 2 + (size - 2) * data[1] / 256;
  CVoiceBuffer repair;
  Repair(repair, data + 2, split - 2, channels);
  Repair(repair, data + split, size - split, channels);
  // One channel's samples on their own, as DealNoise judges them.
  const int n = static_cast<int>((size - 2) / 2);
  std::vector<short> plane(static_cast<size_t>(n));
  if (n > 0) memcpy(plane.data(), data + 2, static_cast<size_t>(n) * 2);  // an empty vector may hold null
  std::vector<unsigned char> flags(static_cast<size_t>(n / 16 + 1), 0);
  repair.JudgeAndFixNoise(plane.data(), n, flags.data());
  for (unsigned char f : flags) Check(f <= 1);
  return 0;
}
