/*
 * Draws a text with one font, colour and optional shadow, centred vertically in the label's
 * bounds. The setters store a value and ask for a redraw only when it changed, so setting the same
 * value again costs nothing. Measuring lives in free functions that take the text, font and line
 * settings as arguments; the label's own sizing methods pass its fields to them. Drawing measures
 * the text again each time, so no cached size can go stale.
 */
#include "app/viewkit/controls/base_label.h"

#include <cfloat>
#include <cmath>

#include "app/platform/drawing/graphics_context.h"
#include "app/platform/foundation/log.h"
#include "app/viewkit/resources/text_string_drawing.h"

using platform::Rect;
using platform::Size;

namespace {

QSizeF measure(const QString& text, const QVBaseFontRef& font, unsigned mode, const QSizeF& constraint) {
  if (!font || text.isEmpty()) return QSizeF(0, 0);
  return QVTextStringDrawing::sizeWithFont(text, font, constraint, mode);
}

// Without a font the limit is 0, matching the empty size that measure gives then.
double limitHeight(const QVBaseFontRef& font, qint64 lines) { return font ? font->lineHeight() * double(lines) : 0; }

}  // namespace

// The flag is shared by all callers, so only the first refusal in the process is logged, under
// that caller's name.
void QVLabelRefuseNilFont(const char* where) {
  static bool logged = false;
  if (logged) return;
  logged = true;
  platform::log(QStringLiteral("%1: newFont != nil").arg(QString::fromLatin1(where)));
}

Size QVLabelSizeThatFits(const QString& text, const QVBaseFontRef& font, unsigned mode, qint64 lines,
                         const Size& size) {
  // With a line limit the width is unbounded and size is ignored, so the result can be wider than
  // asked. With lines at 0 the text wraps at size.width and its height is free.
  const QSizeF constraint = lines > 0 ? QSizeF(DBL_MAX, limitHeight(font, lines)) : QSizeF(size.width, DBL_MAX);
  const QSizeF s = measure(text, font, mode, constraint);
  return Size{s.width(), s.height()};
}

Rect QVLabelTextRect(const QString& text, const QVBaseFontRef& font, unsigned mode, qint64 lines, const Rect& bounds) {
  if (text.isEmpty()) return Rect(bounds.origin, Size{0, 0});
  // Unlike the size calculation above, the bounds' width holds here even with a line limit; only
  // the height is replaced.
  QSizeF constraint(bounds.size.width, bounds.size.height);
  if (lines > 0) constraint.setHeight(limitHeight(font, lines));
  const QSizeF s = measure(text, font, mode, constraint);
  return Rect(bounds.origin, Size{s.width(), s.height()});
}

void QVBaseLabel::initWithFrame(const Rect& frame) {
  QVView::initWithFrame(frame);
  setWantsLayer(true);
  setEnabled(true);
  setNumberOfLines(1);
  setTextAlignment(0);
  setLineBreakMode(4);
  setTextColor(Color::blackColor());
  setFont(QVBaseFont::systemFontOfSize(12));
  setWantsLayer(true);
  layer()->setMasksToBounds(true);
  setShadowOffset(Size{0, -1});
  setBaselineAdjustment(0);
  layer()->setBorderColor(QColor());
}

void QVBaseLabel::setText(const QString& text) {
  // Compares the buffer and length, not the characters, so equal text in another buffer still
  // redraws. The null check lets the first call through, after which text_ is never null.
  if (!text_.isNull() && text.constData() == text_.constData() && text.size() == text_.size()) return;
  text_ = text.isNull() ? QStringLiteral("") : text;
  setNeedsDisplay(true);
}

void QVBaseLabel::setFont(const QVBaseFontRef& font) {
  if (!font) {
    // The current font stays in place, so a null argument cannot leave the label without one.
    QVLabelRefuseNilFont("QVBaseLabel");
    return;
  }
  if (font == font_) return;
  font_ = font;
  setNeedsDisplay(true);
}

void QVBaseLabel::setTextColor(const Color& c) {
  // Null is compared separately, so a switch between no colour and one that compares equal to it
  // is not lost.
  if (c == text_color_ && c.isNull() == text_color_.isNull()) return;
  text_color_ = c;
  setNeedsDisplay(true);
}

void QVBaseLabel::setShadowColor(const Color& c) {
  if (c == shadow_color_) return;
  shadow_color_ = c;
  setNeedsDisplay(true);
}

void QVBaseLabel::setShadowOffset(const Size& s) {
  if (s == shadow_offset_) return;
  shadow_offset_ = s;
  setNeedsDisplay(true);
}

void QVBaseLabel::setTextAlignment(qint64 a) {
  if (a == text_alignment_) return;
  text_alignment_ = a;
  setNeedsDisplay(true);
}

void QVBaseLabel::setLineBreakMode(unsigned m) {
  if (m == line_break_mode_) return;
  line_break_mode_ = m;
  setNeedsDisplay(true);
}

void QVBaseLabel::setEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  setNeedsDisplay(true);
}

void QVBaseLabel::setNumberOfLines(qint64 n) {
  if (n == number_of_lines_) return;
  number_of_lines_ = n;
  setNeedsDisplay(true);
}

void QVBaseLabel::setHighlighted(bool on) {
  if (on == highlighted_) return;
  highlighted_ = on;
  setNeedsDisplay(true);
}

void QVBaseLabel::setFrame(const Rect& frame) {
  const Size old = this->frame().size;
  QVView::setFrame(frame);
  // Compares the size the view really took. A mere move needs no redraw, since the text is placed
  // relative to the bounds.
  if (this->frame().size != old) setNeedsDisplay(true);
}

Size QVBaseLabel::sizeThatFits(const Size& size) const {
  return QVLabelSizeThatFits(text_, font_, line_break_mode_, number_of_lines_, size);
}

Rect QVBaseLabel::textRectForBounds(const Rect& bounds, qint64 lines) const {
  return QVLabelTextRect(text_, font_, line_break_mode_, lines, bounds);
}

void QVBaseLabel::drawTextInRect(const Rect& rect) {
  QVTextStringDrawing::drawInRect(text_, QRectF(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height), font_,
                                  line_break_mode_, int(text_alignment_));
}

void QVBaseLabel::drawRect(const Rect& dirty) {
  QVView::drawRect(dirty);
  const Rect b = bounds();
  if (platform::isEmptyRect(b)) return;
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (context == nullptr) return;
  context->setFillColor(Qt::transparent);
  // Leaves before the state is saved, so that save and restore stay paired.
  if (text_.isEmpty()) return;
  context->saveGraphicsState();
  QSizeF constraint(b.size.width, b.size.height);
  if (number_of_lines_ > 0) constraint.setHeight(limitHeight(font_, number_of_lines_));
  const QSizeF used = measure(text_, font_, line_break_mode_, constraint);
  // For a height of 20 and a text of 15 this is 2.5, rounded to 3, which keeps the text on whole
  // points. A text taller than the bounds gets a negative y and overflows at both ends.
  const double y = std::round(float((b.size.height - used.height()) / 2));
  // Spans the full width, not the measured one, so that the alignment has room to act.
  const Rect text_rect(0, y, b.size.width, used.height());
  // A highlighted label without a highlight colour keeps its normal one.
  const Color colour = highlighted_ && !highlighted_text_color_.isNull() ? highlighted_text_color_ : text_color_;
  if (!shadow_color_.isNull()) {
    // A sharp shadow (blur 0); the offset's height points up on screen.
    context->setShadow(
        platform::ShadowState{shadow_offset_.width, shadow_offset_.height, 0, shadow_color_.toQColor()});
  }
  context->setFillColor(colour.toQColor());
  drawTextInRect(text_rect);
  // Also drops the shadow, which would otherwise fall on whatever is drawn next in this context.
  context->restoreGraphicsState();
}
