#include "app/viewkit/views/triangle_view.h"

#include "app/platform/drawing/gradient.h"
#include "app/util/qv_core_event_monitor.h"
#include "app/util/screen_additions.h"

using platform::BezierPath;
using platform::Event;
using platform::Point;
using platform::Rect;
using platform::Responder;

QVTriangleView::~QVTriangleView() {
  if (tracking_area_) removeTrackingArea(tracking_area_);
  tracking_area_.reset();
}

void QVTriangleView::initWithFrame(const Rect& frame) {
  QVView::initWithFrame(frame);
  initVariable();
  setWantsLayer(true);
  setBounds(Rect(0, 0, frame.size.width, frame.size.height));
}

void QVTriangleView::initVariable() {
  QVView::initVariable();
  state_ = 0;
  enabled_ = true;
  is_draw_fill_ = is_draw_stroke_ = is_mouse_down_ = is_mouse_enter_ = false;
  setIsMouseEnabled(true);
  is_draw_rect_ = is_draw_enter_ = is_draw_down_ = is_draw_check_ = true;
  for (Style& s : styles_) s = Style{};
  styles_[kDisable].fill = Color::controlColor();
  styles_[kDisable].stroke = Color::disabledControlTextColor();
  gradient_angle_ = 0;
  gradient_start_ = Color();
  gradient_stop_ = Color();
  setCallNextResponder(nullptr);
  setIsCallNextResponder(false);
}

void QVTriangleView::installAllSubviews() {
  if (isInit()) return;
  QVView::installAllSubviews();
  setIsInit(true);
}

void QVTriangleView::setState(qint64 state) { state_ = state; setNeedsDisplay(true); }
void QVTriangleView::setIsDrawFill(bool on) { is_draw_fill_ = on; setNeedsDisplay(true); }
void QVTriangleView::setIsDrawStroke(bool on) { is_draw_stroke_ = on; setNeedsDisplay(true); }
void QVTriangleView::setFill(StyleState s, const Color& c) { styles_[s].fill = c; setNeedsDisplay(true); }
void QVTriangleView::setStroke(StyleState s, const Color& c) { styles_[s].stroke = c; setNeedsDisplay(true); }

void QVTriangleView::setWidth(StyleState s, double w) {
  styles_[s].strokeWidth = w;
  if (is_draw_stroke_) setNeedsDisplay(true);
}

QVTriangleView::StyleState QVTriangleView::currentState() const {
  if (state_ == 1) return kCheck;
  if (is_mouse_down_) return kDown;
  if (is_mouse_enter_) return kOver;
  return kRect;
}

platform::Color QVTriangleView::currentFillColor() const {
  const Color& c = styles_[currentState()].fill;
  return c.isNull() ? styles_[kRect].fill : c;
}

platform::Color QVTriangleView::currentStrokeColor() const {
  const Color& c = styles_[currentState()].stroke;
  return c.isNull() ? styles_[kRect].stroke : c;
}

double QVTriangleView::currentStrokeWidth() const {
  const double w = styles_[currentState()].strokeWidth;
  return w == 0 ? styles_[kRect].strokeWidth : w;  // NaN is not 0 and stays
}

std::optional<BezierPath> QVTriangleView::triangleBezierPathInRectangle(const Rect& r) const {
  using platform::maxX;
  using platform::maxY;
  using platform::midX;
  using platform::midY;
  using platform::minX;
  using platform::minY;
  Point a, b, c;
  switch (arrow_direction_) {
    case 0:
    case 4: a = {minX(r), maxY(r)}; b = {maxX(r), maxY(r)}; c = {midX(r), minY(r)}; break;
    case 1: a = {maxX(r), maxY(r)}; b = {maxX(r), minY(r)}; c = {minX(r), midY(r)}; break;
    case 2: a = {minX(r), maxY(r)}; b = {minX(r), minY(r)}; c = {maxX(r), midY(r)}; break;
    case 3: a = {minX(r), minY(r)}; b = {maxX(r), minY(r)}; c = {midX(r), maxY(r)}; break;
    default: return std::nullopt;
  }
  BezierPath path;
  path.moveToPoint(a);
  path.lineToPoint(b);
  path.lineToPoint(c);
  path.closePath();
  return path;
}

bool QVTriangleView::hitTestMousePosition(const Point& p) const { return platform::pointInRect(p, bounds()); }

bool QVTriangleView::hitMouseInView() const { return QVSessivo_Additions::hitMouseLocationInView(this); }

void QVTriangleView::drawRect(const Rect& dirty) {
  QVView::drawRect(dirty);
  if (superview() != nullptr && !platform::isEmptyRect(bounds())) drawRectStyle(dirty);
}

void QVTriangleView::drawRectStyle(const Rect& dirty) {
  if (superview() == nullptr || platform::isEmptyRect(bounds())) return;
  std::optional<BezierPath> path = triangleBezierPathInRectangle(platform::insetRect(bounds(), 1.0, 1.0));
  if (!path) return;
  path->setLineWidth(currentStrokeWidth());
  if (is_draw_fill_) {
    const Color fill = currentFillColor();
    if (!fill.isNull()) {
      fill.set();
      path->fill();
      if (!gradient_start_.isNull() && !gradient_stop_.isNull()) {
        platform::Gradient(gradient_start_, gradient_stop_).drawInBezierPath(*path, gradient_angle_);
      }
    }
  }
  if (is_draw_stroke_) {
    const Color stroke = currentStrokeColor();
    if (!stroke.isNull()) {
      stroke.set();
      path->stroke();
    }
  }
  drawRectInfo(dirty);
}

void QVTriangleView::updateTrackingAreas() {
  QVView::updateTrackingAreas();
  if (tracking_area_) removeTrackingArea(tracking_area_);
  tracking_area_ = std::make_shared<platform::TrackingArea>(
      bounds(), platform::kTrackingMouseEnteredAndExited | platform::kTrackingActiveAlways, this);
  addTrackingArea(tracking_area_);
}

void QVTriangleView::viewDidHide() {
  QVView::viewDidHide();
  mouseExited(nullptr);
}

void QVTriangleView::viewDidUnhide() {
  QVView::viewDidUnhide();
  if (hitMouseInView()) mouseEntered(nullptr);
}

void QVTriangleView::viewDidMoveToWindow() {
  QVView::viewDidMoveToWindow();
  if (window() != nullptr && hitMouseInView()) {
    mouseEntered(nullptr);
  } else {
    mouseExited(nullptr);
  }
}

void QVTriangleView::mouseEntered(const Event* e) {
  if (!canActionMouseEvents()) return;
  if (!isMouseEnabled()) {
    passToNextResponder(e, &Responder::mouseEntered);
    return;
  }
  passToCallNextResponder(e, &Responder::mouseEntered);
  if (is_draw_enter_) {
    is_mouse_enter_ = true;
    setNeedsDisplay(true);
  }
}

void QVTriangleView::mouseExited(const Event* e) {
  if (!isMouseEnabled()) {
    passToNextResponder(e, &Responder::mouseExited);
    return;
  }
  passToCallNextResponder(e, &Responder::mouseExited);
  if (is_mouse_enter_) {
    is_mouse_enter_ = false;
    setNeedsDisplay(true);
  }
}

void QVTriangleView::mouseDown(const Event* e) {
  if (!isMouseEnabled()) {
    passToNextResponder(e, &Responder::mouseDown);
    return;
  }
  if (!is_mouse_enter_) mouseEntered(e);
  passToCallNextResponder(e, &Responder::mouseDown);
  if (is_draw_down_) {
    is_mouse_down_ = true;
    setNeedsDisplay(true);
    QVCoreEventMonitor::sharedInstance()->addMonitorObject(this);
  }
}

void QVTriangleView::mouseUp(const Event* e) {
  QVView::mouseUp(e);  // passes the event on once already
  if (isMouseEnabled()) {
    passToCallNextResponder(e, &Responder::mouseUp);
    QVCoreEventMonitor::sharedInstance()->removeMonitorObject(this);
  } else {
    passToNextResponder(e, &Responder::mouseUp);
  }
  if (is_mouse_down_) {
    is_mouse_down_ = false;
    setNeedsDisplay(true);
  }
}

void QVTriangleView::rightMouseDown(const Event* e) {
  if (!isMouseEnabled()) {
    passToNextResponder(e, &Responder::rightMouseDown);
    return;
  }
  if (!is_mouse_enter_) mouseEntered(e);
  if (!passToCallNextResponder(e, &Responder::rightMouseDown)) QVView::rightMouseDown(e);
}

void QVTriangleView::rightMouseUp(const Event* e) {
  if (!isMouseEnabled()) {
    passToNextResponder(e, &Responder::rightMouseUp);
    return;
  }
  if (!passToCallNextResponder(e, &Responder::rightMouseUp)) QVView::rightMouseUp(e);
}
