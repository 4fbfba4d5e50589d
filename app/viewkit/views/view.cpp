/*
 * Guards the geometry setters of two view classes against values that QVCheckFloat rejects, and
 * forwards the mouse events of QVView. Setters that may change the frame's size end in
 * layoutAllSubviews, which in MyContentView hands the bounds to a size delegate. The mouse
 * handlers share route(): it sends the event to the call-next responder when the mouse is enabled
 * and the view is redirecting, and otherwise to the next responder. Hover events can be dropped
 * before that.
 */
#include "app/viewkit/views/view.h"

#include "app/util/screen_additions.h"
#include "app/util/version_guards.h"

using platform::Event;
using platform::Point;
using platform::Rect;
using platform::Responder;
using platform::Size;

void QVView::initWithFrame(const Rect& frame) {
  platform::View::initWithFrame(frame);
  setIsTestWindowActive(false);
  setWantsLayer(true);
  setIsMouseEnabled(true);
}

// Only marks the view as built. QVMeetingAlertView checks isInit() before it calls this, so a
// second call does not add its subviews twice.
void QVView::installAllSubviews() {
  if (!is_init_) is_init_ = true;
}

// The mouse switch also drives the layer request: turning the mouse off calls
// setWantsLayer(false), so a view that still needs its layer must ask for it again afterwards.
void QVView::setIsMouseEnabled(bool on) {
  is_mouse_enabled_ = on;
  setWantsLayer(on);
}

// A target that is a QObject is tracked, and once it is destroyed this returns null. Any other
// target comes back as the raw pointer, so it must be replaced through setCallNextResponder before
// it dies.
Responder* QVView::callNextResponder() const {
  if (call_next_is_object_ && call_next_object_.isNull()) return nullptr;
  return call_next_;
}

void QVView::setCallNextResponder(Responder* responder) {
  call_next_ = responder;
  call_next_object_ = dynamic_cast<QObject*>(responder);
  call_next_is_object_ = !call_next_object_.isNull();
}

void QVView::setFrame(const Rect& frame) {
  if (QVCheckFloat::errorRect(frame)) return;
  platform::View::setFrame(frame);
  layoutAllSubviews();  // a frame change reaches the size step
}

// A rejected size leaves the frame alone, but the layout still runs, unlike in setFrame.
void QVView::setFrameSize(const Size& size) {
  if (!QVCheckFloat::errorSize(size)) platform::View::setFrame(Rect(frame().origin, size));
  layoutAllSubviews();
}

void QVView::setFrameOrigin(const Point& origin) {
  if (QVCheckFloat::errorPoint(origin)) return;
  platform::View::setFrame(Rect(origin, frame().size));
}

void QVView::setBounds(const Rect& bounds) {
  if (QVCheckFloat::errorRect(bounds)) return;
  platform::View::setBounds(bounds);
}

void QVView::setBoundsSize(const Size& size) {
  if (QVCheckFloat::errorSize(size)) return;
  platform::View::setBounds(Rect(bounds().origin, size));
}

void QVView::setBoundsOrigin(const Point& origin) {
  if (QVCheckFloat::errorPoint(origin)) return;
  platform::View::setBounds(Rect(origin, bounds().size));
}

void QVView::setBoundsRotation(double degrees) {
  if (QVCheckFloat::errorFloat(degrees)) return;
  bounds_rotation_ = degrees;
}

// Mirrors y within the bounds. With bounds 100 high, a rect at y 10 and 20 high lands at 100 - (10
// + 20) = 70; a second call gives 10 back.
Rect QVView::flippedSubviewRectWithFrameRect(const Rect& r) const {
  return Rect(r.origin.x, bounds().size.height - (r.origin.y + r.size.height), r.size.width, r.size.height);
}

bool QVView::acceptsFirstMouse(const Event*) const {
  if (isRedirecting()) return true;
  return is_mouse_enabled_;
}

// Without the test flag hover events go through. With it, the view needs a superview and an active
// window, and window() is checked for null before it is passed on.
bool QVView::canActionMouseEvents() const {
  if (!is_test_window_active_) return true;
  return superview() != nullptr && window() != nullptr && QVSessivo_Additions::isWindowActive(window());
}

void QVView::passToNextResponder(const Event* e, Handler handler) const {
  if (e == nullptr) return;
  if (Responder* next = nextResponder()) (next->*handler)(e);
}

bool QVView::passToCallNextResponder(const Event* e, Handler handler) const {
  if (!isRedirecting()) return false;
  (callNextResponder()->*handler)(e);
  return true;
}

void QVView::route(const Event* e, Handler handler, bool hover) {
  if (hover && !canActionMouseEvents()) return;
  if (is_mouse_enabled_) {
    if (!passToCallNextResponder(e, handler)) {
      // The superclass's handler: the platform passes the event up the chain as it is.
      if (Responder* next = nextResponder()) (next->*handler)(e);
    }
    return;
  }
  passToNextResponder(e, handler);
}

void QVView::mouseDown(const Event* e) { route(e, &Responder::mouseDown, false); }
void QVView::rightMouseDown(const Event* e) { route(e, &Responder::rightMouseDown, false); }
void QVView::otherMouseDown(const Event* e) { route(e, &Responder::otherMouseDown, false); }
void QVView::mouseUp(const Event* e) { route(e, &Responder::mouseUp, false); }
void QVView::rightMouseUp(const Event* e) { route(e, &Responder::rightMouseUp, false); }
void QVView::otherMouseUp(const Event* e) { route(e, &Responder::otherMouseUp, false); }
void QVView::mouseMoved(const Event* e) { route(e, &Responder::mouseMoved, true); }
void QVView::mouseDragged(const Event* e) { route(e, &Responder::mouseDragged, false); }
void QVView::rightMouseDragged(const Event* e) { route(e, &Responder::rightMouseDragged, false); }
void QVView::otherMouseDragged(const Event* e) { route(e, &Responder::otherMouseDragged, false); }
void QVView::scrollWheel(const Event* e) { route(e, &Responder::scrollWheel, true); }
void QVView::mouseEntered(const Event* e) { route(e, &Responder::mouseEntered, true); }
// Sent with hover off, so an exit gets through even while canActionMouseEvents() is false, and a
// receiver that saw the enter can still end its hover state.
void QVView::mouseExited(const Event* e) { route(e, &Responder::mouseExited, false); }

MyContentView::~MyContentView() { size_delegate_ = nullptr; }

void MyContentView::setFrame(const Rect& frame) {
  if (QVCheckFloat::errorRect(frame)) return;
  platform::View::setFrame(frame);
  layoutAllSubviews();
}

void MyContentView::setFrameSize(const Size& size) {
  if (!QVCheckFloat::errorSize(size)) platform::View::setFrame(Rect(frame().origin, size));
  layoutAllSubviews();
}

void MyContentView::setFrameOrigin(const Point& origin) {
  if (QVCheckFloat::errorPoint(origin)) return;
  platform::View::setFrame(Rect(origin, frame().size));
}

void MyContentView::setBounds(const Rect& bounds) {
  if (QVCheckFloat::errorRect(bounds)) return;
  platform::View::setBounds(bounds);
}

void MyContentView::setBoundsSize(const Size& size) {
  if (QVCheckFloat::errorSize(size)) return;
  platform::View::setBounds(Rect(bounds().origin, size));
}

void MyContentView::setBoundsOrigin(const Point& origin) {
  if (QVCheckFloat::errorPoint(origin)) return;
  platform::View::setBounds(Rect(origin, bounds().size));
}

void MyContentView::setBoundsRotation(double degrees) {
  if (QVCheckFloat::errorFloat(degrees)) return;
  bounds_rotation_ = degrees;
}

// Passes the bounds, not the frame, so the delegate gets a rectangle in this view's own
// coordinates. Without a delegate nothing happens.
void MyContentView::layoutAllSubviews() {
  if (size_delegate_ != nullptr) size_delegate_->contentViewLayoutAllSubviews(this, bounds());
}
