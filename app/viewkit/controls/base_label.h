// QVBaseLabel: a flipped QVView that draws its text itself through the kit's string layout:
// font, colour (highlighted colour while highlighted), a sharp shadow, alignment, line-break
// mode and a line limit, the text block centred vertically and spanning the full width. Text
// and font setters compare by identity (the same string data or font object), colours by value.
// A null font is refused: it is logged once and the current font stays. Main thread only.
#pragma once

#include <QtCore/QSizeF>
#include <QtCore/QString>

#include "app/platform/drawing/color.h"
#include "app/viewkit/resources/base_font.h"
#include "app/viewkit/views/qv_view.h"

class QVBaseLabel : public QVView {
  Q_OBJECT
 public:
  using Color = platform::Color;

  void initWithFrame(const platform::Rect& frame) override;
  bool isFlipped() const override { return true; }

  // A null string before the first setText; setText with a null string stores "".
  QString text() const { return text_; }
  void setText(const QString& text);
  QVBaseFontRef font() const { return font_; }
  void setFont(const QVBaseFontRef& font);
  Color textColor() const { return text_color_; }
  void setTextColor(const Color& c);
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
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool on);
  qint64 numberOfLines() const { return number_of_lines_; }
  void setNumberOfLines(qint64 n);
  qint64 baselineAdjustment() const { return baseline_adjustment_; }
  void setBaselineAdjustment(qint64 v) { baseline_adjustment_ = v; }
  bool adjustsFontSizeToFitWidth() const { return adjusts_font_size_; }
  void setAdjustsFontSizeToFitWidth(bool on) { adjusts_font_size_ = on; }
  double minimumFontSize() const { return minimum_font_size_; }
  void setMinimumFontSize(double s) { minimum_font_size_ = s; }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool on);

  // Redisplays only when the size changed.
  void setFrame(const platform::Rect& frame) override;
  // With a line limit the width is unbounded and the height is the limit's; without one the
  // given width bounds the text. The given height is never used.
  virtual platform::Size sizeThatFits(const platform::Size& size) const;
  virtual platform::Rect textRectForBounds(const platform::Rect& bounds, qint64 lines) const;
  // Draws the text in the current fill colour; drawRect has set the colour.
  virtual void drawTextInRect(const platform::Rect& rect);
  void drawRect(const platform::Rect& dirty) override;
  // An empty text draws nothing.
  bool drawsContent() const override { return !text_.isEmpty(); }

 private:
  QString text_;
  QVBaseFontRef font_;
  Color text_color_;
  Color highlighted_text_color_;
  Color shadow_color_;
  platform::Size shadow_offset_{0, -1};
  qint64 text_alignment_ = 0;
  unsigned line_break_mode_ = 4;
  bool enabled_ = true;
  qint64 number_of_lines_ = 1;
  qint64 baseline_adjustment_ = 0;
  bool adjusts_font_size_ = false;
  double minimum_font_size_ = 0;
  bool highlighted_ = false;
};

// The measuring shared by the two labels: sizeThatFits and textRectForBounds for a text, a font,
// a line-break mode and a line limit (0 or less: none).
platform::Size QVLabelSizeThatFits(const QString& text, const QVBaseFontRef& font, unsigned mode, qint64 lines,
                                   const platform::Size& size);
platform::Rect QVLabelTextRect(const QString& text, const QVBaseFontRef& font, unsigned mode, qint64 lines,
                               const platform::Rect& bounds);
// Logs "newFont != nil" the first time a label is given no font.
void QVLabelRefuseNilFont(const char* where);
