#include "engine/http/http_text.h"

#include <strings.h>

#include <climits>

void CHttpText::LTrimSpaces(std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  text.erase(0, i);
}

void CHttpText::RTrimSpaces(std::string& text) {
  size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  text.resize(n);
}

std::string_view CHttpText::TrimmedView(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

static char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool CHttpText::EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

bool CHttpText::StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool CHttpText::HasLineBreakOrNul(std::string_view text) {
  for (char c : text)
    if (c == '\r' || c == '\n' || c == '\0') return true;
  return false;
}

bool CHttpText::HasToken(std::string_view value, std::string_view token) {
  while (!value.empty()) {
    size_t comma = value.find(',');
    std::string_view item = value.substr(0, comma);
    while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
    while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
    if (EqualsNoCase(item, token)) return true;
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return false;
}

bool CHttpText::ParseDecimal(std::string_view text, unsigned long long& value) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty() || text.size() > 19) return false;
  unsigned long long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  value = v;
  return true;
}

bool CHttpText::IsSecretHeader(std::string_view name) {
  name = TrimmedView(name);
  return EqualsNoCase(name, "Authorization") || EqualsNoCase(name, "Proxy-Authorization") ||
         EqualsNoCase(name, "Cookie") || EqualsNoCase(name, "Set-Cookie");
}

std::string CHttpText::LogExcerpt(std::string_view text, size_t max_len) {
  // A header line that carries a secret shows its name only.
  size_t colon = text.find(':');
  size_t eol = text.find_first_of("\r\n");
  if (colon != std::string_view::npos && (eol == std::string_view::npos || colon < eol) &&
      IsSecretHeader(text.substr(0, colon))) {
    return LogExcerpt(text.substr(0, colon), max_len) + ": ***";
  }
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(max_len + 8);
  for (size_t i = 0; i < text.size(); ++i) {
    if (out.size() >= max_len) {
      out += "...";
      break;
    }
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
      // A following line may be a secret header of its own: show no further line.
      if (i + 1 < text.size()) out += "...";
      break;
    } else if (c < 0x20 || c >= 0x7f) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int CHttpText::SafeAtoi(const char* text) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  long long value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    if (value > INT_MAX) {
      value = negative ? static_cast<long long>(INT_MAX) + 1 : INT_MAX;
      break;
    }
  }
  return static_cast<int>(negative ? -value : value);
}
