// CVersion: a client version of up to four dotted decimal numbers, ordered number by number.
// "4.6.2" reads as 4, 6, 2, 0 and "4" as 4, 0, 0, 0; each part is read as atoi reads it (a
// value beyond the 32-bit range saturates).
#pragma once

#include <cstdint>
#include <string>

class CVersion {
 public:
  CVersion() = default;
  explicit CVersion(const char* text);

  bool operator<(const CVersion& other) const;
  bool operator<=(const CVersion& other) const { return !(other < *this); }
  bool operator==(const CVersion& other) const;
  std::string ToString() const;

  int32_t m_major = 0;
  int32_t m_minor = 0;
  int32_t m_build = 0;
  int32_t m_revision = 0;
};
