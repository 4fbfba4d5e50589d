// QVBaseTextField: the application's single-line text field. Its look comes from its cell
// (QVBaseTextFieldCell); its editing steps reach an optional call delegate and three
// notifications, its raw key and mouse events an optional event delegate.
//
// Editing steps: taking first responder runs the begin step (the deferred clear when asked,
// editing YES, textFieldDidBeginEditing, the begin notification); the field editor's first
// change sends textFieldDidBeginEditing once more; every change (typing or setText) sends
// textFieldDidChange and the change notification; the end of editing sends
// textFieldDidEndEditing and the end notification. While the field editor is up the window's
// first responder is the editor, so isFirstResponder answers NO.
//
// Both delegates are not owned: each must outlive the field or be cleared first. Every
// delegate message is optional (the defaults answer "not implemented"). Main thread only.
#pragma once

#include <QtCore/QPointer>

#include <memory>
#include <optional>

#include "app/platform/appkit/text_field.h"
#include "app/viewkit/controls/base_text_field_cell.h"
#include "app/viewkit/resources/base_font.h"

class QVBaseTextField;

inline constexpr char kQVTextFieldTextDidBeginEditingNotification[] = "QVTextFieldTextDidBeginEditingNotification";
inline constexpr char kQVTextFieldTextDidChangeNotification[] = "QVTextFieldTextDidChangeNotification";
inline constexpr char kQVTextFieldTextDidEndEditingNotification[] = "QVTextFieldTextDidEndEditingNotification";

class QVTextFieldDelegate {
 public:
  virtual ~QVTextFieldDelegate() = default;
  virtual std::optional<bool> textFieldShouldClear(QVBaseTextField*) { return std::nullopt; }
  // The messages without a result answer whether they are implemented.
  virtual bool textFieldDidBeginEditing(QVBaseTextField*) { return false; }
  virtual std::optional<bool> textFieldShouldEndEditing(QVBaseTextField*) { return std::nullopt; }
  virtual bool textFieldDidEndEditing(QVBaseTextField*) { return false; }
  virtual bool textFieldDidChange(QVBaseTextField*) { return false; }
  virtual std::optional<bool> textFieldShouldReturn(QVBaseTextField*) { return std::nullopt; }
};

class QVTextFieldEventDelegate {
 public:
  virtual ~QVTextFieldEventDelegate() = default;
  virtual bool textFieldMouseDown(QVBaseTextField*, const platform::Event*) { return false; }
  virtual bool textFieldMouseUp(QVBaseTextField*, const platform::Event*) { return false; }
  // true lets the field handle the key, false swallows it.
  virtual std::optional<bool> textFieldKeyDown(QVBaseTextField*, const platform::Event*) { return std::nullopt; }
  virtual std::optional<bool> textFieldKeyUp(QVBaseTextField*, const platform::Event*) { return std::nullopt; }
};

class QVBaseTextField : public platform::TextField, public platform::ControlTextEditingDelegate {
  Q_OBJECT
 public:
  using Color = platform::Color;
  using Rect = platform::Rect;

  ~QVBaseTextField() override;
  void initWithFrame(const Rect& frame) override;
  std::unique_ptr<platform::TextFieldCell> makeCell() const override {
    return std::make_unique<QVBaseTextFieldCell>();
  }
  QVBaseTextFieldCell* baseCell() const { return static_cast<QVBaseTextFieldCell*>(cell()); }
  virtual void initVariable();
  // Also places the side views for the new size.
  void resizeSubviewsWithOldSize(const platform::Size& old_size) override;

  std::shared_ptr<platform::TrackingArea> trackingArea() const { return tracking_area_; }
  qint64 state() const { return state_; }
  void setState(qint64 s) { state_ = s; setNeedsDisplay(true); }
  double xRadius() const { return x_radius_; }
  void setXRadius(double r);
  double yRadius() const { return y_radius_; }
  void setYRadius(double r);
  double topSpace() const { return top_space_; }
  void setTopSpace(double v) { top_space_ = v; }
  double leftSpace() const { return left_space_; }
  void setLeftSpace(double v) { left_space_ = v; }
  double rightSpace() const { return right_space_; }
  void setRightSpace(double v) { right_space_ = v; }
  double bottomSpace() const { return bottom_space_; }
  void setBottomSpace(double v) { bottom_space_ = v; }
  bool isDrawFill() const { return baseCell()->isDrawFill() || drawsBackground(); }
  void setIsDrawFill(bool on);
  bool isDrawStroke() const { return baseCell()->isDrawStroke() || isBordered(); }
  void setIsDrawStroke(bool on);
  Color rectFill() const { return rect_fill_; }
  void setRectFill(const Color& c);
  double rectAlpha() const { return rect_alpha_; }
  void setRectAlpha(double a) { rect_alpha_ = a; }
  Color rectStroke() const { return rect_stroke_; }
  void setRectStroke(const Color& c);
  double rectStrokeWidth() const { return rect_stroke_width_; }
  void setRectStrokeWidth(double w);
  bool drawFocusRingMask() const { return baseCell()->drawFocusRingMask(); }
  void setDrawFocusRingMask(bool on);
  Color focusRingColor() const { return focus_ring_color_; }
  void setFocusRingColor(const Color& c);
  // The shown string; setText stores a copy (null becomes "") and runs the change step.
  QString text() const { return stringValue(); }
  virtual void setText(const QString& text);
  QString placeholder() const { return placeholderString(); }
  void setPlaceholder(const QString& text);
  QVBaseFontRef font() const { return font_; }
  void setFont(const QVBaseFontRef& font);  // null leaves the cell without a font
  qint64 borderStyle() const { return border_style_; }
  void setBorderStyle(qint64 s);
  qint64 textAlignment() const { return alignment(); }
  void setTextAlignment(qint64 a) { setAlignment(int(a)); }
  bool canSetFirstResponder() const { return can_set_first_responder_; }
  void setCanSetFirstResponder(bool on) { can_set_first_responder_ = on; }
  bool isCallNextResponder() const { return is_call_next_responder_; }
  void setIsCallNextResponder(bool on) { is_call_next_responder_ = on; }
  platform::View* callNextResponder() const { return call_next_responder_.data(); }
  void setCallNextResponder(platform::View* v) { call_next_responder_ = v; }
  platform::View* leftView() const { return baseCell()->leftView(); }
  void setLeftView(platform::View* v);   // the cell takes it
  platform::View* rightView() const { return baseCell()->rightView(); }
  void setRightView(platform::View* v);  // the cell takes it
  qint64 leftViewMode() const { return baseCell()->leftViewMode(); }
  void setLeftViewMode(qint64 m);
  qint64 rightViewMode() const { return baseCell()->rightViewMode(); }
  void setRightViewMode(qint64 m);
  qint64 clearButtonMode() const { return baseCell()->clearButtonMode(); }
  void setClearButtonMode(qint64 m);
  double minimumFontSize() const { return minimum_font_size_; }
  void setMinimumFontSize(double s) { minimum_font_size_ = s; }
  bool clearsOnBeginEditing() const { return clears_on_begin_editing_; }
  void setClearsOnBeginEditing(bool on) { clears_on_begin_editing_ = on; }
  bool adjustsFontSizeToFitWidth() const { return adjusts_font_size_; }
  void setAdjustsFontSizeToFitWidth(bool on) { adjusts_font_size_ = on; }
  QVTextFieldDelegate* callDelegate() const { return call_delegate_; }
  void setCallDelegate(QVTextFieldDelegate* d) { if (d != call_delegate_) call_delegate_ = d; }
  bool isEditing() const { return editing_; }
  QVTextFieldEventDelegate* eventDelegate() const { return event_delegate_; }
  void setEventDelegate(QVTextFieldEventDelegate* d) { event_delegate_ = d; }
  void setTextColor(const Color& c) { platform::TextField::setTextColor(c); }

  // Focus.
  virtual bool canBecomeFirstResponder() const;
  bool becomeFirstResponder() override;
  bool canResignFirstResponder() const { return true; }
  bool isFirstResponder() const;
  bool endTextEditing(bool force);
  void setEnabled(bool on) override;

  // The field editor's callbacks and their replaceable steps.
  bool textShouldBeginEditing(platform::FieldEditor* editor) override;
  void textDidBeginEditing(const platform::Notification& n) override;
  void textDidChange(const platform::Notification& n) override;
  bool textShouldEndEditing(platform::FieldEditor* editor) override;
  void textDidEndEditing(const platform::Notification& n) override;
  virtual bool _textShouldBeginEditing();
  virtual void _textDidBeginEditing();
  virtual void _textDidChange();
  virtual bool _textShouldEndEditing();
  virtual void _textDidEndEditing();
  // Hooks the field itself never calls.
  bool _textDidReceiveReturnKey();
  bool _textShouldChangeTextInRange(qint64, qint64, const QString&) { return true; }

  // Events.
  void mouseDown(const platform::Event* e) override;
  void mouseUp(const platform::Event* e) override;
  void keyDown(const platform::Event* e) override;
  void keyUp(const platform::Event* e) override;
  void updateTrackingAreas() override;
  void viewDidHide() override;
  void viewDidUnhide() override;
  void viewDidMoveToWindow() override;
  bool hitMouseInView() const;

  // Drawing hooks for subclasses; the field does not call them.
  virtual void drawTextInRect(const Rect&) {}
  virtual void drawPlaceholderInRect(const Rect&) {}
  // A rounded outline with the field's own values, into the current context.
  void drawRectInRect(const Rect& rect);

 private:
  void post(const char* name);

  std::shared_ptr<platform::TrackingArea> tracking_area_;
  qint64 state_ = 0;
  double x_radius_ = 4, y_radius_ = 4;
  double top_space_ = 0, left_space_ = 0, right_space_ = 0, bottom_space_ = 0;
  Color rect_fill_;
  double rect_alpha_ = 1;
  Color rect_stroke_;
  double rect_stroke_width_ = 1;
  Color focus_ring_color_;
  QString text_;
  QString placeholder_;
  QVBaseFontRef font_;
  qint64 border_style_ = 0;
  bool can_set_first_responder_ = true;
  bool is_call_next_responder_ = false;
  QPointer<platform::View> call_next_responder_;
  double minimum_font_size_ = 0;
  bool clears_on_begin_editing_ = false;
  bool adjusts_font_size_ = false;
  QVTextFieldDelegate* call_delegate_ = nullptr;
  bool editing_ = false;
  QVTextFieldEventDelegate* event_delegate_ = nullptr;
};
