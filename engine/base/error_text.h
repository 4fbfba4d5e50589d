// The system's text for an error number, safe to call from any thread.
#pragma once

#include <cstring>
#include <string>

inline std::string ErrorText(int err) {
  char buffer[256];
  // GNU strerror_r may return a static text instead of filling the buffer.
  return strerror_r(err, buffer, sizeof(buffer));
}
