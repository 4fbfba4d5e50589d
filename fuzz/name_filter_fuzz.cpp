// Peers' user names through the surrogate filter: the result is never longer than the name,
// keeps no encoded surrogate, and filtering it again changes nothing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/include/corvane.h"
#include "fuzz/fuzz_clock.h"

using fuzz_clock::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::string name(reinterpret_cast<const char*>(data), size);
  const std::string out = NameStripSpecialEmoji(name);
  Check(out.size() <= name.size());
  for (size_t i = 0; i + 1 < out.size(); ++i)
    Check(!(static_cast<unsigned char>(out[i]) == 0xED && (static_cast<unsigned char>(out[i + 1]) & 0xE0) == 0xA0));
  Check(NameStripSpecialEmoji(out) == out);
  return 0;
}
