// Small fixtures for the view tests: solid pictures as image records, and a paint-counting
// window holder.
#pragma once

#include <QtGui/QImage>

#include <memory>

#include "app/platform/appkit/window.h"
#include "app/platform/drawing/image.h"
#include "app/viewkit/resources/image_source.h"
#include "tests/support/qt/event_helpers.h"

namespace views_fixtures {

// A picture of `w` × `h` pixels in one colour; retina pictures count half their size in points.
inline QVImageDataRef solidImage(int w, int h, QColor color = Qt::blue, bool retina = false) {
  QImage pixels(w, h, QImage::Format_ARGB32_Premultiplied);
  pixels.fill(color);
  return QVImageData::imageDataWithImage(platform::Image::imageWithCGImage(pixels, QSizeF(w, h)), retina);
}

// A shown window whose content view holds the views under test.
struct ShownWindow {
  explicit ShownWindow(const platform::Rect& content = platform::Rect(100, 100, 300, 200))
      : window(platform::make<platform::Window>(content)) {
    window->makeKeyAndOrderFront();
    peltrix_test::drainEvents();
  }
  platform::View* content() const { return window->contentView(); }
  std::unique_ptr<platform::Window> window;
};

// The view (and its subviews) drawn alone over transparency into a picture of its own size.
inline QImage render(QWidget* view) {
  QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

}  // namespace views_fixtures
