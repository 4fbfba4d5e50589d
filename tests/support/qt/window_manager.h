// Tests of window-manager behaviour under Xvfb: openbox for the test's own display, and
// xdotool for real input through XTest.
#pragma once

#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtGui/qwindowdefs.h>

#include <functional>

namespace peltrix_test {

// Starts openbox and waits until it manages the screen: a window mapped while openbox is still
// taking over can stay unmapped, and the root names openbox's check window before the take-over
// ends, so this waits for openbox's start-up command, which it runs once it manages the screen.
class WindowManager {
 public:
  WindowManager();
  ~WindowManager();
  // False when openbox is missing or did not take the screen within 30 s.
  bool isReady() const { return ready_; }

 private:
  QTemporaryDir scratch_;
  QProcess process_;
  bool ready_ = false;
};

// Runs xdotool with the arguments, then lets Qt see the events it caused (Qt's reader thread may
// still hand some on afterwards, and what the window manager does about them follows: wait for
// the state they make).
bool xdotool(const QStringList& arguments);

// Asks the window manager to move the window to (x + 10 k, y) at try k until `moved` answers
// true within the time it is given: a move asked while the manager still places a new window can
// be lost in its own placement, and asking again for the same place would change nothing.
bool moveWindowUntil(WId window, int x, int y, const std::function<bool(int timeout_ms)>& moved);
// The same for a resize to (width + 10 k) x height: one asked right after a move can be lost in
// the manager's handling of that move.
bool resizeWindowUntil(WId window, int width, int height, const std::function<bool(int timeout_ms)>& resized);

// Runs one case of this test program again under an X server of its own
// (tests/support/qt/xvfb_run.sh) with the environment variables added, for a screen the
// program's own server does not have; true when it passed, with its output in `output`.
bool passesOnOwnServer(const QString& gtest_filter, const QProcessEnvironment& added, QByteArray* output);

}  // namespace peltrix_test
