/*
 * Filters the key presses of the whole application and runs the given callback on Ctrl-Q,
 * swallowing the event.
 */
#include "app/startup/quit_shortcut.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>

#include "app/platform/appkit/application.h"

QVQuitShortcut::QVQuitShortcut(QObject* parent, std::function<void()> quit) : QObject(parent), quit_(std::move(quit)) {}

QVQuitShortcut* QVQuitShortcut::install(std::function<void()> quit) {
  auto* filter = new QVQuitShortcut(qApp, std::move(quit));
  qApp->installEventFilter(filter);
  return filter;
}

bool QVQuitShortcut::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  // Ctrl-Q itself: the platform's quit sequence is not bound under every desktop theme.
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
  // The comparison is exact once the keypad flag is removed, so Ctrl-Shift-Q passes through
  // untouched.
  if (key->key() != Qt::Key_Q || modifiers != Qt::ControlModifier) return QObject::eventFilter(watched, event);
  // Repeats are swallowed before the modal test, so holding the keys neither quits twice nor sends
  // repeats to a modal window that the first press opened.
  if (key->isAutoRepeat()) return true;
  if (platform::Application::shared()->modalWindow() != nullptr) return QObject::eventFilter(watched, event);
  if (quit_) quit_();
  return true;
}
