// QVPopUpButton: the application's pop-up button, painted whole by QVPopUpButtonCell: a rounded
// background with a one-point outline, the selected item's title laid out like the drawn label
// (font wrapper, colours, line limit, shadow, vertical centring), an optional icon, an empty
// spacer on the left and a small drawn triangle on the right. MyPopUpButton is the same for
// views built by hand. The cell owns its side views until it adds them to its button at the
// first painting; a replaced side view is removed and deleted. Main thread only.
#pragma once

#include <QtCore/QPointer>

#include "app/platform/appkit/pop_up_button.h"
#include "app/viewkit/resources/base_font.h"

// Holds its own copy of the look: colours, font, spaces, side views. The inline setters only store
// their value and request no repaint, so a change shows at the next painting.
class QVPopUpButtonCell : public platform::PopUpButtonCell {
 public:
  using Color = platform::Color;
  using Rect = platform::Rect;

  QVPopUpButtonCell();
  ~QVPopUpButtonCell() override;
  // The constructor calls this, and during construction C++ picks this class's version. A subclass
  // that overrides it has to call its own from its own constructor.
  virtual void initVariable();

  double xRadius() const { return x_radius_; }
  void setXRadius(double r) { x_radius_ = r; }
  double yRadius() const { return y_radius_; }
  void setYRadius(double r) { y_radius_ = r; }
  double topSpace() const { return top_space_; }
  // The four spaces shrink the area for title and icon. The side views' rectangles are computed
  // from the full bounds and do not move with them.
  void setTopSpace(double v) { top_space_ = v; }
  double leftSpace() const { return left_space_; }
  void setLeftSpace(double v) { left_space_ = v; }
  double rightSpace() const { return right_space_; }
  void setRightSpace(double v) { right_space_ = v; }
  double bottomSpace() const { return bottom_space_; }
  void setBottomSpace(double v) { bottom_space_ = v; }
  bool isDrawFill() const { return is_draw_fill_; }
  // Off means that neither the background colour nor the grey of a disabled cell is painted.
  void setIsDrawFill(bool on) { is_draw_fill_ = on; }
  bool isDrawStroke() const { return is_draw_stroke_; }
  // The outline is also drawn with this off when the cell is bordered.
  void setIsDrawStroke(bool on) { is_draw_stroke_ = on; }
  Color rectFill() const { return rect_fill_; }
  void setRectFill(const Color& c) { rect_fill_ = c; }
  double rectAlpha() const { return rect_alpha_; }
  void setRectAlpha(double a) { rect_alpha_ = a; }
  Color rectStroke() const { return rect_stroke_; }
  // The outline's colour while the focus line is not shown; a null colour leaves the outline out.
  void setRectStroke(const Color& c) { rect_stroke_ = c; }
  double rectStrokeWidth() const { return rect_stroke_width_; }
  void setRectStrokeWidth(double w) { rect_stroke_width_ = w; }
  bool parentEnabled() const { return parent_enabled_; }
  // Chooses the fill. The painting reads this flag and not the enabled state of the view it draws
  // in.
  void setParentEnabled(bool on) { parent_enabled_ = on; }
  platform::View* parentView() const { return parent_view_.data(); }
  void setParentView(platform::View* v) { parent_view_ = v; }
  bool isCellFocus() const { return is_cell_focus_; }
  // Takes effect only together with drawFocusRingMask; the outline is then 2 points wide in the
  // system's focus colour.
  void setIsCellFocus(bool on) { is_cell_focus_ = on; }
  bool drawFocusRingMask() const { return draw_focus_ring_mask_; }
  void setDrawFocusRingMask(bool on) { draw_focus_ring_mask_ = on; }
  bool drawsBackground() const { return draws_background_; }
  void setDrawsBackground(bool on) { draws_background_ = on; }
  Color backgroundColor() const { return background_color_; }
  void setBackgroundColor(const Color& c) { background_color_ = c; }
  platform::View* leftView() const { return left_view_.data(); }
  void setLeftView(platform::View* view);  // takes ownership
  qint64 leftViewMode() const { return left_view_mode_; }
  void setLeftViewMode(qint64 m) { left_view_mode_ = m; }
  platform::View* rightView() const { return right_view_.data(); }
  void setRightView(platform::View* view);  // takes ownership
  qint64 rightViewMode() const { return right_view_mode_; }
  void setRightViewMode(qint64 m) { right_view_mode_ = m; }
  qint64 clearButtonMode() const { return clear_button_mode_; }
  void setClearButtonMode(qint64 m) { clear_button_mode_ = m; }
  bool isCallNextResponder() const { return is_call_next_responder_; }
  void setIsCallNextResponder(bool on) { is_call_next_responder_ = on; }
  platform::View* callNextResponder() const { return call_next_responder_.data(); }
  void setCallNextResponder(platform::View* v) { call_next_responder_ = v; }
  QString text() const { return text_; }
  void setText(const QString& t) { text_ = t; }
  QVBaseFontRef baseFont() const { return base_font_; }
  // With a null font the title measures as zero, and its band gets no height.
  void setBaseFont(const QVBaseFontRef& f) { base_font_ = f; }
  Color textColor() const { return text_color_; }
  void setTextColor(const Color& c) { text_color_ = c; }
  Color highlightedTextColor() const { return highlighted_text_color_; }
  // Used while the cell is highlighted; left null, the default, the normal text colour stays in
  // use.
  void setHighlightedTextColor(const Color& c) { highlighted_text_color_ = c; }
  Color shadowColor() const { return shadow_color_; }
  // Null, the default, means no shadow.
  void setShadowColor(const Color& c) { shadow_color_ = c; }
  platform::Size shadowOffset() const { return shadow_offset_; }
  // A positive height moves the shadow up, so the default of -1 puts it one point below the text.
  void setShadowOffset(const platform::Size& s) { shadow_offset_ = s; }
  qint64 textAlignment() const { return text_alignment_; }
  void setTextAlignment(qint64 a) { text_alignment_ = a; }
  qint64 numberOfLines() const { return number_of_lines_; }
  // The limit caps the height in which the title is measured; zero or less removes the cap.
  void setNumberOfLines(qint64 n) { number_of_lines_ = n; }
  qint64 baselineAdjustment() const { return baseline_adjustment_; }
  void setBaselineAdjustment(qint64 v) { baseline_adjustment_ = v; }
  bool adjustsFontSizeToFitWidth() const { return adjusts_font_size_; }
  void setAdjustsFontSizeToFitWidth(bool on) { adjusts_font_size_ = on; }
  double minimumFontSize() const { return minimum_font_size_; }
  void setMinimumFontSize(double s) { minimum_font_size_ = s; }

  bool _isLeftViewVisible() const;
  bool _isRightViewVisible() const;
  // These build on one another: this one takes spaces and side views off the bounds, and the title
  // and image rectangles start from its result. A change here therefore moves both.
  Rect theDrawingRectForBounds(const Rect& b) const;
  Rect titleRectForBounds(const Rect& b) const;
  Rect imageRectForBounds(const Rect& b) const;
  Rect leftViewRectForBounds(const Rect& b) const;
  Rect rightViewRectForBounds(const Rect& b) const;
  Rect borderRectForBounds(const Rect& b) const { return b; }
  Rect clearButtonRectForBounds(const Rect&) const { return Rect(); }
  platform::Size cellSizeForBounds(const Rect& b) const { return b.size; }

  void drawWithFrame(const Rect& frame, platform::View* view) override;
  void drawInteriorWithFrame(const Rect& frame, platform::View* view) override;
  // Measures and centres the title, sets shadow and colour, then calls drawTextInRect. Override
  // that one to change just how the characters are put down.
  virtual void drawTextWithFrame(const Rect& frame, platform::View* view);
  virtual void drawTextInRect(const Rect& rect, const QString& title);
  virtual void drawIconWithFrame(const Rect& frame, platform::View* view);
  // These two paint nothing; the icon and the title come from drawIconWithFrame and
  // drawTextWithFrame.
  virtual void drawImageWithFrame(const Rect&, platform::View*) {}
  virtual void drawTitleWithFrame(const Rect&, platform::View*) {}
  void updateSubviewsWithFrame(const Rect& frame, platform::View* view);

 private:

  // The radii here match initVariable, but a constructed cell starts with 2, as its constructor
  // sets them afterwards.
  double x_radius_ = 4, y_radius_ = 4;
  double top_space_ = 0, left_space_ = 0, right_space_ = 0, bottom_space_ = 0;
  bool is_draw_fill_ = false;
  bool is_draw_stroke_ = false;
  Color rect_fill_;
  double rect_alpha_ = 1;
  Color rect_stroke_;
  double rect_stroke_width_ = 1;
  bool parent_enabled_ = true;
  // Guarded and not owned: it reads null once the view is destroyed.
  QPointer<platform::View> parent_view_;
  bool is_cell_focus_ = false;
  bool draw_focus_ring_mask_ = true;
  bool draws_background_ = true;
  Color background_color_;
  // Once placed, a side view is a child of the button and dies with it, possibly before the cell.
  // The guarded pointer then reads null instead of dangling.
  QPointer<platform::View> left_view_;
  qint64 left_view_mode_ = 3;
  QPointer<platform::View> right_view_;
  qint64 right_view_mode_ = 3;
  qint64 clear_button_mode_ = 0;
  bool is_call_next_responder_ = false;
  QPointer<platform::View> call_next_responder_;
  QString text_;
  QVBaseFontRef base_font_;
  Color text_color_;
  Color highlighted_text_color_;
  Color shadow_color_;
  platform::Size shadow_offset_{0, -1};
  qint64 text_alignment_ = 0;
  qint64 number_of_lines_ = 1;
  qint64 baseline_adjustment_ = 0;
  bool adjusts_font_size_ = false;
  double minimum_font_size_ = 0;
};

// Adds no painting of its own; it supplies the cell type that does all of it.
class QVPopUpButton : public platform::PopUpButton {
  Q_OBJECT
 public:
  // popUpCell relies on this type, so an override has to return a QVPopUpButtonCell or a class
  // derived from it.
  std::unique_ptr<platform::PopUpButtonCell> makeCell() const override {
    return std::make_unique<QVPopUpButtonCell>();
  }
  // The cast is unchecked: it holds only while the installed cell is a QVPopUpButtonCell. A null
  // cell stays null.
  QVPopUpButtonCell* popUpCell() const { return static_cast<QVPopUpButtonCell*>(cell()); }
};

// Inherits makeCell and so gets the same cell. Since the image setter below does nothing, the
// picture on the right is changed through the cell's setRightView.
class MyPopUpButton : public QVPopUpButton {
  Q_OBJECT
 public:
  // Accepted and ignored.
  void setPopUpButtonImage(const platform::ImageRef&, const QString&) {}
};

// The smallest whole-number rectangle that encloses r.
platform::Rect QVIntegralRect(const platform::Rect& r);
