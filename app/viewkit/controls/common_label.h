// QVCommonLabel: the label property set over a platform text field that does the drawing. Text,
// font, alignment (left, right, centre only) and line-break mode go to the field; the rest is
// kept beside it, and measuring uses the font given to setFont (none until then: zero sizes).
// The field is a plain label: not bordered, not editable, not selectable, no background.
// A null font is logged once and refused. Main thread only.
#pragma once

#include "app/platform/appkit/text_field.h"
#include "app/viewkit/resources/base_font.h"

class QVCommonLabel : public platform::TextField {
  Q_OBJECT
 public:
  using Color = platform::Color;

  void initWithFrame(const platform::Rect& frame) override;
  bool isFlipped() const override { return false; }
  bool acceptsFirstResponder() const override { return false; }

  QString text() const { return text_; }
  void setText(const QString& text);
  // A wrapper around the field's font when it has one, else the one given to setFont.
  QVBaseFontRef font() const;
  void setFont(const QVBaseFontRef& font);
  QVBaseFontRef baseFont() const { return base_font_; }
  Color highlightedTextColor() const { return highlighted_text_color_; }
  void setHighlightedTextColor(const Color& c) { highlighted_text_color_ = c; }
  Color shadowColor() const { return shadow_color_; }
  void setShadowColor(const Color& c);
  platform::Size shadowOffset() const { return shadow_offset_; }
  void setShadowOffset(const platform::Size& s);
  qint64 textAlignment() const { return text_alignment_; }
  void setTextAlignment(qint64 a);
  unsigned lineBreakMode() const { return line_break_mode_; }
  void setLineBreakMode(unsigned m);
  qint64 numberOfLines() const { return number_of_lines_; }
  void setNumberOfLines(qint64 n);
  qint64 baselineAdjustment() const { return baseline_adjustment_; }
  void setBaselineAdjustment(qint64 v) { baseline_adjustment_ = v; }
  bool adjustsFontSizeToFitWidth() const { return adjusts_font_size_; }
  void setAdjustsFontSizeToFitWidth(bool on) { adjusts_font_size_ = on; }
  double minimumFontSize() const { return minimum_font_size_; }
  void setMinimumFontSize(double s) { minimum_font_size_ = s; }

  void setFrame(const platform::Rect& frame) override;
  platform::Size sizeThatFits(const platform::Size& size) const;
  platform::Rect textRectForBounds(const platform::Rect& bounds, qint64 lines) const;
  virtual void drawTextInRect(const platform::Rect&) {}

 private:
  QString text_;
  QVBaseFontRef base_font_;
  Color highlighted_text_color_;
  Color shadow_color_;
  platform::Size shadow_offset_{0, 0};
  qint64 text_alignment_ = 0;
  unsigned line_break_mode_ = 0;
  qint64 number_of_lines_ = 0;
  qint64 baseline_adjustment_ = 0;
  bool adjusts_font_size_ = false;
  double minimum_font_size_ = 0;
};
