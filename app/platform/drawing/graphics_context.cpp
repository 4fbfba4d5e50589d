#include "app/platform/drawing/graphics_context.h"

#include <memory>

namespace platform {
namespace {


std::vector<std::unique_ptr<GraphicsContext>>& stack() {
  thread_local std::vector<std::unique_ptr<GraphicsContext>> contexts;
  return contexts;
}

}  // namespace

void GraphicsContext::push(QPainter* painter, double height, bool flipped) {
  auto* context = new GraphicsContext(painter, height, flipped);
  stack().emplace_back(context);
  context->setImageInterpolation(ImageInterpolation::kDefault);
}

void GraphicsContext::pop() {
  auto& contexts = stack();
  if (!contexts.empty()) {
    contexts.pop_back();
  }
}

GraphicsContext* GraphicsContext::current() {
  auto& contexts = stack();
  return contexts.empty() ? nullptr : contexts.back().get();
}

QRectF GraphicsContext::toTopDown(const QRectF& cocoa) const {
  if (flipped_) {
    return cocoa;
  }
  return QRectF(cocoa.x(), height_ - cocoa.y() - cocoa.height(), cocoa.width(), cocoa.height());
}

QPointF GraphicsContext::toTopDown(const QPointF& cocoa) const {
  return flipped_ ? cocoa : QPointF(cocoa.x(), height_ - cocoa.y());
}

void GraphicsContext::saveGraphicsState() {
  saved_.push_back(Saved{fill_, stroke_, interpolation_});
  painter_->save();
}

void GraphicsContext::restoreGraphicsState() {
  if (saved_.empty()) {
    return;
  }
  painter_->restore();
  fill_ = saved_.back().fill;
  stroke_ = saved_.back().stroke;
  interpolation_ = saved_.back().interpolation;
  saved_.pop_back();
}

void GraphicsContext::setImageInterpolation(ImageInterpolation interpolation) {
  interpolation_ = interpolation;
  painter_->setRenderHint(QPainter::SmoothPixmapTransform, interpolation != ImageInterpolation::kNone);
}

void GraphicsContext::addClip(const QPainterPath& top_down_path) {
  painter_->setClipPath(top_down_path, painter_->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

QPainter::CompositionMode GraphicsContext::compositionMode(CompositingOperation operation) {
  switch (operation) {
    case CompositingOperation::kClear:
      return QPainter::CompositionMode_Clear;
    case CompositingOperation::kCopy:
      return QPainter::CompositionMode_Source;
    case CompositingOperation::kSourceOut:
      return QPainter::CompositionMode_SourceOut;
    case CompositingOperation::kSourceOver:
      break;
  }
  return QPainter::CompositionMode_SourceOver;
}

}  // namespace platform
