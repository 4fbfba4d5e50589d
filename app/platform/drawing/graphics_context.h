// platform::GraphicsContext: drawing in Cocoa space over a QPainter. In an unflipped view the
// painter already maps y upward (translate(0, h) then scale(1, -1)); text and images are drawn
// upright by flipping them back locally. Main thread (the view's paint).
#pragma once

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <vector>

#include "app/platform/drawing/compositing.h"
#include "app/platform/foundation/geometry.h"

namespace platform {

// CGImage stands for an immutable picture; QImage is shared and copied on write.
using CGImage = QImage;

class GraphicsContext {
 public:
  GraphicsContext(QPainter& painter, bool flipped);
  ~GraphicsContext();
  GraphicsContext(const GraphicsContext&) = delete;
  GraphicsContext& operator=(const GraphicsContext&) = delete;

  // The context the current drawRect draws into; nullptr outside drawing.
  static GraphicsContext* current();

  QPainter& painter() { return painter_; }
  bool isFlipped() const { return flipped_; }

  void fillRect(const Rect& r, const QColor& color);
  void strokeRect(const Rect& r, const QColor& color, double width);
  // The picture upright, scaled into the rectangle.
  void drawImage(const QImage& image, const Rect& r);
  // One line of text whose line box starts at `p` (its bottom left when unflipped, its top left
  // when flipped), upright.
  void drawText(const QString& text, const Point& p, const QFont& font, const QColor& color);
  // Text laid out in the rectangle with Qt alignment flags, upright.
  void drawText(const QString& text, const Rect& r, int flags, const QFont& font, const QColor& color);

  // The graphics state beyond the painter's: fill and stroke colours and the interpolation,
  // saved and restored with the painter (saveGraphicsState / restoreGraphicsState).
  void saveGraphicsState();
  void restoreGraphicsState();
  void setFillColor(const QColor& color) { fill_ = color; }
  void setStrokeColor(const QColor& color) { stroke_ = color; }
  QColor fillColor() const { return fill_; }
  QColor strokeColor() const { return stroke_; }
  void setImageInterpolation(ImageInterpolation interpolation);
  ImageInterpolation imageInterpolation() const { return interpolation_; }
  // Intersects the clip with a path in Cocoa space.
  void addClip(const QPainterPath& path);

  // Saves the painter and maps the Cocoa rectangle `r` to (0, 0, width, height) with y growing
  // downward from its visual top edge, so that pictures and text drawn there stand upright; with
  // upright false the space is upside down instead (a flipped view's picture drawn without
  // respecting the flip). Pairs with endRectSpace.
  QRectF beginRectSpace(const QRectF& r, bool upright = true);
  void endRectSpace();

 private:
  struct Saved {
    QColor fill;
    QColor stroke;
    ImageInterpolation interpolation;
  };
  QColor fill_ = Qt::black;
  QColor stroke_ = Qt::black;
  ImageInterpolation interpolation_ = ImageInterpolation::kDefault;
  std::vector<Saved> saved_;
  QPainter& painter_;
  bool flipped_;
  GraphicsContext* previous_;
};

}  // namespace platform
