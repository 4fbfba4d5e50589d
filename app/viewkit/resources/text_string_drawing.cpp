/*
 * Breaks text into lines, measures and draws it, and offers trimming and plain size helpers.
 * Measuring and drawing both go through QVLayoutTextLines, which remembers recent results, so a
 * text measured and then drawn with the same font, mode and size is shaped once. The drawing calls
 * place the finished lines in the current graphics context and take the text colour from it. The
 * shorter overloads fill in defaults and pass on to the fullest one. Trim and QVAlertTextHelper do
 * not use this layout; their sizes come from the platform's attributed text measuring.
 */
#include "app/viewkit/resources/text_string_drawing.h"

#include <QtCore/QtMath>

#include <cfloat>
#include <cmath>
#include <unordered_map>

#include "app/platform/drawing/graphics_context.h"
#include "app/viewkit/resources/contorl_utility.h"

namespace {

// The order matters, since the layout tests for mode >= kHead to find the truncating modes. Larger
// unknown values therefore truncate in the middle.
enum Mode : unsigned { kWordWrap = 0, kCharWrap = 1, kClip = 2, kHead = 3, kTail = 4, kMiddle = 5 };

}  // namespace

namespace {

// Recent layouts, per thread: labels and rows measure and draw the same few strings at every
// paint, and each layout shapes its text anew. Qt's description of the face and the size stand
// for the font (fonts are immutable); the table is emptied when it fills.
struct LayoutKey {
  QString text;
  QString face;
  double size;
  unsigned mode;
  double width;
  double height;
  // Sizes are compared exactly, so widths of 120 and 120.5 are two entries. The strings come last
  // because they cost the most to compare.
  bool operator==(const LayoutKey& o) const {
    return mode == o.mode && size == o.size && width == o.width && height == o.height && text == o.text && face == o.face;
  }
};

struct LayoutKeyHash {
  size_t operator()(const LayoutKey& k) const {
    // Covers the same fields as the equality above. Any new input that changes a layout has to
    // join the key, the equality and this hash, or one text could get the lines of another.
    return qHashMulti(0, k.text, k.face, k.size, k.mode, k.width, k.height);
  }
};

struct Layout {
  std::vector<platform::TextLine> lines;
  QSizeF used;
};

// Counts entries and not bytes, separately for each thread.
constexpr size_t kRememberedLayouts = 512;

// Declared ahead because the caching function below calls it before its definition.
std::vector<platform::TextLine> layoutTextLines(const QString& text, const QVBaseFontRef& font, unsigned mode,
                                                const QSizeF& constraint, QSizeF* used_size);

}  // namespace

// Answers from the calling thread's table or lays the text out and stores the result. The table is
// thread_local, so no lock is needed.
std::vector<platform::TextLine> QVLayoutTextLines(const QString& text, const QVBaseFontRef& font, unsigned mode,
                                                  const QSizeF& constraint, QSizeF* used_size) {
  // The key reads the font's face and size, so a null font has to go round the table.
  if (!font) return layoutTextLines(text, font, mode, constraint, used_size);
  thread_local std::unordered_map<LayoutKey, Layout, LayoutKeyHash> remembered;
  LayoutKey key{text, font->faceKey(), font->pointSize(), mode, constraint.width(), constraint.height()};
  auto found = remembered.find(key);
  if (found == remembered.end()) {
    // Clearing invalidates the iterators, which does no harm here: found holds nothing useful at
    // this point and is set again by the insertion.
    if (remembered.size() >= kRememberedLayouts) remembered.clear();
    Layout layout;
    layout.lines = layoutTextLines(text, font, mode, constraint, &layout.used);
    // The key is moved from here on and must not be read afterwards.
    found = remembered.emplace(std::move(key), std::move(layout)).first;
  }
  if (used_size != nullptr) *used_size = found->second.used;
  // Returns a copy, so the caller's lines outlive a later clearing of the table.
  return found->second.lines;
}

namespace {

// Lays lines from the top until the text or the height runs out, with the mode's special treatment
// kept for the last line. A null font or an empty text gives no lines and a used size of 0 by 0.
std::vector<platform::TextLine> layoutTextLines(const QString& text, const QVBaseFontRef& font, unsigned mode,
                                                const QSizeF& constraint, QSizeF* used_size) {
  std::vector<platform::TextLine> lines;
  QSizeF used(0, 0);
  if (font) {
    const platform::Font& ct = font->CTFont();
    const platform::Typesetter typesetter(text, ct);
    const int length = static_cast<int>(text.size());
    const double h = font->lineHeight();
    const double c = font->capHeight();
    int position = 0;
    bool last = false;
    while (position < length && !last) {
      used.setHeight(used.height() + h);
      // This line is the last if not even a cap height would fit below it. With line height 16 and
      // cap height 9, a constraint of 26 lets a second line in, since 16 + 9 = 25 < 26, and the
      // used height becomes 32, more than the constraint. At 25 the first line is the last. The
      // first line is laid whatever the height.
      last = used.height() + c >= constraint.height();
      int count = 0;
      platform::TextLine line;
      if (last && mode == kClip) {
        // Clipping cuts between clusters, so the last line is filled up to the width even if that
        // splits a word.
        count = typesetter.suggestClusterBreak(position, constraint.width());
        line = typesetter.createLine(position, count);
      } else if (last && mode >= kHead) {
        const platform::TruncationType type = mode == kHead ? platform::TruncationType::kStart
                                              : mode == kTail ? platform::TruncationType::kEnd
                                                              : platform::TruncationType::kMiddle;
        // The truncated line stands for all the remaining text, so all of it counts as consumed.
        count = length - position;
        // Gets the whole remainder, hard breaks included, and not just what would fit, because
        // head and middle truncation need the end of the text.
        line = platform::truncatedLine(text.mid(position), ct, constraint.width(), type);
      } else {
        // Lines before the last break at clusters in character wrap and at words in every other
        // mode, clipping and truncation included.
        count = mode == kCharWrap ? typesetter.suggestClusterBreak(position, constraint.width())
                                  : typesetter.suggestLineBreak(position, constraint.width());
        line = typesetter.createLine(position, count);
      }
      if (!line.isNull()) {
        // Going through float drops tiny excess before rounding up: 40.00000001 becomes 40 and not
        // 41.
        const double width = std::ceil(static_cast<float>(line.typographicWidth()));
        used.setWidth(std::max(used.width(), width));
        lines.push_back(line);
      }
      // Moves on by at least one character, so the loop ends even if the typesetter suggests a
      // count of 0.
      position += std::max(count, 1);
    }
  }
  if (used_size != nullptr) {
    *used_size = used;
  }
  return lines;
}

}  // namespace

// Runs the full layout and keeps just its size. The lines stay in the table for a draw with the
// same arguments.
QSizeF QVTextStringDrawing::sizeWithFont(const QString& text, const QVBaseFontRef& font, const QSizeF& constraint,
                                         unsigned mode) {
  QSizeF used;
  QVLayoutTextLines(text, font, mode, constraint, &used);
  return used;
}

QSizeF QVTextStringDrawing::sizeWithFont(const QString& text, const QVBaseFontRef& font, const QSizeF& constraint) {
  return sizeWithFont(text, font, constraint, kWordWrap);
}

QSizeF QVTextStringDrawing::sizeWithFont(const QString& text, const QVBaseFontRef& font) {
  // A height of one line makes the first line the last, and the huge width leaves a hard break as
  // the thing that can end it early.
  return sizeWithFont(text, font, QSizeF(DBL_MAX, font ? font->lineHeight() : 0), kWordWrap);
}

// Measures one line at the given width. As that line is also the last, clipping and truncation
// apply to it at once.
QSizeF QVTextStringDrawing::sizeWithFontForWidth(const QString& text, const QVBaseFontRef& font, double width,
                                                 unsigned mode) {
  return sizeWithFont(text, font, QSizeF(width, font ? font->lineHeight() : 0), mode);
}

QSizeF QVTextStringDrawing::sizeWithFontMinFontSize(const QString&, const QVBaseFontRef&, double, double*, double,
                                                    unsigned) {
  return QSizeF(0, 0);
}

// Draws the lines from the top of the rectangle and returns the space used. The layout happens
// first and does not need a context, so without a current one nothing is drawn but the size is
// still returned.
QSizeF QVTextStringDrawing::drawInRect(const QString& text, const QRectF& rect, const QVBaseFontRef& font,
                                       unsigned mode, int alignment) {
  QSizeF used;
  const std::vector<platform::TextLine> lines = QVLayoutTextLines(text, font, mode, rect.size(), &used);
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (!lines.empty() && context != nullptr) {
    // Lines run from the rectangle's visual top edge downward, upright in either kind of view.
    context->saveGraphicsState();
    // With the context's shadow, all the lines cast one.
    context->drawWithShadow([&](QPainter& painter) {
      // Gives the rectangle in a space where y grows downward, whichever way the view runs. It
      // must be closed by endRectSpace before the lambda returns.
      const QRectF box = context->beginRectSpace(rect);
      painter.setPen(context->fillColor());
      // The share of spare room that goes to the left of a line: 1 is flush right, 2 is centred,
      // and other values are flush left.
      const double flush = alignment == 1 ? 1.0 : (alignment == 2 ? 0.5 : 0.0);
      double line_offset = 0;
      for (const platform::TextLine& line : lines) {
        const double pen = line.penOffsetForFlush(flush, rect.width());
        // The y given is the baseline, not the top. With ascender 12 and line height 16, the
        // baselines lie 12, 28 and 44 below the top of the box.
        line.draw(&painter, QPointF(box.x() + pen, box.y() + font->ascender() + line_offset));
        line_offset += font->lineHeight();
      }
      context->endRectSpace();
    });
    context->restoreGraphicsState();
  }
  // Two lines of 16 in a rectangle 24 high report 24, although both were drawn. The width is not
  // limited to the rectangle.
  return QSizeF(used.width(), std::min(used.height(), rect.height()));
}

QSizeF QVTextStringDrawing::drawInRect(const QString& text, const QRectF& rect, const QVBaseFontRef& font,
                                       unsigned mode) {
  return drawInRect(text, rect, font, mode, 0);
}

QSizeF QVTextStringDrawing::drawInRect(const QString& text, const QRectF& rect, const QVBaseFontRef& font) {
  return drawInRect(text, rect, font, kWordWrap, 0);
}

// Draws a single line whose top left corner in rectangle terms is the point, resizing the font
// first if the size asked for differs from its own.
QSizeF QVTextStringDrawing::drawAtPoint(const QString& text, const QPointF& point, double width,
                                        const QVBaseFontRef& font, double font_size, unsigned mode,
                                        int /*baseline_adjustment*/) {
  QVBaseFontRef used = font;
  if (font && font->pointSize() != font_size) {
    used = font->fontWithSize(font_size);
  }
  if (!used) {
    return QSizeF(0, 0);
  }
  // The height must come from the resized font. One line height of room is what keeps the layout
  // to one line.
  return drawInRect(text, QRectF(point, QSizeF(width, used->lineHeight())), used, mode, 0);
}

QSizeF QVTextStringDrawing::drawAtPoint(const QString& text, const QPointF& point, double width,
                                        const QVBaseFontRef& font, unsigned mode) {
  // Passing the font's own size avoids a resize; the 0 for a null font is not used, as the callee
  // returns early.
  return drawAtPoint(text, point, width, font, font ? font->pointSize() : 0, mode, 0);
}

QSizeF QVTextStringDrawing::drawAtPoint(const QString& text, const QPointF& point, const QVBaseFontRef& font) {
  return drawAtPoint(text, point, DBL_MAX, font, kWordWrap);
}

QSizeF QVTextStringDrawing::drawAtPointMinFontSize(const QString&, const QPointF&, double, const QVBaseFontRef&,
                                                   double, double*, unsigned, int) {
  return QSizeF(0, 0);
}

Trim::CharacterSet Trim::whitespaceCharacterSet() {
  // Beside space and tab this takes in Unicode's space separators, such as the no-break space, but
  // no line breaks.
  return [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
}

Trim::CharacterSet Trim::newlineCharacterSet() {
  return [](QChar c) {
    // Vertical tab, form feed, next line and the Unicode line and paragraph separators count as
    // newlines too.
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x0B) || c == QChar(0x0C) ||
           c == QChar(0x85) || c == QChar(0x2028) || c == QChar(0x2029);
  };
}

Trim::CharacterSet Trim::whitespaceAndNewlineCharacterSet() {
  return [](QChar c) { return whitespaceCharacterSet()(c) || newlineCharacterSet()(c); };
}

// Each end stops at the first character outside the set, so blanks inside the text stay.
QString Trim::trim(const QString& text, const CharacterSet& set) { return trimRight(trimLeft(text, set), set); }

QString Trim::trimLeft(const QString& text, const CharacterSet& set) {
  if (text.isEmpty()) {
    return QStringLiteral("");
  }
  qsizetype count = 0;
  while (count < text.size() && set(text.at(count))) {
    ++count;
  }
  // A text made up wholly of trimmed characters gives an empty string that is not null, like the
  // empty input above.
  return count == text.size() ? QStringLiteral("") : text.mid(count);
}

QString Trim::trimRight(const QString& text, const CharacterSet& set) {
  if (text.isEmpty()) {
    return QStringLiteral("");
  }
  // end is one past the last character kept: for "abcxx" trimmed of x it goes from 5 to 3, leaving
  // "abc".
  qsizetype end = text.size();
  while (end > 0 && set(text.at(end - 1))) {
    --end;
  }
  return end == 0 ? QStringLiteral("") : text.left(end);
}

bool Trim::isContainsString(const QString& text, const QString& other) {
  // The test for empty comes first because QString finds an empty string in every text.
  return !other.isEmpty() && text.contains(other);
}

QSizeF Trim::sizeWithFontSize(const QString& text, int font_size) {
  if (text.isEmpty()) {
    return QSizeF(0, 0);
  }
  return platform::sizeWithAttributes(text, NSContorlUtility::attributeStringInfo(font_size));
}

QSizeF QVAlertTextHelper::textSizeWithAttrFont(const platform::Font& font, const QString& text) {
  platform::TextAttributes attributes;
  attributes.font = font;
  return textSizeWithAttribute(attributes, text);
}

QSizeF QVAlertTextHelper::textSizeWithAttribute(const platform::TextAttributes& attributes, const QString& text) {
  return platform::sizeWithAttributes(text, attributes);
}

QSizeF QVAlertTextHelper::textSizeWithBoundsWidth(double width, const QString& text, const platform::Font& font) {
  platform::TextAttributes attributes;
  attributes.font = font;
  return textSizeWithBoundsWidth(width, text, attributes);
}

QSizeF QVAlertTextHelper::textSizeWithBoundsWidth(double width, const QString& text,
                                                  const platform::TextAttributes& attributes) {
  // An empty text is replaced by one space, so it still measures a line high and a box sized from
  // it does not collapse.
  const platform::AttributedString attributed(text.isEmpty() ? QStringLiteral(" ") : text, attributes);
  return textSizeWithBoundsWidth(width, &attributed);
}

QSizeF QVAlertTextHelper::textSizeWithBoundsWidth(double width, const platform::AttributedString* text) {
  if (text == nullptr) {
    return QSizeF(0, 0);
  }
  // The width limits where lines wrap, while the height of 0 sets no limit, so the result grows
  // with the number of lines.
  return text->boundingRectWithSize(QSizeF(width, 0), platform::kStringDrawingUsesLineFragmentOrigin |
                                                          platform::kStringDrawingUsesFontLeading)
      .size();
}
