// Core Text, as far as the application lays text out: a typesetter's line and cluster breaks
// (QTextLayout word wrap and grapheme-cluster wrap at a width), lines with their typographic
// width, truncated lines ("…" set in the same font, at the head, middle or tail), the pen offset
// for a flush factor, and drawing a line at a baseline in the painter's current fill colour.
// Coordinates of drawing are the painter's own (top-down). GUI thread (fonts).
#pragma once

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QString>
#include <QtGui/QGlyphRun>
#include <QtGui/QPainter>

#include <memory>

#include "app/platform/drawing/font.h"

namespace platform {

class TextLine {
 public:
  TextLine() = default;
  TextLine(const QString& text, const Font& font);
  bool isNull() const { return font_.isNull(); }
  const QString& text() const { return text_; }
  // CTLineGetTypographicBounds: the advance of the whole line, trailing white space included.
  double typographicWidth() const { return width_; }
  // The width without trailing white space, as flushing measures it.
  double trailingTrimmedWidth() const { return trimmed_width_; }
  // CTLineGetPenOffsetForFlush: flush 0 left, 1 right, 0.5 centre within `width`.
  double penOffsetForFlush(double flush, double width) const;
  // Draws with the baseline's left end at `baseline` (top-down painter coordinates), in the
  // painter's pen colour. The line is shaped once (at its first draw on a device of that
  // resolution) and its glyphs are drawn again from then on, by every copy of the line; the
  // pixels are those of QPainter::drawText.
  void draw(QPainter* painter, const QPointF& baseline) const;

 private:
  struct Shaped {
    int dpi = 0;  // of the device the glyphs were shaped for; 0 before the first draw
    QList<QGlyphRun> runs;
    qreal ascent = 0;
  };
  QString text_;
  Font font_;
  double width_ = 0;
  double trimmed_width_ = 0;
  std::shared_ptr<Shaped> shaped_;  // shared by the copies; GUI thread
};

enum class TruncationType { kStart, kEnd, kMiddle };

class Typesetter {
 public:
  Typesetter(const QString& text, const Font& font) : text_(text), font_(font) {}
  // Characters (UTF-16 units) from `start` that fit one line of `width`: at a word boundary
  // (a hard break ends a line and belongs to it) or, for the cluster form, at any grapheme
  // cluster. At least one cluster when anything remains.
  int suggestLineBreak(int start, double width) const;
  int suggestClusterBreak(int start, double width) const;
  TextLine createLine(int start, int length) const;
  const QString& text() const { return text_; }

 private:
  int breakAt(int start, double width, bool anywhere) const;
  QString text_;
  Font font_;
};

// CTLineCreateTruncatedLine with the token "…": the line cut to `width`; a null line when even the
// token does not fit. A line that fits comes back whole.
TextLine truncatedLine(const QString& text, const Font& font, double width, TruncationType type);

}  // namespace platform
