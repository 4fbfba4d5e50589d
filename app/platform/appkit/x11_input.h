// X11 input of the whole session: the global event monitors' source and the session event tap.
//
// X11GlobalInput reads XInput2 raw motion, button and key events selected on the root window of
// a display connection of its own. Raw events carry no target, so, as a global monitor sees only
// input bound for other applications, it leaves out what our windows get (the local monitors see
// that): pointer events over one of our windows, with the drags and release of a press that began
// there, and key events while we are active. The release of a press made before the source
// opened is ours while Qt holds a press of our windows or the pointer is over one of them: the
// two connections' events come in either order. Motion while the left button is held is a
// left-mouse drag; raw key events carry no virtual key code (0).
//
// SessionEventTap posts synthetic input (XTest) and reads the pointer and the screen saver's
// state (XScreenSaverQueryInfo). Points are in the root window's space, origin at the top left,
// as the session's event tap counts them. The X11 tap works only under the xcb platform (never
// on the offscreen one, which must not move a real pointer); elsewhere every call answers
// failure. Tests replace the shared tap.
//
// Main thread.
#pragma once

#include <QtCore/QObject>

#include <functional>
#include <memory>
#include <optional>

#include "app/platform/appkit/event.h"
#include "app/platform/foundation/geometry.h"

class QSocketNotifier;
struct _XDisplay;

namespace platform {

class X11GlobalInput : public QObject {
  Q_OBJECT
 public:
  using Sink = std::function<void(const Event&)>;
  // nullptr without the xcb platform, a display or XInput 2.2.
  static std::unique_ptr<X11GlobalInput> open(Sink sink);
  ~X11GlobalInput() override;
  // Raw events read so far by every source of the process, whoever they were for (tests wait
  // on it to know that what the server sent before has been read).
  static quint64 eventsRead();

 private:
  X11GlobalInput(_XDisplay* display, int opcode, Sink sink);
  void drain();
  bool boundForUs(int raw_type);

  _XDisplay* display_;
  int opcode_;
  Sink sink_;
  QSocketNotifier* notifier_ = nullptr;
  bool left_down_ = false;
  int buttons_held_ = 0;
  bool press_ours_ = false;
};

class SessionEventTap {
 public:
  virtual ~SessionEventTap() = default;
  // The installed tap: a test's, else the X11 one.
  static SessionEventTap& shared();
  // nullptr restores the X11 tap; the caller keeps the replacement alive while installed.
  static void setShared(SessionEventTap* tap);

  virtual std::optional<Point> pointerLocation() = 0;
  // False when the event could not be made or posted.
  virtual bool postMouseMoved(const Point& location) = 0;
  // A macOS virtual key code; the X11 tap knows Escape only.
  virtual bool postKey(quint16 key_code, bool down) = 0;
  virtual bool screenSaverIsActive() = 0;
};

}  // namespace platform
