#include "app/util/update_refusal.h"

#include <QtCore/QtGlobal>

#include <mutex>

#include "app/util/product_version.h"
#include "app/util/version_range.h"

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

void UpdateRefusal::takeFromEnvironment() { takeFromEnvironment(ProductVersion::current()); }

void UpdateRefusal::takeFromEnvironment(const QString& running_version) {
  const std::lock_guard<std::mutex> hold(refusalLock());
  storedUrl() = qEnvironmentVariable(kUrlVariable);
  storedReason() = qEnvironmentVariable(kReasonVariable);
  // A reason alone still tells the user; an address alone tells nothing.
  if (storedReason().isEmpty() && !storedUrl().isEmpty()) storedReason() = QStringLiteral("更新未完成");
  // Installed, yet still not a version the site takes: as good as refused, or the launch would
  // ask for the same update again, and again.
  const QString installed = qEnvironmentVariable(kInstalledUrlVariable);
  const std::optional<VersionRange> range = VersionRange::parse(qEnvironmentVariable(kInstalledRangeVariable));
  if (storedUrl().isEmpty() && !installed.isEmpty() && range.has_value() && !range->contains(running_version)) {
    storedUrl() = installed;
    storedReason() = QStringLiteral("更新后的版本 %1 仍不在要求的版本 %2 之内").arg(running_version, range->text());
  }
  for (const char* name : {kUrlVariable, kReasonVariable, kInstalledUrlVariable, kInstalledRangeVariable}) qunsetenv(name);
}

QString UpdateRefusal::url() {
  const std::lock_guard<std::mutex> hold(refusalLock());
  return storedUrl();
}

QString UpdateRefusal::reason() {
  const std::lock_guard<std::mutex> hold(refusalLock());
  return storedReason();
}
