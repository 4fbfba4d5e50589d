// platform::Event and platform::Responder: AppKit's event record and responder chain.
// Events carry AppKit's type numbers, the location in Cocoa window space (origin at the bottom
// left of the content), AppKit modifier bits and macOS virtual key codes. Handlers take
// `const Event*`, which may be null: callers send nil events. The default handlers pass the
// event to nextResponder(): the superview, then the window, then nobody. Main thread only.
#pragma once

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>

#include "app/platform/foundation/geometry.h"

class QKeyEvent;

namespace platform {

class Window;
class View;
class TrackingArea;

enum class EventType : int {
  Invalid = 0,
  LeftMouseDown = 1,
  LeftMouseUp = 2,
  RightMouseDown = 3,
  RightMouseUp = 4,
  MouseMoved = 5,
  LeftMouseDragged = 6,
  RightMouseDragged = 7,
  MouseEntered = 8,
  MouseExited = 9,
  KeyDown = 10,
  KeyUp = 11,
  FlagsChanged = 12,
  ScrollWheel = 22,
  OtherMouseDown = 25,
  OtherMouseUp = 26,
  OtherMouseDragged = 27,
};

// The mask bit of a type (NSEventMaskFromType): 1 << type; the left-button release is 4.
constexpr quint64 eventMaskFromType(EventType t) { return quint64{1} << static_cast<int>(t); }
inline constexpr quint64 kEventMaskAny = ~quint64{0};

enum ModifierFlag : quint64 {
  kCapsLockKeyMask = 0x10000,
  kShiftKeyMask = 0x20000,
  kControlKeyMask = 0x40000,
  kAlternateKeyMask = 0x80000,  // Option
  kCommandKeyMask = 0x100000,
  kNumericPadKeyMask = 0x200000,
  kFunctionKeyMask = 0x800000,
};

// macOS virtual key codes of the keys the application reads.
enum KeyCode : quint16 {
  kVK_Return = 36,
  kVK_Tab = 48,
  kVK_Space = 49,
  kVK_Delete = 51,
  kVK_Escape = 53,
  kVK_ANSI_KeypadEnter = 76,
  kVK_ForwardDelete = 117,
  kVK_Home = 115,
  kVK_PageUp = 116,
  kVK_End = 119,
  kVK_PageDown = 121,
  kVK_LeftArrow = 123,
  kVK_RightArrow = 124,
  kVK_DownArrow = 125,
  kVK_UpArrow = 126,
};

// The macOS key code of a Qt key (Qt::Key with the keypad flag for keypad keys); 0xFFFF for a
// key without one.
quint16 macKeyCodeForQtKey(int qt_key, bool keypad);
// AppKit's modifier bits for Qt's modifiers: Shift, Control (Ctrl), Option (Alt), Command
// (Meta, the Super key) and the keypad.
quint64 modifierFlagsForQt(Qt::KeyboardModifiers modifiers);

class Event {
 public:
  EventType type = EventType::Invalid;
  Point locationInWindow;
  quint64 modifierFlags = 0;
  quint16 keyCode = 0;
  QString characters;
  QString charactersIgnoringModifiers;
  bool isARepeat = false;
  qint64 clickCount = 0;
  qint64 buttonNumber = 0;
  double deltaX = 0;
  double deltaY = 0;
  double timestamp = 0;  // platform::Clock steady seconds
  Window* window = nullptr;
  TrackingArea* trackingArea = nullptr;  // entered and exited events
  QVariant userData;                     // of the tracking area
  // Not AppKit's: the view Qt delivered the event to (or the tracking area's owner), where the
  // window's standard dispatch (Window::sendEvent) sends it; nullptr sends it to the window.
  View* hitView = nullptr;

  // The pointer in Cocoa screen space (NSEvent's mouseLocation), through the cursor seam.
  static Point mouseLocation();
  // Tests replace the pointer's position; nullopt reads the real cursor again.
  static void setMouseLocationOverride(std::optional<Point> location);
  // While one lives, mouseLocation answers the place it read when it began: a step that asks
  // many times (a table's layout, a scroll step's rows) asks the window server once. Within a
  // hold, or with a test's override, it changes nothing. Main thread only.
  class MouseLocationHold {
   public:
    MouseLocationHold();
    ~MouseLocationHold();
    MouseLocationHold(const MouseLocationHold&) = delete;
    MouseLocationHold& operator=(const MouseLocationHold&) = delete;

   private:
    bool holds_ = false;
  };
  // A key event from Qt.
  static Event fromKey(const QKeyEvent& key, bool down, Window* window);
  // mouseEventWithType:location:modifierFlags:timestamp:windowNumber:context:eventNumber:
  // clickCount:pressure: — a synthetic mouse event (the window stands for the window number).
  static Event mouseEventWithType(EventType type, const Point& location, quint64 modifierFlags, double timestamp,
                                  Window* window, qint64 eventNumber, qint64 clickCount, double pressure);
  // enterExitEventWithType:… — a synthetic entered or exited event.
  static Event enterExitEventWithType(EventType type, const Point& location, quint64 modifierFlags, double timestamp,
                                      Window* window, qint64 eventNumber, qint64 trackingNumber);
  qint64 eventNumber = 0;
  double pressure = 0;
};

class Responder {
 public:
  virtual ~Responder() = default;
  virtual Responder* nextResponder() const { return nullptr; }
  virtual bool acceptsFirstResponder() const { return false; }
  virtual bool becomeFirstResponder() { return true; }
  virtual bool resignFirstResponder() { return true; }

  virtual void mouseDown(const Event* e) { if (Responder* n = nextResponder()) n->mouseDown(e); }
  virtual void mouseUp(const Event* e) { if (Responder* n = nextResponder()) n->mouseUp(e); }
  virtual void mouseDragged(const Event* e) { if (Responder* n = nextResponder()) n->mouseDragged(e); }
  virtual void rightMouseDragged(const Event* e) { if (Responder* n = nextResponder()) n->rightMouseDragged(e); }
  virtual void otherMouseDragged(const Event* e) { if (Responder* n = nextResponder()) n->otherMouseDragged(e); }
  virtual void mouseMoved(const Event* e) { if (Responder* n = nextResponder()) n->mouseMoved(e); }
  virtual void mouseEntered(const Event* e) { if (Responder* n = nextResponder()) n->mouseEntered(e); }
  virtual void mouseExited(const Event* e) { if (Responder* n = nextResponder()) n->mouseExited(e); }
  virtual void rightMouseDown(const Event* e) { if (Responder* n = nextResponder()) n->rightMouseDown(e); }
  virtual void rightMouseUp(const Event* e) { if (Responder* n = nextResponder()) n->rightMouseUp(e); }
  virtual void otherMouseDown(const Event* e) { if (Responder* n = nextResponder()) n->otherMouseDown(e); }
  virtual void otherMouseUp(const Event* e) { if (Responder* n = nextResponder()) n->otherMouseUp(e); }
  virtual void scrollWheel(const Event* e) { if (Responder* n = nextResponder()) n->scrollWheel(e); }
  virtual void keyDown(const Event* e) { if (Responder* n = nextResponder()) n->keyDown(e); }
  virtual void keyUp(const Event* e) { if (Responder* n = nextResponder()) n->keyUp(e); }
  virtual void flagsChanged(const Event* e) { if (Responder* n = nextResponder()) n->flagsChanged(e); }
};

}  // namespace platform
