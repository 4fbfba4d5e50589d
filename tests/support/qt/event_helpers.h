// Helpers for driving the application's event loop in tests, bounded in count and time.
#pragma once

#include "tests/support/qt/qt_printers.h"

#include <functional>

namespace peltrix_test {

// Delivers every event posted so far on this thread, and those they post in turn (bounded).
void drainEvents();
// Processes events until `done` answers true; false when `timeout_ms` of real time passed first.
// For work on other threads only; the main thread's own timelines use the fake clock.
bool spinUntil(const std::function<bool()>& done, int timeout_ms = 10000);

}  // namespace peltrix_test
