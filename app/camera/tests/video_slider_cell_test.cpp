// The video slider cell: the knob one point right of the value's place on a track inset by half
// the knob, clamped values, the bar split by the integer value, and empty ranges.
#include <gtest/gtest.h>

#include "app/camera/yw_video_slider_cell.h"

namespace {

using platform::Rect;

struct SliderCase {
  double min, max, value;
  double knobCentre;  // x
  double filled;      // of a 200-wide bar
};

TEST(VideoSliderCell, KnobAndBarFollowTheValue) {
  std::unique_ptr<platform::Slider> slider(platform::make<platform::Slider>(Rect(0, 0, 214, 20)));
  auto cell = std::make_unique<YWVideoSliderCell>();
  YWVideoSliderCell* c = cell.get();
  slider->setCell(std::move(cell));
  // The knob is 14 wide: the track runs from 7 to 207.
  const SliderCase cases[] = {
      {0, 100, 0, 8, 0},       {0, 100, 100, 208, 200}, {0, 100, 50, 108, 100}, {0, 100, 150, 208, 200},
      {0, 100, -5, 8, 0},      {0, 10, 2.5, 58, 40},    // the bar follows intValue 2, the knob 2.5
      {5, 5, 5, 8, 200},       {0, 0, 0, 8, 0},
  };
  for (const SliderCase& s : cases) {
    slider->setMinValue(s.min);
    slider->setMaxValue(s.max);
    slider->setDoubleValue(s.value);
    const Rect knob = c->knobRectFlipped(false);
    EXPECT_DOUBLE_EQ(knob.origin.x + knob.size.width / 2, s.knobCentre) << s.min << ".." << s.max << " " << s.value;
    EXPECT_EQ(knob.size, platform::Size(14, 14));
    EXPECT_DOUBLE_EQ(c->filledWidth(200), s.filled) << s.min << ".." << s.max << " " << s.value;
  }
}

}  // namespace
