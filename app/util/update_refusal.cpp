#include "app/util/update_refusal.h"

#include <QtCore/QtGlobal>

#include <mutex>

namespace {
std::mutex& refusalLock() {
  static std::mutex mutex;
  return mutex;
}
QString& storedUrl() {
  static QString url;
  return url;
}
QString& storedReason() {
  static QString reason;
  return reason;
}
}  // namespace

void UpdateRefusal::takeFromEnvironment() {
  const std::lock_guard<std::mutex> hold(refusalLock());
  storedUrl() = qEnvironmentVariable(kUrlVariable);
  storedReason() = qEnvironmentVariable(kReasonVariable);
  // A reason alone still tells the user; an address alone tells nothing.
  if (storedReason().isEmpty() && !storedUrl().isEmpty()) storedReason() = QStringLiteral("更新未完成");
  qunsetenv(kUrlVariable);
  qunsetenv(kReasonVariable);
}

QString UpdateRefusal::url() {
  const std::lock_guard<std::mutex> hold(refusalLock());
  return storedUrl();
}

QString UpdateRefusal::reason() {
  const std::lock_guard<std::mutex> hold(refusalLock());
  return storedReason();
}
