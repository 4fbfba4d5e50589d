#include "engine/sdk/xml_bounds.h"

#include <tinyxml.h>

#include <cctype>
#include <cstring>

namespace {

constexpr size_t kUtf8MaxBytes = 4;

bool StartsWith(const std::string& text, size_t at, const char* prefix) {
  return text.compare(at, strlen(prefix), prefix) == 0;
}

// The position just past the terminator, or the end of the text.
size_t SkipPast(const std::string& text, size_t from, const char* terminator) {
  const size_t at = text.find(terminator, from);
  return at == std::string::npos ? text.size() : at + strlen(terminator);
}

bool StartsWithNoCase(const std::string& text, size_t at, const char* prefix) {
  const size_t len = strlen(prefix);
  if (text.size() - at < len) return false;
  for (size_t k = 0; k < len; ++k) {
    if (tolower(static_cast<unsigned char>(text[at + k])) != prefix[k]) return false;
  }
  return true;
}

}  // namespace

bool XmlBounds::Check(const std::string& text, const XmlLimits& limits, std::string* why) {
  auto fail = [why](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  if (text.size() > limits.maxBytes) return fail("too large");
  unsigned depth = 0;
  unsigned elements = 0;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const size_t lt = text.find('<', i);
    if (lt == std::string::npos) break;
    i = lt;
    const unsigned char next = i + 1 < n ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (StartsWith(text, i, "<!--")) {
      i = SkipPast(text, i + 4, "-->");
    } else if (StartsWith(text, i, "<![CDATA[")) {
      i = SkipPast(text, i + 9, "]]>");
    } else if (StartsWithNoCase(text, i, "<?xml")) {
      // The parser reads quoted values in the declaration; a declaration whose first '>' is
      // not its end could hide markup from this scan, so it is refused.
      const size_t end = text.find("?>", i + 5);
      if (end == std::string::npos || text.find_first_of("<>", i + 1) < end) return fail("odd declaration");
      i = end + 2;
    } else if (next == '/') {
      if (depth > 0) --depth;
      i = SkipPast(text, i + 2, ">");
    } else if (!(isalpha(next) || next == '_' || next >= 0x80)) {
      // Not an element: the parser reads it up to the first '>', quotes or not.
      i = SkipPast(text, i + 1, ">");
    } else {
      // A start tag: read to its end, stepping over quoted values, and see whether it closes
      // itself. A quote anywhere but at a value makes the parser stop.
      if (++elements > limits.maxElements) return fail("too many elements");
      size_t j = i + 1;
      char last = 0;
      while (j < n && text[j] != '>') {
        if (text[j] == '"' || text[j] == '\'') {
          const size_t close = text.find(text[j], j + 1);
          j = close == std::string::npos ? n : close + 1;
          last = 0;
          continue;
        }
        last = text[j++];
      }
      if (last != '/' && ++depth > limits.maxDepth) return fail("nested too deep");
      i = j < n ? j + 1 : n;
    }
  }
  return true;
}

bool XmlBounds::Parse(const std::string& text, const XmlLimits& limits, TiXmlDocument& doc,
                      std::string& why) {
  if (!Check(text, limits, &why)) return false;
  // The parser steps over a UTF-8 character by the length its lead byte gives, without looking
  // for the end of the text: a lead byte among the last three bytes would take it past the end.
  // The zero bytes behind the copy stop it there.
  std::string padded;
  padded.reserve(text.size() + kUtf8MaxBytes);
  padded.append(text).append(kUtf8MaxBytes, '\0');
  doc.Parse(padded.c_str(), nullptr, TIXML_ENCODING_UTF8);
  if (doc.Error()) {
    why = doc.ErrorDesc() ? doc.ErrorDesc() : "parse error";
    return false;
  }
  return true;
}
