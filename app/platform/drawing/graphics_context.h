// platform::GraphicsContext: drawing in Cocoa space over a QPainter. In an unflipped view the
// painter already maps y upward (translate(0, h) then scale(1, -1)); text and images are drawn
// upright by flipping them back locally. Main thread (the view's paint).
#pragma once

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPainter>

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

 private:
  QPainter& painter_;
  bool flipped_;
  GraphicsContext* previous_;
};

}  // namespace platform
