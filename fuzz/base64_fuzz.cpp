// The Base64 decoder on arbitrary text, and encoding round trips.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/util_api.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  std::string decoded;
  CUtilAPI::Base64Decoder(bytes.c_str(), decoded);
  // The run of alphabet characters after leading blanks and tabs is what was decoded.
  size_t start = bytes.find_first_not_of(" \t");
  size_t run = 0;
  if (start != std::string::npos) {
    while (start + run < size && CUtilAPI::pr2six[static_cast<uint8_t>(bytes[start + run])] < 64) ++run;
  }
  Check(decoded.size() == run / 4 * 3 + (run % 4 >= 2 ? run % 4 - 1 : 0));
  std::string encoded;
  CUtilAPI::Base64Encoder(reinterpret_cast<const BYTE*>(decoded.data()), static_cast<DWORD>(decoded.size()),
                          encoded);
  if (run % 4 == 0) Check(encoded == bytes.substr(start == std::string::npos ? 0 : start, run));

  std::string coded, back;
  CUtilAPI::Base64Encoder(data, static_cast<DWORD>(size), coded);
  Check(coded.size() == (size + 2) / 3 * 4);
  CUtilAPI::Base64Decoder(coded.c_str(), back);
  Check(back == bytes);
  return 0;
}
