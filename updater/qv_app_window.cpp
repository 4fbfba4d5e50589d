/*
 * Sets up the updater's window on top of the base class and drops the delegate before the base
 * class is torn down.
 */
#include "updater/qv_app_window.h"

#include "app/platform/foundation/log.h"

QVAppWindow::~QVAppWindow() {
  setDelegate(nullptr);
  platform::log(QStringLiteral("%1 is delloc").arg(className()));
}

void QVAppWindow::initWithContentRect(const platform::Rect& content, quint64 style_mask) {
  platform::Window::initWithContentRect(content, style_mask);
  initial_frame_ = content;
  setHasShadow(true);
  setMovableByWindowBackground(true);
}
