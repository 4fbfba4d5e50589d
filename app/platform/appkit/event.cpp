/*
 * Builds the platform's event values from Qt key events or from explicit mouse data, and reports
 * the pointer position. Key events pass through two lookup tables for the key code and a
 * bit-by-bit translation of the modifiers. The pointer position comes from a shared override when
 * one is set, otherwise from the system with y turned to grow upwards. Enter and exit events are
 * built on the mouse constructor and add a tracking number.
 */
#include "app/platform/appkit/event.h"

#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>

#include <unordered_map>

#include "app/platform/foundation/clock.h"

namespace platform {
namespace {

// While this holds a value, mouseLocation() returns it and does not ask the system.
std::optional<Point> g_mouse_override;

const std::unordered_map<int, quint16>& keyTable() {
  static const std::unordered_map<int, quint16> table = {
      {Qt::Key_A, 0},   {Qt::Key_S, 1},   {Qt::Key_D, 2},   {Qt::Key_F, 3},   {Qt::Key_H, 4},
      {Qt::Key_G, 5},   {Qt::Key_Z, 6},   {Qt::Key_X, 7},   {Qt::Key_C, 8},   {Qt::Key_V, 9},
      {Qt::Key_B, 11},  {Qt::Key_Q, 12},  {Qt::Key_W, 13},  {Qt::Key_E, 14},  {Qt::Key_R, 15},
      {Qt::Key_Y, 16},  {Qt::Key_T, 17},  {Qt::Key_1, 18},  {Qt::Key_2, 19},  {Qt::Key_3, 20},
      {Qt::Key_4, 21},  {Qt::Key_6, 22},  {Qt::Key_5, 23},  {Qt::Key_Equal, 24}, {Qt::Key_9, 25},
      {Qt::Key_7, 26},  {Qt::Key_Minus, 27}, {Qt::Key_8, 28}, {Qt::Key_0, 29}, {Qt::Key_BracketRight, 30},
      {Qt::Key_O, 31},  {Qt::Key_U, 32},  {Qt::Key_BracketLeft, 33}, {Qt::Key_I, 34}, {Qt::Key_P, 35},
      {Qt::Key_Return, kVK_Return}, {Qt::Key_L, 37}, {Qt::Key_J, 38}, {Qt::Key_Apostrophe, 39},
      {Qt::Key_K, 40},  {Qt::Key_Semicolon, 41}, {Qt::Key_Backslash, 42}, {Qt::Key_Comma, 43},
      {Qt::Key_Slash, 44}, {Qt::Key_N, 45}, {Qt::Key_M, 46}, {Qt::Key_Period, 47},
      {Qt::Key_Tab, kVK_Tab}, {Qt::Key_Backtab, kVK_Tab}, {Qt::Key_Space, kVK_Space},
      {Qt::Key_QuoteLeft, 50}, {Qt::Key_Backspace, kVK_Delete}, {Qt::Key_Escape, kVK_Escape},
      {Qt::Key_Enter, kVK_Return}, {Qt::Key_Delete, kVK_ForwardDelete}, {Qt::Key_Home, kVK_Home},
      {Qt::Key_End, kVK_End}, {Qt::Key_PageUp, kVK_PageUp}, {Qt::Key_PageDown, kVK_PageDown},
      {Qt::Key_Left, kVK_LeftArrow}, {Qt::Key_Right, kVK_RightArrow}, {Qt::Key_Down, kVK_DownArrow},
      {Qt::Key_Up, kVK_UpArrow}, {Qt::Key_F1, 122}, {Qt::Key_F2, 120}, {Qt::Key_F3, 99},
      {Qt::Key_F4, 118}, {Qt::Key_F5, 96}, {Qt::Key_F6, 97}, {Qt::Key_F7, 98}, {Qt::Key_F8, 100},
      {Qt::Key_F9, 101}, {Qt::Key_F10, 109}, {Qt::Key_F11, 103}, {Qt::Key_F12, 111},
  };
  return table;
}

const std::unordered_map<int, quint16>& keypadTable() {
  static const std::unordered_map<int, quint16> table = {
      {Qt::Key_Enter, kVK_ANSI_KeypadEnter}, {Qt::Key_Return, kVK_ANSI_KeypadEnter},
      {Qt::Key_0, 82}, {Qt::Key_1, 83}, {Qt::Key_2, 84}, {Qt::Key_3, 85}, {Qt::Key_4, 86},
      {Qt::Key_5, 87}, {Qt::Key_6, 88}, {Qt::Key_7, 89}, {Qt::Key_8, 91}, {Qt::Key_9, 92},
      {Qt::Key_Period, 65}, {Qt::Key_Asterisk, 67}, {Qt::Key_Plus, 69}, {Qt::Key_Minus, 78},
      {Qt::Key_Slash, 75}, {Qt::Key_Equal, 81},
  };
  return table;
}

}  // namespace

quint16 macKeyCodeForQtKey(int qt_key, bool keypad) {
  if (keypad) {
    auto found = keypadTable().find(qt_key);
    // A key missing from the keypad table falls through to the main one. Key_1 gives 83 on the
    // keypad and 18 elsewhere, while a keypad arrow gets the ordinary arrow code.
    if (found != keypadTable().end()) return found->second;
  }
  auto found = keyTable().find(qt_key);
  // Unknown keys cannot be reported as 0, because that is the code of the A key.
  return found != keyTable().end() ? found->second : 0xFFFF;
}

quint64 modifierFlagsForQt(Qt::KeyboardModifiers m) {
  // Each modifier adds its own bit, so combinations carry over; Qt modifiers not listed here are
  // dropped.
  quint64 flags = 0;
  if (m & Qt::ShiftModifier) flags |= kShiftKeyMask;
  if (m & Qt::ControlModifier) flags |= kControlKeyMask;
  if (m & Qt::AltModifier) flags |= kAlternateKeyMask;
  if (m & Qt::MetaModifier) flags |= kCommandKeyMask;
  if (m & Qt::KeypadModifier) flags |= kNumericPadKeyMask;
  return flags;
}

Point Event::mouseLocation() {
  if (g_mouse_override) return *g_mouse_override;
  const QPoint p = QCursor::pos();
  const QScreen* primary = QGuiApplication::primaryScreen();
  const double height = primary != nullptr ? primary->geometry().height() : 0;
  // Qt counts y down from the top of the primary screen, this function up from its bottom: on a
  // screen 1080 high, Qt's 100 becomes 980. With no screen the height is 0 and y is just negated.
  return Point{static_cast<double>(p.x()), height - p.y()};
}

void Event::setMouseLocationOverride(std::optional<Point> location) { g_mouse_override = location; }

Event::MouseLocationHold::MouseLocationHold() {
  // An override already in place is kept and holds_ stays false, so with nested holds only the
  // outermost one, which froze the position, releases it.
  if (g_mouse_override) return;
  g_mouse_override = mouseLocation();
  holds_ = true;
}

Event::MouseLocationHold::~MouseLocationHold() {
  if (holds_) g_mouse_override.reset();
}

Event Event::fromKey(const QKeyEvent& key, bool down, Window* window) {
  Event e;
  e.type = down ? EventType::KeyDown : EventType::KeyUp;
  e.keyCode = macKeyCodeForQtKey(key.key(), key.modifiers() & Qt::KeypadModifier);
  e.modifierFlags = modifierFlagsForQt(key.modifiers());
  e.characters = key.text();
  e.charactersIgnoringModifiers = key.text();
  e.isARepeat = key.isAutoRepeat();
  // The time is taken when the event is converted, not from the Qt event; mouse events get theirs
  // from the caller.
  e.timestamp = Clock::steadySeconds();
  e.window = window;
  return e;
}

}  // namespace platform

namespace platform {

Event Event::mouseEventWithType(EventType type, const Point& location, quint64 modifierFlags, double timestamp,
                                Window* window, qint64 eventNumber, qint64 clickCount, double pressure) {
  Event e;
  e.type = type;
  e.locationInWindow = location;
  e.modifierFlags = modifierFlags;
  e.timestamp = timestamp;
  e.window = window;
  e.eventNumber = eventNumber;
  e.clickCount = clickCount;
  e.pressure = pressure;
  // Right-button types give 1 and other-button types 2. Everything else gives 0, which covers the
  // left button as well as types without a button, so the type has to be read along with the
  // number.
  e.buttonNumber = (type == EventType::RightMouseDown || type == EventType::RightMouseUp ||
                    type == EventType::RightMouseDragged)
                       ? 1
                       : (type == EventType::OtherMouseDown || type == EventType::OtherMouseUp ||
                          type == EventType::OtherMouseDragged)
                             ? 2
                             : 0;
  return e;
}

Event Event::enterExitEventWithType(EventType type, const Point& location, quint64 modifierFlags, double timestamp,
                                    Window* window, qint64 eventNumber, qint64 trackingNumber) {
  // Click count and pressure are passed as 0, as crossing a boundary involves neither.
  Event e = mouseEventWithType(type, location, modifierFlags, timestamp, window, eventNumber, 0, 0);
  // The tracking number travels in userData as a qint64, so a reader has to take it out of the
  // QVariant as that type.
  e.userData = QVariant::fromValue(trackingNumber);
  return e;
}

}  // namespace platform
