#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include "app/platform/drawing/font.h"
#include "app/platform/drawing/text_layout.h"

namespace {

using platform::Font;
using platform::TextLine;

QImage blank(int dpi) {
  QImage image(240, 48, QImage::Format_ARGB32_Premultiplied);
  image.setDotsPerMeterX(qRound(dpi / 0.0254));
  image.setDotsPerMeterY(qRound(dpi / 0.0254));
  image.fill(Qt::white);
  return image;
}

// What QPainter draws for the line's text itself, at the same place and transform.
QImage drawnByQt(const QString& text, const Font& font, const QPointF& baseline, double scale, int dpi) {
  QImage image = blank(dpi);
  QPainter painter(&image);
  painter.scale(scale, scale);
  painter.setPen(QColor(20, 40, 200));
  painter.setFont(font.qfont());
  QString shown = text;
  while (shown.endsWith(QLatin1Char('\n'))) shown.chop(1);
  painter.drawText(baseline, shown);
  return image;
}

QImage drawnByLine(const TextLine& line, const QPointF& baseline, double scale, int dpi) {
  QImage image = blank(dpi);
  QPainter painter(&image);
  painter.scale(scale, scale);
  painter.setPen(QColor(20, 40, 200));
  line.draw(&painter, baseline);
  return image;
}

// A line keeps its shaping for later draws, shared by its copies (a layout cache hands out
// copies): each of those draws, at fractional places, scaled, on a device of another resolution,
// of mixed scripts and directions, with a tab and with a trailing break, is what
// QPainter::drawText draws for its text.
TEST(TextLine, DrawsAgainAndInItsCopiesWhatDrawTextDraws) {
  const Font fonts[] = {Font::systemFontOfSize(13), Font::boldSystemFontOfSize(11),
                        Font::fontWithFamily(Font::systemFontOfSize(12).familyName(), 12, false, true)};
  const QString texts[] = {QStringLiteral("m01"), QStringLiteral("Kim 甲 你好"), QStringLiteral("AVA fi \u05e9\u05dc\u05d5\u05dd x"),
                           QStringLiteral("a\tb"), QStringLiteral("end\n")};
  for (const Font& font : fonts) {
    ASSERT_FALSE(font.isNull());
    for (const QString& text : texts) {
      const TextLine line(text, font);
      for (int round = 0; round < 2; ++round) {
        const TextLine copy = line;  // shaped by the first round's draws
        for (const auto& [baseline, scale, dpi] : {std::tuple{QPointF(10, 30), 1.0, 96}, std::tuple{QPointF(10.3, 30.4), 1.0, 96},
                                                   std::tuple{QPointF(20.75, 50.5), 0.5, 96}, std::tuple{QPointF(5.5, 20), 1.0, 192},
                                                   std::tuple{QPointF(10, 30), 1.0, 96}}) {
          EXPECT_EQ(drawnByLine(copy, baseline, scale, dpi), drawnByQt(text, font, baseline, scale, dpi))
              << text.toStdString() << " at " << baseline.x() << "," << baseline.y() << " x" << scale << " " << dpi
              << " dpi, round " << round;
        }
      }
    }
  }
}

// A pictograph no text face has is drawn from the colour emoji face, in colour, by the line
// and by drawText alike, beside the text face's own glyphs; never as an empty box in the pen.
TEST(TextLine, PictographsFallBackToTheColourEmojiFace) {
  const QString text = QStringLiteral("\U0001F600\U0001F44D 好");
  for (const Font& font : {Font::systemFontOfSize(20), Font::boldSystemFontOfSize(20)}) {
    ASSERT_FALSE(font.isNull());
    const TextLine line(text, font);
    const QImage drawn = drawnByLine(line, QPointF(10, 34), 1.0, 96);
    EXPECT_EQ(drawn, drawnByQt(text, font, QPointF(10, 34), 1.0, 96));
    // The pen is blue; a yellow face (red and green well above blue) comes only from the emoji.
    int yellow = 0;
    for (int y = 0; y < drawn.height(); ++y)
      for (int x = 0; x < 60; ++x) {
        const QColor c = drawn.pixelColor(x, y);
        if (c.red() > 180 && c.green() > 120 && c.blue() < 90) ++yellow;
      }
    EXPECT_GT(yellow, 40) << "no colour pictograph in " << font.fontName().toStdString();
  }
}

}  // namespace
