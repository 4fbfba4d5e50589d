/*
 * Paints the tab view's edge lines and the background behind each item's content. Both drawRect
 * overrides let the base class paint first and then draw over it, working from the whole bounds
 * rather than the dirty rectangle. Coordinates run upwards, so the larger y is the top edge.
 */
#include "app/meetingwindow/earlier/qv_tab_view.h"

#include "app/platform/drawing/bezier_path.h"
#include "app/platform/drawing/color.h"
#include "app/platform/drawing/gradient.h"
#include "app/util/screen_additions.h"

using platform::BezierPath;
using platform::Color;
using platform::Point;
using platform::Rect;

QVTabView* QVTabView::init(QWidget* parent) {
  auto* view = platform::make<QVTabView>(Rect(), parent);
  // Set after construction because a view made by platform::make starts with its lines off.
  view->is_draw_line_top_ = false;
  view->is_draw_line_left_ = true;
  view->is_draw_line_right_ = true;
  view->is_draw_line_bottom_ = true;
  return view;
}

bool QVTabView::isWindowActive() const { return QVSessivo_Additions::isWindowActive(this); }

void QVTabView::drawRect(const Rect& dirty) {
  earlier::TabView::drawRect(dirty);
  drawRectLine(dirty);
}

void QVTabView::drawRectLine(const Rect& dirty) {
  (void)dirty;
  const Rect b = bounds();
  if (isEmptyRect(b)) return;
  if (!is_draw_line_top_ && !is_draw_line_left_ && !is_draw_line_right_ && !is_draw_line_bottom_) return;
  const double x0 = b.origin.x, y0 = b.origin.y, x1 = x0 + b.size.width, y1 = y0 + b.size.height;
  BezierPath path;
  path.setLineWidth(1.0);
  Color::colorWithCalibratedWhite(0.666, 1.0).setStroke();
  auto segment = [&path](Point from, Point to) {
    path.moveToPoint(from);
    path.lineToPoint(to);
  };
  // Half-point offsets centre the 1-point stroke inside the bounds, so it covers whole points:
  // with x0 = 0 and a width of 100, the right line runs at 99.5 and fills 99 to 100.
  if (is_draw_line_top_) segment(Point{x0 - 0.5, y1 - 0.5}, Point{x1 + 0.5, y1 - 0.5});
  if (is_draw_line_left_) segment(Point{x0 + 0.5, y1 + 0.5}, Point{x0 + 0.5, y0 + 0.5});
  if (is_draw_line_right_) segment(Point{x1 - 0.5, y1 + 0.5}, Point{x1 - 0.5, y0 + 0.5});
  if (is_draw_line_bottom_) segment(Point{x0 - 0.5, y0 + 0.5}, Point{x1 + 0.5, y0 + 0.5});
  path.stroke();
}

void QVTabItemView::initWithFrame(const Rect& frame) {
  QVView::initWithFrame(frame);
  setAutoresizesSubviews(true);
}

bool QVTabItemView::isWindowActive() const { return QVSessivo_Additions::isWindowActive(this); }

void QVTabItemView::drawRect(const Rect& dirty) {
  QVView::drawRect(dirty);
  const Rect b = bounds();
  if (isEmptyRect(b)) return;
  const Rect inset(b.origin.x + 0.5, b.origin.y + 1.0, b.size.width - 1.0, b.size.height - 2.0);
  // Bounds 1 wide or 2 high pass the first check but leave an inset of zero width or height; a 100
  // by 30 item gives 99 by 28.
  if (isEmptyRect(inset)) return;
  if (isWindowActive()) {
    const BezierPath path = BezierPath::bezierPathWithRoundedRect(inset, 1.0, 1.0);
    // Starting colour at the bottom, ending colour at the top.
    platform::Gradient(Color::whiteColor(), Color::colorWithDeviceWhite(0.929, 1.0)).drawInBezierPath(path, 90);
  } else {
    // The light theme's window background is the control colour.
    Color::controlColor().setFill();
    BezierPath::fillRect(inset);
  }
}
