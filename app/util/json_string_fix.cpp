/*
 * Escape walks the UTF-16 units of a text and writes UTF-8 bytes; the public forms differ in the
 * solidus flag and in whether the bytes are turned back into a QString. No surrounding quotes are
 * added.
 */
#include "app/util/json_string_fix.h"

#include "app/util/byte_string.h"
#include "app/util/value_conversions.h"

namespace {

// The lead byte carries the length mark and the high bits, and each following byte six more bits:
// U+00E9 becomes C3 A9. Surrogates must not be passed in.
void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::string Escape(const QString& text, bool solidus) {
  std::string out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    switch (c) {
      // `continue` moves on to the next character, while the default's `break` only leaves the
      // switch.
      case 0x08: out += "\\b"; continue;
      case 0x09: out += "\\t"; continue;
      case 0x0A: out += "\\n"; continue;
      case 0x0C: out += "\\f"; continue;
      case 0x0D: out += "\\r"; continue;
      case 0x22: out += "\\\""; continue;
      case 0x5C: out += "\\\\"; continue;
      case 0x2F:
        out += solidus ? "\\/" : "/";
        continue;
      default:
        break;
    }
    if (c < 0x20) {
      out += StringFormat("\\u%04x", static_cast<unsigned>(c));
    } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      // The pair must be joined first: D83D DE00 is U+1F600, four bytes. Encoding the halves
      // separately would give invalid UTF-8.
      AppendUtf8(out, QChar::surrogateToUcs4(c, text[i + 1].unicode()));
      // Skips the low half just consumed.
      ++i;
    } else if (QChar::isSurrogate(c)) {
      out += StringFormat("\\u%04x", static_cast<unsigned>(c));
    } else {
      AppendUtf8(out, c);
    }
  }
  return out;
}

}  // namespace

std::string QVJSONStringFix::stringGetByJSON(const QString& text) { return Escape(text, false); }

std::string QVJSONStringFix::stringSetToJSON(const QString& text) { return Escape(text, true); }

QString QVJSONStringFix::fixStringGetByJSON(const QString& text) {
  return QVNSStringFromStdString(stringGetByJSON(text));
}

QString QVJSONStringFix::fixStringSetToJSON(const QString& text) {
  return QVNSStringFromStdString(stringSetToJSON(text));
}
