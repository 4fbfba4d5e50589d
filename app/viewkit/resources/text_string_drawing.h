// String measurement, drawing and trimming in the view kit's font (QVTextStringDrawing), the
// Trim helpers and QVAlertTextHelper. Lines come from QVLayoutTextLines, shared by measuring and
// drawing. Line-break modes: 0 word wrap, 1 character wrap, 2 clip, 3 head, 4 tail, 5 middle
// truncation (others: 5 on a truncated last line, 0 elsewhere). Alignment: 0 left, 1 right,
// 2 centre (others: left). Measuring and trimming: any thread that may use fonts (the GUI
// thread); drawing goes to the current graphics context.
#pragma once

#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>

#include <functional>
#include <vector>

#include "app/platform/drawing/attributed_string.h"
#include "app/platform/drawing/text_layout.h"
#include "app/viewkit/resources/base_font.h"

// Lays the string out in lines within the constraint; the used size goes to *used_size.
std::vector<platform::TextLine> QVLayoutTextLines(const QString& text, const QVBaseFontRef& font, unsigned mode,
                                                  const QSizeF& constraint, QSizeF* used_size);

class QVTextStringDrawing {
 public:
  static QSizeF sizeWithFont(const QString& text, const QVBaseFontRef& font, const QSizeF& constraint, unsigned mode);
  static QSizeF sizeWithFont(const QString& text, const QVBaseFontRef& font, const QSizeF& constraint);
  static QSizeF sizeWithFont(const QString& text, const QVBaseFontRef& font);
  static QSizeF sizeWithFontForWidth(const QString& text, const QVBaseFontRef& font, double width, unsigned mode);
  static QSizeF sizeWithFontMinFontSize(const QString& text, const QVBaseFontRef& font, double min_size,
                                        double* actual_size, double width, unsigned mode);
  // Lines from the rectangle's top (first baseline at its top plus the ascender), downward and
  // upright in flipped and unflipped contexts; the returned height is at most the rectangle's.
  static QSizeF drawInRect(const QString& text, const QRectF& rect, const QVBaseFontRef& font, unsigned mode,
                           int alignment);
  static QSizeF drawInRect(const QString& text, const QRectF& rect, const QVBaseFontRef& font, unsigned mode);
  static QSizeF drawInRect(const QString& text, const QRectF& rect, const QVBaseFontRef& font);
  static QSizeF drawAtPoint(const QString& text, const QPointF& point, double width, const QVBaseFontRef& font,
                            double font_size, unsigned mode, int baseline_adjustment);
  static QSizeF drawAtPoint(const QString& text, const QPointF& point, double width, const QVBaseFontRef& font,
                            unsigned mode);
  static QSizeF drawAtPoint(const QString& text, const QPointF& point, const QVBaseFontRef& font);
  static QSizeF drawAtPointMinFontSize(const QString& text, const QPointF& point, double width,
                                       const QVBaseFontRef& font, double min_size, double* actual_size, unsigned mode,
                                       int baseline_adjustment);
};

class Trim {
 public:
  using CharacterSet = std::function<bool(QChar)>;
  static CharacterSet whitespaceCharacterSet();             // spaces and tabs
  static CharacterSet newlineCharacterSet();                // line breaks
  static CharacterSet whitespaceAndNewlineCharacterSet();

  // Each answers "" for an absent or empty text.
  static QString trim(const QString& text, const CharacterSet& set);
  static QString trimLeft(const QString& text, const CharacterSet& set);
  static QString trimRight(const QString& text, const CharacterSet& set);
  static QString trimWhitespace(const QString& text) { return trim(text, whitespaceCharacterSet()); }
  static QString trimLeftWhitespace(const QString& text) { return trimLeft(text, whitespaceCharacterSet()); }
  static QString trimRightWhitespace(const QString& text) { return trimRight(text, whitespaceCharacterSet()); }
  static QString trimNewline(const QString& text) { return trim(text, newlineCharacterSet()); }
  static QString trimLeftNewline(const QString& text) { return trimLeft(text, newlineCharacterSet()); }
  static QString trimRightNewline(const QString& text) { return trimRight(text, newlineCharacterSet()); }
  static QString trimWhitespaceAndNewline(const QString& text) { return trim(text, whitespaceAndNewlineCharacterSet()); }
  static QString trimLeftWhitespaceAndNewline(const QString& text) {
    return trimLeft(text, whitespaceAndNewlineCharacterSet());
  }
  static QString trimRightWhitespaceAndNewline(const QString& text) {
    return trimRight(text, whitespaceAndNewlineCharacterSet());
  }
  // NO for an absent or empty argument.
  static bool isContainsString(const QString& text, const QString& other);
  // Unwrapped size with the attributes of NSContorlUtility attributeStringInfo: for the size.
  static QSizeF sizeWithFontSize(const QString& text, int font_size);
};

class QVAlertTextHelper {
 public:
  static QSizeF textSizeWithAttrFont(const platform::Font& font, const QString& text);
  static QSizeF textSizeWithAttribute(const platform::TextAttributes& attributes, const QString& text);
  static QSizeF textSizeWithBoundsWidth(double width, const QString& text, const platform::Font& font);
  // An absent or empty text measures as a single space.
  static QSizeF textSizeWithBoundsWidth(double width, const QString& text, const platform::TextAttributes& attributes);
  static QSizeF textSizeWithBoundsWidth(double width, const platform::AttributedString* text);
};
