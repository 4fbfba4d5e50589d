#include <string>

#include "engine/base/export.h"
#include "engine/include/corvane.h"
#include "engine/sdk/surrogate_filter.h"

namespace {

// The lead byte 0xED followed by A0..BF starts an encoded surrogate half; ED 80..9F is an
// ordinary character (U+D000..U+D7FF, among them Hangul syllables) and stays.
bool IsSurrogateAt(const std::string& text, size_t i) {
  return i + 1 < text.size() && static_cast<unsigned char>(text[i]) == 0xED &&
         (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0xA0;
}

bool IsHighSurrogateAt(const std::string& text, size_t i) {
  return IsSurrogateAt(text, i) && static_cast<unsigned char>(text[i + 1]) < 0xB0;
}

bool IsLowSurrogateAt(const std::string& text, size_t i) {
  return IsSurrogateAt(text, i) && static_cast<unsigned char>(text[i + 1]) >= 0xB0;
}

}  // namespace

std::string ReplaceEncodedSurrogates(const std::string& text, const char* mark) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (!IsSurrogateAt(text, i)) {
      out += text[i++];
      continue;
    }
    out += mark;
    // A pair of halves is one character outside the basic plane: six bytes, one mark. A half
    // cut short at the end of the text ends it.
    const bool pair = IsHighSurrogateAt(text, i) && IsLowSurrogateAt(text, i + 3);
    i += pair ? 6 : 3;
  }
  return out;
}

CORVANE_EXPORT std::string NameStripSpecialEmoji(const std::string& name) {
  return ReplaceEncodedSurrogates(name, "*");
}
