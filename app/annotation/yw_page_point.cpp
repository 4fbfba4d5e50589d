/*
 * Converts points between view and page by scaling, flipping y about the view's height and
 * rounding halves up.
 */
#include "app/annotation/yw_page_point.h"

#include <cmath>

// With height 600 and scale 2, (101, 500) becomes (51, 50), and the way back gives (102, 500):
// rounding makes the round trip inexact. The scale must not be 0.
YWIntPoint YWPagePoint::getPagePointFromCurrent(const platform::Point& p, const platform::View* view, float scale) {
  const double h = view != nullptr ? view->frame().size.height : 0;
  const double s = scale;
  return {YWAnnoConverterRecords::toInt32(std::floor(p.x / s + 0.5)), YWAnnoConverterRecords::toInt32(std::floor((h - p.y) / s + 0.5))};
}

platform::Point YWPagePoint::getCurrentPointFromPagePoint(const YWIntPoint& q, const platform::View* view, float scale) {
  const double h = view != nullptr ? view->bounds().size.height : 0;
  const float x = static_cast<float>(q.x) * scale;
  const float y = static_cast<float>(q.y) * scale;
  return platform::Point(std::floor(static_cast<double>(x) + 0.5), std::floor(h - static_cast<double>(y) + 0.5));
}
