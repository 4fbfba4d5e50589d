// The test cameras' Y4M reader on arbitrary bytes: a header is taken only within its bounds, and
// every frame it answers holds exactly the picture's planes; the reader never reads past the input.
#include <cstddef>
#include <cstdint>

#include "app/platform/capture/y4m_reader.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  platform::MemoryByteSource bytes(reinterpret_cast<const char*>(data), int64_t(size));
  platform::Y4mReader reader(&bytes);
  QString error;
  if (!reader.readHeader(&error)) {
    Check(!error.isEmpty());
    return 0;
  }
  const platform::Y4mHeader& h = reader.header();
  Check(h.width >= 1 && h.width <= platform::Y4mReader::kMaxSide);
  Check(h.height >= 1 && h.height <= platform::Y4mReader::kMaxSide);
  Check(h.rateNum > 0 && h.rateDen > 0);
  QByteArray planes;
  int64_t consumed = 0;
  while (reader.readFrame(&planes, &error)) {
    Check(planes.size() == h.frameBytes());
    consumed += planes.size();
    Check(consumed <= int64_t(size));
  }
  return 0;
}
