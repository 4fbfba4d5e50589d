// QVBaseTextFieldCell: the cell of QVBaseTextField. It paints a rounded fill, the platform's
// text in a rectangle narrowed by four spaces and two side views and centred vertically on the
// text's height, and a rounded border in the focus colour while the field is edited in the
// active window (1 point, 1.5 on a high-resolution screen). It places the side views as
// subviews of its field, gives the field editor the same text rectangle and counts hits only
// inside it. QVSearchFieldCell is the search field's cell and adds nothing.
//
// The cell owns its side views until it adds them to the field (which then owns them); a
// replaced side view is removed from the field and deleted. Main thread only.
#pragma once

#include <QtCore/QPointer>

#include "app/platform/appkit/text_field_cell.h"
#include "app/platform/appkit/view.h"
#include "app/platform/drawing/bezier_path.h"
#include "app/platform/drawing/image.h"

class QVBaseTextFieldCell : public platform::TextFieldCell {
 public:
  using Color = platform::Color;
  using Rect = platform::Rect;

  QVBaseTextFieldCell();
  ~QVBaseTextFieldCell() override;
  virtual void initVariable();

  double xRadius() const { return x_radius_; }
  void setXRadius(double r) { x_radius_ = r; }
  double yRadius() const { return y_radius_; }
  void setYRadius(double r) { y_radius_ = r; }
  double topSpace() const { return top_space_; }
  void setTopSpace(double v) { top_space_ = v; }
  double leftSpace() const { return left_space_; }
  void setLeftSpace(double v) { left_space_ = v; }
  double rightSpace() const { return right_space_; }
  void setRightSpace(double v) { right_space_ = v; }
  double bottomSpace() const { return bottom_space_; }
  void setBottomSpace(double v) { bottom_space_ = v; }
  bool isDrawFill() const { return is_draw_fill_; }
  void setIsDrawFill(bool on) { is_draw_fill_ = on; }
  bool isDrawStroke() const { return is_draw_stroke_; }
  void setIsDrawStroke(bool on) { is_draw_stroke_ = on; }
  Color rectFill() const { return rect_fill_; }
  void setRectFill(const Color& c) { rect_fill_ = c; }
  double rectAlpha() const { return rect_alpha_; }
  void setRectAlpha(double a) { rect_alpha_ = a; }
  Color rectStroke() const { return rect_stroke_; }
  void setRectStroke(const Color& c) { rect_stroke_ = c; }
  double rectStrokeWidth() const { return rect_stroke_width_; }
  void setRectStrokeWidth(double w) { rect_stroke_width_ = w; }
  bool parentEnabled() const { return parent_enabled_; }
  void setParentEnabled(bool on) { parent_enabled_ = on; }
  platform::View* parentView() const { return parent_view_.data(); }
  void setParentView(platform::View* v) { parent_view_ = v; }
  bool isCellFocus() const { return is_cell_focus_; }
  void setIsCellFocus(bool on) { is_cell_focus_ = on; }
  bool drawFocusRingMask() const { return draw_focus_ring_mask_; }
  void setDrawFocusRingMask(bool on) { draw_focus_ring_mask_ = on; }
  Color focusRingColor() const { return focus_ring_color_; }
  void setFocusRingColor(const Color& c) { focus_ring_color_ = c; }
  qint64 borderStyle() const { return border_style_; }
  void setBorderStyle(qint64 s) { border_style_ = s; }
  qint64 textAlignment() const { return text_alignment_; }
  void setTextAlignment(qint64 a) { text_alignment_ = a; }
  platform::ImageRef background() const { return background_; }
  void setBackground(const platform::ImageRef& i) { background_ = i; }
  platform::ImageRef disabledBackground() const { return disabled_background_; }
  void setDisabledBackground(const platform::ImageRef& i) { disabled_background_ = i; }
  bool isEditing() const { return editing_; }
  platform::View* leftView() const { return left_view_.data(); }
  void setLeftView(platform::View* view);  // takes ownership
  platform::View* rightView() const { return right_view_.data(); }
  void setRightView(platform::View* view);  // takes ownership
  qint64 leftViewMode() const { return left_view_mode_; }
  void setLeftViewMode(qint64 m) { left_view_mode_ = m; }
  qint64 rightViewMode() const { return right_view_mode_; }
  void setRightViewMode(qint64 m) { right_view_mode_ = m; }
  qint64 clearButtonMode() const { return clear_button_mode_; }
  void setClearButtonMode(qint64 m) { clear_button_mode_ = m; }
  bool isCallNextResponder() const { return is_call_next_responder_; }
  void setIsCallNextResponder(bool on) { is_call_next_responder_ = on; }
  platform::View* callNextResponder() const { return call_next_responder_.data(); }
  void setCallNextResponder(platform::View* v) { call_next_responder_ = v; }

  bool _isLeftViewVisible() const;
  bool _isRightViewVisible() const;
  virtual Rect leftViewRectForBounds(const Rect& b) const;
  virtual Rect rightViewRectForBounds(const Rect& b) const;
  virtual Rect clearButtonRectForBounds(const Rect&) const { return Rect(); }
  virtual Rect borderRectForBounds(const Rect& b) const { return b; }
  virtual Rect textDrawingRectForBounds(const Rect& b) const;
  Rect editingRectForBounds(const Rect& b) const override { return textDrawingRectForBounds(b); }
  Rect placeholderRectForBounds(const Rect& b) const override { return textDrawingRectForBounds(b); }
  Rect titleRectForBounds(const Rect& b) const override { return textDrawingRectForBounds(b); }
  // The text whose height centres the text rectangle: the value, else an attributed
  // placeholder, else "空" in the cell's font and colour.
  platform::AttributedString testAttributedString() const;

  void updateSubviewsWithFrame(const Rect& frame, platform::View* view);
  void drawWithFrame(const Rect& frame, platform::View* view) override;
  void drawInteriorWithFrame(const Rect& frame, platform::View* view) override;
  Rect focusRingMaskBoundsForFrame(const Rect& frame, platform::View* view) const;
  void drawFocusRingMaskWithFrame(const Rect& frame, platform::View* view);
  void editWithFrame(const Rect& frame, platform::TextField* view, const platform::Event* event) override;
  void selectWithFrame(const Rect& frame, platform::TextField* view, int start, int length) override;
  void endEditing(platform::TextField* view) override;
  // Hits only inside the text rectangle of the frame.
  unsigned hitTestForPoint(const platform::Point& p, const Rect& frame, platform::View* view) const override;
  // The rounded path of the fill and border: the view's bounds inset by 1, with the border's line
  // width (1 point, 1.5 on a high-resolution screen).
  platform::BezierPath borderPath(platform::View* view) const;
  // A pill over the rectangle: fully rounded ends on the shorter side.
  static platform::BezierPath bezierPathArcWithRect(const Rect& q);

 private:
  bool showsForMode(const platform::View* view, qint64 mode) const;
  // The border of drawWithFrame and of the focus mask (`path`, borderPath's): focus colour or
  // rectStroke.
  void strokeBorder(const platform::BezierPath& path, platform::View* view) const;
  // The area a line of `width` along borderPath covers, to fill (even-odd).
  platform::BezierPath borderRing(double width, platform::View* view) const;

  double x_radius_ = 4, y_radius_ = 4;
  double top_space_ = 0, left_space_ = 0, right_space_ = 0, bottom_space_ = 0;
  bool is_draw_fill_ = false;
  bool is_draw_stroke_ = false;
  Color rect_fill_;
  double rect_alpha_ = 1;
  Color rect_stroke_;
  double rect_stroke_width_ = 1;
  bool parent_enabled_ = true;
  QPointer<platform::View> parent_view_;
  bool is_cell_focus_ = false;
  bool draw_focus_ring_mask_ = true;
  Color focus_ring_color_;
  qint64 border_style_ = 0;
  qint64 text_alignment_ = 0;
  platform::ImageRef background_;
  platform::ImageRef disabled_background_;
  bool editing_ = false;
  QPointer<platform::View> left_view_;
  QPointer<platform::View> right_view_;
  qint64 left_view_mode_ = 3;
  qint64 right_view_mode_ = 3;
  qint64 clear_button_mode_ = 0;
  bool is_call_next_responder_ = false;
  QPointer<platform::View> call_next_responder_;
};

class QVSearchFieldCell : public QVBaseTextFieldCell {};
