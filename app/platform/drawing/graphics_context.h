// The current graphics context of the drawing thread (NSGraphicsContext and its CGContext), in
// Cocoa space: an unflipped context has its origin at the bottom left and y growing upward; a
// flipped one has y growing downward. A context wraps a QPainter whose own coordinates are the
// surface's top-down pixels; rectangles are converted here, in one place. An image's lockFocus
// pushes an image context; a view's paint pushes the view's painter.
// Thread: contexts are per thread; push and pop pair up on the thread that draws.
#pragma once

#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <vector>

namespace platform {

// NSCompositingOperation values the application uses.
enum class CompositingOperation { kClear = 0, kCopy = 1, kSourceOver = 2, kSourceOut = 19 };
// NSImageInterpolation values.
enum class ImageInterpolation { kDefault = 0, kNone = 1, kLow = 2, kHigh = 3 };

class GraphicsContext {
 public:
  // Makes `painter` (not owned, outliving the push) the current context of this thread, for a
  // surface `height` points high.
  static void push(QPainter* painter, double height, bool flipped);
  static void pop();
  // The current context, or null when nothing draws.
  static GraphicsContext* current();

  QPainter* painter() const { return painter_; }
  bool isFlipped() const { return flipped_; }
  double height() const { return height_; }

  // A Cocoa rectangle of this context as the painter's top-down rectangle.
  QRectF toTopDown(const QRectF& cocoa) const;
  QPointF toTopDown(const QPointF& cocoa) const;

  // saveGraphicsState / restoreGraphicsState: fill, stroke, clip, interpolation and alpha.
  void saveGraphicsState();
  void restoreGraphicsState();

  void setFillColor(const QColor& color) { fill_ = color; }
  void setStrokeColor(const QColor& color) { stroke_ = color; }
  QColor fillColor() const { return fill_; }
  QColor strokeColor() const { return stroke_; }
  void setImageInterpolation(ImageInterpolation interpolation);
  ImageInterpolation imageInterpolation() const { return interpolation_; }

  // Intersects the clip with a path given in top-down painter coordinates.
  void addClip(const QPainterPath& top_down_path);

  static QPainter::CompositionMode compositionMode(CompositingOperation operation);

 private:
  struct Saved {
    QColor fill;
    QColor stroke;
    ImageInterpolation interpolation;
  };
  GraphicsContext(QPainter* painter, double height, bool flipped)
      : painter_(painter), height_(height), flipped_(flipped) {}
  QPainter* painter_ = nullptr;
  double height_ = 0;
  bool flipped_ = false;
  QColor fill_ = Qt::black;
  QColor stroke_ = Qt::black;
  ImageInterpolation interpolation_ = ImageInterpolation::kDefault;
  std::vector<Saved> saved_;
};

// Pushes a context for the lifetime of the guard.
class ScopedGraphicsContext {
 public:
  ScopedGraphicsContext(QPainter* painter, double height, bool flipped) {
    GraphicsContext::push(painter, height, flipped);
  }
  ~ScopedGraphicsContext() { GraphicsContext::pop(); }
  ScopedGraphicsContext(const ScopedGraphicsContext&) = delete;
  ScopedGraphicsContext& operator=(const ScopedGraphicsContext&) = delete;
};

}  // namespace platform
