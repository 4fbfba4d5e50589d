/*
 * Sends each line to the installed sink or to standard error, under one lock.
 */
#include "app/platform/foundation/log.h"

#include <cstdio>
#include <mutex>

namespace platform {
namespace {
std::mutex g_lock;
std::function<void(const QString&)>& sink() {
  static std::function<void(const QString&)> s;
  return s;
}
}  // namespace

void log(const QString& line) {
  // Held while the sink runs, so a sink must not call log or setLogSink: the mutex is not
  // recursive.
  std::lock_guard<std::mutex> hold(g_lock);
  if (sink()) {
    sink()(line);
    return;
  }
  const QByteArray bytes = line.toUtf8();
  std::fprintf(stderr, "%s\n", bytes.constData());
}

void setLogSink(std::function<void(const QString&)> s) {
  std::lock_guard<std::mutex> hold(g_lock);
  sink() = std::move(s);
}

}  // namespace platform
