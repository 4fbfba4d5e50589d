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

}  // namespace platform
