// QVTriangleView: a filled and/or outlined isosceles triangle filling the bounds inset by 1,
// pointing down (0 or 4), left (1), right (2) or up (3); any other direction draws nothing. The
// per-state style set (normal, over, down, check; the disabled set and the alphas are stored
// only) picks its colours and width: check beats down beats over, nil colours and a width of
// exactly 0 fall back to the normal ones. It gives hover and press feedback and sends no action:
// clicks pass on to the call-next-responder or the next responder (a mouse-up goes on twice:
// once through QVView's routing, once from the view itself). Only setters of visible values
// redisplay; the direction does not. Main thread only.
#pragma once

#include <memory>
#include <optional>

#include "app/platform/drawing/bezier_path.h"
#include "app/platform/drawing/color.h"
#include "app/viewkit/views/qv_view.h"

class QVTriangleView : public QVView {
  Q_OBJECT
 public:
  using Color = platform::Color;

  ~QVTriangleView() override;
  void initWithFrame(const platform::Rect& frame) override;
  void initVariable() override;
  void installAllSubviews() override;
  void layoutAllSubviews() override {}
  bool isFlipped() const override { return false; }
  bool acceptsFirstResponder() const override { return false; }
  bool becomeFirstResponder() override { return false; }
  bool resignFirstResponder() override { return false; }

  bool isDrawRect() const { return is_draw_rect_; }
  void setIsDrawRect(bool on) { is_draw_rect_ = on; }
  bool isDrawEnter() const { return is_draw_enter_; }
  void setIsDrawEnter(bool on) { is_draw_enter_ = on; }
  bool isDrawDown() const { return is_draw_down_; }
  void setIsDrawDown(bool on) { is_draw_down_ = on; }
  bool isDrawCheck() const { return is_draw_check_; }
  void setIsDrawCheck(bool on) { is_draw_check_ = on; }
  std::shared_ptr<platform::TrackingArea> trackingArea() const { return tracking_area_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool on) { enabled_ = on; }
  qint64 state() const { return state_; }
  void setState(qint64 state);
  bool isDrawFill() const { return is_draw_fill_; }
  void setIsDrawFill(bool on);
  bool isDrawStroke() const { return is_draw_stroke_; }
  void setIsDrawStroke(bool on);
  bool isMouseDown() const { return is_mouse_down_; }
  void setIsMouseDown(bool on) { is_mouse_down_ = on; }
  bool isMouseEnter() const { return is_mouse_enter_; }
  void setIsMouseEnter(bool on) { is_mouse_enter_ = on; }

  // The style set: one record per state.
  struct Style {
    Color fill;
    double alpha = 1.0;
    Color stroke;
    double strokeWidth = 1.0;
  };
  enum StyleState { kRect, kOver, kDown, kCheck, kDisable };
  const Style& style(StyleState s) const { return styles_[s]; }
  Color rectFill() const { return styles_[kRect].fill; }
  void setRectFill(const Color& c) { setFill(kRect, c); }
  Color rectStroke() const { return styles_[kRect].stroke; }
  void setRectStroke(const Color& c) { setStroke(kRect, c); }
  void setRectStrokeWidth(double w) { setWidth(kRect, w); }
  void setOverFill(const Color& c) { setFill(kOver, c); }
  void setOverStroke(const Color& c) { setStroke(kOver, c); }
  void setOverStrokeWidth(double w) { setWidth(kOver, w); }
  void setDownFill(const Color& c) { setFill(kDown, c); }
  void setDownStroke(const Color& c) { setStroke(kDown, c); }
  void setDownStrokeWidth(double w) { setWidth(kDown, w); }
  void setCheckFill(const Color& c) { setFill(kCheck, c); }
  void setCheckStroke(const Color& c) { setStroke(kCheck, c); }
  void setCheckStrokeWidth(double w) { setWidth(kCheck, w); }
  // Stored only.
  void setAlpha(StyleState s, double a) { styles_[s].alpha = a; }
  void setDisableFill(const Color& c) { styles_[kDisable].fill = c; }
  void setDisableStroke(const Color& c) { styles_[kDisable].stroke = c; }
  void setDisableStrokeWidth(double w) { styles_[kDisable].strokeWidth = w; }
  double gradientAngle() const { return gradient_angle_; }
  void setGradientAngle(double a) { gradient_angle_ = a; }
  Color gradientStartColor() const { return gradient_start_; }
  void setGradientStartColor(const Color& c) { gradient_start_ = c; }
  Color gradientStopColor() const { return gradient_stop_; }
  void setGradientStopColor(const Color& c) { gradient_stop_ = c; }
  quint64 arrowDirection() const { return arrow_direction_; }
  void setArrowDirection(quint64 d) { arrow_direction_ = d; }
  bool isDrawBackground() const { return is_draw_fill_; }
  void setIsDrawBackground(bool on) { setIsDrawFill(on); }
  Color backgroundColor() const { return rectFill(); }
  void setBackgroundColor(const Color& c) { setRectFill(c); }

  Color currentFillColor() const;
  Color currentStrokeColor() const;
  double currentStrokeWidth() const;
  // The path for the present direction in `r`: move, line, line, close; nullopt for a direction
  // the table does not list.
  std::optional<platform::BezierPath> triangleBezierPathInRectangle(const platform::Rect& r) const;
  bool hitTestMousePosition(const platform::Point& p) const;
  bool hitMouseInView() const;

  void drawRect(const platform::Rect& dirty) override;
  virtual void drawRectStyle(const platform::Rect& dirty);
  virtual void drawRectInfo(const platform::Rect& dirty) { (void)dirty; }

  void updateTrackingAreas() override;
  void viewDidHide() override;
  void viewDidUnhide() override;
  void viewDidMoveToWindow() override;
  void mouseEntered(const platform::Event* e) override;
  void mouseExited(const platform::Event* e) override;
  void mouseDown(const platform::Event* e) override;
  void mouseUp(const platform::Event* e) override;
  void rightMouseDown(const platform::Event* e) override;
  void rightMouseUp(const platform::Event* e) override;

 private:
  void setFill(StyleState s, const Color& c);
  void setStroke(StyleState s, const Color& c);
  void setWidth(StyleState s, double w);
  StyleState currentState() const;

  bool is_draw_rect_ = false, is_draw_enter_ = false, is_draw_down_ = false, is_draw_check_ = false;
  std::shared_ptr<platform::TrackingArea> tracking_area_;
  bool enabled_ = false;
  qint64 state_ = 0;
  bool is_draw_fill_ = false, is_draw_stroke_ = false, is_mouse_down_ = false, is_mouse_enter_ = false;
  Style styles_[5];
  double gradient_angle_ = 0;
  Color gradient_start_, gradient_stop_;
  quint64 arrow_direction_ = 0;
};
