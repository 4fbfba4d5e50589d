// UTF-8 checks and conversions on arbitrary bytes: nothing reads or writes out of bounds,
// conversions agree with each other, and blanking leaves legal XML text of the same length.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/util_api.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// Every lead byte is followed by its continuation bytes, six-byte forms included (which
// IsLegalUTF8 refuses but which may carry a valid character in an overlong form).
bool WellFormed(const std::string& text) {
  for (size_t k = 0; k < text.size();) {
    const uint8_t lead = static_cast<uint8_t>(text[k]);
    const int n = CUtilAPI::GetUTF8Len(lead);
    if (n < 0 || lead >= 0xFE || static_cast<size_t>(n) > text.size() - k) return false;
    for (int j = 1; j < n; ++j) {
      if ((static_cast<uint8_t>(text[k + j]) & 0xC0) != 0x80) return false;
    }
    k += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);

  bool legal = CUtilAPI::IsLegalUTF8(text, FALSE);
  if (CUtilAPI::IsLegalUTF8(text, TRUE)) Check(legal);

  const int count = CUtilAPI::UTF82Unicode(text, nullptr, 0);
  Check(count >= 0 && static_cast<size_t>(count) <= size);
  std::vector<DWORD> cps(static_cast<size_t>(count) + 1);
  Check(CUtilAPI::UTF82Unicode(text, cps.data(), count) == (size == 0 ? 0 : count));
  if (count > 1) Check(CUtilAPI::UTF82Unicode(text, cps.data(), count - 1) == count - 1);

  if (legal && count > 0) {
    // Legal text re-encodes (overlong forms shortened) to legal text with the same values.
    std::string again;
    Check(CUtilAPI::Unicode2UTF8(cps.data(), count, again));
    Check(again.size() <= size);
    std::vector<DWORD> back(static_cast<size_t>(count));
    Check(CUtilAPI::UTF82Unicode(again, back.data(), count) == count);
    for (int k = 0; k < count; ++k) Check(back[k] == cps[k]);
  }

  std::string blanked = text;
  CUtilAPI::UnLegalXMLUTF82Space(blanked);
  Check(blanked.size() == size);
  Check(WellFormed(blanked));
  const int n = CUtilAPI::UTF82Unicode(blanked, nullptr, 0);
  std::vector<DWORD> kept(static_cast<size_t>(n) + 1);
  CUtilAPI::UTF82Unicode(blanked, kept.data(), n);
  for (int k = 0; k < n; ++k) Check(CUtilAPI::IsValidXMLChar(kept[k]));

  // Every four input bytes as one value.
  for (size_t k = 0; k + 4 <= size && k < 64; k += 4) {
    DWORD cp = static_cast<DWORD>(data[k]) | (static_cast<DWORD>(data[k + 1]) << 8) |
               (static_cast<DWORD>(data[k + 2]) << 16) | (static_cast<DWORD>(data[k + 3]) << 24);
    BYTE out[6];
    int written = 6;
    CUtilAPI::Unicode2UTF8(cp, out, written);
    Check(written >= 0 && written <= 6);
    if (written > 0) {
      Check(CUtilAPI::GetUTF8Len(out[0]) == written);
      DWORD back = 0;
      CUtilAPI::UTF82Unicode(out, written, back);
      Check(back == cp);
    }
  }
  return 0;
}
