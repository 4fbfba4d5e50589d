// The sensitive-word list as the server sends it, and text filtered with it: the bytes before
// the first NUL are the list, the rest the text. The filter keeps one character for each of
// the text's characters.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/util_api.h"
#include "engine/wordfilter/key_word.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 200000) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t nul = input.find('\0');
  const std::string list = input.substr(0, nul);
  const std::string text = nul == std::string::npos ? std::string() : input.substr(nul + 1);
  CKeyWord filter;
  filter.BuildKeys(list);
  Check(filter.WordCount() <= CKeyWord::kMaxWords);
  std::string out;
  Check(filter.Filter(text, out) == 0);
  if (filter.WordCount() == 0) Check(out == text);
  const int in = CUtilAPI::UTF82Unicode(text, nullptr, 0);
  if (in >= 2 && filter.WordCount() != 0) Check(CUtilAPI::UTF82Unicode(out, nullptr, 0) == in);
  return 0;
}
