// LogLines: while alive, the platform log's lines are kept here instead of going to standard
// error. One at a time; any thread may log.
#pragma once

#include <QtCore/QStringList>

#include <mutex>

#include "app/platform/foundation/log.h"

namespace peltrix_test {

class LogLines {
 public:
  LogLines() {
    platform::setLogSink([this](const QString& line) {
      std::lock_guard<std::mutex> hold(lock_);
      lines_ << line;
    });
  }
  ~LogLines() { platform::setLogSink(nullptr); }
  QStringList lines() const {
    std::lock_guard<std::mutex> hold(lock_);
    return lines_;
  }
  int count(const QString& line) const { return lines().count(line); }

 private:
  mutable std::mutex lock_;
  QStringList lines_;
};

}  // namespace peltrix_test
