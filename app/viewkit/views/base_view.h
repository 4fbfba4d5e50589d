// QVBaseView: a QVView that paints itself from a style set per visual state (normal "rect",
// "over" while hovered, "down" while pressed, "check" while state is 1, "disable" stored) and
// per-state images. Hover follows one tracking area over the bounds, presses register with the
// mouse-up monitor so that a release anywhere ends them. Style resolution: check beats down,
// down beats over, over beats normal; a nil colour or image and a width of exactly 0 fall back
// to the normal value; only the image looks at `enabled`. Setters redisplay when the change can
// be seen (see each). Painting covers the whole bounds in unflipped Cocoa space: a body path
// (arcs of our own when a radius is 2 or more, the framework's rounded rectangle otherwise),
// filled with the current fill and an optional gradient, stroked or edged with single lines,
// then the background picture and the state image in the inset area. Main thread only.
#pragma once

#include <memory>
#include <optional>

#include "app/platform/drawing/bezier_path.h"
#include "app/platform/drawing/color.h"
#include "app/viewkit/resources/image_source.h"
#include "app/viewkit/views/qv_view.h"

class QVBaseView : public QVView {
  Q_OBJECT
 public:
  using Color = platform::Color;

  ~QVBaseView() override;
  void initWithFrame(const platform::Rect& frame) override;
  void initVariable() override;
  void installAllSubviews() override;
  void layoutAllSubviews() override {}

  // Flags and state.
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
  void setEnabled(bool on) { enabled_ = on; }  // no redisplay: the caller redisplays
  qint64 state() const { return state_; }
  void setState(qint64 state);
  double xRadius() const { return x_radius_; }
  void setXRadius(double r);
  double yRadius() const { return y_radius_; }
  void setYRadius(double r);
  bool isDrawFill() const { return is_draw_fill_; }
  void setIsDrawFill(bool on);
  bool isDrawStroke() const { return is_draw_stroke_; }
  void setIsDrawStroke(bool on);
  Color lineStroke() const { return line_stroke_; }
  void setLineStroke(const Color& c) { line_stroke_ = c; }
  bool isDrawLineTop() const { return line_top_; }
  void setIsDrawLineTop(bool on) { line_top_ = on; }
  bool isDrawLineLeft() const { return line_left_; }
  void setIsDrawLineLeft(bool on) { line_left_ = on; }
  bool isDrawLineRight() const { return line_right_; }
  void setIsDrawLineRight(bool on) { line_right_ = on; }
  bool isDrawLineBottom() const { return line_bottom_; }
  void setIsDrawLineBottom(bool on) { line_bottom_ = on; }
  bool isMouseDown() const { return is_mouse_down_; }
  void setIsMouseDown(bool on) { is_mouse_down_ = on; }
  bool isMouseEnter() const { return is_mouse_enter_; }
  void setIsMouseEnter(bool on) { is_mouse_enter_ = on; }

  // The per-state style set. Colour setters of the four drawn states redisplay; widths
  // redisplay while the border is drawn; alphas and the disabled set only store.
  Color rectFill() const { return rect_fill_; }
  void setRectFill(const Color& c);
  double rectAlpha() const { return rect_alpha_; }
  void setRectAlpha(double a) { rect_alpha_ = a; }
  Color rectStroke() const { return rect_stroke_; }
  void setRectStroke(const Color& c);
  double rectStrokeWidth() const { return rect_stroke_width_; }
  void setRectStrokeWidth(double w);
  Color overFill() const { return over_fill_; }
  void setOverFill(const Color& c);
  double overAlpha() const { return over_alpha_; }
  void setOverAlpha(double a) { over_alpha_ = a; }
  Color overStroke() const { return over_stroke_; }
  void setOverStroke(const Color& c);
  double overStrokeWidth() const { return over_stroke_width_; }
  void setOverStrokeWidth(double w);
  Color downFill() const { return down_fill_; }
  void setDownFill(const Color& c);
  double downAlpha() const { return down_alpha_; }
  void setDownAlpha(double a) { down_alpha_ = a; }
  Color downStroke() const { return down_stroke_; }
  void setDownStroke(const Color& c);
  double downStrokeWidth() const { return down_stroke_width_; }
  void setDownStrokeWidth(double w);
  Color checkFill() const { return check_fill_; }
  void setCheckFill(const Color& c);
  double checkAlpha() const { return check_alpha_; }
  void setCheckAlpha(double a) { check_alpha_ = a; }
  Color checkStroke() const { return check_stroke_; }
  void setCheckStroke(const Color& c);
  double checkStrokeWidth() const { return check_stroke_width_; }
  void setCheckStrokeWidth(double w);
  Color disableFill() const { return disable_fill_; }
  void setDisableFill(const Color& c) { disable_fill_ = c; }
  double disableAlpha() const { return disable_alpha_; }
  void setDisableAlpha(double a) { disable_alpha_ = a; }
  Color disableStroke() const { return disable_stroke_; }
  void setDisableStroke(const Color& c) { disable_stroke_ = c; }
  double disableStrokeWidth() const { return disable_stroke_width_; }
  void setDisableStrokeWidth(double w) { disable_stroke_width_ = w; }
  double gradientAngle() const { return gradient_angle_; }
  void setGradientAngle(double a) { gradient_angle_ = a; }
  Color gradientStartColor() const { return gradient_start_; }
  void setGradientStartColor(const Color& c) { gradient_start_ = c; }
  Color gradientStopColor() const { return gradient_stop_; }
  void setGradientStopColor(const Color& c) { gradient_stop_ = c; }
  double insetImageX() const { return inset_image_x_; }
  void setInsetImageX(double v) { inset_image_x_ = v; }
  double insetImageY() const { return inset_image_y_; }
  void setInsetImageY(double v) { inset_image_y_ = v; }
  bool isImageScale() const { return is_image_scale_; }
  void setIsImageScale(bool on) { is_image_scale_ = on; }
  bool isFixImageScaleMax() const { return is_fix_image_scale_max_; }
  void setIsFixImageScaleMax(bool on) { is_fix_image_scale_max_ = on; }

  // The state images: the normal one always redisplays, the others while their state shows.
  QVImageDataRef imageNormal() const { return image_normal_; }
  void setImageNormal(const QVImageDataRef& image);
  QVImageDataRef imageEnter() const { return image_enter_; }
  void setImageEnter(const QVImageDataRef& image);
  QVImageDataRef imagePress() const { return image_press_; }
  void setImagePress(const QVImageDataRef& image);
  QVImageDataRef imageDisable() const { return image_disable_; }
  void setImageDisable(const QVImageDataRef& image) { image_disable_ = image; }
  QVImageDataRef imageStateOn() const { return image_state_on_; }
  void setImageStateOn(const QVImageDataRef& image);

  // Other names for the fill.
  bool isDrawBackground() const { return is_draw_fill_; }
  void setIsDrawBackground(bool on) { setIsDrawFill(on); }
  Color backgroundColor() const { return rect_fill_; }
  void setBackgroundColor(const Color& c) { setRectFill(c); }
  bool isDrawBackgroundImage() const { return is_draw_background_image_; }
  void setIsDrawBackgroundImage(bool on) { is_draw_background_image_ = on; }
  bool isBackgroundScaleToFit() const { return is_background_scale_to_fit_; }
  void setIsBackgroundScaleToFit(bool on) { is_background_scale_to_fit_ = on; }
  QVImageDataRef backgroundImage() const { return background_image_; }
  void setBackgroundImage(const QVImageDataRef& image) { background_image_ = image; }
  quint64 backgroundScaling() const { return background_scaling_; }
  void setBackgroundScaling(quint64 v) { background_scaling_ = v; }
  quint64 backgroundAlignment() const { return background_alignment_; }
  void setBackgroundAlignment(quint64 v) { background_alignment_ = v; }

  // Style resolution.
  Color currentFillColor() const;
  Color currentStrokeColor() const;
  double currentStrokeWidth() const;
  QVImageDataRef currentDrawImage() const;

  bool hitMouseInView() const;
  bool hitTestMousePosition(const platform::Point& p) const;

  // Painting steps; each may be replaced or called alone.
  void drawRect(const platform::Rect& dirty) override;
  virtual void drawRectStyle(const platform::Rect& dirty);
  virtual void drawRectLine(const platform::Rect& dirty);
  virtual void drawRectInfo(const platform::Rect& dirty);
  platform::Rect getShowImageRectangle() const;
  virtual void drawShowImageInRectangle(const platform::Rect& area);
  virtual void drawBackgroundImageInRectangle(const platform::Rect& area);
  // The geometry the steps use: the body path for the present bounds and style, the edge
  // lines, the inset area, and where the state image and the background picture land (nullopt
  // when nothing is drawn).
  platform::BezierPath bodyPath() const;
  platform::BezierPath edgeLinePath() const;
  platform::Rect imageArea() const;
  std::optional<platform::Rect> showImageRectInRectangle(const platform::Rect& area) const;
  std::optional<platform::Rect> backgroundImageRectInRectangle(const platform::Rect& area) const;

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
  void redisplay() { setNeedsDisplay(true); }

  bool is_draw_rect_ = false, is_draw_enter_ = false, is_draw_down_ = false, is_draw_check_ = false;
  std::shared_ptr<platform::TrackingArea> tracking_area_;
  bool enabled_ = false;
  qint64 state_ = 0;
  double x_radius_ = 0, y_radius_ = 0;
  bool is_draw_fill_ = false, is_draw_stroke_ = false;
  Color line_stroke_;
  bool line_top_ = false, line_left_ = false, line_right_ = false, line_bottom_ = false;
  bool is_mouse_down_ = false, is_mouse_enter_ = false;
  Color rect_fill_, rect_stroke_, over_fill_, over_stroke_, down_fill_, down_stroke_, check_fill_, check_stroke_;
  Color disable_fill_, disable_stroke_;
  double rect_alpha_ = 0, over_alpha_ = 0, down_alpha_ = 0, check_alpha_ = 0, disable_alpha_ = 0;
  double rect_stroke_width_ = 0, over_stroke_width_ = 0, down_stroke_width_ = 0, check_stroke_width_ = 0;
  double disable_stroke_width_ = 0;
  double gradient_angle_ = 0;
  Color gradient_start_, gradient_stop_;
  double inset_image_x_ = 0, inset_image_y_ = 0;
  bool is_image_scale_ = false, is_fix_image_scale_max_ = false;
  QVImageDataRef image_normal_, image_enter_, image_press_, image_disable_, image_state_on_;
  bool is_draw_background_image_ = false, is_background_scale_to_fit_ = false;
  QVImageDataRef background_image_;
  quint64 background_scaling_ = 0, background_alignment_ = 0;
};
