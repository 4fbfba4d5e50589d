// A small level meter standing for NSLevelIndicator's continuous bar: a track with a frame,
// filled from the left in proportion to the value within [minValue, maxValue]. Values outside
// the range are drawn at its ends. Main thread only.
#pragma once

#include "app/viewkit/views/qv_view.h"

class QVLevelMeterView : public QVView {
  Q_OBJECT
 public:
  double minValue() const { return min_value_; }
  void setMinValue(double v);
  double maxValue() const { return max_value_; }
  void setMaxValue(double v);
  double doubleValue() const { return value_; }
  void setDoubleValue(double v);
  // The filled share of the track, 0 to 1.
  double fraction() const;
  void drawRect(const platform::Rect& dirty) override;

 private:
  double min_value_ = 0;
  double max_value_ = 0;
  double value_ = 0;
};
