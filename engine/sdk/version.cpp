#include "engine/sdk/version.h"

#include <cstdlib>
#include <string>
#include <tuple>

namespace {

int32_t Number(const std::string& part) {
  const long long value = strtoll(part.c_str(), nullptr, 10);
  return value > INT32_MAX ? INT32_MAX : (value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value));
}

}  // namespace

CVersion::CVersion(const char* text) {
  if (!text) return;
  const std::string version(text);
  int32_t* parts[] = {&m_major, &m_minor, &m_build, &m_revision};
  size_t at = 0;
  for (int i = 0; i < 4 && at <= version.size(); ++i) {
    // The last number is all the text after the third dot, read as far as it is a number.
    const size_t dot = i < 3 ? version.find('.', at) : std::string::npos;
    *parts[i] = Number(version.substr(at, dot == std::string::npos ? std::string::npos : dot - at));
    if (dot == std::string::npos) break;
    at = dot + 1;
  }
}

bool CVersion::operator<(const CVersion& other) const {
  return std::tie(m_major, m_minor, m_build, m_revision) <
         std::tie(other.m_major, other.m_minor, other.m_build, other.m_revision);
}

bool CVersion::operator==(const CVersion& other) const {
  return std::tie(m_major, m_minor, m_build, m_revision) ==
         std::tie(other.m_major, other.m_minor, other.m_build, other.m_revision);
}

std::string CVersion::ToString() const {
  return std::to_string(m_major) + "." + std::to_string(m_minor) + "." + std::to_string(m_build) + "." +
         std::to_string(m_revision);
}
