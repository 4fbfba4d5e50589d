// The JSON decoder over any text: objects, arrays, escapes and truncations.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/jason_decoder.h"
#include "engine/base/log_wrapper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    CLogWrapper::Instance()->SetLogLevel(0);  // the decoder logs every member at level 2
    return true;
  }();
  (void)quiet;
  std::string text(reinterpret_cast<const char*>(data), size);
  CJasonDecoder decoder(text);
  for (const auto& [key, value] : decoder.GetValues()) {
    int number = 0;
    std::string copy;
    decoder.GetValue(key, number);
    decoder.GetValue(key, copy);
    if (copy != value) __builtin_trap();
  }
  CJasonDecoder::StringRepr(text);
  return 0;
}
