// YWVideoSliderCell: a slider cell drawn with three pictures: "i.process.left.bg" left of the
// value, "i.process.right" right of it (the bar always 9 high at the cell's origin) and the
// knob "i.process.knob" at its own size, centred one point right of the value's place on a track
// inset by half the knob. Value handling and tracking stay the slider's. A range of zero width
// (maxValue = minValue), or maxValue 0 for the bar, gives fraction 0. Main thread.
#pragma once

#include "app/platform/appkit/slider.h"

class YWVideoSliderCell : public platform::SliderCell {
 public:
  void drawKnob(const platform::Rect& knob_rect) override;
  void drawBarInside(const platform::Rect& rect, bool flipped) override;
  platform::Rect knobRectFlipped(bool flipped) const override;
  // The width of the filled bar part for a bar of width W.
  double filledWidth(double W) const;
};
