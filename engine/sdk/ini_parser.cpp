#include "engine/sdk/ini_parser.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>

namespace {

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

int CompareNoCase(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int ca = tolower(static_cast<unsigned char>(a[i]));
    const int cb = tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

bool IniParser::NoCaseLess::operator()(const Item& a, const Item& b) const {
  const int section = CompareNoCase(a.m_strSection, b.m_strSection);
  if (section != 0) return section < 0;
  return CompareNoCase(a.m_strKey, b.m_strKey) < 0;
}

IniParser::IniParser(const std::string& text) : m_strText(text) {
  init();
}

bool IniParser::Bounded(const std::string& text) {
  return text.size() <= kMaxBytes &&
         static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) < kMaxLines;
}

void IniParser::init() {
  std::string section;
  size_t at = 0;
  const size_t n = m_strText.size();
  while (at < n) {
    const size_t lf = m_strText.find('\n', at);
    std::string line;
    if (lf == std::string::npos) {
      line = m_strText.substr(at);  // the last line keeps its carriage return
      at = n;
    } else {
      line = m_strText.substr(at, lf - at);
      if (line.size() >= 2 && line.back() == '\r') line.pop_back();
      at = lf + 1;
    }
    if (line.size() > 2 && line.front() == '[' && line.back() == ']')
      section = line.substr(1, line.size() - 2);
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    Item item{Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)), section};
    if (item.m_strKey.empty()) continue;
    m_items.insert(std::move(item));  // an equal item already held stays
  }
}

std::string IniParser::GetString(const std::string& key) const {
  const auto found = m_items.find(Item{key, std::string(), m_strCurSection});
  return found == m_items.end() ? std::string() : found->m_strValue;
}

int IniParser::GetInt(const std::string& key) const {
  // atoi's reading without its undefined overflow: the value saturates.
  const long long value = GetLongLong(key);
  return value > INT32_MAX ? INT32_MAX : (value < INT32_MIN ? INT32_MIN : static_cast<int>(value));
}

long long IniParser::GetLongLong(const std::string& key) const {
  return strtoll(GetString(key).c_str(), nullptr, 10);
}
