// MyFlashLightView: a transparent overlay that blinks a rounded frame around its owner's bounds
// a fixed number of times and then goes dark. startAnimation runs a repeating timer (interval
// timeInterval, also in the common and modal-panel modes); each tick queues one blink step on
// the main run loop, which flips the light and, in fade mode, fades the whole overlay in or out
// through the animation helper; the run ends by itself once the ticks exceed lightMaxCount, or
// by stopAnimation. A step queued before its run was stopped or restarted does nothing (each
// carries its run's number), so a stopped overlay stays dark. Mouse handling is off: input
// goes to the view beneath. The timer and queued steps hold the view weakly; destroying the
// view ends its run. Main thread only.
#pragma once

#include <memory>

#include "app/platform/drawing/bezier_path.h"
#include "app/platform/drawing/color.h"
#include "app/platform/foundation/run_loop.h"
#include "app/viewkit/views/qv_view.h"

class MyFlashLightView : public QVView {
  Q_OBJECT
 public:
  using Color = platform::Color;

  ~MyFlashLightView() override;
  void initWithFrame(const platform::Rect& frame) override;
  void initVariable() override;
  void installAllSubviews() override;

  bool isDrawRect() const { return is_draw_rect_; }
  void setIsDrawRect(bool on) { is_draw_rect_ = on; }
  bool isDrawEnter() const { return is_draw_enter_; }
  void setIsDrawEnter(bool on) { is_draw_enter_ = on; }
  bool isDrawDown() const { return is_draw_down_; }
  void setIsDrawDown(bool on) { is_draw_down_ = on; }
  bool isDrawCheck() const { return is_draw_check_; }
  void setIsDrawCheck(bool on) { is_draw_check_ = on; }
  bool isMouseDown() const { return is_mouse_down_; }
  void setIsMouseDown(bool on) { is_mouse_down_ = on; }
  bool isMouseEnter() const { return is_mouse_enter_; }
  void setIsMouseEnter(bool on) { is_mouse_enter_ = on; }
  std::shared_ptr<platform::TrackingArea> trackingArea() const { return tracking_area_; }
  void setTrackingArea(const std::shared_ptr<platform::TrackingArea>& area) { tracking_area_ = area; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool on) { enabled_ = on; }
  qint64 state() const { return state_; }
  void setState(qint64 state) { state_ = state; }
  double xRadius() const { return x_radius_; }
  void setXRadius(double r) { x_radius_ = r; }
  double yRadius() const { return y_radius_; }
  void setYRadius(double r) { y_radius_ = r; }
  double xInsetValue() const { return x_inset_; }
  void setXInsetValue(double v) { x_inset_ = v; }
  double yInsetValue() const { return y_inset_; }
  void setYInsetValue(double v) { y_inset_ = v; }
  bool isDrawFill() const { return is_draw_fill_; }
  void setIsDrawFill(bool on) { is_draw_fill_ = on; }
  bool isDrawStroke() const { return is_draw_stroke_; }
  void setIsDrawStroke(bool on) { is_draw_stroke_ = on; }
  bool isFadeOutMode() const { return is_fade_out_mode_; }
  void setIsFadeOutMode(bool on) { is_fade_out_mode_ = on; }
  Color rectLight() const { return rect_light_; }
  void setRectLight(const Color& c) { rect_light_ = c; }
  double rectLightAlpha() const { return rect_light_alpha_; }
  void setRectLightAlpha(double a) { rect_light_alpha_ = a; }
  Color strokeLight() const { return stroke_light_; }
  void setStrokeLight(const Color& c) { stroke_light_ = c; }
  double strokeLightWidth() const { return stroke_light_width_; }
  void setStrokeLightWidth(double w) { stroke_light_width_ = w; }
  bool isLightState() const { return is_light_state_; }
  void setIsLightState(bool on) { is_light_state_ = on; }
  qint64 lightMaxCount() const { return light_max_count_; }
  void setLightMaxCount(qint64 n) { light_max_count_ = n; }
  double timeInterval() const { return time_interval_; }
  void setTimeInterval(double s) { time_interval_ = s; }
  // The running timer; nullptr while idle (owners test it to learn whether the frame blinks).
  std::shared_ptr<platform::Timer> lightTestTimer() const { return light_test_timer_; }
  qint64 lightTestTimerCount() const { return light_test_timer_count_; }
  void setLightTestTimerCount(qint64 n) { light_test_timer_count_ = n; }
  platform::RunLoop* lightTestRunLoop() const { return light_test_run_loop_; }

  Q_INVOKABLE void startAnimation(const QVariant& sender = {});
  Q_INVOKABLE void stopAnimation(const QVariant& sender = {});
  void showFlashLightView(const QVariant& sender = {});
  void hideFlashLightView(const QVariant& sender = {});
  void installLightTestTimer(bool ignored);
  void uninstallLightTestTimer();
  // The timer's action: queues one blink step for the running run.
  void testLightTestTimerFunc(platform::Timer& timer);

  void drawRect(const platform::Rect& dirty) override;
  void drawRectStyle(const platform::Rect& dirty);
  // The frame for the present bounds, insets and radii.
  platform::BezierPath framePath() const;

 private:
  void blinkStep(quint64 run);
  void redisplay();

  bool is_draw_rect_ = false, is_draw_enter_ = false, is_draw_down_ = false, is_draw_check_ = false;
  bool is_mouse_down_ = false, is_mouse_enter_ = false;
  std::shared_ptr<platform::TrackingArea> tracking_area_;
  bool enabled_ = false;
  qint64 state_ = 0;
  double x_radius_ = 0, y_radius_ = 0, x_inset_ = 0, y_inset_ = 0;
  bool is_draw_fill_ = false, is_draw_stroke_ = false, is_fade_out_mode_ = false;
  Color rect_light_;
  double rect_light_alpha_ = 0;
  Color stroke_light_;
  double stroke_light_width_ = 0;
  bool is_light_state_ = false;
  qint64 light_max_count_ = 0;
  double time_interval_ = 0;
  std::shared_ptr<platform::Timer> light_test_timer_;
  qint64 light_test_timer_count_ = 0;
  platform::RunLoop* light_test_run_loop_ = nullptr;
  quint64 run_ = 0;  // changes whenever a run starts or ends
};
