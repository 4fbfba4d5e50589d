/*
 * Funnels the mouse handlers through route(), which picks one receiver in a fixed order: the next
 * responder while the mouse is off, then the redirection target, then the platform button. The
 * geometry setters reject bad numbers first and write through the platform setFrame. A size change
 * also goes through the virtual setFrameSize, which ends by laying out the subviews.
 */
#include "app/viewkit/views/qv_button.h"

#include "app/util/version_guards.h"

using platform::Event;
using platform::Rect;
using platform::Responder;

void QVButton::initWithFrame(const Rect& frame) {
  platform::Button::initWithFrame(frame);
  setIsMouseEnabled(true);
  setIsCallNextResponder(false);
  setCallNextResponder(nullptr);
  setEnableTrackingAreas(true);
}

Responder* QVButton::callNextResponder() const {
  // guarded_ tells apart two cases that both leave the guard null: a QObject target that has been
  // destroyed, answered as nullptr, and a target that never was a QObject, answered as the plain
  // pointer.
  if (guarded_ && call_next_guard_.isNull()) return nullptr;
  return call_next_responder_;
}

void QVButton::setCallNextResponder(Responder* responder) {
  call_next_responder_ = responder;
  // QPointer can watch only a QObject. Any other responder is kept as a bare pointer, so it must
  // be replaced here before it dies.
  auto* object = dynamic_cast<QObject*>(responder);
  call_next_guard_ = object;
  guarded_ = object != nullptr;
}

void QVButton::setFrame(const Rect& frame) {
  if (QVCheckFloat::errorRect(frame)) return;
  // A pure move needs no layout, so it bypasses setFrameSize.
  if (frame.size == this->frame().size) {
    platform::Button::setFrame(frame);
    return;
  }
  // The origin goes in first with the old size, because setFrameSize builds its rectangle from the
  // current origin.
  platform::Button::setFrame(Rect(frame.origin, this->frame().size));
  setFrameSize(frame.size);
}

void QVButton::setFrameOrigin(const platform::Point& origin) {
  if (QVCheckFloat::errorPoint(origin)) return;
  platform::Button::setFrame(Rect(origin, frame().size));
}

void QVButton::setFrameSize(const platform::Size& size) {
  if (!QVCheckFloat::errorSize(size)) platform::Button::setFrame(Rect(frame().origin, size));
  layoutAllSubviews();
}

bool QVButton::acceptsFirstMouse(const Event*) const { return redirects() ? true : is_mouse_enabled_; }

bool QVButton::passedOnWhileDeaf(void (Responder::*handler)(const Event*), const Event* e) {
  if (is_mouse_enabled_) return false;
  if (e != nullptr) {
    if (Responder* next = nextResponder()) (next->*handler)(e);
  }
  // True even for a null event or without a next responder: a deaf button then drops the event.
  return true;
}

// The platform calls are qualified with their class because calling the handler through this
// button would land in the overrides below and recurse. A handler missing from the chain does
// nothing, so a new mouse override needs its own branch.
void QVButton::route(void (Responder::*handler)(const Event*), const Event* e) {
  if (passedOnWhileDeaf(handler, e)) return;
  if (redirects()) {
    (callNextResponder()->*handler)(e);
    return;
  }
  // The platform button's own handler (its tracking for the press, drag and release).
  if (handler == &Responder::mouseDown) platform::Button::mouseDown(e);
  else if (handler == &Responder::mouseUp) platform::Button::mouseUp(e);
  else if (handler == &Responder::mouseDragged) platform::Button::mouseDragged(e);
  else if (handler == &Responder::rightMouseDragged) platform::Button::rightMouseDragged(e);
  else if (handler == &Responder::otherMouseDragged) platform::Button::otherMouseDragged(e);
  else if (handler == &Responder::rightMouseDown) platform::Button::rightMouseDown(e);
  else if (handler == &Responder::rightMouseUp) platform::Button::rightMouseUp(e);
  else if (handler == &Responder::otherMouseDown) platform::Button::otherMouseDown(e);
  else if (handler == &Responder::otherMouseUp) platform::Button::otherMouseUp(e);
  else if (handler == &Responder::mouseMoved) platform::Button::mouseMoved(e);
  else if (handler == &Responder::scrollWheel) platform::Button::scrollWheel(e);
  else if (handler == &Responder::mouseEntered) platform::Button::mouseEntered(e);
  else if (handler == &Responder::mouseExited) platform::Button::mouseExited(e);
}

void QVButton::mouseDown(const Event* e) { route(&Responder::mouseDown, e); }
void QVButton::rightMouseDown(const Event* e) { route(&Responder::rightMouseDown, e); }
void QVButton::otherMouseDown(const Event* e) { route(&Responder::otherMouseDown, e); }
void QVButton::mouseUp(const Event* e) { route(&Responder::mouseUp, e); }
void QVButton::rightMouseUp(const Event* e) { route(&Responder::rightMouseUp, e); }
void QVButton::otherMouseUp(const Event* e) { route(&Responder::otherMouseUp, e); }
void QVButton::mouseMoved(const Event* e) { route(&Responder::mouseMoved, e); }
void QVButton::mouseDragged(const Event* e) { route(&Responder::mouseDragged, e); }
void QVButton::rightMouseDragged(const Event* e) { route(&Responder::rightMouseDragged, e); }
void QVButton::otherMouseDragged(const Event* e) { route(&Responder::otherMouseDragged, e); }
void QVButton::scrollWheel(const Event* e) { route(&Responder::scrollWheel, e); }
void QVButton::mouseEntered(const Event* e) { route(&Responder::mouseEntered, e); }
void QVButton::mouseExited(const Event* e) { route(&Responder::mouseExited, e); }
