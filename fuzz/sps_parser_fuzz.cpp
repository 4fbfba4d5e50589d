// The SPS reader on arbitrary bytes: it reads nothing past them, and the picture it gives is
// positive and no larger than the coded frame of whole macroblocks it was cropped from.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/media/kernel/h264_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::vector<unsigned char> bytes(data, data + size);
  int width = 0, height = 0;
  SPSParser parser(bytes.data(), static_cast<int>(size));
  if (parser._parse_sps(&width, &height) < 0) return 0;
  const int codedWidth = parser.CodedWidth(), codedHeight = parser.CodedHeight();
  if (codedWidth <= 0 || codedHeight <= 0 || codedWidth % 16 != 0 || codedHeight % 16 != 0) __builtin_trap();
  if (width <= 0 || height <= 0 || width > codedWidth || height > codedHeight) __builtin_trap();
  return 0;
}
