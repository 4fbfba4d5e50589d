// platform::GraphicsContext: drawing in Cocoa space over a QPainter. In an unflipped view the
// painter already maps y upward (translate(0, h) then scale(1, -1)); text and images are drawn
// upright by flipping them back locally. Main thread (the view's paint).
#pragma once

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/platform/drawing/blend_mode.h"
#include "app/platform/drawing/compositing.h"
#include "app/platform/foundation/geometry.h"

namespace platform {

// CGImage stands for an immutable picture; QImage is shared and copied on write.
using CGImage = QImage;

// NSShadow as the context holds it: the offset in base space (y upward on screen whichever way
// the view is flipped), the blur radius (0: a sharp offset copy) and the colour.
struct ShadowState {
  double offsetWidth = 0;
  double offsetHeight = 0;
  double blurRadius = 0;
  QColor color;
};

class GraphicsContext {
 public:
  GraphicsContext(QPainter& painter, bool flipped);
  ~GraphicsContext();  // ends layers left open
  GraphicsContext(const GraphicsContext&) = delete;
  GraphicsContext& operator=(const GraphicsContext&) = delete;

  // The context the current drawRect draws into; nullptr outside drawing.
  static GraphicsContext* current();

  // The painter drawing goes to now: inside a transparency layer, the layer's.
  QPainter& painter() { return *painter_; }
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
  // Replaces the clip with a path in Cocoa space.
  void setClip(const QPainterPath& path);

  // The shadow cast by what is drawn through drawWithShadow (paths, gradients, images, text,
  // layers); part of the saved state. A colour with alpha 0 or nullopt casts none.
  void setShadow(std::optional<ShadowState> shadow) { shadow_ = std::move(shadow); }
  const std::optional<ShadowState>& shadow() const { return shadow_; }
  // The blend mode of what is drawn next (CGContextSetBlendMode); part of the saved state. Modes
  // Qt has are the painter's composition mode; saturation is blended per pixel where the painter
  // draws on an image, and is drawn source-over on a window.
  void setBlendMode(BlendMode mode);
  BlendMode blendMode() const { return blend_; }
  // Runs `draw` on the painter; with a shadow set, the shadow of what it paints lies under it,
  // and with a per-pixel blend mode what it paints is blended onto the image below.
  void drawWithShadow(const std::function<void(QPainter&)>& draw);
  // CGContextBeginTransparencyLayer: until the matching end, drawing goes to a transparent layer
  // of its own (without shadow), which the end composites as one picture with the shadow, blend
  // mode and opacity current at the begin. Layers nest.
  void beginTransparencyLayer();
  void endTransparencyLayer();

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
    std::optional<ShadowState> shadow;
    BlendMode blend;
  };
  struct LayerFrame;
  // An offscreen picture of the painter's whole device with the painter's transform and clip,
  // for drawing that is composited afterwards.
  std::unique_ptr<LayerFrame> beginOffscreen();
  void compositeOffscreen(std::unique_ptr<LayerFrame> frame, const std::optional<ShadowState>& shadow, BlendMode blend);
  QColor fill_ = Qt::black;
  QColor stroke_ = Qt::black;
  ImageInterpolation interpolation_ = ImageInterpolation::kDefault;
  std::optional<ShadowState> shadow_;
  BlendMode blend_ = BlendMode::kNormal;
  std::vector<Saved> saved_;
  std::vector<std::unique_ptr<LayerFrame>> layers_;
  QPainter* painter_;
  bool flipped_;
  GraphicsContext* previous_;
};

}  // namespace platform
