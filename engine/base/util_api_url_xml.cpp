// URL encoding, query parameters, XML escapes and the small element and attribute finders
// that read the servers' XML replies without a parser.
#include <cstring>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/util_api.h"

namespace {

// Marks with 1 the bytes that URLEncode passes through unchanged. It is constexpr so that the
// table is ready before any dynamic initialiser runs.
constexpr std::array<uint32_t, 256> MakeNetCharType() {
  std::array<uint32_t, 256> table{};
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = 1;
  for (int c = 'a'; c <= 'z'; ++c) table[c] = 1;
  for (int c = '0'; c <= '9'; ++c) table[c] = 1;
  table['*'] = table['-'] = table['.'] = table['_'] = 1;
  return table;
}

// The value of a hexadecimal digit of either case, -1 for any other character.
int HexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Works on ASCII letters whatever the locale; bytes above 0x7F come back as they are.
char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsXmlSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

constinit const std::array<uint32_t, 256> CUtilAPI::netCharType = MakeNetCharType();
const char CUtilAPI::hexChars[17] = "0123456789ABCDEF";

// Counts the output first and then writes it in place, so both loops must class bytes alike. "a
// b/" needs 1 + 1 + 1 + 3 = 6 characters and becomes "a+b%2F". Empty input fails and leaves out
// alone. data must not point into out, which is resized before the second loop reads data.
int CUtilAPI::URLEncode(const BYTE* data, DWORD len, std::string& out) {
  if (data == nullptr || len == 0) return RV_ERROR_FAILURE;
  size_t size = 0;
  for (DWORD k = 0; k < len; ++k) size += (netCharType[data[k]] & 1) || data[k] == ' ' ? 1 : 3;
  out.resize(size);
  char* p = out.data();
  for (DWORD k = 0; k < len; ++k) {
    BYTE b = data[k];
    if (netCharType[b] & 1) {
      *p++ = static_cast<char>(b);
    } else if (b == ' ') {
      *p++ = '+';
    } else {
      *p++ = '%';
      *p++ = hexChars[b >> 4];
      *p++ = hexChars[b & 0x0F];
    }
  }
  return RV_OK;
}

// Decodes into a separate string and swaps at the end, so text may point into out.
int CUtilAPI::URLDecode(const char* text, std::string& out) {
  if (text == nullptr) return RV_ERROR_INVALID_ARG;
  std::string decoded;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '+') {
      decoded += ' ';
    } else if (*p == '%') {
      if (p[1] == '\0' || p[2] == '\0') break;  // an escape cut short ends the text
      int high = HexValue(static_cast<unsigned char>(p[1]));
      int low = HexValue(static_cast<unsigned char>(p[2]));
      if (high < 0 || low < 0) {
        decoded += '%';  // not an escape: the percent sign stands for itself
        // Only the percent sign is used up, so the next character is looked at afresh: "%%41"
        // gives "%A".
        continue;
      }
      decoded += static_cast<char>(high * 16 + low);
      p += 2;
    } else {
      decoded += *p;
    }
  }
  out.swap(decoded);
  return RV_OK;
}

// Returns the value as it stands in the URL, still encoded; URLDecode is a separate step.
int CUtilAPI::GetURLParameter(const std::string& url, const std::string& name, std::string& value) {
  const std::string key = name + "=";
  size_t at = url.find(key);
  while (at != std::string::npos) {
    // The name has to begin the text or follow one of these separators, so looking for "id" in
    // "/?pid=1&id=2" skips the match inside "pid" and returns 2.
    if (at == 0 || url[at - 1] == '&' || url[at - 1] == '/' || url[at - 1] == '?') break;
    at = url.find(key, at + key.size());
  }
  if (at == std::string::npos) return RV_ERROR_NOT_FOUND;
  size_t begin = at + key.size();
  if (begin >= url.size()) return RV_OK;  // nothing after "=": the value stays as it was
  size_t end = url.find('&', begin);
  value = url.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
  return RV_OK;
}

// Builds the result aside, so text and out may be the same string.
int CUtilAPI::XMLSCEncode(const std::string& text, std::string& out) {
  std::string encoded;
  encoded.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '<':
        encoded += "&lt;";
        break;
      case '>':
        encoded += "&gt;";
        break;
      case '\'':
        encoded += "&apos;";
        break;
      case '&':
        encoded += "&amp;";
        break;
      case '"':
        encoded += "&quot;";
        break;
      default:
        encoded += c;
        break;
    }
  }
  out.swap(encoded);
  return RV_OK;
}

// text and out must be different strings, since out is cleared before text is read. An ampersand
// that begins none of the listed entities ends the work with an error, and out then holds what was
// decoded up to it.
int CUtilAPI::XMLSCDecode(const std::string& text, std::string& out) {
  static const struct {
    const char* entity;
    size_t length;
    char c;
  } kEntities[] = {
      {"&gt;", 4, '>'}, {"&lt;", 4, '<'}, {"&amp;", 5, '&'}, {"&apos;", 6, '\''}, {"&quot;", 6, '"'}};
  out.clear();
  if (text.empty()) return RV_OK;
  const size_t dwLen = text.size();
  size_t pos = 0;
  for (;;) {
    size_t nPos2 = text.find('&', pos);
    if (nPos2 == std::string::npos) {
      out.append(text, pos, std::string::npos);
      return RV_OK;
    }
    out.append(text, pos, nPos2 - pos);
    UC_ASSERT(dwLen >= (nPos2 + 3));
    bool matched = false;
    for (const auto& e : kEntities) {
      if (text.compare(nPos2, e.length, e.entity) == 0) {
        out += e.c;
        // Going on behind the entity decodes one level only: "&amp;lt;" becomes "&lt;" and is not
        // decoded again.
        pos = nPos2 + e.length;
        matched = true;
        break;
      }
    }
    if (!matched) {
      UC_ASSERT(FALSE);
      return RV_ERROR_WRONG_STATE;
    }
  }
}

// pos is a cursor: on success it moves behind the element, so repeated calls walk through siblings
// of the same name. On failure pos and out keep their values.
int CUtilAPI::XMLGetElement(const std::string& xml, unsigned int& pos, const std::string& name,
                            std::string& out, BOOL withTag) {
  if (pos > xml.size() || name.empty()) return RV_ERROR_FAILURE;
  const std::string open = "<" + name;
  // The name must end where the tag's name ends, so that "ip" does not find "ipowner".
  size_t start = xml.find(open, pos);
  while (start != std::string::npos) {
    size_t after = start + open.size();
    if (after < xml.size() && (xml[after] == '>' || xml[after] == '/' || IsXmlSpace(xml[after]))) break;
    start = xml.find(open, start + 1);
  }
  if (start == std::string::npos) return RV_ERROR_FAILURE;
  size_t tagEnd = xml.find('>', start + open.size());
  if (tagEnd == std::string::npos) return RV_ERROR_FAILURE;

  // An element without content comes back as its whole tag even when withTag is FALSE, and pos
  // moves behind it.
  if (xml[tagEnd - 1] == '/') {
    out = xml.substr(start, tagEnd + 1 - start);
    pos = static_cast<unsigned int>(tagEnd + 1);
    return RV_OK;
  }
  const std::string close = "</" + name + ">";
  size_t closeAt = xml.find(close, start);
  if (closeAt == std::string::npos) return RV_ERROR_FAILURE;
  size_t end = closeAt + close.size();
  if (withTag) {
    out = xml.substr(start, end - start);
  } else {
    // The content begins after the whole opening tag, attributes included.
    out = closeAt > tagEnd ? xml.substr(tagEnd + 1, closeAt - tagEnd - 1) : std::string();
  }
  pos = static_cast<unsigned int>(end);
  return RV_OK;
}

// The value is returned as written, with its entities still in place; XMLSCDecode is a separate
// step. On failure value is not changed.
int CUtilAPI::XMLGetAttribute(const std::string& element, const std::string& name, std::string& value) {
  if (name.empty()) return RV_ERROR_NOT_FOUND;
  size_t at = element.find(name);
  while (at != std::string::npos) {
    size_t i = at + name.size();
    if (i >= element.size()) return RV_ERROR_NOT_FOUND;
    // A match counts when it has a space before it and an equals sign or white space behind it, so
    // "id" is not found inside "uid" or "idx".
    if (at != 0 && element[at - 1] == ' ' && (element[i] == '=' || IsXmlSpace(element[i]))) break;
    at = element.find(name, i);
  }
  if (at == std::string::npos) return RV_ERROR_NOT_FOUND;
  // The value is in whichever quote comes first after the name, so that a single-quoted
  // value is not passed over for a later attribute's double-quoted one.
  size_t open = element.find_first_of("\"'", at);
  if (open == std::string::npos) return RV_ERROR_NOT_FOUND;
  // The value ends at the same kind of quote that opened it, so the other kind may occur inside.
  size_t close = element.find(element[open], open + 1);
  if (close == std::string::npos) return RV_ERROR_NOT_FOUND;
  value = element.substr(open + 1, close - open - 1);
  return RV_OK;
}

const char* CUtilAPI::GetLastSubStrNoCase(const char* text, const char* sub) {
  if (text == nullptr || sub == nullptr || *text == '\0' || *sub == '\0') return nullptr;
  size_t textLen = std::strlen(text);
  size_t subLen = std::strlen(sub);
  if (subLen > textLen) return nullptr;
  // Counts an unsigned index down to 0 without using a wrapped value, because the test comes
  // before the decrement. For "abcABC" and "bc" at starts at 5, the first position tried is 4, and
  // it matches "BC".
  for (size_t at = textLen - subLen + 1; at-- > 0;) {
    size_t k = 0;
    while (k < subLen && AsciiLower(text[at + k]) == AsciiLower(sub[k])) ++k;
    if (k == subLen) return text + at;
  }
  return nullptr;
}

// The caller owns the copy and must free it with delete[].
char* CUtilAPI::CopyString(const char* text) {
  if (text == nullptr) return nullptr;
  size_t len = std::strlen(text);
  char* copy = new char[len + 1];
  std::memcpy(copy, text, len + 1);
  return copy;
}
