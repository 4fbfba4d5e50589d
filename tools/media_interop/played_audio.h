// What a receiver's played file tells of its audio: the seconds it played nothing. Shared by the
// interoperability tests and the meeting benchmarks. Header only.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/outside/voe/wav_file.h"
#include "tests/support/audio_signal.h"

namespace media_interop {

// A played file's 10 ms blocks, each true when quieter than -50 dBFS.
inline std::vector<bool> QuietBlocks(const voe::WavAudio& played) {
  const size_t block = static_cast<size_t>(played.rate / 100),
               channels = static_cast<size_t>(played.channels);
  std::vector<bool> quiet;
  for (size_t at = 0; (at + block) * channels <= played.samples.size(); at += block) {
    double sum = 0;
    for (size_t i = at; i < at + block; ++i) sum += std::pow(played.samples[i * channels], 2);
    quiet.push_back(corvane_test::Db(std::sqrt(sum / static_cast<double>(block)) / 32768) < -50);
  }
  return quiet;
}

// Seconds of a played file, from its first sound to its last, in quiet blocks: the time the
// receiver played nothing.
inline double GapSeconds(const voe::WavAudio& played) {
  const std::vector<bool> quiet = QuietBlocks(played);
  const auto first = std::find(quiet.begin(), quiet.end(), false);
  const auto last = std::find(quiet.rbegin(), quiet.rend(), false).base();
  return first < last ? static_cast<double>(std::count(first, last, true)) / 100 : 0;
}

// Seconds from the first sound to the last.
inline double SoundingSeconds(const voe::WavAudio& played) {
  const size_t channels = static_cast<size_t>(played.channels), frames = played.samples.size() / channels;
  size_t first = 0, last = frames;
  while (first < frames && std::abs(played.samples[first * channels]) < 100) ++first;
  while (last > first && std::abs(played.samples[(last - 1) * channels]) < 100) --last;
  return static_cast<double>(last - first) / played.rate;
}

}  // namespace media_interop
