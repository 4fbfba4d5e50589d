/*
 * Keeps one address behind a mutex, so threads can set and read it.
 */
#include "app/util/launch_help_address.h"

#include <mutex>

namespace {
std::mutex& lock() {
  static std::mutex mutex;
  return mutex;
}
QString& stored() {
  static QString address;
  return address;
}
}  // namespace

void LaunchHelpAddress::set(const QString& address) {
  const std::lock_guard<std::mutex> hold(lock());
  stored() = address;
}

QString LaunchHelpAddress::get() {
  const std::lock_guard<std::mutex> hold(lock());
  // The copy is made before the lock is released.
  return stored();
}
