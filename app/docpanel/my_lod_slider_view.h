// MyLodSliderView: the media item's progress bar in the document title bar: a thin track, the
// played part and a knob, set from an item's total and current time. While mouse input is on,
// a press inside it and the drags that follow move the knob, and the new value is posted as
// "MyLodSliderBarValueChangedNotification" (queued, at most once per 0.08 s; nothing seeks by it).
// Unflipped. Main thread only.
#pragma once

#include <optional>

#include "app/platform/appkit/progress_indicator.h"
#include "app/platform/drawing/color.h"
#include "app/viewkit/resources/image_source.h"

class MyLodSliderView : public platform::ProgressIndicator {
  Q_OBJECT
 public:
  static constexpr char kValueChangedNotification[] = "MyLodSliderBarValueChangedNotification";
  static constexpr double kPostInterval = 0.08;

  void initWithFrame(const platform::Rect& frame) override;
  bool isFlipped() const override { return false; }
  bool acceptsFirstMouse(const platform::Event*) const override { return true; }

  // Value = current / total within 0 to 1; 0 when the total is 0.
  void setLiveodItemTotalTime(uint64_t total_ms, uint64_t current_ms);
  void setKnobValue(double value) { setDoubleValue(value); }
  double loadedValue() const { return loaded_value_; }
  void setLoadedValue(double value);
  bool isMouseEnabled() const { return mouse_enabled_; }
  void setMouseEnabled(bool on) { mouse_enabled_ = on; }
  bool isMouseDown() const { return mouse_down_; }
  double knobLeftFixSpace() const { return 4; }
  double knobRightFixSpace() const { return 4; }
  double knobTopFixSpace() const { return 1; }
  double knobBottomFixSpace() const { return 4; }
  QVImageDataRef theKnobImage();

  // A size that is not finite is ignored.
  void setFrame(const platform::Rect& frame) override;
  void mouseDown(const platform::Event* e) override;
  void mouseDragged(const platform::Event* e) override;
  void mouseUp(const platform::Event* e) override;
  void drawRect(const platform::Rect& dirty) override;

 private:
  void dragTo(double x);
  bool mouse_enabled_ = true;
  bool mouse_down_ = false;
  double line_size_ = 2.0;
  double loaded_value_ = 0;
  QVImageDataRef knob_;
  std::optional<double> last_post_s_;
};
