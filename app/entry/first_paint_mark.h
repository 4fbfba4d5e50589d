// A start-up measurement's mark: when the environment names a file in PELTRIX_FIRST_PAINT_MARK,
// the window's first picture (its own paint event or a view's in it) writes the monotonic clock
// (CLOCK_MONOTONIC, ns, as text) there, once, on the event-loop turn after that picture. Without
// the variable nothing is installed. Main thread, after the QApplication exists.
#pragma once

class QWidget;

namespace peltrix_entry {

void markFirstPaint(QWidget* window);

}  // namespace peltrix_entry
