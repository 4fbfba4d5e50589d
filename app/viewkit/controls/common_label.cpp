#include "app/viewkit/controls/common_label.h"

#include "app/viewkit/controls/base_label.h"

using platform::Rect;
using platform::Size;

void QVCommonLabel::initWithFrame(const Rect& frame) {
  platform::TextField::initWithFrame(frame);
  text_ = QStringLiteral("");
  setWantsLayer(true);
  setStringValue(QStringLiteral(""));
  setBezelStyle(1);
  setBordered(false);
  setBezeled(false);
  setEditable(false);
  setSelectable(false);
  setBackgroundColor(Color());
  setDrawsBackground(false);
}

void QVCommonLabel::setText(const QString& text) {
  if (text.constData() == text_.constData() && text.size() == text_.size()) return;
  text_ = text.isNull() ? QStringLiteral("") : text;
  setStringValue(text_);
  setNeedsDisplay(true);
}

QVBaseFontRef QVCommonLabel::font() const {
  const platform::Font f = platform::TextField::font();
  if (!f.isNull()) return QVBaseFont::fontWithNSFont(f);
  return base_font_;
}

void QVCommonLabel::setFont(const QVBaseFontRef& font) {
  if (!font) {
    QVLabelRefuseNilFont("QVCommonLabel");
    return;
  }
  if (font == base_font_) return;
  base_font_ = font;
  platform::TextField::setFont(font->NSFont());
  setStringValue(text_);
  setNeedsDisplay(true);
}

void QVCommonLabel::setShadowColor(const Color& c) {
  if (c == shadow_color_) return;
  shadow_color_ = c;
  setNeedsDisplay(true);
}

void QVCommonLabel::setShadowOffset(const Size& s) {
  if (s == shadow_offset_) return;
  shadow_offset_ = s;
  setNeedsDisplay(true);
}

void QVCommonLabel::setTextAlignment(qint64 a) {
  if (a != text_alignment_) {
    text_alignment_ = a;
    setNeedsDisplay(true);
  }
  if (a >= 0 && a <= 2) setAlignment(int(a));
}

void QVCommonLabel::setLineBreakMode(unsigned m) {
  if (m != platform::TextField::lineBreakMode()) {
    line_break_mode_ = m;
    setNeedsDisplay(true);
  }
  platform::TextField::setLineBreakMode(m);
}

void QVCommonLabel::setNumberOfLines(qint64 n) {
  if (n == number_of_lines_) return;
  number_of_lines_ = n;
  setNeedsDisplay(true);
}

void QVCommonLabel::setFrame(const Rect& frame) {
  const Size old = this->frame().size;
  platform::TextField::setFrame(frame);
  if (this->frame().size != old) setNeedsDisplay(true);
}

Size QVCommonLabel::sizeThatFits(const Size& size) const {
  return QVLabelSizeThatFits(text_, base_font_, line_break_mode_, number_of_lines_, size);
}

Rect QVCommonLabel::textRectForBounds(const Rect& bounds, qint64 lines) const {
  return QVLabelTextRect(text_, base_font_, line_break_mode_, lines, bounds);
}
