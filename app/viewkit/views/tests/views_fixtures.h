// Small fixtures for the view tests: solid pictures as image records, and a paint-counting
// window holder.
#pragma once

#include <QtGui/QImage>

#include <cmath>
#include <memory>
#include <vector>

#include "app/platform/appkit/view.h"
#include "app/platform/appkit/window.h"
#include "app/platform/drawing/bezier_path.h"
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

// The four arcs' centres, read back from the path: each arc starts at centre + r·(cos a, sin a)
// for a = 0, 90, 180, 270, at a move or a line, and its curve ends a quarter turn further.
struct Arcs {
  std::vector<platform::Point> centres;
  std::vector<double> radii;
};
inline Arcs arcsOf(const platform::BezierPath& path) {
  Arcs arcs;
  platform::Point points[3];
  platform::Point start;
  int arc = 0;
  for (qint64 i = 0; i < path.elementCount(); ++i) {
    const platform::BezierPathElement type = path.elementAtIndex(i, points);
    if (type == platform::BezierPathElement::kMoveTo || type == platform::BezierPathElement::kLineTo) {
      start = points[0];
    } else if (type == platform::BezierPathElement::kCurveTo) {
      const double a = arc * M_PI / 2;
      // start = c + r(cos a, sin a) and end = c + r(cos(a + 90), sin(a + 90)).
      const double dx = points[2].x - start.x, dy = points[2].y - start.y;
      const double ex = -std::sin(a) - std::cos(a), ey = std::cos(a) - std::sin(a);
      const double r = std::fabs(ex) > std::fabs(ey) ? dx / ex : dy / ey;
      arcs.centres.push_back(platform::Point{start.x - r * std::cos(a), start.y - r * std::sin(a)});
      arcs.radii.push_back(r);
      ++arc;
    }
  }
  return arcs;
}

}  // namespace views_fixtures
