/*
 * Draws a horizontal bar whose filled part follows a value within a range. The setters store their
 * number as given and ask for a redraw; the limits are applied when fraction() is read, so the
 * range and the value may be set in any order.
 */
#include "app/panels/micphone/qv_level_meter_view.h"

#include <algorithm>

#include "app/platform/drawing/bezier_path.h"
#include "app/platform/drawing/color.h"

using platform::Color;
using platform::Rect;

void QVLevelMeterView::setMinValue(double v) {
  min_value_ = v;
  setNeedsDisplay(true);
}

void QVLevelMeterView::setMaxValue(double v) {
  max_value_ = v;
  setNeedsDisplay(true);
}

void QVLevelMeterView::setDoubleValue(double v) {
  value_ = v;
  setNeedsDisplay(true);
}

double QVLevelMeterView::fraction() const {
  // Covers the initial range of 0 to 0, which would otherwise divide by zero. In a range of 0 to
  // 20, the value 6 gives 0.3.
  if (max_value_ <= min_value_) return 0;
  return std::clamp((value_ - min_value_) / (max_value_ - min_value_), 0.0, 1.0);
}

void QVLevelMeterView::drawRect(const Rect& dirty) {
  QVView::drawRect(dirty);
  const Rect b = bounds();
  // The border takes 1 on each side, so a smaller frame leaves no track to fill.
  if (b.size.width <= 2 || b.size.height <= 2) return;
  // The bar is 8 high, centred like the indicator's continuous style in a taller frame.
  const double bar = std::min(8.0, b.size.height - 2);
  // A frame of 100 by 20 gives a track of 98 by 8 at (1, 6); a fraction of 0.85 fills 83.3 of it.
  const Rect track(b.origin.x + 1, b.origin.y + (b.size.height - bar) / 2, b.size.width - 2, bar);
  Color::colorWithDeviceRed(208 / 255.0, 208 / 255.0, 208 / 255.0, 1.0).set();
  platform::BezierPath::fillRect(Rect(track.origin.x - 1, track.origin.y - 1, track.size.width + 2, track.size.height + 2));
  Color::colorWithDeviceRed(240 / 255.0, 240 / 255.0, 240 / 255.0, 1.0).set();
  platform::BezierPath::fillRect(track);
  const double filled = track.size.width * fraction();
  if (filled <= 0) return;
  Color::colorWithDeviceRed(76 / 255.0, 175 / 255.0, 80 / 255.0, 1.0).set();
  platform::BezierPath::fillRect(Rect(track.origin.x, track.origin.y, filled, track.size.height));
}
