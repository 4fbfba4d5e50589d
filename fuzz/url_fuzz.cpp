// URL decoding and parameter lookup on arbitrary text, and encoding round trips.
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
  if (size > 8192) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string text(bytes.c_str());  // up to the first zero, as callers pass it

  std::string decoded;
  Check(CUtilAPI::URLDecode(text.c_str(), decoded) == 0);
  Check(decoded.size() <= text.size());

  if (size > 0) {
    std::string encoded, back;
    Check(CUtilAPI::URLEncode(data, static_cast<DWORD>(size), encoded) == 0);
    Check(encoded.size() >= size && encoded.size() <= 3 * size);
    Check(CUtilAPI::URLDecode(encoded.c_str(), back) == 0 && back == bytes);
  }

  // The text before the first "=" names a parameter looked up in the whole text.
  size_t eq = text.find('=');
  if (eq != std::string::npos) {
    std::string value = "unset";
    int rv = CUtilAPI::GetURLParameter(text, text.substr(0, eq), value);
    Check(rv == 0 || rv == 10011);
    if (rv == 0 && value != "unset") Check(text.find(value) != std::string::npos);
  }
  return 0;
}
