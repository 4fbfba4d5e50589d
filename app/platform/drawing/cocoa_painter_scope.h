// Makes a painter over a top-down surface (an image, a test's canvas) the current graphics
// context in Cocoa space, as a view's paint does: unflipped, the painter is mapped so that y grows
// upward from the bottom edge of a surface `height` points high. The painter is restored when the
// scope ends. Thread: the drawing thread, scopes nested in order.
#pragma once

#include <QtGui/QPainter>

#include <optional>

#include "app/platform/drawing/graphics_context.h"

namespace platform {

class CocoaPainterScope {
 public:
  CocoaPainterScope(QPainter* painter, double height, bool flipped) : painter_(painter) {
    painter_->save();
    if (!flipped) {
      painter_->translate(0, height);
      painter_->scale(1, -1);
    }
    context_.emplace(*painter_, flipped);
  }
  ~CocoaPainterScope() {
    context_.reset();
    painter_->restore();
  }
  CocoaPainterScope(const CocoaPainterScope&) = delete;
  CocoaPainterScope& operator=(const CocoaPainterScope&) = delete;

 private:
  QPainter* painter_;
  std::optional<GraphicsContext> context_;
};

}  // namespace platform
