/*
 * Measures, places and draws the text of a field into the current graphics context. Drawing runs
 * from drawWithFrame through drawInteriorWithFrame to drawTextInRect, and the virtual rectangle
 * methods called on the way let a subclass move the text without drawing it itself. While the
 * control view has an editor, drawTextInRect leaves the text to it, and the edit and select
 * methods place that editor.
 */
#include "app/platform/appkit/text_field_cell.h"

#include <QtGui/QFontMetricsF>

#include "app/platform/appkit/text_field.h"
#include "app/platform/drawing/graphics_context.h"

namespace platform {

TextFieldCell::TextFieldCell()
    : font_(Font::systemFontOfSize(Font::systemFontSize())),
      text_color_(Color::blackColor()),
      background_color_(Color::whiteColor()) {}

AttributedString TextFieldCell::attributedStringValue() const {
  TextAttributes attributes;
  attributes.font = font_;
  attributes.foregroundColor = text_color_;
  return AttributedString(string_value_, attributes);
}

void TextFieldCell::setPlaceholderAttributedString(const AttributedString& s) {
  attributed_placeholder_ = s;
  has_attributed_placeholder_ = true;
  // drawTextInRect draws this plain copy; the attributed one supplies just its first character's
  // colour.
  placeholder_ = s.string();
}

Rect TextFieldCell::drawingRectForBounds(const Rect& b) const {
  // The bezel and the border take two points on each side, as AppKit's do.
  if (bezeled_ || bordered_) return insetRect(b, 2, 2);
  return b;
}

Size TextFieldCell::cellSize() const {
  if (font_.isNull()) return Size(0, 0);
  const QFontMetricsF metrics(font_.qfont());
  // Two points on both sides, matching drawingRectForBounds: text 50 wide and 16 high gives 54 by
  // 20.
  const double inset = (bezeled_ || bordered_) ? 4 : 0;
  return Size(metrics.horizontalAdvance(string_value_) + inset, metrics.height() + inset);
}

void TextFieldCell::drawWithFrame(const Rect& frame, View* view) {
  GraphicsContext* context = GraphicsContext::current();
  if (context == nullptr || view == nullptr) return;
  if (draws_background_ && !background_color_.isNull()) context->fillRect(frame, background_color_.toQColor());
  if (bordered_ || bezeled_) context->strokeRect(frame, Color::grayColor().toQColor(), 1);
  drawInteriorWithFrame(frame, view);
}

void TextFieldCell::drawInteriorWithFrame(const Rect& frame, View* view) {
  // drawTextInRect picks its string by the same emptiness test, so rectangle and text stay in
  // step.
  drawTextInRect(string_value_.isEmpty() ? placeholderRectForBounds(frame) : titleRectForBounds(frame), view);
}

void TextFieldCell::drawTextInRect(const Rect& r, View* view) const {
  GraphicsContext* context = GraphicsContext::current();
  if (context == nullptr || view == nullptr || font_.isNull()) return;
  // While the editor is up it shows the text itself.
  if (control_view_ != nullptr && control_view_->currentEditor() != nullptr) return;
  const bool placeholder = string_value_.isEmpty();
  // The placeholder is chosen first and so stays readable in a cell that echoes bullets; "abc"
  // becomes three bullets.
  const QString text = placeholder      ? placeholder_
                       : echos_bullets_ ? QString(string_value_.size(), QChar(kSecureBullet))
                                        : string_value_;
  if (text.isEmpty()) return;
  Color color = text_color_;
  // Placeholder colours come before the disabled one: an empty disabled cell keeps its
  // placeholder's colour, or grey if none was given.
  if (placeholder && has_attributed_placeholder_ && attributed_placeholder_.length() > 0) {
    const TextAttributes a = attributed_placeholder_.attributesAtIndex(0);
    color = a.foregroundColor.value_or(Color::grayColor());
  } else if (placeholder) {
    color = Color::grayColor();
  } else if (!enabled_) {
    color = Color::disabledControlTextColor();
  }
  int flags = Qt::AlignTop | Qt::TextSingleLine;
  // 1 is right and 2 is centre; other values, the default 4 among them, fall to left.
  flags |= alignment_ == 1 ? Qt::AlignRight : (alignment_ == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
  const QFontMetricsF metrics(font_.qfont());
  // Modes 0 to 2 pass the text unshortened, and from 5 up it is cut in the middle. Bullets are
  // already in place, so the masked text is what gets measured.
  const QString shown = line_break_ >= 3 ? metrics.elidedText(text, line_break_ == 3   ? Qt::ElideLeft
                                                                     : line_break_ == 4 ? Qt::ElideRight
                                                                                        : Qt::ElideMiddle,
                                                               r.size.width)
                                         : text;
  context->drawText(shown, r, flags, font_.qfont(), color.toQColor());
}

void TextFieldCell::editWithFrame(const Rect& frame, TextField* view, const Event*) {
  // Moves an editor that is already up; without one nothing happens, as none is created here.
  if (view != nullptr && view->currentEditor() != nullptr) view->currentEditor()->setFrame(frame);
}

void TextFieldCell::selectWithFrame(const Rect& frame, TextField* view, int start, int length) {
  if (view == nullptr || view->currentEditor() == nullptr) return;
  view->currentEditor()->setFrame(frame);
  view->currentEditor()->lineEdit()->setSelection(start, length);
}

void TextFieldCell::endEditing(TextField*) {}

unsigned TextFieldCell::hitTestForPoint(const Point& p, const Rect& frame, View*) const {
  if (!pointInRect(p, frame)) return kCellHitNone;
  // Inside the frame an editable or selectable cell answers 1 | 2 = 3, a plain label 1.
  return editable_ || selectable_ ? (kCellHitContentArea | kCellHitEditableTextArea) : kCellHitContentArea;
}

}  // namespace platform
