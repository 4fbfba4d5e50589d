#include "engine/base/jason_decoder.h"

#include <cstdint>
#include <cstring>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"

bool CJasonDecoder::strltcompare::operator()(const std::string& a, const std::string& b) const {
  return strcmp(a.c_str(), b.c_str()) < 0;
}

std::string CJasonDecoder::StringRepr(const std::string& text) {
  if (text.find('\\') == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '\\' || i + 1 == text.size()) {
      if (c == '\\') UC_ASSERT(FALSE);  // a backslash at the very end
      out += c;
      continue;
    }
    char next = text[i + 1];
    char plain = 0;
    switch (next) {
      case '"':
        plain = '"';
        break;
      case '/':
        plain = '/';
        break;
      case '\\':
        plain = '\\';
        break;
      case 'b':
        plain = '\b';
        break;
      case 'f':
        plain = '\f';
        break;
      case 'n':
        plain = '\n';
        break;
      case 'r':
        plain = '\r';
        break;
      case 't':
        plain = '\t';
        break;
      default:
        break;
    }
    if (plain == 0) {
      UC_ASSERT(FALSE);
      out += c;
      out += next;
    } else {
      out += plain;
    }
    ++i;
  }
  return out;
}

int CJasonDecoder::Parse(const std::string& text) {
  LOG_INFO("CJasonDecoder::Parse,strContent=" << text);
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return RV_OK;
  if (text[first] == '[') {
    ParseArray(text);
    return RV_OK;
  }
  const size_t length = text.size();
  size_t pos = text.find('"', first);
  while (pos != std::string::npos) {
    size_t keyEnd = text.find('"', pos + 1);
    if (keyEnd == std::string::npos) break;
    std::string key = text.substr(pos + 1, keyEnd - pos - 1);
    size_t colon = text.find(':', keyEnd + 1);
    if (colon == std::string::npos) break;
    size_t begin = text.find_first_not_of(' ', colon + 1);
    if (begin == std::string::npos) break;  // the text ends after the colon
    size_t start = begin;
    size_t end = std::string::npos;
    switch (text[begin]) {
      case '"':
        start = begin + 1;
        end = text.find('"', start);
        break;
      case '[':
        end = text.find(']', begin);
        break;
      case '{':
        end = text.find("}}", begin);
        break;
      default:
        end = text.find(',', begin);
        break;
    }
    bool last = end == std::string::npos;
    // Without its end the value runs to the text's last character, exclusive.
    size_t stop = last ? length - 1 : end;
    std::string value = stop > start ? text.substr(start, stop - start) : std::string();
    value = StringRepr(value);
    LOG_INFO("CJasonDecoder::Parse,key=" << key << ",value=" << value);
    m_values[key] = value;
    if (last) break;
    pos = text.find('"', end + 1);
  }
  return RV_OK;
}

void CJasonDecoder::ParseArray(const std::string& text) {
  size_t npos1 = text.find('{');
  while (npos1 != std::string::npos) {
    size_t npos2 = text.find('}', npos1);
    if (npos2 == std::string::npos) break;
    std::string strValue = text.substr(npos1, npos2 - npos1 + 1);
    LOG_INFO("CJasonDecoder::ParseArray, npos1=" << npos1 << ", npos2=" << npos2 << ",strValue=" << strValue);
    m_array.push_back(strValue);
    npos1 = text.find('{', npos2 + 1);
  }
}

int CJasonDecoder::GetValue(const std::string& key, std::string& value) const {
  auto found = m_values.find(key);
  if (found != m_values.end()) value = found->second;
  return RV_OK;
}

int CJasonDecoder::GetValue(const std::string& key, int& value) const {
  auto found = m_values.find(key);
  if (found == m_values.end()) return RV_OK;
  const char* p = found->second.c_str();
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  uint64_t number = 0;
  for (; *p >= '0' && *p <= '9'; ++p) number = number * 10 + static_cast<uint64_t>(*p - '0');
  value = static_cast<int>(static_cast<uint32_t>(negative ? 0 - number : number));
  return RV_OK;
}
