// QVEventWindow: the application's window class, registered as "QVEventWindow" and made by class
// name through the standard initialisers. On creation it remembers its content rectangle, has a
// shadow and moves by its background; it can always become key and main. Before the standard
// dispatch it offers mouse events to an optional mouse controller and, once handleKeyEvents has
// been called, key events to a key controller; an answer YES keeps the event from the dispatch.
// Key events reaching the window go to its delegate when the user default "handleKeyEvents" and
// the window's switch are both on. A full-screen delegate hears of a toggle before it starts; an
// idle cursor over the window hides after 2 s while willHideMouse is on; a close delegate is told
// once. No key code or modifier is examined here. The four references are weak.
// Main thread only.
#pragma once

#include <QtCore/QVariant>

#include <optional>

#include "app/platform/appkit/window.h"
#include "app/platform/foundation/weak_ref.h"

// The four protocols: every message is optional, and a missing one is an event not handled.
class QVFullScreenWindowDelegate {
 public:
  virtual ~QVFullScreenWindowDelegate() = default;
  // toggleFullScreen:window: — false when not implemented.
  virtual bool toggleFullScreen(QObject* sender, platform::Window* window) {
    (void)sender;
    (void)window;
    return false;
  }
};

class QVMeetingWindowCloseDelegate {
 public:
  virtual ~QVMeetingWindowCloseDelegate() = default;
  // willCloseWindow: — false when not implemented.
  virtual bool willCloseWindow(platform::Window* window) {
    (void)window;
    return false;
  }
};

// Each answers true when it consumed the event; nullopt when not implemented.
class QVMeetingWindowKeyEventDelegate {
 public:
  virtual ~QVMeetingWindowKeyEventDelegate() = default;
  virtual std::optional<bool> theKeyDown(const platform::Event*) { return std::nullopt; }
  virtual std::optional<bool> theKeyUp(const platform::Event*) { return std::nullopt; }
  virtual std::optional<bool> theFlagsChanged(const platform::Event*) { return std::nullopt; }
};

class QVMeetingWindowMouseEventDelegate {
 public:
  virtual ~QVMeetingWindowMouseEventDelegate() = default;
  virtual std::optional<bool> theMouseDown(const platform::Event*) { return std::nullopt; }
  virtual std::optional<bool> theMouseUp(const platform::Event*) { return std::nullopt; }
  virtual std::optional<bool> theRightMouseDown(const platform::Event*) { return std::nullopt; }
  virtual std::optional<bool> theRightMouseUp(const platform::Event*) { return std::nullopt; }
  virtual std::optional<bool> theMouseMove(const platform::Event*) { return std::nullopt; }
  virtual std::optional<bool> theMouseDragged(const platform::Event*) { return std::nullopt; }
  virtual std::optional<bool> theRightMouseDragged(const platform::Event*) { return std::nullopt; }
  virtual std::optional<bool> theMouseEntered(const platform::Event*) { return std::nullopt; }
  virtual std::optional<bool> theMouseExited(const platform::Event*) { return std::nullopt; }
  virtual std::optional<bool> theScrollWheel(const platform::Event*) { return std::nullopt; }
};

// The user default that lets key events through to the window delegate (only read).
inline constexpr char kHandleKeyEventsDefault[] = "handleKeyEvents";

class QVEventWindow : public platform::Window {
  Q_OBJECT
 public:
  ~QVEventWindow() override;

  // initWithContentRect:styleMask:backing:defer: and the form with a screen: every argument
  // goes to the window unchanged, then the fixed set-up.
  void initWithContentRect(const platform::Rect& content, quint64 style_mask) override;
  void initWithContentRect(const platform::Rect& content, quint64 style_mask, quint64 backing, bool defer);
  void initWithContentRect(const platform::Rect& content, quint64 style_mask, quint64 backing, bool defer,
                           const platform::Screen* screen);

  bool canBecomeKeyWindow() const override { return true; }
  bool canBecomeMainWindow() const override { return true; }
  bool acceptsFirstResponder() const override { return true; }

  // Switches key routing on and makes the controller the key controller, in that order.
  void handleKeyEvents(QVMeetingWindowKeyEventDelegate* controller);

  void sendEvent(const platform::Event* e) override;
  void keyDown(const platform::Event* e) override;
  void keyUp(const platform::Event* e) override;
  void toggleFullScreen(QObject* sender) override;
  void mouseMoved(const platform::Event* e) override;
  Q_INVOKABLE void setMouseShow(const QVariant& sender = {});
  Q_INVOKABLE void setMouseHide(const QVariant& sender = {});
  // The one-shot close notice; runs only when an owner calls it.
  void windowWillClose(const platform::Notification& n);

  platform::Rect initialFrame() const { return initial_frame_; }
  void setInitialFrame(const platform::Rect& r) { initial_frame_ = r; }
  quint32 isFullScreen() const { return is_full_screen_; }
  void setIsFullScreen(quint32 v) { is_full_screen_ = v; }
  platform::Size preferredSize() const { return preferred_size_; }
  void setPreferredSize(const platform::Size& s) { preferred_size_ = s; }
  bool willHideMouse() const { return will_hide_mouse_; }
  void setWillHideMouse(bool on) { will_hide_mouse_ = on; }
  bool isHandleKeyEvents() const { return handle_key_events_; }
  void setHandleKeyEvents(bool on) { handle_key_events_ = on; }
  bool notifiedClosing() const { return notified_closing_; }
  void setNotifiedClosing(bool on) { notified_closing_ = on; }
  bool notifiedFrameChanged() const { return notified_frame_changed_; }
  void setNotifiedFrameChanged(bool on) { notified_frame_changed_ = on; }

  QVFullScreenWindowDelegate* fullDelegate() const { return full_delegate_.get(); }
  void setFullDelegate(QVFullScreenWindowDelegate* d) { full_delegate_ = d; }
  QVMeetingWindowCloseDelegate* closeDelegate() const { return close_delegate_.get(); }
  void setCloseDelegate(QVMeetingWindowCloseDelegate* d) { close_delegate_ = d; }
  QVMeetingWindowKeyEventDelegate* keyController() const { return key_controller_.get(); }
  void setKeyController(QVMeetingWindowKeyEventDelegate* d) { key_controller_ = d; }
  QVMeetingWindowMouseEventDelegate* mouseController() const { return mouse_controller_.get(); }
  void setMouseController(QVMeetingWindowMouseEventDelegate* d) { mouse_controller_ = d; }

 private:
  // true when a controller took the event.
  bool routed(const platform::Event* e) const;
  // The window delegate's keyDown: or keyUp: (a delegate that is a responder has them).
  void forwardKey(const platform::Event* e, bool down);

  platform::Rect initial_frame_;
  quint32 is_full_screen_ = 0;
  platform::Size preferred_size_;
  bool will_hide_mouse_ = false;
  bool handle_key_events_ = false;
  bool notified_closing_ = false;
  bool notified_frame_changed_ = false;
  platform::WeakRef<QVFullScreenWindowDelegate> full_delegate_;
  platform::WeakRef<QVMeetingWindowCloseDelegate> close_delegate_;
  platform::WeakRef<QVMeetingWindowKeyEventDelegate> key_controller_;
  platform::WeakRef<QVMeetingWindowMouseEventDelegate> mouse_controller_;
};
