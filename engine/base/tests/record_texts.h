// The captured log records reduced to what the data-package texts fix: the level, whether the
// record is about an object ("this"), and the message, or "Assert failed: <expression>" for a
// failed assertion. Function names, lines, paths and addresses are left out.
#pragma once

#include <string>
#include <vector>

#include "tests/support/log_capture.h"

namespace corvane_test {

inline std::vector<std::string> RecordTexts(const LogCapture& capture) {
  std::vector<std::string> texts;
  for (const std::string& line : capture.Lines()) {
    std::string level;
    std::string body = LogCapture::Body(line, &level);
    std::string out = level + " ";
    if (body.rfind("[this=", 0) == 0) {
      out += "this ";
      body = body.substr(body.find(']') + 1);
    }
    body = body.substr(body.find(']') + 1);  // "[function:line]"
    if (body.size() >= 2) body = body.substr(1, body.size() - 2);
    const size_t assertion = body.find(" Assert failed: ");
    out += assertion == std::string::npos ? body : body.substr(assertion + 1);
    texts.push_back(out);
  }
  return texts;
}

}  // namespace corvane_test
