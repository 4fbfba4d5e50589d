/*
 * Wraps a QPainter with the drawing state it has no place for: fill and stroke colours, shadow,
 * blend mode and transparency layers. Contexts form a stack on each thread through t_current.
 * Images and text go through drawWithShadow, which draws directly or, when a shadow or a per-pixel
 * blend is set, into an offscreen picture that compositeOffscreen then lays over the outer
 * painter. Layers use the same two steps but stay open between begin and end. While an offscreen
 * picture is open, painter_ points to its painter, so other calls land there too.
 */
#include "app/platform/drawing/graphics_context.h"

#include <QtGui/QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace platform {
namespace {
// One per thread, so a context is seen only by code on the thread that made it.
thread_local GraphicsContext* t_current = nullptr;

QRectF qt(const Rect& r) { return QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height); }
}  // namespace

// The painter is borrowed and must outlive the context. Contexts on a thread must end in the
// reverse order of their creation, since each one puts back the context it replaced.
GraphicsContext::GraphicsContext(QPainter& painter, bool flipped)
    : painter_(&painter), flipped_(flipped), previous_(t_current) {
  t_current = this;
  painter_->setRenderHint(QPainter::SmoothPixmapTransform, true);
}

GraphicsContext::~GraphicsContext() {
  // Layers still open are composited here, while the outer painter can still be used; otherwise
  // their drawing would be lost.
  while (!layers_.empty()) {
    endTransparencyLayer();
  }
  t_current = previous_;
}

GraphicsContext* GraphicsContext::current() { return t_current; }

// Paints straight on painter_, so unlike drawImage and drawText it takes no account of shadow_.
void GraphicsContext::fillRect(const Rect& r, const QColor& color) { painter_->fillRect(qt(r), color); }

void GraphicsContext::strokeRect(const Rect& r, const QColor& color, double width) {
  painter_->save();
  painter_->setPen(QPen(color, width));
  painter_->setBrush(Qt::NoBrush);
  // The pen is centred on the line it follows, so moving in by half its width keeps the stroke
  // inside r: with width 2, a 10 wide rectangle is traced 8 wide and its outer edge is 10 again.
  painter_->drawRect(qt(insetRect(r, width / 2, width / 2)));
  painter_->restore();
}

void GraphicsContext::drawImage(const QImage& image, const Rect& r) {
  drawWithShadow([&](QPainter& painter) {
    painter.save();
    // With y growing upward, Qt would paint the image upside down. Moving the origin to the top
    // edge of r and reversing y puts the first image row at the top.
    if (!flipped_) {
      painter.translate(r.origin.x, r.origin.y + r.size.height);
      painter.scale(1, -1);
      painter.drawImage(QRectF(0, 0, r.size.width, r.size.height), image);
    } else {
      painter.drawImage(qt(r), image);
    }
    painter.restore();
  });
}

// The point is the bottom left of the text line when y grows upward and its top left when flipped.
// With a descent of 3 and p.y of 10, the unflipped baseline sits at 13.
void GraphicsContext::drawText(const QString& text, const Point& p, const QFont& font, const QColor& color) {
  const QFontMetricsF metrics(font);
  drawWithShadow([&](QPainter& painter) {
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    if (!flipped_) {
      painter.translate(p.x, p.y);
      painter.scale(1, -1);
      painter.drawText(QPointF(0, -metrics.descent()), text);
    } else {
      painter.drawText(QPointF(p.x, p.y + metrics.ascent()), text);
    }
    painter.restore();
  });
}

void GraphicsContext::drawText(const QString& text, const Rect& r, int flags, const QFont& font, const QColor& color) {
  drawWithShadow([&](QPainter& painter) {
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    if (!flipped_) {
      painter.translate(r.origin.x, r.origin.y + r.size.height);
      painter.scale(1, -1);
      painter.drawText(QRectF(0, 0, r.size.width, r.size.height), flags, text);
    } else {
      painter.drawText(qt(r), flags, text);
    }
    painter.restore();
  });
}

// The fields and the painter's own state are saved together. A save and its restore must meet the
// same painter_, so a pair belongs wholly inside or wholly outside a transparency layer.
void GraphicsContext::saveGraphicsState() {
  saved_.push_back(Saved{fill_, stroke_, interpolation_, shadow_, blend_});
  painter_->save();
}

void GraphicsContext::restoreGraphicsState() {
  if (saved_.empty()) {
    return;
  }
  // This brings back the clip, transform, render hints and composition mode; the fields below must
  // follow so that they agree with the painter.
  painter_->restore();
  fill_ = saved_.back().fill;
  stroke_ = saved_.back().stroke;
  interpolation_ = saved_.back().interpolation;
  shadow_ = saved_.back().shadow;
  blend_ = saved_.back().blend;
  saved_.pop_back();
}

void GraphicsContext::setImageInterpolation(ImageInterpolation interpolation) {
  interpolation_ = interpolation;
  // Qt has a single smoothing switch, so low, high and default look the same and only kNone turns
  // it off.
  painter_->setRenderHint(QPainter::SmoothPixmapTransform, interpolation != ImageInterpolation::kNone);
}

// Narrows the clip and never widens it; setClip drops the earlier one. The path is read in the
// painter's current coordinates.
void GraphicsContext::addClip(const QPainterPath& path) {
  painter_->setClipPath(path, painter_->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void GraphicsContext::setClip(const QPainterPath& path) { painter_->setClipPath(path, Qt::ReplaceClip); }

// One open offscreen picture. The painter is declared after the image it draws on, so it is
// destroyed first. outer is not owned; shadow and blend are filled in only for transparency
// layers.
struct GraphicsContext::LayerFrame {
  QImage image;
  std::unique_ptr<QPainter> painter;
  QPainter* outer = nullptr;
  std::optional<ShadowState> shadow;
  BlendMode blend = BlendMode::kNormal;
};

namespace {

bool casts(const std::optional<ShadowState>& shadow) {
  return shadow.has_value() && shadow->color.isValid() && shadow->color.alpha() > 0;
}

// True for a mode that has no Qt composition mode and so has to be worked out pixel by pixel.
bool perPixel(BlendMode mode) { return !compositionModeForBlend(mode).has_value(); }

// One pass of a Gaussian blur of the alpha channel along rows (or columns).
void blurAlpha(std::vector<float>& alpha, int width, int height, double sigma, bool rows) {
  // Three sigmas hold nearly all of a Gaussian's weight. A sigma of 4 gives a radius of 12 and a
  // kernel of 25 weights.
  const int radius = std::max(1, static_cast<int>(std::ceil(sigma * 3)));
  std::vector<float> kernel(static_cast<size_t>(2 * radius + 1));
  float sum = 0;
  for (int i = -radius; i <= radius; ++i) {
    kernel[static_cast<size_t>(i + radius)] = static_cast<float>(std::exp(-(i * i) / (2 * sigma * sigma)));
    sum += kernel[static_cast<size_t>(i + radius)];
  }
  // Scaling the weights to a sum of 1 keeps the inside of a large opaque area at full coverage.
  for (float& k : kernel) {
    k /= sum;
  }
  const int lines = rows ? height : width;
  const int length = rows ? width : height;
  std::vector<float> line(static_cast<size_t>(length));
  for (int l = 0; l < lines; ++l) {
    auto at = [&](int i) -> float& {
      return alpha[rows ? static_cast<size_t>(l) * width + i : static_cast<size_t>(i) * width + l];
    };
    for (int i = 0; i < length; ++i) {
      float v = 0;
      for (int k = -radius; k <= radius; ++k) {
        const int j = i + k;
        // Samples beyond the picture count as empty, so coverage fades towards its edges.
        if (j >= 0 && j < length) {
          v += at(j) * kernel[static_cast<size_t>(k + radius)];
        }
      }
      // Results wait in a separate line because the samples that follow still need the unblurred
      // values.
      line[static_cast<size_t>(i)] = v;
    }
    for (int i = 0; i < length; ++i) {
      at(i) = line[static_cast<size_t>(i)];
    }
  }
}

// The shadow of a premultiplied picture: its coverage in the shadow colour, blurred.
QImage shadowOf(const QImage& picture, const ShadowState& shadow, double dpr) {
  const int w = picture.width();
  const int h = picture.height();
  std::vector<float> alpha(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      alpha[static_cast<size_t>(y) * w + x] = static_cast<float>(qAlpha(row[x]));
    }
  }
  if (shadow.blurRadius > 0) {
    // The radius is in logical units and sigma in pixels: a radius of 4 at a ratio of 2 gives a
    // sigma of 4. A row pass and then a column pass equal a full two-dimensional Gaussian at far
    // less cost.
    const double sigma = shadow.blurRadius * dpr / 2;
    blurAlpha(alpha, w, h, sigma, true);
    blurAlpha(alpha, w, h, sigma, false);
  }
  QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
  const QColor c = shadow.color.toRgb();
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < w; ++x) {
      // The output is premultiplied, so each channel is scaled by this alpha. Coverage 51 under an
      // opaque red shadow gives 0.2, which makes both red and alpha 51.
      const double a = alpha[static_cast<size_t>(y) * w + x] / 255.0 * c.alphaF();
      auto ch = [a](double v) { return std::clamp(static_cast<int>(std::lround(v * a * 255)), 0, 255); };
      row[x] = qRgba(ch(c.redF()), ch(c.greenF()), ch(c.blueF()), ch(1.0));
    }
  }
  out.setDevicePixelRatio(dpr);
  return out;
}

}  // namespace

std::unique_ptr<GraphicsContext::LayerFrame> GraphicsContext::beginOffscreen() {
  auto frame = std::make_unique<LayerFrame>();
  frame->outer = painter_;
  QPaintDevice* device = painter_->device();
  const double dpr = device->devicePixelRatioF();
  QSize pixels;
  if (device->devType() == QInternal::Image) {
    // A QImage reports its size in device pixels already, so multiplying by the ratio would
    // enlarge it twice.
    pixels = static_cast<QImage*>(device)->size();
  } else {
    pixels = QSize(static_cast<int>(std::ceil(device->width() * dpr)), static_cast<int>(std::ceil(device->height() * dpr)));
  }
  // At least one pixel each way, since a painter cannot start on an empty image.
  frame->image = QImage(pixels.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
  frame->image.setDevicePixelRatio(dpr);
  frame->image.fill(Qt::transparent);
  frame->painter = std::make_unique<QPainter>(&frame->image);
  frame->painter->setRenderHints(painter_->renderHints());
  // The transform must come before the clip, because clipPath returns the path in logical
  // coordinates. The composition mode is not copied, so drawing starts as source-over and the
  // blend is applied once, at compositing.
  frame->painter->setTransform(painter_->transform());
  if (painter_->hasClipping()) {
    frame->painter->setClipPath(painter_->clipPath());
  }
  frame->painter->setPen(painter_->pen());
  frame->painter->setBrush(painter_->brush());
  frame->painter->setFont(painter_->font());
  return frame;
}

void GraphicsContext::compositeOffscreen(std::unique_ptr<LayerFrame> frame, const std::optional<ShadowState>& shadow,
                                         BlendMode blend) {
  // Painting must be finished before the image is read below.
  frame->painter->end();
  QPainter& out = *frame->outer;
  const double dpr = frame->image.devicePixelRatio();
  out.save();
  // The picture already contains the transform, so it is laid down untransformed, pixel for pixel.
  out.resetTransform();
  if (casts(shadow)) {
    out.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Drawn first so that it lies under the picture. The height is negated because y grows
    // downward here: an offset of (2, -3) moves the shadow 2 right and 3 down.
    out.drawImage(QPointF(shadow->offsetWidth, -shadow->offsetHeight), shadowOf(frame->image, *shadow, dpr));
  }
  QPaintDevice* device = out.device();
  if (perPixel(blend) && blend == BlendMode::kSaturation && device->devType() == QInternal::Image &&
      static_cast<QImage*>(device)->format() == QImage::Format_ARGB32_Premultiplied &&
      static_cast<QImage*>(device)->size() == frame->image.size()) {
    // The painter draws straight into the image's memory, so the blend may write there too.
    const auto* target = static_cast<QImage*>(device);
    for (int y = 0; y < target->height(); ++y) {
      const auto* src = reinterpret_cast<const QRgb*>(frame->image.constScanLine(y));
      // scanLine could detach the image and send these writes to a copy, so the constant accessor
      // is used and the const cast away.
      auto* dst = reinterpret_cast<QRgb*>(const_cast<uchar*>(target->constScanLine(y)));
      for (int x = 0; x < target->width(); ++x) {
        // Pixels the drawing never touched keep the destination as it is.
        if (qAlpha(src[x]) != 0) {
          dst[x] = saturationBlendPixel(src[x], dst[x]);
        }
      }
    }
  } else {
    // A per-pixel mode that did not qualify for the branch above falls back to source-over.
    out.setCompositionMode(compositionModeForBlend(blend).value_or(QPainter::CompositionMode_SourceOver));
    out.drawImage(QPointF(0, 0), frame->image);
  }
  out.restore();
}

void GraphicsContext::setBlendMode(BlendMode mode) {
  blend_ = mode;
  painter_->setCompositionMode(compositionModeForBlend(mode).value_or(QPainter::CompositionMode_SourceOver));
}

// The callback must use the painter it is given, which may be the offscreen one. shadow_ and
// blend_ stay set while it runs, so a nested call would apply them a second time.
void GraphicsContext::drawWithShadow(const std::function<void(QPainter&)>& draw) {
  if (!casts(shadow_) && !perPixel(blend_)) {
    draw(*painter_);
    return;
  }
  std::unique_ptr<LayerFrame> frame = beginOffscreen();
  painter_ = frame->painter.get();
  draw(*painter_);
  painter_ = frame->outer;
  compositeOffscreen(std::move(frame), shadow_, blend_);
}

void GraphicsContext::beginTransparencyLayer() {
  std::unique_ptr<LayerFrame> frame = beginOffscreen();
  // The shadow and blend are put aside for the layer as a whole and cleared for what is drawn
  // inside. Two overlapping shapes therefore cast one joint shadow instead of one on top of the
  // other.
  frame->shadow = shadow_;
  frame->blend = blend_;
  shadow_.reset();
  blend_ = BlendMode::kNormal;
  painter_ = frame->painter.get();
  layers_.push_back(std::move(frame));
}

void GraphicsContext::endTransparencyLayer() {
  if (layers_.empty()) {
    return;
  }
  std::unique_ptr<LayerFrame> frame = std::move(layers_.back());
  layers_.pop_back();
  // The outer painter and state return before compositing. Without an open layer the call does
  // nothing.
  painter_ = frame->outer;
  shadow_ = frame->shadow;
  blend_ = frame->blend;
  // Copied because moving the frame into the call leaves nothing to read it from.
  const std::optional<ShadowState> shadow = frame->shadow;
  compositeOffscreen(std::move(frame), shadow, blend_);
}

// Gives r its own space with the origin at a corner. With upright, y grows downward from the top
// edge, as Qt expects; without it, y grows upward from the bottom. Each call needs a matching
// endRectSpace, which undoes the painter save.
QRectF GraphicsContext::beginRectSpace(const QRectF& r, bool upright) {
  painter_->save();
  // The painter maps Cocoa space: y grows upward unless the view is flipped.
  const bool down = flipped_ == upright;
  if (down) {
    painter_->translate(r.x(), r.y());
  } else {
    painter_->translate(r.x(), r.y() + r.height());
    painter_->scale(1, -1);
  }
  return QRectF(0, 0, r.width(), r.height());
}

void GraphicsContext::endRectSpace() { painter_->restore(); }

}  // namespace platform
