/*
 * Turns raw XInput2 events from a private X connection into Event objects for a sink, and posts or
 * queries session input over another connection, which the tap opens at first use. A socket
 * notifier starts drain, which empties Xlib's queue, translates each raw event, asks boundForUs
 * whether it belongs to our windows and passes the others on. The left-button flag and the
 * held-button count are built up from the order of events, so presses and releases must be
 * processed in sequence. Callers reach the tap through shared(), which prefers an installed
 * replacement.
 */
#include "app/platform/appkit/x11_input.h"

#include <QtCore/QSocketNotifier>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>

#include "app/platform/foundation/clock.h"

// After Qt: Xlib's macros (None, Bool, KeyPress, ...) must not reach Qt's headers.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/scrnsaver.h>
#include <X11/keysym.h>

namespace platform {

namespace {

bool onXcb() { return QGuiApplication::instance() != nullptr && QGuiApplication::platformName() == "xcb"; }

// Each call makes a new connection that the caller has to close.
Display* openDisplay() { return onXcb() ? XOpenDisplay(nullptr) : nullptr; }

quint64 g_events_read = 0;

}  // namespace

// ---- global input ------------------------------------------------------------------------------

std::unique_ptr<X11GlobalInput> X11GlobalInput::open(Sink sink) {
  Display* display = openDisplay();
  if (display == nullptr) return nullptr;
  int opcode = 0, first_event = 0, first_error = 0;
  int major = 2, minor = 2;
  if (!XQueryExtension(display, "XInputExtension", &opcode, &first_event, &first_error) ||
      XIQueryVersion(display, &major, &minor) != Success) {
    XCloseDisplay(display);
    return nullptr;
  }
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawMotion);
  XISetMask(bits, XI_RawButtonPress);
  XISetMask(bits, XI_RawButtonRelease);
  XISetMask(bits, XI_RawKeyPress);
  XISetMask(bits, XI_RawKeyRelease);
  XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
  XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
  // The notifier only wakes drain when the server sends something, so the selection must not stay
  // in Xlib's output buffer.
  XFlush(display);
  return std::unique_ptr<X11GlobalInput>(new X11GlobalInput(display, opcode, std::move(sink)));
}

X11GlobalInput::X11GlobalInput(_XDisplay* display, int opcode, Sink sink)
    : display_(display), opcode_(opcode), sink_(std::move(sink)) {
  notifier_ = new QSocketNotifier(ConnectionNumber(display_), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { drain(); });
}

X11GlobalInput::~X11GlobalInput() {
  // The notifier watches the connection's descriptor, so it goes before XCloseDisplay closes it;
  // left to QObject's child cleanup it would go after.
  delete notifier_;
  XCloseDisplay(display_);
}

quint64 X11GlobalInput::eventsRead() { return g_events_read; }

// Keeps state between calls: it must see each raw event once and in order, or the held count
// drifts.
bool X11GlobalInput::boundForUs(int raw_type) {
  switch (raw_type) {
    case XI_RawButtonPress:
      // A press decides for itself, its drags and its release (the implicit grab).
      if (buttons_held_++ == 0) press_ours_ = QGuiApplication::topLevelAt(QCursor::pos()) != nullptr;
      return press_ours_;
    case XI_RawButtonRelease: {
      if (buttons_held_ == 0) {
        // Its press came before this source listened (a control opens it in its press handler):
        // ours while Qt holds a press of one of our windows, or over one of them.
        return QGuiApplication::mouseButtons() != Qt::NoButton || QGuiApplication::topLevelAt(QCursor::pos()) != nullptr;
      }
      const bool ours = press_ours_;
      if (--buttons_held_ == 0) press_ours_ = false;
      return ours;
    }
    case XI_RawMotion:
      // A drag begun over another application's window is still reported while it crosses ours.
      return buttons_held_ > 0 ? press_ours_ : QGuiApplication::topLevelAt(QCursor::pos()) != nullptr;
    default:
      // Keys go to the focused client: ours while we are active.
      return QGuiApplication::applicationState() == Qt::ApplicationActive;
  }
}

void X11GlobalInput::drain() {
  // XNextEvent blocks on an empty queue, hence the XPending test. One wake-up may stand for many
  // events, so the loop runs until none is left.
  while (XPending(display_) > 0) {
    XEvent xe;
    XNextEvent(display_, &xe);
    XGenericEventCookie* cookie = &xe.xcookie;
    if (cookie->type != GenericEvent || cookie->extension != opcode_ || !XGetEventData(display_, cookie)) continue;
    const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
    Event e;
    const int button = raw->detail;
    switch (cookie->evtype) {
      case XI_RawMotion:
        // Only the left button makes a drag; motion with just the right or middle one held stays
        // MouseMoved.
        e.type = left_down_ ? EventType::LeftMouseDragged : EventType::MouseMoved;
        break;
      case XI_RawButtonPress:
      case XI_RawButtonRelease: {
        const bool down = cookie->evtype == XI_RawButtonPress;
        if (button >= 4 && button <= 7) {
          // The wheel's clicks: one scroll event per press.
          e.type = down ? EventType::ScrollWheel : EventType::Invalid;
        } else if (button == 1) {
          left_down_ = down;
          e.type = down ? EventType::LeftMouseDown : EventType::LeftMouseUp;
        } else if (button == 3) {
          e.type = down ? EventType::RightMouseDown : EventType::RightMouseUp;
        } else {
          e.type = down ? EventType::OtherMouseDown : EventType::OtherMouseUp;
        }
        // X counts left, middle, right as 1, 2, 3, while Event has left 0, right 1, middle 2.
        // Higher buttons shift down by one: 8 becomes 7, and wheel buttons 4 to 7 become 3 to 6.
        e.buttonNumber = button == 1 ? 0 : button == 3 ? 1 : button == 2 ? 2 : button - 1;
        break;
      }
      case XI_RawKeyPress:
        e.type = EventType::KeyDown;
        break;
      case XI_RawKeyRelease:
        e.type = EventType::KeyUp;
        break;
      default:
        break;
    }
    const int raw_type = cookie->evtype;
    // Frees what raw points to, so nothing below may read raw; button and raw_type were copied out
    // before.
    XFreeEventData(display_, cookie);
    ++g_events_read;
    // Every press and release counts towards the held buttons, wheel clicks too.
    const bool ours = boundForUs(raw_type);
    // A wheel release is dropped only here, after boundForUs has counted it down; skipping it
    // earlier would leave a button held for good.
    if (e.type == EventType::Invalid || ours) continue;
    e.locationInWindow = Event::mouseLocation();
    e.timestamp = Clock::steadySeconds();
    // The sink runs inside the loop, which goes on using display_, so this object has to outlive
    // the call.
    sink_(e);
  }
}

// ---- session event tap -------------------------------------------------------------------------

namespace {

class X11EventTap : public SessionEventTap {
 public:
  ~X11EventTap() override {
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  std::optional<Point> pointerLocation() override {
    Display* d = display();
    if (d == nullptr) return std::nullopt;
    ::Window root = 0, child = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned int buttons = 0;
    // XQueryPointer gives False when the pointer is on another screen than this root window.
    if (!XQueryPointer(d, DefaultRootWindow(d), &root, &child, &x, &y, &wx, &wy, &buttons)) return std::nullopt;
    return Point{static_cast<double>(x), static_cast<double>(y)};
  }

  bool postMouseMoved(const Point& location) override {
    Display* d = display();
    if (d == nullptr || !xtest_) return false;
    // X11 places the pointer on whole pixels.
    XTestFakeMotionEvent(d, -1, static_cast<int>(location.x), static_cast<int>(location.y), CurrentTime);
    // Waits until the server has processed the request, so the pointer has been moved by the time
    // true is returned; False keeps queued events.
    XSync(d, False);
    return true;
  }

  bool postKey(quint16 key_code, bool down) override {
    Display* d = display();
    if (d == nullptr || !xtest_ || key_code != kVK_Escape) return false;
    const ::KeyCode code = XKeysymToKeycode(d, XK_Escape);
    // Zero means that no key of the current keyboard mapping carries Escape.
    if (code == 0) return false;
    XTestFakeKeyEvent(d, code, down ? True : False, CurrentTime);
    XSync(d, False);
    return true;
  }

  bool screenSaverIsActive() override {
    Display* d = display();
    int event_base = 0, error_base = 0;
    if (d == nullptr || !XScreenSaverQueryExtension(d, &event_base, &error_base)) return false;
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (info == nullptr) return false;
    // A saver that is off or disabled counts as not active, and so does a failed query.
    const bool on = XScreenSaverQueryInfo(d, DefaultRootWindow(d), info) != 0 && info->state == ScreenSaverOn;
    XFree(info);
    return on;
  }

 private:
  Display* display() {
    // The first call settles the outcome for the tap's lifetime: a failed open is not tried again,
    // so the application object must exist by then.
    if (display_ == nullptr && !tried_) {
      tried_ = true;
      display_ = openDisplay();
      int event_base = 0, error_base = 0, major = 0, minor = 0;
      xtest_ = display_ != nullptr && XTestQueryExtension(display_, &event_base, &error_base, &major, &minor);
    }
    return display_;
  }
  Display* display_ = nullptr;
  bool tried_ = false;
  bool xtest_ = false;
};

SessionEventTap* g_tap = nullptr;

}  // namespace

SessionEventTap& SessionEventTap::shared() {
  // Constructing it opens no connection, so a process that only uses a replacement never touches
  // the display through it.
  static X11EventTap x11;
  return g_tap != nullptr ? *g_tap : x11;
}

void SessionEventTap::setShared(SessionEventTap* tap) { g_tap = tap; }

}  // namespace platform
