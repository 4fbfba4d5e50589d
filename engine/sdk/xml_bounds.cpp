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

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// No byte of a multi-byte UTF-8 character is below 0x80, so these are always whole characters.
bool IsForbiddenControl(unsigned char byte) {
  return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r';
}

// Why the text is not well-formed UTF-8 of characters XML allows (RFC 3629: no overlong form, no
// surrogate, nothing past U+10FFFF; no control character but tab, line feed and carriage
// return), or null. In such a text no byte of a multi-byte character is below 0x80, so however
// the parser steps over characters it lands on every markup byte the scan below looks at.
const char* CharacterFault(const std::string& text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const unsigned char lead = bytes[i];
    if (lead < 0x80) {
      if (IsForbiddenControl(lead)) return "a control character";
      ++i;
      continue;
    }
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return "not UTF-8";
    }
    if (n - i < length || bytes[i + 1] < low || bytes[i + 1] > high) return "not UTF-8";
    for (size_t k = 2; k < length; ++k) {
      if (!IsContinuation(bytes[i + k])) return "not UTF-8";
    }
    i += length;
  }
  return nullptr;
}

// The parser's step over one character of text or of a quoted value: a numeric character
// reference in one step, to the first ';' after it, when the bytes just before that ';' back to
// the reference's '#' (or 'x') are digits (whatever lies between); a UTF-8 lead byte with the
// length it announces; any other byte alone. npos where the parser fails on a reference.
size_t CharacterEnd(const std::string& text, size_t at) {
  const size_t n = text.size();
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte == '&') {
    if (at + 2 >= n || text[at + 1] != '#') return at + 1;  // a named entity steps over letters
    const bool hex = text[at + 2] == 'x';
    if (hex && at + 3 >= n) return std::string::npos;
    const size_t semicolon = text.find(';', hex ? at + 3 : at + 2);
    if (semicolon == std::string::npos) return std::string::npos;
    const char stop = hex ? 'x' : '#';
    for (size_t q = semicolon - 1; text[q] != stop; --q) {
      const auto digit = static_cast<unsigned char>(text[q]);
      const bool decimal = digit >= '0' && digit <= '9';
      const bool letter = (digit >= 'a' && digit <= 'f') || (digit >= 'A' && digit <= 'F');
      if (!(decimal || (hex && letter))) return std::string::npos;
    }
    return semicolon + 1;
  }
  size_t length = 1;
  if (byte >= 0xC2 && byte <= 0xDF) length = 2;
  if (byte >= 0xE0 && byte <= 0xEF) length = 3;
  if (byte >= 0xF0 && byte <= 0xF4) length = 4;
  return at + length < n ? at + length : n;
}

// A byte that begins an element's name for the parser: an ASCII letter, '_', or any byte from
// 0x7F up (it takes every byte it cannot classify for a letter).
bool IsNameStart(unsigned char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || byte == '_' || byte >= 0x7F;
}

bool IsNameByte(unsigned char byte) {
  return IsNameStart(byte) || (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == ':';
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The end of a declaration "<?xml" at i, just past its "?>", or npos. Only the plain form is
// taken: names with quoted values of printable ASCII holding no '<', '>' or '&'. The parser
// ends a declaration at its first '>' outside a value it knows by name, and steps over other
// words without regard to quotes, so any other form could end elsewhere for it than here.
size_t DeclarationEnd(const std::string& text, size_t i) {
  const size_t n = text.size();
  size_t j = i + 5;
  while (true) {
    const size_t before = j;
    while (j < n && IsSpace(text[j])) ++j;
    if (StartsWith(text, j, "?>")) return j + 2;
    if (j == before || j >= n || !IsNameStart(static_cast<unsigned char>(text[j])) ||
        static_cast<unsigned char>(text[j]) >= 0x80)
      return std::string::npos;
    while (j < n && IsNameByte(static_cast<unsigned char>(text[j])) && static_cast<unsigned char>(text[j]) < 0x80) ++j;
    while (j < n && IsSpace(text[j])) ++j;
    if (j >= n || text[j] != '=') return std::string::npos;
    ++j;
    while (j < n && IsSpace(text[j])) ++j;
    if (j >= n || (text[j] != '"' && text[j] != '\'')) return std::string::npos;
    const char quote = text[j++];
    for (; j < n && text[j] != quote; ++j) {
      const auto c = static_cast<unsigned char>(text[j]);
      if (c < 0x20 || c >= 0x7F || c == '<' || c == '>' || c == '&') return std::string::npos;
    }
    if (j >= n) return std::string::npos;
    ++j;
  }
}

}  // namespace

bool XmlBounds::Check(const std::string& text, const XmlLimits& limits, std::string* why) {
  auto fail = [why](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  if (text.size() > limits.maxBytes) return fail("too large");
  if (const char* fault = CharacterFault(text)) return fail(fault);
  unsigned depth = 0;
  unsigned elements = 0;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    if (depth == 0) {
      // Between top-level nodes the parser skips white space (and byte-order marks, which are
      // whole characters here); anything else there ends its reading of the document.
      if (IsSpace(text[i])) {
        ++i;
        continue;
      }
      if (StartsWith(text, i, "\xEF\xBB\xBF") || StartsWith(text, i, "\xEF\xBF\xBE") ||
          StartsWith(text, i, "\xEF\xBF\xBF")) {
        i += 3;
        continue;
      }
      if (text[i] != '<') return true;
    } else if (text[i] != '<') {
      // Element text, read as the parser reads it, character by character.
      i = CharacterEnd(text, i);
      if (i == std::string::npos) return fail("a bad character reference");
      continue;
    }
    const unsigned char next = i + 1 < n ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (StartsWith(text, i, "<!--")) {
      i = SkipPast(text, i + 4, "-->");
    } else if (StartsWith(text, i, "<![CDATA[")) {
      i = SkipPast(text, i + 9, "]]>");
    } else if (StartsWithNoCase(text, i, "<?xml")) {
      i = DeclarationEnd(text, i);
      if (i == std::string::npos) return fail("odd declaration");
    } else if (next == '/') {
      if (depth > 0) --depth;
      i = SkipPast(text, i + 2, ">");
    } else if (!IsNameStart(next)) {
      // Not an element: the parser reads it up to the first '>', quotes or not.
      i = SkipPast(text, i + 1, ">");
    } else {
      // A start tag: read to its end, stepping over quoted values as the parser reads them, and
      // see whether it closes itself. A quote anywhere but at a value makes the parser stop.
      if (++elements > limits.maxElements) return fail("too many elements");
      size_t j = i + 1;
      char last = 0;
      unsigned attributes = 0;  // each has one '=' outside quotes; a value unquoted may add more
      while (j < n && text[j] != '>') {
        if (text[j] == '=' && ++attributes > limits.maxAttributes) return fail("too many attributes");
        if (text[j] == '"' || text[j] == '\'') {
          const char quote = text[j++];
          while (j < n && text[j] != quote) {
            j = CharacterEnd(text, j);
            if (j == std::string::npos) return fail("a bad character reference");
          }
          j = j < n ? j + 1 : n;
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
  if (text.size() > limits.maxBytes) {  // before it is copied
    why = "too large";
    return false;
  }
  // A zero byte stays, to be refused: the parser would stop there, where a scan would go on.
  std::string kept = DropControls(text, true);
  if (!Check(kept, limits, &why)) return false;
  // The check refuses a character cut short at the end; the zero bytes behind the text still
  // stop the parser there, whatever it is given.
  kept.append(kUtf8MaxBytes, '\0');
  doc.Parse(kept.c_str(), nullptr, TIXML_ENCODING_UTF8);
  if (doc.Error()) {
    why = doc.ErrorDesc() ? doc.ErrorDesc() : "parse error";
    return false;
  }
  return true;
}

std::string XmlBounds::DropControls(const std::string& text, bool keepZero) {
  std::string kept;
  kept.reserve(text.size());
  for (const char c : text) {
    if (!IsForbiddenControl(static_cast<unsigned char>(c)) || (c == '\0' && keepZero)) kept += c;
  }
  return kept;
}
