// The SPS reader on arbitrary bytes: it reads nothing past them and gives whole macroblocks.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/media/kernel/h264_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::vector<unsigned char> bytes(data, data + size);
  int width = 0, height = 0;
  SPSParser parser(bytes.data(), static_cast<int>(size));
  int id = parser._parse_sps(&width, &height);
  if (id >= 0 && (width % 16 != 0 || height % 16 != 0)) __builtin_trap();
  return 0;
}
