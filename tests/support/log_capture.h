// LogCapture: while alive, everything written to standard error (the engine's log records)
// goes into a private file that the test can read back record by record.
#pragma once

#include <string>
#include <vector>

namespace corvane_test {

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Every line written since construction or the last Clear, without the line ends.
  std::vector<std::string> Lines() const;
  // The lines whose text contains the fragment.
  std::vector<std::string> Matching(const std::string& fragment) const;
  size_t Count(const std::string& fragment) const { return Matching(fragment).size(); }
  // Everything written, as one text.
  std::string Text() const;
  void Clear();

  // The part of a record after its time, thread and level prefix: "[LEVEL]text" becomes
  // "text" and the level goes to *level when given.
  static std::string Body(const std::string& record, std::string* level = nullptr);

 private:
  int m_savedFd = -1;
  int m_captureFd = -1;
};

}  // namespace corvane_test
