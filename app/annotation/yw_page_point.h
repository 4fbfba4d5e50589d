// YWPagePoint: between the annotation layer's view points (unflipped: y up, doubles) and page
// points (whole page units from the page's top-left corner, y down). The scale is single
// precision, as the layer narrows its own to it. Without a view the height counts as 0.
#pragma once

#include "app/docmodel/yw_anno_converter.h"
#include "app/platform/appkit/view.h"

class YWPagePoint {
 public:
  // x = floor(p.x / s + 0.5), y = floor((frame height − p.y) / s + 0.5), saturated to 32 bits.
  static YWIntPoint getPagePointFromCurrent(const platform::Point& p, const platform::View* view, float scale);
  // x = floor(q.x × s + 0.5), y = floor(bounds height − q.y × s + 0.5), products in single precision.
  static platform::Point getCurrentPointFromPagePoint(const YWIntPoint& q, const platform::View* view, float scale);
};
