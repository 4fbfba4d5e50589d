// Stretchable: image operations on platform images — nine- and three-part stretching, cuts,
// rounding, grey copies, thumbnails, CGImage conversion and an inner shadow. Every call builds
// new images; nothing is cached. The receiver of an instance operation is the first argument.
// Drawing goes through the current graphics context of the calling thread (the GUI thread).
#pragma once

#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtGui/QImage>

#include "app/platform/drawing/image.h"

// Edge insets: top, left, bottom, right, in points.
struct QVEdgeInsets {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
};

class Stretchable {
 public:
  // Instance operations.
  static platform::ImageRef stretchableImageWithSize(const platform::ImageRef& image, const QSizeF& size,
                                                     const QVEdgeInsets& insets);
  static platform::ImageRef stretchableImageWithLeftCapWidth(const platform::ImageRef& image, float left,
                                                             float middle, float right);
  static QImage CGImage(const platform::ImageRef& image);
  static platform::ImageRef grayImage(const platform::ImageRef& image);
  static platform::ImageRef getSourceSubImageFromRect(const platform::ImageRef& image, const QRectF& r);
  static platform::ImageRef getSourceSubImageFromRectCGImageMode(const platform::ImageRef& image, const QRectF& r);
  static platform::ImageRef createRoundedImageWithRadius(const platform::ImageRef& image, double x_radius,
                                                         double y_radius);
  static platform::ImageRef createRoundedStrokeImageWithRadius(const platform::ImageRef& image, double x_radius,
                                                               double y_radius);
  static void drawInnerShadow(const QRectF& rect);

  // Class operations.
  static platform::ImageRef imageFromCGImageRef(const QImage& image);
  static platform::ImageRef thumbnailImageWithNSImage(const platform::ImageRef& image, const QSizeF& max_size);
  static platform::ImageRef thumbnailImageWithCGImageRef(const QImage& image, const QSizeF& max_size);
  static platform::ImageRef createRoundedImage(const platform::ImageRef& image);
  static platform::ImageRef createRoundedImageWithImage(const platform::ImageRef& image, double x_radius,
                                                        double y_radius);

  // The nine parts of a rectangle split by insets, in nine-part order; sizes below 0 are 0.
  static void splitNineParts(const QRectF& rect, const QVEdgeInsets& insets, QRectF parts[9]);
  // +[QVScaleUtility NSScaleOfSize:frameSize:]: the smaller of the two ratios, in single precision.
  static float scaleOfSize(const QSizeF& size, const QSizeF& frame);
};
