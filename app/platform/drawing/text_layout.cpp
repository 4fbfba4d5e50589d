/*
 * Measures, breaks, truncates and draws single lines of text with QTextLayout. Typesetter finds
 * how many characters fit a width, and createLine cuts that range into a TextLine, which measures
 * itself when built. The glyphs are shaped by the first draw that can use them and kept behind a
 * shared pointer for later ones. They hold for one device resolution and are shaped again when it
 * changes.
 */
#include "app/platform/drawing/text_layout.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QTextLayout>

#include <algorithm>

namespace platform {
namespace {

// The width of an unwrapped line (QTextLine lays nothing out until it has one).
constexpr double kUnlimitedWidth = 1.0e7;

// QTextLayout breaks on U+2028; hard line breaks of the text become that, one for one.
QString lineSeparatorsFor(QString text) {
  // Works on its own copy and keeps the length, so positions in the laid-out text are also
  // positions in the original.
  for (QChar& c : text) {
    if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2029)) {
      c = QChar::LineSeparator;
    }
  }
  return text;
}

double naturalWidth(const QString& text, const Font& font) {
  if (text.isEmpty()) {
    return 0;
  }
  QTextLayout layout(lineSeparatorsFor(text), font.qfont());
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  // Without this flag trailing spaces would not count, and a line's full and trimmed widths would
  // be the same.
  option.setFlags(QTextOption::IncludeTrailingSpaces);
  layout.setTextOption(option);
  layout.beginLayout();
  double width = 0;
  // Hard breaks still make several lines without wrapping; the widest one counts.
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(kUnlimitedWidth);
    width = std::max(width, line.naturalTextWidth());
  }
  layout.endLayout();
  return width;
}

}  // namespace

// The shaping holder is created empty here and filled by draw, so a line that is only measured
// never shapes glyph runs.
TextLine::TextLine(const QString& text, const Font& font)
    : text_(text), font_(font), shaped_(std::make_shared<Shaped>()) {
  width_ = naturalWidth(text, font);
  QString trimmed = text;
  // Takes off spaces, tabs and breaks alike. The result serves flush alignment, where trailing
  // blanks must not push the visible text aside.
  while (!trimmed.isEmpty() && trimmed.back().isSpace()) {
    trimmed.chop(1);
  }
  trimmed_width_ = naturalWidth(trimmed, font);
}

double TextLine::penOffsetForFlush(double flush, double width) const {
  // 0 is left, 0.5 centred, 1 right: 60 of text in a width of 100 at 0.5 starts at 20. A line
  // wider than the space starts at 0, not at a negative offset.
  const double factor = std::clamp(flush, 0.0, 1.0);
  return std::max(0.0, (width - trimmed_width_) * factor);
}

void TextLine::draw(QPainter* painter, const QPointF& baseline) const {
  if (isNull() || text_.isEmpty()) {
    return;
  }
  QString shown = text_;
  // Only breaks are dropped. Left in, one would count as a control character below and rule out
  // the kept glyphs.
  while (!shown.isEmpty() && (shown.back() == QLatin1Char('\n') || shown.back() == QLatin1Char('\r'))) {
    shown.chop(1);
  }
  const QFont& font = font_.qfont();
  // Drawn again from its glyphs where that is QPainter's own left-to-right line: no control
  // characters (drawText's own handling of breaks) and no decorations of the font.
  const bool plain = shaped_ != nullptr && painter->layoutDirection() == Qt::LeftToRight && !font.underline() &&
                     !font.strikeOut() && !font.overline() &&
                     std::none_of(shown.begin(), shown.end(), [](QChar c) {
                       // A tab is below 0x20 too, so text with tabs goes to drawText each time.
                       return c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
                     });
  // The caller's font is put back afterwards. Glyph runs carry their own font, so the other path
  // need not touch it.
  if (!plain) {
    painter->save();
    painter->setFont(font);
    painter->drawText(baseline, shown);
    painter->restore();
    return;
  }
  QPaintDevice* device = painter->device();
  const int dpi = device != nullptr ? device->logicalDpiY() : -1;
  // A font's point size comes to a different number of pixels at each resolution, so glyphs shaped
  // for 96 dpi would be the wrong size at 192. Text and font need no check here: the resolution is
  // the only key.
  if (shaped_->dpi != dpi) {
    QTextLayout layout(shown, device != nullptr ? QFont(font, device) : font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    // One line is enough, as text with separators has been drawn and returned above.
    QTextLine line = layout.createLine();
    if (line.isValid()) line.setLineWidth(kUnlimitedWidth);
    layout.endLayout();
    shaped_->runs = layout.glyphRuns();
    shaped_->ascent = line.isValid() ? line.ascent() : 0;
    shaped_->dpi = dpi;
  }
  // The runs' positions are the layout's, whose first baseline lies one ascent below its top.
  const QPointF origin(baseline.x(), baseline.y() - shaped_->ascent);
  for (const QGlyphRun& run : shaped_->runs) painter->drawGlyphRun(origin, run);
}

int Typesetter::breakAt(int start, double width, bool anywhere) const {
  const int length = static_cast<int>(text_.size());
  // 0 means there is nothing to break: a start outside the text, or no font.
  if (start < 0 || start >= length || font_.isNull()) {
    return 0;
  }
  // Laid out from start on, so the line's length counts from there and not from the beginning of
  // the text.
  QTextLayout layout(lineSeparatorsFor(text_.mid(start)), font_.qfont());
  QTextOption option;
  option.setWrapMode(anywhere ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::WordWrap);
  if (anywhere) {
    option.setWrapMode(QTextOption::WrapAnywhere);
  }
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  int used = 0;
  if (line.isValid()) {
    line.setLineWidth(std::max(0.0, width));
    used = line.textLength();
  }
  layout.endLayout();
  // A hard break ends the line and is part of it.
  const int end = start + used;
  if (end < length && (text_.at(end) == QLatin1Char('\n') || text_.at(end) == QLatin1Char('\r'))) {
    ++used;
  }
  // At least one character, however narrow the width, so a caller stepping through the text by
  // this count moves on.
  return std::max(used, 1);
}

int Typesetter::suggestLineBreak(int start, double width) const { return breakAt(start, width, false); }
int Typesetter::suggestClusterBreak(int start, double width) const { return breakAt(start, width, true); }

TextLine Typesetter::createLine(int start, int length) const { return TextLine(text_.mid(start, length), font_); }

TextLine truncatedLine(const QString& text, const Font& font, double width, TruncationType type) {
  if (font.isNull()) {
    return TextLine();
  }
  const TextLine whole(text, font);
  // A text that fits is returned unchanged, with its hard breaks.
  if (whole.typographicWidth() <= width) {
    return whole;
  }
  const QString ellipsis(QChar(0x2026));
  // Not even the ellipsis fits, so the result is a null line, which draws nothing.
  if (TextLine(ellipsis, font).typographicWidth() > width) {
    return TextLine();
  }
  const Qt::TextElideMode mode =
      type == TruncationType::kStart ? Qt::ElideLeft : (type == TruncationType::kEnd ? Qt::ElideRight : Qt::ElideMiddle);
  // Breaks become spaces, since the result has to be a single line for the ellipsis to be placed
  // in.
  QString single = text;
  single.replace(QLatin1Char('\n'), QLatin1Char(' '));
  single.replace(QLatin1Char('\r'), QLatin1Char(' '));
  QString cut = QFontMetricsF(font.qfont()).elidedText(single, mode, width);
  if (cut.isEmpty()) {
    cut = ellipsis;
  }
  return TextLine(cut, font);
}

}  // namespace platform
