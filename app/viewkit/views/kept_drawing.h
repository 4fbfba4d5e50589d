// QVKeptDrawing: a view's drawing kept as a picture, for views drawn again and again above
// changing pixels (a video tile's meter) while what they show stays the same. Not for text: Qt
// blends glyphs into opaque pixels with a gamma correction that a kept picture would lose. The
// picture holds exactly the pixels of the view's bounds and is drawn again until the key of what
// it shows changes. Kept only under a painter that moves the bounds by whole device pixels; under
// any other (a scaled or turned one) the caller draws as usual. Main thread (the view's paint).
#pragma once

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <cmath>
#include <utility>

#include "app/platform/drawing/graphics_context.h"
#include "app/platform/foundation/geometry.h"

template <class Key>
class QVKeptDrawing {
 public:
  // Draws into `context` what `draw` draws into a context over the bounds `b` (flipped or not,
  // as the view), through the kept picture; false, having drawn nothing, when the painter does
  // not allow keeping it.
  template <class Draw>
  bool draw(platform::GraphicsContext& context, const platform::Rect& b, bool flipped, const Key& key, Draw&& draw) {
    QPainter& painter = context.painter();
    const QTransform& to_device = painter.deviceTransform();
    // One device pixel a unit, y downward (flipped) or upward (the unflipped view's painter).
    const bool unit = to_device.type() <= QTransform::TxScale && to_device.m11() == 1 &&
                      to_device.m22() == (flipped ? 1 : -1);
    const auto integral = [](double v) { return v == std::floor(v); };
    const bool whole = unit && integral(to_device.dx()) && integral(to_device.dy()) && integral(b.origin.x) &&
                       integral(b.origin.y) && integral(b.size.width) && integral(b.size.height);
    if (!whole || b.size.width <= 0 || b.size.height <= 0) return false;
    if (picture_.isNull() || !(key == key_)) {
      picture_ = QImage(int(b.size.width), int(b.size.height), QImage::Format_ARGB32_Premultiplied);
      picture_.fill(Qt::transparent);
      QPainter into(&picture_);
      into.setRenderHints(painter.renderHints());
      if (!flipped) {
        // As the view's paint sets an unflipped painter up: y upward from the bottom.
        into.translate(0, picture_.height());
        into.scale(1, -1);
      }
      into.translate(-b.origin.x, -b.origin.y);
      {
        platform::GraphicsContext kept(into, flipped);
        draw(kept);
      }
      into.end();
      key_ = key;
    }
    if (flipped) {
      painter.drawImage(QPointF(b.origin.x, b.origin.y), picture_);
    } else {
      // The painter maps y upward: the picture, upright, is drawn flipped back about its rows.
      painter.save();
      painter.translate(b.origin.x, b.origin.y + b.size.height);
      painter.scale(1, -1);
      painter.drawImage(QPointF(0, 0), picture_);
      painter.restore();
    }
    return true;
  }
  // Forgets the picture: the next draw draws anew.
  void clear() { picture_ = QImage(); }

 private:
  Key key_{};
  QImage picture_;
};
