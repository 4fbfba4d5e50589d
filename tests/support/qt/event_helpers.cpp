#include "tests/support/qt/event_helpers.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>

namespace peltrix_test {

void drainEvents() {
  for (int i = 0; i < 20; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}

bool spinUntil(const std::function<bool()>& done, int timeout_ms) {
  return corvane_test::spinUntil(std::chrono::milliseconds(timeout_ms), done, [] {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
  });
}

}  // namespace peltrix_test
