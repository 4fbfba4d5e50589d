/*
 * Measures, places, paints and hit-tests one text annotation. Painting and hit testing both take
 * their rectangle from destinationRect, so the two agree as long as a preset `measured` equals
 * what measure gives for the same text and font.
 */
#include "app/annotation/tools/drawing_word_tool.h"

#include <QtGui/QPainter>

#include "app/platform/drawing/attributed_string.h"
#include "app/platform/drawing/color.h"
#include "app/platform/drawing/graphics_context.h"

QSizeF DrawingWordTool::measure(const QString& text) const {
  platform::TextAttributes attributes;
  if (!font.isNull()) attributes.font = font;
  return platform::sizeWithAttributes(text, attributes);
}

// The bottom edge is worked out from the top one, because y grows upward and the text hangs from
// the top. With drawRect at y 100 and 50 high, a measured height of 20 and scale 2, h is 40 and
// the result spans y 110 to 150.
platform::Rect DrawingWordTool::destinationRect(const QSizeF& measured) const {
  const double h = measured.height() * scale();
  return platform::Rect(drawRect.origin.x, drawRect.origin.y + drawRect.size.height - h, measured.width() * scale(), h);
}

void DrawingWordTool::draw() {
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (context == nullptr || drawStr.isEmpty()) return;
  platform::TextAttributes attributes;
  if (!font.isNull()) attributes.font = font;
  if (lineColor().isValid()) attributes.foregroundColor = platform::Color::fromQColor(lineColor());
  const QSizeF size = measured ? *measured : platform::sizeWithAttributes(drawStr, attributes);
  // A text measuring 1 or less on either side paints nothing; the limit applies before scaling.
  if (size.width() <= 1.0 || size.height() <= 1.0) return;
  const platform::Rect r = destinationRect(size);
  // The measured text drawn in its own size, scaled about the rectangle's corner (Cocoa space).
  QPainter& painter = context->painter();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.translate(r.origin.x, r.origin.y);
  painter.scale(scale(), scale());
  platform::AttributedString(drawStr, attributes).drawInRect(QRectF(0, 0, size.width() + 1, size.height()));  // never wrapped
  painter.restore();
}

bool DrawingWordTool::pathContainsPoint(const platform::Point& p) const {
  const platform::Rect r = destinationRect(measure(drawStr.isNull() ? QStringLiteral(" ") : drawStr));
  return p.x >= r.origin.x && p.x < r.origin.x + r.size.width && p.y >= r.origin.y && p.y < r.origin.y + r.size.height;
}
