/*
 * Holds one unowned pointer to the hooks in force; installed() falls back to a static default
 * object while it is null, so callers always get a reference.
 */
#include "app/attendees/rows/attendee_window_hooks.h"

#include "app/platform/appkit/menu.h"

namespace {

QVAttendeeWindowHooks* g_hooks = nullptr;

}  // namespace

QVAttendeeWindowHooks& QVAttendeeWindowHooks::installed() {
  static QVAttendeeWindowHooks defaults;
  return g_hooks != nullptr ? *g_hooks : defaults;
}

void QVAttendeeWindowHooks::install(QVAttendeeWindowHooks* hooks) { g_hooks = hooks; }

std::unique_ptr<platform::Menu> QVAttendeeWindowHooks::menuMoresUser(int64_t, int64_t) { return nullptr; }
