// View, drawing and input: tracking areas, the responder chain and event locations, its rotation,
// painting itself, its layer and its subviews (those its superview draws among them), and the Qt
// input events it hands to the responder chain.
#include "app/platform/appkit/view.h"

#include <QtGui/QPainter>
#include <QtGui/QPaintEvent>

#include <algorithm>
#include <optional>
#include <typeinfo>

#include "app/platform/appkit/application.h"
#include "app/platform/appkit/window.h"
#include "app/platform/drawing/graphics_context.h"

namespace platform {
namespace {

// The layer's background beneath drawRect, its border above it.
bool fillsLayer(const View& v) {
  const Layer* layer = v.layer();
  return layer != nullptr && !v.isOpaque() && layer->backgroundColor().isValid() && layer->backgroundColor().alpha() > 0;
}
// Whether the view's drawRect puts down pixels: a plain view's (no subclass) is this class's,
// which draws nothing, so it takes no painter.
bool drawsOwn(const View& v) { return typeid(v) != typeid(View) && v.drawsContent(); }
bool strokesLayer(const View& v) {
  return v.layer() != nullptr && v.layer()->borderWidth() > 0 && v.layer()->borderColor().isValid();
}

}  // namespace

void View::addTrackingArea(const std::shared_ptr<TrackingArea>& area) {
  if (area && std::find(tracking_areas_.begin(), tracking_areas_.end(), area) == tracking_areas_.end()) {
    tracking_areas_.push_back(area);
  }
}

void View::removeTrackingArea(const std::shared_ptr<TrackingArea>& area) {
  tracking_areas_.erase(std::remove(tracking_areas_.begin(), tracking_areas_.end(), area), tracking_areas_.end());
}

Responder* View::nextResponder() const {
  if (View* super = superview()) return super;
  return window();
}

Point View::windowLocation(const QPointF& local) const {
  if (this->window() == nullptr) {
    const View* root = this;
    while (root->superview() != nullptr) root = root->superview();
    const QPointF q = mapTo(root, local);
    return Point{root->frame_.origin.x + q.x(), root->frame_.origin.y + root->height() - q.y()};
  }
  const QWidget* top = this->window();
  const QPointF in_top = mapTo(top, local);
  double height = top->height();
  if (const Window* w = qobject_cast<const Window*>(top)) height = w->contentRect().size.height;
  return Point{in_top.x(), height - in_top.y()};
}

void View::setBoundsRotation(double degrees) {
  if (degrees == bounds_rotation_) return;
  bounds_rotation_ = degrees;
  update();
}

void View::setDrawnBySuperview(bool drawn) {
  drawn_by_superview_ = drawn;
  if (View* super = superview(); drawn && super != nullptr) super->draws_subviews_ = true;
  update();
}

void View::paintEvent(QPaintEvent* e) {
  if (drawnNow()) return;  // its superview's paint drew it
  // Painted for every video frame beneath it, a view with nothing to draw would still cost a
  // painter's set-up.
  const bool own = drawsOwn(*this) || fillsLayer(*this) || strokesLayer(*this);
  if (!own && !draws_subviews_) return;
  std::optional<QPainter> painter;
  if (own) {
    painter.emplace(this);
    paintWith(*painter, e->rect());
  }
  if (!draws_subviews_) return;
  for (View* sub : subviews()) {
    if (!drawsSubviewNow(sub) || (e->rect() & sub->geometry()).isEmpty()) continue;
    if (!painter) painter.emplace(this);
    paintSubview(*painter, sub, e->rect());
  }
}

bool View::drawsSubviewNow(const View* sub) const {
  return draws_subviews_ && sub->superview() == this && sub->drawnNow() && !sub->QWidget::isHidden();
}

void View::paintDrawing(QPainter& painter, const QRect& dirty, bool own,
                        const std::function<bool(const View*)>& part) {
  if (own) paintWith(painter, dirty);
  if (!draws_subviews_) return;
  for (View* sub : subviews()) {
    if (drawsSubviewNow(sub) && (!part || part(sub))) paintSubview(painter, sub, dirty);
  }
}

void View::paintSubview(QPainter& painter, View* sub, const QRect& dirty_here) {
  const QRect area = sub->geometry();
  const QRect dirty = dirty_here & area;
  if (dirty.isEmpty()) return;
  painter.save();
  painter.translate(area.topLeft());
  painter.setClipRect(QRect(QPoint(), area.size()), Qt::IntersectClip);
  // The state a painter of its own starts with.
  painter.setPen(QPen(sub->palette().brush(QPalette::WindowText), 1));
  painter.setBrush(Qt::NoBrush);
  painter.setFont(sub->font());
  painter.setBackground(sub->palette().brush(sub->backgroundRole()));
  sub->paintWith(painter, dirty.translated(-area.topLeft()));
  painter.restore();
}

void View::paintWith(QPainter& painter, const QRect& dirty) {
  const bool fills = fillsLayer(*this), strokes = strokesLayer(*this);
  if (!drawsOwn(*this) && !fills && !strokes) return;
  painter.save();
  if (!isFlipped()) {
    painter.translate(0, height());
    painter.scale(1, -1);
  }
  // Under a sublayer transform the Cocoa bounds are drawn scaled into the smaller widget.
  double sx = 1, sy = 1;
  if (View* super = superview(); super != nullptr && super->layer() != nullptr) {
    sx = super->layer()->sublayerScaleX();
    sy = super->layer()->sublayerScaleY();
  }
  painter.scale(sx, sy);
  painter.translate(-bounds_.origin.x, -bounds_.origin.y);
  // Turned about the bounds space's origin: in Cocoa space a positive angle is counter-clockwise.
  if (bounds_rotation_ != 0) painter.rotate(bounds_rotation_);
  {
    GraphicsContext context(painter, isFlipped());
    const double y = isFlipped() ? dirty.y() : height() - dirty.y() - dirty.height();
    // A turned view's dirty part is no rectangle of its bounds space: it draws all of it.
    const Rect dirty_rect = bounds_rotation_ != 0 ? bounds_
                                                  : Rect(dirty.x() / sx + bounds_.origin.x, y / sy + bounds_.origin.y,
                                                         dirty.width() / sx, dirty.height() / sy);
    if (fills) context.fillRect(Rect(bounds_.origin, bounds_.size), layer_->backgroundColor());
    drawRect(dirty_rect);
    if (strokes) {
      context.strokeRect(Rect(bounds_.origin, bounds_.size), layer_->borderColor(), layer_->borderWidth());
    }
  }
  painter.restore();
}

void View::mousePressEvent(QMouseEvent* e) {
  e->accept();
  Application::shared()->dispatchMouse(this, e);
}
void View::mouseReleaseEvent(QMouseEvent* e) {
  e->accept();
  Application::shared()->dispatchMouse(this, e);
}
void View::mouseMoveEvent(QMouseEvent* e) {
  e->accept();
  updateCursorForPoint(convertPointFromView(windowLocation(e->position()), nullptr));
  Application::shared()->dispatchMouse(this, e);
}
void View::mouseDoubleClickEvent(QMouseEvent* e) {
  e->accept();
  Application::shared()->dispatchMouse(this, e);
}
void View::wheelEvent(QWheelEvent* e) {
  e->accept();
  Application::shared()->dispatchWheel(this, e);
}
void View::keyPressEvent(QKeyEvent* e) {
  e->accept();
  Application::shared()->dispatchKey(this, e, true);
}
void View::keyReleaseEvent(QKeyEvent* e) {
  e->accept();
  Application::shared()->dispatchKey(this, e, false);
}

bool View::event(QEvent* e) {
  if (e->type() == QEvent::ParentChange && last_window_ != window()) {
    // Moved under another widget by Qt directly (not addSubview).
    last_window_ = window();
  }
  return QWidget::event(e);
}

}  // namespace platform
