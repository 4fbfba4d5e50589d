// Helpers for driving the application's event loop in tests, bounded in count and time.
#pragma once

#include "tests/support/qt/qt_printers.h"

#include <functional>

#include "tests/support/spin_until.h"

namespace peltrix_test {

// Delivers every event posted so far on this thread, and those they post in turn (bounded).
void drainEvents();
// Processes events until `done` answers true: corvane_test::spinUntil (tests/support/spin_until.h)
// with this thread's event loop as its step; false when `timeout_ms` of real time passed first.
// For work on other threads, processes and the window system; the main thread's own timelines
// use the fake clock.
bool spinUntil(const std::function<bool()>& done,
               int timeout_ms = static_cast<int>(corvane_test::kSpinDeadline.count()));

}  // namespace peltrix_test
