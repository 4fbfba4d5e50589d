// QVQuitShortcut: the keyboard's quit, Ctrl-Q, pressed in any
// of the program's windows. It runs the same quit decision a quit from a menu runs: in a meeting
// that is the meeting window's close handling (the leave panel), otherwise the program ends. A
// key held down repeats nothing, and while a modal window (an alert, the leave panel) is up the
// key is left to it. The filter swallows the key it acts on.
//
// Main thread: installed on the application, which owns it.
#pragma once

#include <QtCore/QObject>

#include <functional>

class QVQuitShortcut : public QObject {
  Q_OBJECT
 public:
  QVQuitShortcut(QObject* parent, std::function<void()> quit);
  // Installs a new filter on the application (its parent and owner).
  static QVQuitShortcut* install(std::function<void()> quit);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void()> quit_;
};
