// Small text helpers shared by the HTTP stack.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class CHttpText {
 public:
  // The HTTP stack trims the space character 0x20 only; tabs and other white space stay.
  static void LTrimSpaces(std::string& text);
  static void RTrimSpaces(std::string& text);
  static void TrimSpaces(std::string& text) {
    RTrimSpaces(text);
    LTrimSpaces(text);
  }
  static std::string_view TrimmedView(std::string_view text);

  static bool EqualsNoCase(std::string_view a, std::string_view b);
  static bool StartsWithNoCase(std::string_view text, std::string_view prefix);

  // True when text holds CR, LF or NUL: such text would split a request line or header.
  static bool HasLineBreakOrNul(std::string_view text);

  // Whether one of the comma-separated tokens of a header value (Connection, Transfer-Encoding)
  // equals token, case ignored.
  static bool HasToken(std::string_view value, std::string_view token);

  // Strict decimal number of at most 19 digits, blanks (space, tab) around it allowed. False for
  // anything else, so a hostile length cannot overflow or be read two ways.
  static bool ParseDecimal(std::string_view text, unsigned long long& value);

  // atoi's reading (leading white space, a sign, digits up to the first other byte, 0 when
  // none) without its undefined overflow: saturated to the int range.
  static int SafeAtoi(const char* text);

  // A bounded, printable excerpt of outside input for a log record: at most max_len bytes,
  // control bytes escaped, and the value of a header line that may carry a secret
  // (Authorization, Proxy-Authorization, Cookie, Set-Cookie) replaced by "***".
  static std::string LogExcerpt(std::string_view text, size_t max_len = 80);

  // Whether a header of this name carries a secret that no log record may show.
  static bool IsSecretHeader(std::string_view name);
};
