#include "app/viewkit/views/qv_view.h"

#include "app/util/screen_additions.h"
#include "app/util/version_guards.h"

using platform::Event;
using platform::Point;
using platform::Rect;
using platform::Responder;
using platform::Size;

template <class Base>
void GuardedGeometry<Base>::setFrame(const Rect& frame) {
  if (QVCheckFloat::errorRect(frame)) return;
  Base::setFrame(frame);
  layoutAllSubviews();  // a frame change reaches the size step
}

template <class Base>
void GuardedGeometry<Base>::setFrameSize(const Size& size) {
  if (!QVCheckFloat::errorSize(size)) Base::setFrame(Rect(this->frame().origin, size));
  layoutAllSubviews();
}

template <class Base>
void GuardedGeometry<Base>::setFrameOrigin(const Point& origin) {
  if (QVCheckFloat::errorPoint(origin)) return;
  Base::setFrame(Rect(origin, this->frame().size));
}

template <class Base>
void GuardedGeometry<Base>::setBounds(const Rect& bounds) {
  if (QVCheckFloat::errorRect(bounds)) return;
  Base::setBounds(bounds);
}

template <class Base>
void GuardedGeometry<Base>::setBoundsSize(const Size& size) {
  if (QVCheckFloat::errorSize(size)) return;
  Base::setBounds(Rect(this->bounds().origin, size));
}

template <class Base>
void GuardedGeometry<Base>::setBoundsOrigin(const Point& origin) {
  if (QVCheckFloat::errorPoint(origin)) return;
  Base::setBounds(Rect(origin, this->bounds().size));
}

template <class Base>
void GuardedGeometry<Base>::setBoundsRotation(double degrees) {
  if (QVCheckFloat::errorFloat(degrees)) return;
  Base::setBoundsRotation(degrees);
}

template class GuardedGeometry<platform::View>;

void QVView::initWithFrame(const Rect& frame) {
  platform::View::initWithFrame(frame);
  setIsTestWindowActive(false);
  setWantsLayer(true);
  setIsMouseEnabled(true);
}

void QVView::installAllSubviews() {
  if (!is_init_) is_init_ = true;
}

void QVView::setIsMouseEnabled(bool on) {
  is_mouse_enabled_ = on;
  setWantsLayer(on);
}

Responder* QVView::callNextResponder() const {
  if (call_next_is_object_ && call_next_object_.isNull()) return nullptr;
  return call_next_;
}

void QVView::setCallNextResponder(Responder* responder) {
  call_next_ = responder;
  call_next_object_ = dynamic_cast<QObject*>(responder);
  call_next_is_object_ = !call_next_object_.isNull();
}

Rect QVView::flippedSubviewRectWithFrameRect(const Rect& r) const {
  return Rect(r.origin.x, bounds().size.height - (r.origin.y + r.size.height), r.size.width, r.size.height);
}

bool QVView::acceptsFirstMouse(const Event*) const {
  if (isRedirecting()) return true;
  return is_mouse_enabled_;
}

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
void QVView::mouseExited(const Event* e) { route(e, &Responder::mouseExited, false); }

MyContentView::~MyContentView() { size_delegate_ = nullptr; }

void MyContentView::layoutAllSubviews() {
  if (size_delegate_ != nullptr) size_delegate_->contentViewLayoutAllSubviews(this, bounds());
}
