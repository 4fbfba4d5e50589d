/*
 * Offers each event to a controller first and passes it to the platform window only when that
 * controller did not answer true. Keys that then reach keyDown or keyUp are either forwarded to
 * the delegate or left to the base class. Pointer movement drives a separate cycle: mouseMoved
 * calls setMouseShow, which shows the cursor and schedules setMouseHide. The closing notice is
 * guarded by a flag that initialisation clears.
 */
#include "app/viewkit/windows/event_window.h"

#include "app/platform/appkit/class_registry.h"
#include "app/platform/appkit/cursor.h"
#include "app/platform/foundation/log.h"
#include "app/platform/foundation/run_loop.h"
#include "app/platform/foundation/user_defaults.h"

using platform::Event;
using platform::EventType;

QV_REGISTER_CLASS(QVEventWindow);

QVEventWindow::~QVEventWindow() {
  setDelegate(nullptr);
  close_delegate_ = nullptr;
  key_controller_ = nullptr;
  mouse_controller_ = nullptr;
  // A setMouseHide may still be waiting out its 2 s and must not fire on a destroyed window.
  platform::cancelPreviousPerformRequests(this);
  platform::log(QStringLiteral("%1 is delloc").arg(className()));
}

// Clears the four references and both notice flags, so delegates and controllers have to be set
// after this call; set earlier, they are lost.
void QVEventWindow::initWithContentRect(const platform::Rect& content, quint64 style_mask) {
  platform::Window::initWithContentRect(content, style_mask);
  initial_frame_ = content;
  full_delegate_ = nullptr;
  close_delegate_ = nullptr;
  key_controller_ = nullptr;
  mouse_controller_ = nullptr;
  will_hide_mouse_ = false;
  notified_closing_ = false;
  notified_frame_changed_ = false;
  setHasShadow(true);
  setMovableByWindowBackground(true);
}

void QVEventWindow::initWithContentRect(const platform::Rect& content, quint64 style_mask, quint64, bool) {
  initWithContentRect(content, style_mask);
}

void QVEventWindow::initWithContentRect(const platform::Rect& content, quint64 style_mask, quint64, bool,
                                        const platform::Screen*) {
  initWithContentRect(content, style_mask);
}

void QVEventWindow::handleKeyEvents(QVMeetingWindowKeyEventDelegate* controller) {
  handle_key_events_ = true;
  key_controller_ = controller;
}

bool QVEventWindow::routed(const Event* e) const {
  std::optional<bool> taken;
  QVMeetingWindowMouseEventDelegate* mouse = mouse_controller_.get();
  // A key controller set through setKeyController alone gets nothing until the switch is on, and
  // turning the switch off silences it without dropping it.
  QVMeetingWindowKeyEventDelegate* keys = handle_key_events_ ? key_controller_.get() : nullptr;
  switch (e->type) {
    case EventType::LeftMouseDown: if (mouse) taken = mouse->theMouseDown(e); break;
    case EventType::LeftMouseUp: if (mouse) taken = mouse->theMouseUp(e); break;
    case EventType::RightMouseDown: if (mouse) taken = mouse->theRightMouseDown(e); break;
    case EventType::RightMouseUp: if (mouse) taken = mouse->theRightMouseUp(e); break;
    case EventType::MouseMoved: if (mouse) taken = mouse->theMouseMove(e); break;
    case EventType::LeftMouseDragged: if (mouse) taken = mouse->theMouseDragged(e); break;
    case EventType::RightMouseDragged: if (mouse) taken = mouse->theRightMouseDragged(e); break;
    case EventType::MouseEntered: if (mouse) taken = mouse->theMouseEntered(e); break;
    case EventType::MouseExited: if (mouse) taken = mouse->theMouseExited(e); break;
    case EventType::KeyDown: if (keys) taken = keys->theKeyDown(e); break;
    case EventType::KeyUp: if (keys) taken = keys->theKeyUp(e); break;
    case EventType::FlagsChanged: if (keys) taken = keys->theFlagsChanged(e); break;
    case EventType::ScrollWheel: if (mouse) taken = mouse->theScrollWheel(e); break;
    default: break;  // no target
  }
  // No controller, an unimplemented message (nullopt) and an answer of false all end here as
  // false, so the event goes on to the standard dispatch.
  return taken.value_or(false);
}

void QVEventWindow::sendEvent(const Event* e) {
  if (e == nullptr || routed(e)) return;
  platform::Window::sendEvent(e);
}

void QVEventWindow::forwardKey(const Event* e, bool down) {
  // A delegate that is a responder answers keyDown: and keyUp:; any other has neither, and the
  // key is dropped all the same.
  if (auto* responder = dynamic_cast<platform::Responder*>(delegate())) {
    down ? responder->keyDown(e) : responder->keyUp(e);
  }
}

void QVEventWindow::keyDown(const Event* e) {
  // The default is read again for each key, so a change takes effect at the next one. With either
  // condition off, the base class handles the key.
  if (platform::UserDefaults::standardUserDefaults().boolForKey(QString::fromLatin1(kHandleKeyEventsDefault)) &&
      handle_key_events_) {
    forwardKey(e, true);
    return;
  }
  platform::Window::keyDown(e);
}

void QVEventWindow::keyUp(const Event* e) {
  if (platform::UserDefaults::standardUserDefaults().boolForKey(QString::fromLatin1(kHandleKeyEventsDefault)) &&
      handle_key_events_) {
    forwardKey(e, false);
    return;
  }
  platform::Window::keyUp(e);
}

void QVEventWindow::toggleFullScreen(QObject* sender) {
  // The delegate's answer is ignored: it can prepare for the toggle but cannot stop it.
  if (QVFullScreenWindowDelegate* d = full_delegate_.get()) d->toggleFullScreen(sender, this);
  platform::Window::toggleFullScreen(sender);
}

void QVEventWindow::mouseMoved(const Event* e) {
  platform::Window::mouseMoved(e);
  if (will_hide_mouse_) setMouseShow(QVariant::fromValue<const void*>(e));
}

// Restarts the idle countdown. Moves at 0, 0.5 and 1.2 s leave one pending hide, due at 3.2 s;
// without the cancel, the first would fire at 2 s while the pointer was still in use.
void QVEventWindow::setMouseShow(const QVariant&) {
  platform::Cursor::unhide();
  platform::cancelPreviousPerformRequests(this, "setMouseHide");
  platform::performSelectorAfterDelay(this, "setMouseHide", {}, 2.0);
}

void QVEventWindow::setMouseHide(const QVariant&) {
  // A pointer that has left the window stays visible, and no new countdown starts until the next
  // move calls setMouseShow.
  if (!platform::pointInRect(Event::mouseLocation(), frame())) return;
  platform::Cursor::hide();
  platform::Cursor::setHiddenUntilMouseMoves(true);
}

void QVEventWindow::windowWillClose(const platform::Notification&) {
  if (notified_closing_) return;
  // Set before the call, so a delegate that closes the window again from willCloseWindow is not
  // told twice. The flag is used up even when there is no close delegate.
  notified_closing_ = true;
  if (QVMeetingWindowCloseDelegate* d = close_delegate_.get()) d->willCloseWindow(this);
}
