// Shared fixtures of the view tests: a key window, solid pictures as image records, and
// rendering a view the way its window paints it.
#pragma once

#include <QtCore/QObject>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <memory>

#include "app/platform/appkit/view.h"
#include "app/platform/appkit/window.h"
#include "app/viewkit/resources/image_source.h"

namespace view_test {

inline std::unique_ptr<platform::Window> keyWindow(const platform::Rect& r) {
  auto w = std::unique_ptr<platform::Window>(platform::make<platform::Window>(r));
  w->makeKeyAndOrderFront();
  return w;
}

// A picture of one colour, `w` × `h` points (pixels), as an image record.
inline QVImageDataRef solidImage(double w, double h, QColor color) {
  QImage pixels(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
  pixels.fill(color);
  return QVImageData::imageDataWithImage(platform::Image::imageWithCGImage(pixels, QSizeF(w, h)), false);
}

// The view as its window would paint it (children included), on white.
inline QImage render(QWidget* view) {
  QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  view->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

// The bounding box of pixels that differ from white, in Qt's top-down pixels.
inline QRect inkBox(const QImage& image) {
  QRect box;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) != qRgb(255, 255, 255)) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

}  // namespace view_test
