#include "tests/support/log_capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace corvane_test {

LogCapture::LogCapture() {
  fflush(stderr);
  char path[] = "/tmp/corvane-log-capture-XXXXXX";
  m_captureFd = mkstemp(path);
  if (m_captureFd >= 0) {
    unlink(path);
    m_savedFd = dup(STDERR_FILENO);
    dup2(m_captureFd, STDERR_FILENO);
  }
}

LogCapture::~LogCapture() {
  fflush(stderr);
  if (m_savedFd >= 0) {
    dup2(m_savedFd, STDERR_FILENO);
    close(m_savedFd);
  }
  if (m_captureFd >= 0) close(m_captureFd);
}

std::string LogCapture::Text() const {
  fflush(stderr);
  std::string text;
  if (m_captureFd < 0) return text;
  off_t end = lseek(m_captureFd, 0, SEEK_END);
  text.resize(static_cast<size_t>(end > 0 ? end : 0));
  if (!text.empty() && pread(m_captureFd, text.data(), text.size(), 0) < 0) text.clear();
  return text;
}

std::vector<std::string> LogCapture::Lines() const {
  std::vector<std::string> lines;
  std::istringstream in(Text());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> LogCapture::Matching(const std::string& fragment) const {
  std::vector<std::string> found;
  for (auto& line : Lines()) {
    if (line.find(fragment) != std::string::npos) found.push_back(line);
  }
  return found;
}

void LogCapture::Clear() {
  fflush(stderr);
  if (m_captureFd >= 0) {
    if (ftruncate(m_captureFd, 0) != 0) return;
    lseek(m_captureFd, 0, SEEK_SET);
  }
}

std::string LogCapture::Body(const std::string& record, std::string* level) {
  // "[date time][t=N][LEVEL]text"
  size_t first = record.find("][t=");
  if (first == std::string::npos) return record;
  size_t levelStart = record.find("][", first + 4);
  if (levelStart == std::string::npos) return record;
  size_t levelEnd = record.find(']', levelStart + 2);
  if (levelEnd == std::string::npos) return record;
  if (level) *level = record.substr(levelStart + 2, levelEnd - levelStart - 2);
  return record.substr(levelEnd + 1);
}

}  // namespace corvane_test
