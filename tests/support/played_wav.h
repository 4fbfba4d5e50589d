// The first channel of a WAV file that the file device writes (16-bit, interleaved, after a
// 44-octet header), read whether or not the writer fixed the header's sizes yet: a test may read
// it while the device still plays. Header-only.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace corvane_test {

inline std::vector<double> PlayedChannel0(const std::string& path, int channels = 2) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t frame = 2 * static_cast<size_t>(channels);
  std::vector<double> out;
  for (size_t at = 44; at + frame <= bytes.size(); at += frame)
    out.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8));
  return out;
}

}  // namespace corvane_test
