// Images shaped like NSImage: a size in points and one pixel representation (a QImage, which
// also stands for the image's CGImage). Sizes and rectangles are Cocoa's: origin at the bottom
// left of the image, y upward. Images are shared: an ImageRef is what Objective-C held as a
// pointer, null standing for nil. Drawing goes to the current GraphicsContext.
// Thread: an image is used by one thread at a time (the GUI thread as a rule).
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtGui/QImage>

#include <memory>

#include "app/platform/drawing/compositing.h"

namespace platform {

class Image;
using ImageRef = std::shared_ptr<Image>;

class Image {
 public:
  // initWithSize: an image without pixels until something draws into it.
  static ImageRef imageWithSize(const QSizeF& size);
  // initWithCGImage:size: — a zero size takes the pixel size. A null QImage gives nil.
  static ImageRef imageWithCGImage(const QImage& pixels, const QSizeF& size);
  // initWithContentsOfFile: nil when the file is missing or is not a picture. The point size is
  // the pixel size x 72 / the PNG's resolution, 1:1 when it states none.
  static ImageRef imageWithContentsOfFile(const QString& path);
  // imageNamed: the bundle's resource of that name (tried as given, then with ".png"); the same
  // object for the same name. nil when there is none.
  static ImageRef imageNamed(const QString& name);

  QSizeF size() const { return size_; }
  // Changes the point size only: the pixels stay and are scaled when drawn.
  void setSize(const QSizeF& size) { size_ = size; }
  void setMatchesOnlyOnBestFittingAxis(bool matches) { matches_best_axis_ = matches; }
  bool matchesOnlyOnBestFittingAxis() const { return matches_best_axis_; }

  // CGImageForProposedRect:context:hints: — the pixels (null when the image has none). The
  // proposed rectangle, when given, is set to the image's rectangle.
  QImage CGImageForProposedRect(QRectF* proposed) const;
  const QImage& representation() const { return pixels_; }
  bool hasRepresentation() const { return !pixels_.isNull(); }

  // Makes a premultiplied ARGB picture of the image the current, unflipped graphics context;
  // an image without pixels gets transparent ones of its size (rounded up).
  void lockFocus();
  void unlockFocus();

  // Draws `from` (image points; an empty rectangle means the whole image) into `rect` of the
  // current context. In a flipped context the picture is drawn upright only when
  // respect_flipped is set, as AppKit does.
  void drawInRect(const QRectF& rect, const QRectF& from, CompositingOperation operation, double fraction,
                  bool respect_flipped = false) const;
  // drawAtPoint:fromRect:operation:fraction: — at the size of `from` (or of the image).
  void drawAtPoint(const QPointF& point, const QRectF& from, CompositingOperation operation, double fraction) const;

  // The image's own pixels as a bitmap any reader decodes (PNG bytes); empty without pixels.
  QByteArray TIFFRepresentation() const;

 private:
  struct Focus;
  QSizeF size_;
  QImage pixels_;
  bool matches_best_axis_ = false;
  std::shared_ptr<Focus> focus_;
};

// The point size of a PNG of that pixel size: pixels x 72 / its stated resolution, or the pixel
// size when it states none (or is no PNG).
QSizeF pointSizeOfPng(const QByteArray& bytes, const QSize& pixels);

}  // namespace platform
