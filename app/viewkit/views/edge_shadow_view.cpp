/*
 * Paints shadow strips on top of whatever the base class has drawn, with one edge number from 0 to
 * 3 selecting the flag, size, colour, radius and picture. drawRect runs the base painting first,
 * then hands over to one of two painters: gradients inside the outline from shadowPath, or
 * repeated tiles of a small picture. Both walk the edges in index order and skip those not
 * flagged. The image painter also fills in missing pictures, so painting can change the view's own
 * state.
 */
#include "app/viewkit/views/edge_shadow_view.h"

#include "app/platform/drawing/gradient.h"
#include "app/platform/drawing/graphics_context.h"
#include "app/viewkit/resources/image_source.h"

using platform::BezierPath;
using platform::Point;
using platform::Rect;

namespace {
// Indexed by edge number, so the order must match the cases in shadowPath and the member arrays.
const char* const kDefaultPictures[4] = {"SettingPanel-icon-ShadowTop@2x", "SettingPanel-icon-ShadowLeft@2x",
                                         "SettingPanel-icon-ShadowRight@2x", "SettingPanel-icon-ShadowBottom@2x"};
// The gradient's angle per edge: the shadow colour on the strip's inner side.
const double kAngles[4] = {90, 180, 0, 270};

// A picture that did not load comes back as an empty record: it counts as none.
bool hasPicture(const QVImageDataRef& image) { return image && image->imageData && (image->scaleWidth > 0 || image->scaleHeight > 0); }
}  // namespace

void MyBaseView::initWithFrame(const Rect& frame) {
  QVBaseView::initWithFrame(frame);
  setWantsLayer(true);
  layer()->setMasksToBounds(false);
}

// The base runs first because the defaults below read its radii. Pictures in image_ are not reset,
// so those set or loaded earlier survive another call.
void MyBaseView::initVariable() {
  QVBaseView::initVariable();
  is_shadow_top_ = is_shadow_left_ = is_shadow_right_ = is_shadow_bottom_ = false;
  for (double& s : size_) s = xRadius();
  radius_[0] = radius_[3] = xRadius();
  radius_[1] = radius_[2] = yRadius();
  for (Color& c : color_) c = Color();
  is_image_shadow_mode_ = false;
}

bool MyBaseView::flagged(int edge) const {
  switch (edge) {
    case 0: return is_shadow_top_;
    case 1: return is_shadow_left_;
    case 2: return is_shadow_right_;
    default: return is_shadow_bottom_;
  }
}

void MyBaseView::drawRect(const Rect& dirty) {
  QVBaseView::drawRect(dirty);
  if (!is_shadow_top_ && !is_shadow_left_ && !is_shadow_right_ && !is_shadow_bottom_) return;
  if (is_image_shadow_mode_) {
    drawRectShadowImage(dirty);
  } else {
    drawRectShadowLine(dirty);
  }
}

// The edge must be 0 to 3, since it indexes the arrays unchecked. Each outline runs clockwise from
// one inner corner, round the two outer corners, to the other inner corner. For bounds of 100 by
// 50 at the origin, size 10 and radius 4, the top strip goes from (0, 40) up and along y = 50 to
// (100, 40), and closing adds the inner side.
BezierPath MyBaseView::shadowPath(int edge) const {
  const Rect b = bounds();
  const double x0 = minX(b), x1 = maxX(b), y0 = minY(b), y1 = maxY(b);
  const double s = size_[edge], r = radius_[edge];
  BezierPath path;
  switch (edge) {
    case 0:
      path.moveToPoint(Point{x0, y1 - s});
      path.appendBezierPathWithArcFromPoint(Point{x0, y1}, Point{x0 + r, y1}, r);
      path.appendBezierPathWithArcFromPoint(Point{x1, y1}, Point{x1, y1 - r}, r);
      path.lineToPoint(Point{x1, y1 - s});
      break;
    case 1:
      path.moveToPoint(Point{x0 + s, y0});
      path.appendBezierPathWithArcFromPoint(Point{x0, y0}, Point{x0, y0 + r}, r);
      path.appendBezierPathWithArcFromPoint(Point{x0, y1}, Point{x0 + r, y1}, r);
      path.lineToPoint(Point{x0 + s, y1});
      break;
    case 2:
      path.moveToPoint(Point{x1 - s, y1});
      path.appendBezierPathWithArcFromPoint(Point{x1, y1}, Point{x1, y1 - r}, r);
      path.appendBezierPathWithArcFromPoint(Point{x1, y0}, Point{x1 - r, y0}, r);
      path.lineToPoint(Point{x1 - s, y0});
      break;
    default:
      path.moveToPoint(Point{x1, y0 + s});
      path.appendBezierPathWithArcFromPoint(Point{x1, y0}, Point{x1 - r, y0}, r);
      path.appendBezierPathWithArcFromPoint(Point{x0, y0}, Point{x0, y0 + r}, r);
      path.lineToPoint(Point{x0, y0 + s});
      break;
  }
  path.closePath();
  return path;
}

void MyBaseView::drawRectShadowLine(const Rect&) {
  if (isEmptyRect(bounds())) return;
  // This is the normal fill even while the view is hovered, pressed or checked, so the strips do
  // not follow the state.
  const Color end = rectFill().isNull() ? Color::whiteColor() : rectFill();
  for (int edge = 0; edge < 4; ++edge) {
    if (!flagged(edge)) continue;
    const BezierPath path = shadowPath(edge);
    if (color_[edge].isNull()) continue;
    platform::Gradient(color_[edge], end).drawInBezierPath(path, kAngles[edge]);
  }
}

void MyBaseView::drawRectShadowImage(const Rect&) {
  const Rect b = bounds();
  if (isEmptyRect(b)) return;
  for (int edge = 0; edge < 4; ++edge) {
    if (!flagged(edge)) continue;
    if (!hasPicture(image_[edge])) {
      // An empty record set by a caller is replaced here too, not just a null one.
      image_[edge] = QVImageSource(QString(), QString::fromLatin1(kDefaultPictures[edge]), QStringLiteral("png"))
                         .imageDataSource();
      // Counts attempts, so a picture that fails to load adds one at each painting.
      ++default_image_loads_;
    }
    const QVImageDataRef& image = image_[edge];
    if (!hasPicture(image)) continue;
    const double w = image->scaleWidth, h = image->scaleHeight;
    // A zero step along the edge would never advance: that edge is skipped.
    const bool along_x = edge == 0 || edge == 3;
    // hasPicture accepts a record with just one positive dimension, so the step itself still needs
    // this test.
    if ((along_x ? w : h) <= 0) continue;
    Point p;
    switch (edge) {
      case 0: p = Point{minX(b), maxY(b) - h}; break;
      case 1: p = Point{minX(b), minY(b)}; break;
      case 2: p = Point{maxX(b) - w, minY(b)}; break;
      default: p = Point{minX(b), minY(b)}; break;
    }
    if (along_x) {
      // Tiles keep their full size: with bounds from 0 to 100 and a width of 30 they start at 0,
      // 30, 60 and 90, the last reaching to 120.
      for (double x = p.x; x < b.size.width; x += w) {
        image->imageData->drawInRect(QRectF(x, p.y, w, h), QRectF(), platform::CompositingOperation::kSourceOver, 1.0, true);
      }
    } else {
      for (double y = p.y; y < b.size.height; y += h) {
        image->imageData->drawInRect(QRectF(p.x, y, w, h), QRectF(), platform::CompositingOperation::kSourceOver, 1.0, true);
      }
    }
  }
}
