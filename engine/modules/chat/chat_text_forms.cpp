/*
 * Brings chat texts into the forms the chat module uses: rich text inside one SPAN with inline
 * style, and plain text with break tags for newlines. FormatRichtext cuts style and content out of
 * a font tag; ExtractParam then rebuilds the style, with ExtractOne fetching each property and
 * ConvertRGB rewriting the colour. The text is searched by position rather than parsed as HTML.
 */
#include "engine/modules/chat/chat_text_forms.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <strings.h>

#include "engine/modules/chat/module_chat.h"
#include "engine/sdk/surrogate_filter.h"

namespace {

const char kDefaultOpen[] = "<SPAN style=\"FONT-SIZE: 10pt; FONT-WEIGHT: normal; COLOR: #000000; FONT-STYLE: normal\">";
const char kClose[] = "</SPAN>";
const char kStyleKey[] = "style=\"";
const size_t kStyleKeyLength = sizeof(kStyleKey) - 1;
const size_t kFontCloseLength = 7;  // "</font>"

bool StartsWithNoCase(const std::string& text, const char* prefix, size_t n) {
  return text.size() >= n && strncasecmp(text.c_str(), prefix, n) == 0;
}

// atoi over text from begin, stopping at end when end lies after begin (else at the text's end):
// blanks, an optional sign, digits. Overlong numbers wrap in 32 bits instead of overflowing.
int32_t AtoiFrom(const std::string& text, size_t begin, size_t end) {
  // An end before begin is possible when the closing bracket stands ahead of the second comma in
  // ConvertRGB.
  if (end < begin) end = text.size();
  size_t i = begin;
  while (i < end && isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < end && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  uint32_t value = 0;
  for (; i < end && isdigit(static_cast<unsigned char>(text[i])); ++i)
    value = value * 10u + static_cast<uint32_t>(text[i] - '0');
  return static_cast<int32_t>(negative ? 0u - value : value);
}

}  // namespace

// Takes the value up to the next semicolon, or to the end if there is none. Case counts and blanks
// stay: font-size: in "font-size: 12pt; color:red" gives " 12pt". A missing key gives an empty
// string.
std::string ExtractOne(const std::string& style, const std::string& key) {
  const size_t at = style.find(key);
  if (at == std::string::npos) return std::string();
  const std::string rest = style.substr(at + key.size());
  return rest.substr(0, rest.find(';'));
}

// "rgb(255, 128, 0)" becomes "#FF8000"; AtoiFrom skips the blanks behind the commas. A value
// without both brackets and two commas, such as a colour name or an empty string, comes back
// unchanged.
std::string ConvertRGB(const std::string& value) {
  const size_t open = value.find('(');
  const size_t close = value.find(')');
  const size_t comma1 = value.find(',');
  if (open == std::string::npos || close == std::string::npos || comma1 == std::string::npos) return value;
  const size_t comma2 = value.find(',', comma1 + 1);
  if (comma2 == std::string::npos) return value;
  const int32_t r = AtoiFrom(value, open + 1, comma1);
  const int32_t g = AtoiFrom(value, comma1 + 1, comma2);
  const int32_t b = AtoiFrom(value, comma2 + 1, close);
  char text[32];  // three 32-bit numbers in hex at most
  snprintf(text, sizeof(text), "#%02X%02X%02X", static_cast<unsigned>(r), static_cast<unsigned>(g),
           static_cast<unsigned>(b));
  return text;
}

// The four properties are written in a fixed order, and one missing from the style stays in the
// tag with an empty value.
std::string ExtractParam(const std::string& style) {
  std::string tag = "<SPAN style=\"";
  tag += "FONT-SIZE:" + ExtractOne(style, "font-size:") + "; ";
  tag += "FONT-WEIGHT:" + ExtractOne(style, "font-weight:") + "; ";
  tag += "COLOR:" + ConvertRGB(ExtractOne(style, "color:")) + "; ";
  tag += "FONT-STYLE:" + ExtractOne(style, "font-style:");
  tag += ";\">";
  return tag;
}

std::string StripSpecialEmoji(const std::string& text) {
  return ReplaceEncodedSurrogates(text, "[Emoji]");
}

// Shares StripSpecialEmoji, so a change there shows in both.
std::string StripSpecialEmojiForQA(const std::string& text) {
  return StripSpecialEmoji(text);
}

std::string ModuleChat::FormatRichtext(const std::string& text) {
  // Fewer than 6 characters cannot hold a font tag with anything in it, so the text is wrapped as
  // it is.
  if (text.size() < 6) return kDefaultOpen + text + kClose;
  if (StartsWithNoCase(text, "<SPAN", 5)) return text;
  if (!StartsWithNoCase(text, "<font", 5)) return kDefaultOpen + text + kClose;
  const size_t s = text.find(kStyleKey);
  const size_t q = text.find("\">");
  if (s == std::string::npos || q == std::string::npos) return std::string(kDefaultOpen) + " " + kClose;
  // Signed, because the quote and bracket found may lie before the style key. In a tag with
  // style="color:red;" right behind "font ", s is 6 and q is 23: the count 9 takes "color:red" and
  // leaves the semicolon.
  const long long styleCount = static_cast<long long>(q) - static_cast<long long>(s) - 8;
  const std::string style = styleCount < 0 ? text.substr(s + kStyleKeyLength)
                                           : text.substr(s + kStyleKeyLength, static_cast<size_t>(styleCount));
  // The closing font tag is cut by its length of 7, without looking at it. If "Hi" follows that
  // same tag, the text has 34 characters and 34 - 7 - 25 leaves 2.
  const long long contentCount =
      static_cast<long long>(text.size()) - static_cast<long long>(kFontCloseLength) - static_cast<long long>(q + 2);
  const std::string content =
      contentCount < 0 ? text.substr(q + 2) : text.substr(q + 2, static_cast<size_t>(contentCount));
  return ExtractParam(style) + content + kClose;
}

std::string ModuleChat::FormatPlainText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // Only the newline is replaced; a carriage return before it stays in the text.
  for (char c : text) {
    if (c == '\n')
      out += "<br>";
    else
      out += c;
  }
  return out;
}
