#include "app/platform/drawing/graphics_context.h"

#include <QtGui/QFontMetricsF>

namespace platform {
namespace {
thread_local GraphicsContext* t_current = nullptr;

QRectF qt(const Rect& r) { return QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height); }
}  // namespace

GraphicsContext::GraphicsContext(QPainter& painter, bool flipped)
    : painter_(painter), flipped_(flipped), previous_(t_current) {
  t_current = this;
  painter_.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

GraphicsContext::~GraphicsContext() { t_current = previous_; }

GraphicsContext* GraphicsContext::current() { return t_current; }

void GraphicsContext::fillRect(const Rect& r, const QColor& color) { painter_.fillRect(qt(r), color); }

void GraphicsContext::strokeRect(const Rect& r, const QColor& color, double width) {
  painter_.save();
  painter_.setPen(QPen(color, width));
  painter_.setBrush(Qt::NoBrush);
  painter_.drawRect(qt(insetRect(r, width / 2, width / 2)));
  painter_.restore();
}

void GraphicsContext::drawImage(const QImage& image, const Rect& r) {
  painter_.save();
  if (!flipped_) {
    painter_.translate(r.origin.x, r.origin.y + r.size.height);
    painter_.scale(1, -1);
    painter_.drawImage(QRectF(0, 0, r.size.width, r.size.height), image);
  } else {
    painter_.drawImage(qt(r), image);
  }
  painter_.restore();
}

void GraphicsContext::drawText(const QString& text, const Point& p, const QFont& font, const QColor& color) {
  const QFontMetricsF metrics(font);
  painter_.save();
  painter_.setFont(font);
  painter_.setPen(color);
  if (!flipped_) {
    painter_.translate(p.x, p.y);
    painter_.scale(1, -1);
    painter_.drawText(QPointF(0, -metrics.descent()), text);
  } else {
    painter_.drawText(QPointF(p.x, p.y + metrics.ascent()), text);
  }
  painter_.restore();
}

void GraphicsContext::drawText(const QString& text, const Rect& r, int flags, const QFont& font, const QColor& color) {
  painter_.save();
  painter_.setFont(font);
  painter_.setPen(color);
  if (!flipped_) {
    painter_.translate(r.origin.x, r.origin.y + r.size.height);
    painter_.scale(1, -1);
    painter_.drawText(QRectF(0, 0, r.size.width, r.size.height), flags, text);
  } else {
    painter_.drawText(qt(r), flags, text);
  }
  painter_.restore();
}

void GraphicsContext::saveGraphicsState() {
  saved_.push_back(Saved{fill_, stroke_, interpolation_});
  painter_.save();
}

void GraphicsContext::restoreGraphicsState() {
  if (saved_.empty()) {
    return;
  }
  painter_.restore();
  fill_ = saved_.back().fill;
  stroke_ = saved_.back().stroke;
  interpolation_ = saved_.back().interpolation;
  saved_.pop_back();
}

void GraphicsContext::setImageInterpolation(ImageInterpolation interpolation) {
  interpolation_ = interpolation;
  painter_.setRenderHint(QPainter::SmoothPixmapTransform, interpolation != ImageInterpolation::kNone);
}

void GraphicsContext::addClip(const QPainterPath& path) {
  painter_.setClipPath(path, painter_.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

QRectF GraphicsContext::beginRectSpace(const QRectF& r, bool upright) {
  painter_.save();
  // The painter maps Cocoa space: y grows upward unless the view is flipped.
  const bool down = flipped_ == upright;
  if (down) {
    painter_.translate(r.x(), r.y());
  } else {
    painter_.translate(r.x(), r.y() + r.height());
    painter_.scale(1, -1);
  }
  return QRectF(0, 0, r.width(), r.height());
}

void GraphicsContext::endRectSpace() { painter_.restore(); }

}  // namespace platform
