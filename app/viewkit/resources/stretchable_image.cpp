/*
 * Most operations here create an empty image at the result's size, draw the source into it between
 * lockFocus and unlockFocus, and return it. Grey copies and thumbnails take a pixel route instead:
 * they draw a QImage into a bitmap context and wrap what it makes through imageFromCGImageRef. A
 * null source gives a null or empty result, and the pixel route also answers null when its context
 * or pixels cannot be had, so callers have to test what they get. The inner shadow differs in that
 * it paints into the caller's current context and returns nothing.
 */
#include "app/viewkit/resources/stretchable_image.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

#include "app/platform/drawing/bitmap_context.h"
#include "app/platform/drawing/graphics_context.h"
#include "app/platform/drawing/part_image_drawing.h"
#include "app/viewkit/resources/image_source.h"

using platform::CompositingOperation;
using platform::GraphicsContext;
using platform::Image;
using platform::ImageRef;

// Works with y pointing up, so the top row starts at y + h - T and comes first; the order is left
// to right, top row to bottom row, with the centre at index 4. A 100 x 50 rectangle at the origin
// with insets top 10, left 20, bottom 5, right 30 has its top left part at (0, 40) sized 20 x 10
// and its centre at (20, 5) sized 50 x 35.
void Stretchable::splitNineParts(const QRectF& rect, const QVEdgeInsets& insets, QRectF parts[9]) {
  const double x = rect.x();
  const double y = rect.y();
  const double w = rect.width();
  const double h = rect.height();
  const double T = insets.top;
  const double L = insets.left;
  const double B = insets.bottom;
  const double R = insets.right;
  auto part = [](double px, double py, double pw, double ph) {
    // Only sizes are clamped, not positions. With a width of 30 and side insets of 20 the middle
    // column gets width 0 instead of -10, while the right column still starts at x = 10.
    return QRectF(px, py, std::max(0.0, pw), std::max(0.0, ph));
  };
  parts[0] = part(x, y + h - T, L, T);
  parts[1] = part(x + L, y + h - T, w - L - R, T);
  parts[2] = part(x + w - R, y + h - T, R, T);
  parts[3] = part(x, y + B, L, h - T - B);
  parts[4] = part(x + L, y + B, w - L - R, h - T - B);
  parts[5] = part(x + w - R, y + B, R, h - T - B);
  parts[6] = part(x, y, L, B);
  parts[7] = part(x + L, y, w - L - R, B);
  parts[8] = part(x + w - R, y, R, B);
}

ImageRef Stretchable::stretchableImageWithSize(const ImageRef& image, const QSizeF& size, const QVEdgeInsets& insets) {
  if (!image) {
    return nullptr;
  }
  QRectF source_parts[9];
  QRectF target_parts[9];
  // Both rectangles are split with the same insets, so corners keep their size and the other parts
  // take up the difference. With insets of 10 all round, going from 30 x 30 to 100 x 40 turns the
  // 10 x 10 centre into 80 x 20.
  splitNineParts(QRectF(QPointF(0, 0), image->size()), insets, source_parts);
  splitNineParts(QRectF(QPointF(0, 0), size), insets, target_parts);
  ImageRef pieces[9];
  for (int i = 0; i < 9; ++i) {
    pieces[i] = Image::imageWithSize(source_parts[i].size());
    pieces[i]->lockFocus();
    image->drawAtPoint(QPointF(0, 0), source_parts[i], CompositingOperation::kCopy, 1.0);
    pieces[i]->setSize(target_parts[i].size());
    pieces[i]->unlockFocus();
  }
  ImageRef result = Image::imageWithSize(size);
  result->setMatchesOnlyOnBestFittingAxis(true);
  result->lockFocus();
  // The piece indexes must stay in the order splitNineParts fills them, since each position in
  // this call stands for a fixed place in the frame.
  platform::drawNinePartImage(QRectF(QPointF(0, 0), size), pieces[0], pieces[1], pieces[2], pieces[3], pieces[4],
                              pieces[5], pieces[6], pieces[7], pieces[8], CompositingOperation::kSourceOver, 1.0,
                              false);
  result->unlockFocus();
  return result;
}

// The three widths are those of the result, not of the source, whose middle is whatever lies
// between the caps. A source 50 wide with left 10, middle 100 and right 10 has its 30 wide centre
// stretched to 100 and gives an image 120 wide. The height is kept.
ImageRef Stretchable::stretchableImageWithLeftCapWidth(const ImageRef& image, float left, float middle, float right) {
  if (!image) {
    return nullptr;
  }
  // Negative widths count as 0, and so does NaN, because the comparison inside std::max is then
  // false and its first argument is returned.
  const double L = std::max(0.0f, left);
  const double M = std::max(0.0f, middle);
  const double R = std::max(0.0f, right);
  const double W = image->size().width();
  const double H = static_cast<float>(image->size().height());
  auto piece = [&](double width, const QRectF& from) {
    ImageRef made = Image::imageWithSize(QSizeF(width, H));
    // A part of width 0 stays an undrawn image, so the three-part call below still receives an
    // object for every position.
    if (width > 0) {
      made->lockFocus();
      image->drawInRect(QRectF(0, 0, width, H), from, CompositingOperation::kCopy, 1.0);
      made->unlockFocus();
    }
    return made;
  };
  const ImageRef left_piece = piece(L, QRectF(0, 0, L, H));
  const ImageRef middle_piece = piece(M, QRectF(L, 0, W - R - L, H));
  const ImageRef right_piece = piece(R, QRectF(W - R, 0, R, H));
  ImageRef result = Image::imageWithSize(QSizeF(L + M + R, H));
  if (L + M + R > 0) {
    result->lockFocus();
    platform::drawThreePartImage(QRectF(0, 0, L + M + R, H), left_piece, middle_piece, right_piece, false,
                                 CompositingOperation::kSourceOver, 1.0, false);
    result->unlockFocus();
  }
  return result;
}

QImage Stretchable::CGImage(const ImageRef& image) {
  if (!image) {
    return QImage();
  }
  QRectF proposed(QPointF(0, 0), image->size());
  return image->CGImageForProposedRect(&proposed);
}

ImageRef Stretchable::imageFromCGImageRef(const QImage& image) {
  if (image.isNull() || image.width() == 0 || image.height() == 0) {
    return nullptr;
  }
  return Image::imageWithCGImage(image, QSizeF(image.width(), image.height()));
}

ImageRef Stretchable::grayImage(const ImageRef& image) {
  if (!image) {
    return nullptr;
  }
  // The copy is measured by the image's size, with fractions cut off, and not by its pixel count:
  // a size of 20.7 x 10 gives a 20 x 10 grey bitmap.
  const int width = static_cast<int>(image->size().width());
  const int height = static_cast<int>(image->size().height());
  platform::BitmapContext context(width, height, 0, platform::BitmapLayout::kGrayNone);
  if (!context.isValid()) {
    return nullptr;
  }
  const QImage pixels = CGImage(image);
  if (pixels.isNull()) {
    return nullptr;
  }
  context.drawImage(QRectF(0, 0, width, height), pixels);
  return imageFromCGImageRef(context.makeImage());
}

// Fitting 400 x 200 into 100 x 100 compares 0.25 with 0.5 and returns 0.25, the largest factor at
// which both sides still fit. The size must not have a zero side, as it is the divisor.
float Stretchable::scaleOfSize(const QSizeF& size, const QSizeF& frame) {
  const float by_width = static_cast<float>(frame.width() / size.width());
  const float by_height = static_cast<float>(frame.height() / size.height());
  return std::min(by_width, by_height);
}

ImageRef Stretchable::thumbnailImageWithCGImageRef(const QImage& image, const QSizeF& max_size) {
  if (image.isNull()) {
    return nullptr;
  }
  const double w = image.width();
  const double h = image.height();
  float scale = scaleOfSize(QSizeF(w, h), max_size);
  // Thumbnails are never enlarged. A 400 x 300 picture limited to 150 x 150 gets scale 0.375 and
  // becomes 150 x 112, the height of 112.5 being rounded down.
  scale = std::min(scale, 1.0f);
  // Written as a negation so that a NaN scale is refused along with negative ones; NaN passes
  // through the std::min above.
  if (!(scale >= 0.0f)) {
    return nullptr;
  }
  const int width = static_cast<int>(std::floor(w * scale));
  const int height = static_cast<int>(std::floor(h * scale));
  platform::BitmapContext context(width, height, width * 4, platform::BitmapLayout::kRgbPremultipliedLast);
  if (!context.isValid()) {
    return nullptr;
  }
  context.drawImage(QRectF(0, 0, width, height), image);
  return imageFromCGImageRef(context.makeImage());
}

ImageRef Stretchable::thumbnailImageWithNSImage(const ImageRef& image, const QSizeF& max_size) {
  // CGImage answers a null image with a null QImage, so the one test below covers both a missing
  // image and missing pixels.
  const QImage pixels = CGImage(image);
  return pixels.isNull() ? nullptr : thumbnailImageWithCGImageRef(pixels, max_size);
}

ImageRef Stretchable::getSourceSubImageFromRect(const ImageRef& image, const QRectF& r) {
  return image_cut::drawnCut(image, r);
}

ImageRef Stretchable::getSourceSubImageFromRectCGImageMode(const ImageRef& image, const QRectF& r) {
  return image_cut::croppedCut(image, r);
}

namespace {

// The rounded operations use the source's own size throughout (callers pass square images).
ImageRef rounded(const ImageRef& image, double x_radius, double y_radius, bool stroke) {
  if (!image) {
    return nullptr;
  }
  const QSizeF size = image->size();
  ImageRef result = Image::imageWithSize(size);
  // An image of 1 or less on either side comes back blank at its own size, not as null.
  if (!(size.width() > 1.0 && size.height() > 1.0)) {
    return result;
  }
  result->lockFocus();
  // Fetched after lockFocus, so that the clip and the drawing land in the result and not in the
  // context that was current before.
  GraphicsContext* context = GraphicsContext::current();
  context->setImageInterpolation(platform::ImageInterpolation::kHigh);
  QPainterPath path;
  // The rounded rectangle is symmetric, so Cocoa space serves as it is.
  path.addRoundedRect(QRectF(QPointF(0, 0), size), x_radius, y_radius);
  path.setFillRule(stroke ? Qt::WindingFill : Qt::OddEvenFill);
  context->painter().setRenderHint(QPainter::Antialiasing, true);
  context->addClip(path);
  image->drawAtPoint(QPointF(0, 0), QRectF(QPointF(0, 0), size), CompositingOperation::kSourceOver, 1.0);
  // The one unit wide pen is centred on the path, which runs along the image's border, so on the
  // straight sides just the inner half of the line is visible.
  if (stroke) {
    QPen pen(QColor::fromRgbF(33 / 255.0f, 30 / 255.0f, 39 / 255.0f, 1.0f));
    pen.setWidthF(1.0);
    pen.setJoinStyle(Qt::MiterJoin);
    context->painter().strokePath(path, pen);
  }
  result->unlockFocus();
  return result;
}

}  // namespace

ImageRef Stretchable::createRoundedImageWithRadius(const ImageRef& image, double x_radius, double y_radius) {
  return rounded(image, x_radius, y_radius, false);
}

ImageRef Stretchable::createRoundedStrokeImageWithRadius(const ImageRef& image, double x_radius, double y_radius) {
  return rounded(image, x_radius, y_radius, true);
}

ImageRef Stretchable::createRoundedImage(const ImageRef& image) {
  if (!image) {
    return nullptr;
  }
  // Radii of half the width and half the height turn the rounded rectangle into an ellipse, or a
  // circle for a square image.
  return createRoundedImageWithRadius(image, image->size().width() / 2, image->size().height() / 2);
}

ImageRef Stretchable::createRoundedImageWithImage(const ImageRef& image, double x_radius, double y_radius) {
  if (!image) {
    return nullptr;
  }
  return createRoundedImageWithRadius(image, x_radius, y_radius);
}

void Stretchable::drawInnerShadow(const QRectF& rect) {
  GraphicsContext* context = GraphicsContext::current();
  if (context == nullptr || rect.width() <= 0 || rect.height() <= 0) {
    return;
  }
  // A black inner shadow, offset (0.1, 0.1), blur radius 2: the outside of the rectangle filled
  // opaque, blurred, and kept only inside the rectangle (source-out of the filled path).
  const QRectF box = context->beginRectSpace(rect);
  // The two blur passes reach 2 pixels, so a margin of 8 keeps the layer's own border from
  // affecting the visible part. A 20 x 10 box gets a 36 x 26 layer.
  const int margin = 8;
  const QSize layer_size(qCeil(box.width()) + 2 * margin, qCeil(box.height()) + 2 * margin);
  QImage layer(layer_size, QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::black);
  {
    QPainter cut(&layer);
    // Clear mode sets the covered pixels to zero; painting a transparent colour in the default
    // mode would leave the black as it is.
    cut.setCompositionMode(QPainter::CompositionMode_Clear);
    cut.fillRect(QRectF(margin + 0.1, margin - 0.1, box.width(), box.height()), Qt::transparent);
  }
  // Blur radius 2: two box passes of radius 1 in each direction approximate the Gaussian.
  QImage blurred = layer;
  // Across a straight edge the alphas 255, 255, 0, 0 become 255, 170, 85, 0 after one pass and
  // 226, 170, 85, 28 after two, so the shade fades out within two pixels inside the box.
  for (int pass = 0; pass < 2; ++pass) {
    QImage next = blurred;
    for (int y = 0; y < blurred.height(); ++y) {
      const auto* in = reinterpret_cast<const QRgb*>(blurred.constScanLine(y));
      auto* out = reinterpret_cast<QRgb*>(next.scanLine(y));
      for (int x = 0; x < blurred.width(); ++x) {
        int a = 0;
        int n = 0;
        for (int dx = -1; dx <= 1; ++dx) {
          const int sx = std::clamp(x + dx, 0, blurred.width() - 1);
          a += qAlpha(in[sx]);
          ++n;
        }
        out[x] = qRgba(0, 0, 0, a / n);
      }
    }
    blurred = next;
    for (int y = 0; y < blurred.height(); ++y) {
      // After the assignment above both images share one buffer. The non-const scanLine detaches
      // next on its first call, so the vertical averages read the finished horizontal result and
      // not rows already overwritten.
      auto* out = reinterpret_cast<QRgb*>(next.scanLine(y));
      for (int x = 0; x < blurred.width(); ++x) {
        int a = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          const int sy = std::clamp(y + dy, 0, blurred.height() - 1);
          a += qAlpha(reinterpret_cast<const QRgb*>(blurred.constScanLine(sy))[x]);
        }
        out[x] = qRgba(0, 0, 0, a / 3);
      }
    }
    blurred = next;
  }
  QPainter& painter = context->painter();
  painter.setClipRect(box, Qt::IntersectClip);
  // Shifting by the margin puts the layer's cut-out back over the box, and the clip drops the
  // opaque surround.
  painter.drawImage(QPointF(box.x() - margin, box.y() - margin), blurred);
  context->endRectSpace();
}
