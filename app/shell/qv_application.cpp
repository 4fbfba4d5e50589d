#include "app/shell/qv_application.h"

#include <exception>

#include "app/shell/yw_uncaught_exception_handler.h"

bool QVApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    // std::terminate runs the installed handler with this exception as the current one.
    std::terminate();
  }
}
