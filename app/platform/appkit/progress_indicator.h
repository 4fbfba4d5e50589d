// platform::ProgressIndicator: NSProgressIndicator in its spinning style, painted by us: twelve
// spokes whose brightest one steps round every 1/12 s on the platform clock (a run-loop timer in
// the common modes) while animating. Bar style, tint, size and bezel are stored; a stopped
// indicator draws nothing unless displayedWhenStopped. Main thread.
#pragma once

#include <memory>

#include "app/platform/appkit/view.h"
#include "app/platform/drawing/color.h"

namespace platform {

class Timer;

enum ProgressIndicatorStyle : int { kProgressIndicatorBarStyle = 0, kProgressIndicatorSpinningStyle = 1 };
enum ControlTint : int { kDefaultControlTint = 0, kBlueControlTint = 1, kGraphiteControlTint = 6, kClearControlTint = 7 };
enum ControlSize : int { kRegularControlSize = 0, kSmallControlSize = 1, kMiniControlSize = 2 };

class ProgressIndicator : public View {
  Q_OBJECT
 public:
  ProgressIndicator();
  ~ProgressIndicator() override;

  static constexpr double kStepSeconds = 1.0 / 12;
  static constexpr int kSpokes = 12;

  bool isIndeterminate() const { return indeterminate_; }
  void setIndeterminate(bool on) { indeterminate_ = on; update(); }
  bool isBezeled() const { return bezeled_; }
  void setBezeled(bool on) { bezeled_ = on; }
  int style() const { return style_; }
  void setStyle(int style) { style_ = style; update(); }
  int controlTint() const { return tint_; }
  void setControlTint(int tint) { tint_ = tint; }
  int controlSize() const { return size_; }
  void setControlSize(int size) { size_ = size; }
  double minValue() const { return min_; }
  void setMinValue(double v) { min_ = v; }
  double maxValue() const { return max_; }
  void setMaxValue(double v) { max_ = v; }
  double doubleValue() const { return value_; }
  void setDoubleValue(double v) { value_ = v; update(); }
  bool isDisplayedWhenStopped() const { return displayed_when_stopped_; }
  void setDisplayedWhenStopped(bool on) { displayed_when_stopped_ = on; update(); }
  // The spokes' colour (nil: dark grey) and the background behind them, drawn only when
  // drawsBackground is set.
  Color color() const { return color_; }
  void setColor(const Color& color) { color_ = color; update(); }
  Color backgroundColor() const { return background_; }
  void setBackgroundColor(const Color& color) { background_ = color; update(); }
  bool drawsBackground() const { return draws_background_; }
  void setDrawsBackground(bool on) { draws_background_ = on; update(); }

  // Stored only: the wheel always turns on the main run loop.
  bool usesThreadedAnimation() const { return threaded_; }
  void setUsesThreadedAnimation(bool on) { threaded_ = on; }

  void startAnimation(QObject* sender = nullptr);
  void stopAnimation(QObject* sender = nullptr);
  bool isAnimating() const { return timer_ != nullptr; }
  // The brightest spoke, 0 to 11; moves on at every step while animating.
  int phase() const { return phase_; }

  void drawRect(const Rect& dirty) override;

 private:
  bool indeterminate_ = true;
  bool bezeled_ = true;
  int style_ = kProgressIndicatorBarStyle;
  int tint_ = kDefaultControlTint;
  int size_ = kRegularControlSize;
  double min_ = 0;
  double max_ = 100;
  double value_ = 0;
  bool displayed_when_stopped_ = true;
  Color color_;
  Color background_;
  bool draws_background_ = false;
  bool threaded_ = true;
  std::shared_ptr<Timer> timer_;
  int phase_ = 0;
};

}  // namespace platform
