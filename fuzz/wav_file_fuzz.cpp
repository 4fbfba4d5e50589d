// WAV capture files, parsed from memory and read from a file: an accepted one is 16-bit PCM
// within the rate and channel bounds, its samples whole frames taken from the bytes there are,
// and the file reader agrees with the parser unless the file is over its size limit.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/outside/voe/wav_file.h"
#include "fuzz/fuzz_clock.h"
#include "fuzz/scratch_folder.h"

using fuzz_clock::Check;

namespace {

const std::string& ScratchFile() {
  static const fuzz_scratch::Folder folder("wav-fuzz");
  static const std::string path = folder.File("input.wav");
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  voe::WavAudio audio;
  std::string reason;
  const bool parsed = voe::ParseWav(data, size, audio, &reason);
  if (parsed) {
    Check(audio.rate >= 1 && audio.rate <= 384000);
    Check(audio.channels >= 1 && audio.channels <= 32);
    Check(audio.samples.size() % static_cast<size_t>(audio.channels) == 0);
    Check(audio.samples.size() * 2 + 44 <= size);  // behind RIFF, fmt and the data chunk header
  } else {
    Check(!reason.empty() && audio.samples.empty());
  }
  FILE* file = fopen(ScratchFile().c_str(), "wb");
  Check(file != nullptr);
  Check(size == 0 || fwrite(data, 1, size, file) == size);
  fclose(file);
  voe::WavAudio fromFile;
  Check(voe::ReadWavFile(ScratchFile(), fromFile, nullptr, size) == parsed);
  if (parsed) Check(fromFile.samples == audio.samples && fromFile.rate == audio.rate);
  if (size > 0) Check(!voe::ReadWavFile(ScratchFile(), fromFile, &reason, size - 1) && reason == "too large");
  return 0;
}
