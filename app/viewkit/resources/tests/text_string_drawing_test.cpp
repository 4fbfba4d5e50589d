/*
 * Checks text layout, measuring, drawing and trimming with real fonts, so expectations are written
 * in terms of the font's own line height, ascender and cap height instead of fixed pixel numbers.
 * The layout tests read the lines and the used size directly. The drawing tests paint black text
 * on a white canvas or view, reduce the picture to the bounds of its dark pixels and compare those
 * with the expected baseline, edges or centre. The remaining tests cover trimming, the two
 * measuring helpers and the attribute defaults.
 */
#include "app/viewkit/resources/text_string_drawing.h"

#include <gtest/gtest.h>

#include <QtGui/QPainter>

#include <cmath>
#include <memory>

#include "app/platform/appkit/view.h"
#include "app/platform/drawing/cocoa_painter_scope.h"
#include "app/platform/drawing/graphics_context.h"
#include "app/viewkit/resources/contorl_utility.h"

namespace {

const QString kEllipsis(QChar(0x2026));
const QString kLongText = QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota kappa lambda");

QVBaseFontRef font13() { return QVBaseFont::systemFontOfSize(13); }

TEST(StringLayout, ModesDecideTheLastLineAndTheEllipsis) {
  const QVBaseFontRef font = font13();
  const double h = font->lineHeight();
  struct Case {
    unsigned mode;
    int lines;
    int ellipsis;  // -1 none, 0 at the start, 1 in the middle, 2 at the end of the last line
  };
  // Each row is mode, line count and place of the ellipsis. Mode 9 has no name of its own and
  // lands in the middle truncation, because the layout treats modes from 3 up that are neither
  // head nor tail that way.
  const Case cases[] = {{0, 2, -1}, {1, 2, -1}, {2, 2, -1}, {3, 2, 0}, {4, 2, 2}, {5, 2, 1}, {9, 2, 1}};
  for (const Case& c : cases) {
    QSizeF used;
    // Room for exactly two lines. After the first, h plus the cap height is still below 2 h, so
    // layout goes on; after the second the limit is reached, and that line gets the mode's special
    // treatment.
    const std::vector<platform::TextLine> lines = QVLayoutTextLines(kLongText, font, c.mode, QSizeF(120, 2 * h), &used);
    ASSERT_EQ(int(lines.size()), c.lines) << "mode " << c.mode;
    EXPECT_DOUBLE_EQ(used.height(), 2 * h) << "mode " << c.mode;
    double widest = 0;
    for (const platform::TextLine& line : lines) {
      // The limit holds for the width without trailing blanks. A wrapped line may end in a space
      // that reaches past 120, and the used width does include that space.
      EXPECT_LE(line.trailingTrimmedWidth(), 120.0) << "mode " << c.mode << ": " << line.text().toStdString();
      // Repeats the layout's own rounding, first to float and then up, so that the widest line can
      // be compared exactly with the used width.
      widest = std::max(widest, double(std::ceil(float(line.typographicWidth()))));
    }
    EXPECT_DOUBLE_EQ(used.width(), widest);
    // Truncation belongs to the last line; the first wraps the same way in the truncating modes.
    EXPECT_FALSE(lines[0].text().contains(kEllipsis));
    const QString last = lines.back().text();
    const qsizetype at = last.indexOf(kEllipsis);
    switch (c.ellipsis) {
      case -1:
        EXPECT_EQ(at, -1) << "mode " << c.mode << ": " << last.toStdString();
        break;
      case 0:
        EXPECT_EQ(at, 0) << last.toStdString();
        // Head truncation drops text from the front of the remainder, so the very end of the
        // source must still be there.
        EXPECT_TRUE(last.endsWith(QStringLiteral("lambda")));
        break;
      case 1:
        EXPECT_GT(at, 0) << last.toStdString();
        EXPECT_LT(at, last.size() - 1) << last.toStdString();
        EXPECT_TRUE(last.endsWith(QStringLiteral("lambda")));
        break;
      case 2:
        EXPECT_EQ(at, last.size() - 1) << last.toStdString();
        break;
    }
  }
  // Word wrap ends the first line at a word; character wrap may cut inside one.
  const auto word = QVLayoutTextLines(kLongText, font, 0, QSizeF(120, 2 * h), nullptr);
  // The space at the break stays on the line it ends, which is why the text ends in a blank and
  // not in a letter.
  EXPECT_TRUE(word[0].text().endsWith(' ')) << word[0].text().toStdString();
  const auto chars = QVLayoutTextLines(QStringLiteral("abcdefghijklmnopqrstuvwxyz"), font, 1, QSizeF(60, 2 * h), nullptr);
  ASSERT_EQ(chars.size(), 2u);
  // The two lines joined must be a prefix of the source: no character is lost or repeated at the
  // break.
  EXPECT_TRUE(QStringLiteral("abcdefghijklmnopqrstuvwxyz").startsWith(chars[0].text() + chars[1].text()));
}

TEST(StringLayout, MeasuringFollowsTheCapHeightRuleAndDrawingClampsTheHeight) {
  const QVBaseFontRef font = font13();
  const double h = font->lineHeight();
  // A precondition for the numbers below: h plus the cap height stays under 1.5 h only while the
  // cap height is less than half a line.
  EXPECT_LT(font->capHeight(), 0.5 * h);
  // 1.5 lines of room: the first line plus the cap height still fits, so a second line is laid.
  const QSizeF measured = QVTextStringDrawing::sizeWithFont(kLongText, font, QSizeF(120, 1.5 * h), 0);
  EXPECT_DOUBLE_EQ(measured.height(), 2 * h);
  QImage canvas(140, 60, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::white);
  QPainter painter(&canvas);
  platform::CocoaPainterScope context(&painter, 60, true);
  // Same layout as the measurement, but the returned height is cut to the rectangle, min(2 h, 1.5
  // h), while the width is passed on as it is.
  const QSizeF drawn = QVTextStringDrawing::drawInRect(kLongText, QRectF(0, 0, 120, 1.5 * h), font, 0, 0);
  EXPECT_DOUBLE_EQ(drawn.height(), 1.5 * h);
  EXPECT_DOUBLE_EQ(drawn.width(), measured.width());

  // One line of constraint: only the first line of a text with a break is measured.
  const QSizeF first = QVTextStringDrawing::sizeWithFont(QStringLiteral("ab\ncdefgh"), font);
  EXPECT_DOUBLE_EQ(first.height(), h);
  // The break ends the line and adds no width, so the result equals that of the bare first part.
  EXPECT_DOUBLE_EQ(first.width(), QVTextStringDrawing::sizeWithFont(QStringLiteral("ab"), font).width());
  EXPECT_EQ(QVTextStringDrawing::sizeWithFont(QString(), font), QSizeF(0, 0));
  EXPECT_EQ(QVTextStringDrawing::sizeWithFont(QStringLiteral("x"), nullptr), QSizeF(0, 0));
  EXPECT_EQ(QVTextStringDrawing::sizeWithFontMinFontSize(kLongText, font, 8, nullptr, 100, 0), QSizeF(0, 0));
  EXPECT_EQ(QVTextStringDrawing::drawAtPointMinFontSize(kLongText, {}, 100, font, 8, nullptr, 0, 0), QSizeF(0, 0));
}

// Ink of dark pixels: the columns and rows that hold any.
struct Ink {
  // -1 means that no ink was found. The bounds are inclusive, so the ink's height is bottom + 1 -
  // top.
  int left = -1, right = -1, top = -1, bottom = -1;
};
Ink inkOf(const QImage& image) {
  Ink ink;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // Half grey is the limit, which leaves the paler antialiased fringe out of the bounds.
      if (qGray(image.pixel(x, y)) < 128) {
        // The left bound needs its own test for -1, since min would keep the -1 forever; max grows
        // out of it by itself. Rows are visited from the top, so the first dark row is the top and
        // the latest one the bottom.
        ink.left = ink.left < 0 ? x : std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
        ink.top = ink.top < 0 ? y : ink.top;
        ink.bottom = y;
      }
    }
  }
  return ink;
}

// Paints text on a white 240 x 60 canvas and returns the picture. In both spaces the rectangle
// starts at y = 10, because 60 - 10 - 40 leaves as much room below it as above.
QImage drawn(const QString& text, bool flipped, int alignment) {
  QImage canvas(240, 60, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::white);
  QPainter painter(&canvas);
  // The scope has to exist before the next line, which asks for the current context, and the text
  // drawing looks the context up the same way.
  platform::CocoaPainterScope context(&painter, 60, flipped);
  // The text takes its colour from the context's fill colour, and inkOf depends on it being dark.
  platform::GraphicsContext::current()->setFillColor(Qt::black);
  // The same rectangle, 10 below the top of the canvas, in either space.
  const QRectF rect = flipped ? QRectF(20, 10, 200, 40) : QRectF(20, 60 - 10 - 40, 200, 40);
  QVTextStringDrawing::drawInRect(text, rect, font13(), 0, alignment);
  return canvas;
}

TEST(StringDrawing, TextStandsUprightWithItsBaselineAnAscenderBelowTheTop) {
  const QImage flipped = drawn(QStringLiteral("THE"), true, 0);
  const QImage unflipped = drawn(QStringLiteral("THE"), false, 0);
  // The whole canvas must match, so neither the position nor the antialiasing may depend on the
  // direction of the y axis.
  EXPECT_EQ(flipped, unflipped);
  const Ink ink = inkOf(flipped);
  const double baseline = 10 + font13()->ascender();
  // Capitals sit on the baseline and reach the cap height above it.
  EXPECT_NEAR(ink.bottom + 1, baseline, 1.0);
  // Whole pixel rows are compared with fractional metrics, hence the tolerance.
  EXPECT_NEAR(ink.bottom + 1 - ink.top, font13()->capHeight(), 1.5);
  // Upright: the T's bar is at the top of its ink.
  int top_row = 0;
  int bottom_row = 0;
  // These columns begin at the left end of the T. Its bar darkens the top row there, while the
  // bottom row holds just the stem, so upside-down text would reverse the two counts.
  for (int x = ink.left; x < ink.left + 7; ++x) {
    top_row += qGray(flipped.pixel(x, ink.top)) < 128;
    bottom_row += qGray(flipped.pixel(x, ink.bottom)) < 128;
  }
  EXPECT_GT(top_row, bottom_row);
}

// A view of either kind that draws "THE" 10 points below its visual top.
class TextView : public platform::View {
 public:
  // Set this before the view is drawn: both isFlipped and the choice of rectangle in drawRect read
  // it.
  bool flipped = false;
  bool isFlipped() const override { return flipped; }
  void drawRect(const platform::Rect&) override {
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    // Gives the view the same white ground as the plain canvas, since the pictures are later
    // compared pixel by pixel.
    context->fillRect(platform::Rect(0, 0, 240, 60), Qt::white);
    context->setFillColor(Qt::black);
    const QRectF rect = flipped ? QRectF(20, 10, 200, 40) : QRectF(20, 60 - 10 - 40, 200, 40);
    QVTextStringDrawing::drawInRect(QStringLiteral("THE"), rect, font13(), 0, 0);
  }
};

TEST(StringDrawing, ViewsOfBothKindsShowTheSameUprightText) {
  QImage shots[2];
  for (int flipped = 0; flipped < 2; ++flipped) {
    std::unique_ptr<TextView> view(platform::make<TextView>(platform::Rect(0, 0, 240, 60)));
    view->flipped = flipped == 1;
    // QImage's comparison also looks at the format, so the grab is brought to the one that drawn()
    // uses.
    shots[flipped] = view->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  EXPECT_EQ(shots[0], shots[1]);
  // Ties the views to the plain canvas; otherwise two views with the same error would still pass.
  EXPECT_EQ(shots[1], drawn(QStringLiteral("THE"), true, 0));
  const Ink ink = inkOf(shots[0]);
  EXPECT_NEAR(ink.bottom + 1, 10 + font13()->ascender(), 1.0);
}

TEST(StringDrawing, AlignmentPutsTheInkLeftRightOrCentred) {
  const Ink left = inkOf(drawn(QStringLiteral("Hello"), true, 0));
  const Ink right = inkOf(drawn(QStringLiteral("Hello"), true, 1));
  const Ink centre = inkOf(drawn(QStringLiteral("Hello"), true, 2));
  // 7 is no known alignment and has to behave like 0, flush left.
  const Ink other = inkOf(drawn(QStringLiteral("Hello"), true, 7));
  EXPECT_NEAR(left.left, 20, 2);
  // The rectangle runs from 20 to 20 + 200 = 220, with its centre at 120. The tolerance of 2
  // leaves room for the blank margin beside the letters.
  EXPECT_NEAR(right.right, 220, 2);
  EXPECT_NEAR((centre.left + centre.right) / 2.0, 120, 2);
  EXPECT_EQ(right.right - right.left, left.right - left.left);
  EXPECT_EQ(other.left, left.left);
}

TEST(StringTrim, TablesOfTrimmingAndContainment) {
  struct Case {
    QString got;
    QString expected;
  };
  // The newline rows show that the sets stay separate: trimming blanks stops at once at an outer
  // newline, and trimming newlines leaves the blanks inside it.
  const Case cases[] = {
      {Trim::trimWhitespaceAndNewline(QStringLiteral("  \n\t \r\n ")), QString("")},
      {Trim::trimWhitespaceAndNewline(QString()), QString("")},
      {Trim::trimWhitespaceAndNewline(QStringLiteral(" \n user \t\n")), QStringLiteral("user")},
      {Trim::trimWhitespace(QStringLiteral("\n a \n")), QStringLiteral("\n a \n")},
      {Trim::trimLeftWhitespace(QStringLiteral("  a b  ")), QStringLiteral("a b  ")},
      {Trim::trimRightWhitespace(QStringLiteral("  a b  ")), QStringLiteral("  a b")},
      {Trim::trimNewline(QStringLiteral("\r\n a \n")), QStringLiteral(" a ")},
      {Trim::trimLeft(QStringLiteral("abc"), [](QChar c) { return c == 'x'; }), QStringLiteral("abc")},
      {Trim::trimRight(QStringLiteral("abcxx"), [](QChar c) { return c == 'x'; }), QStringLiteral("abc")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.got, c.expected);
    // QString compares null and empty as equal, so the check above can't tell them apart; the trim
    // functions promise a non-null result even for null input.
    EXPECT_FALSE(c.got.isNull());
  }
  EXPECT_TRUE(Trim::isContainsString(QStringLiteral("温馨提示"), QStringLiteral("提示")));
  // QString's own contains says true for an empty search string, so this pins down the different
  // rule here.
  EXPECT_FALSE(Trim::isContainsString(QStringLiteral("abc"), QString("")));
  EXPECT_FALSE(Trim::isContainsString(QStringLiteral("abc"), QString()));
  EXPECT_EQ(Trim::sizeWithFontSize(QString(), 13), QSizeF(0, 0));
  EXPECT_GT(Trim::sizeWithFontSize(QStringLiteral("abc"), 13).width(), 0);
}

TEST(StringMeasuring, AlertHelperAndControlUtilitySizes) {
  const platform::Font font = platform::Font::systemFontOfSize(12);
  const QSizeF space = QVAlertTextHelper::textSizeWithBoundsWidth(200, QStringLiteral(" "), font);
  EXPECT_GT(space.height(), 0);
  // Empty text is measured as a single space and so keeps the height of a line.
  EXPECT_EQ(QVAlertTextHelper::textSizeWithBoundsWidth(200, QString(), font), space);
  // The cast picks the overload that takes an attributed string; a bare nullptr would not name it.
  EXPECT_EQ(QVAlertTextHelper::textSizeWithBoundsWidth(200, static_cast<const platform::AttributedString*>(nullptr)),
            QSizeF(0, 0));
  // Wrapping at the width makes more lines; hard breaks count unwrapped too.
  const QSizeF one = QVAlertTextHelper::textSizeWithAttrFont(font, QStringLiteral("abc"));
  const QSizeF two = QVAlertTextHelper::textSizeWithAttrFont(font, QStringLiteral("abc\ndef"));
  EXPECT_DOUBLE_EQ(two.height(), 2 * one.height());
  const QSizeF wrapped = QVAlertTextHelper::textSizeWithBoundsWidth(60, kLongText, font);
  EXPECT_LE(wrapped.width(), 60.0);
  EXPECT_GT(wrapped.height(), 3 * one.height());

  // The single-line size keeps its fraction.
  const QSizeF w = NSContorlUtility::sizeForText(QStringLiteral("W"), font);
  EXPECT_GT(w.width(), 0);
  EXPECT_NE(w.width(), std::floor(w.width()));
  EXPECT_EQ(NSContorlUtility::sizeForText(QString(), font), QSizeF(0, 0));
  const QSizeF boxed = NSContorlUtility::sizeForText(kLongText, font, QSizeF(80, 1000), 4);
  EXPECT_LE(boxed.width(), 80);
  EXPECT_GT(boxed.height(), one.height());
}

TEST(StringMeasuring, AttributeDictionariesAndAttributedStrings) {
  const platform::TextAttributes plain = NSContorlUtility::attributeStringInfo(platform::Color(), 0);
  // The three attributes are paragraph style, colour and font. An unset colour turns into black,
  // and a size of 0 into 12 points.
  EXPECT_EQ(plain.count(), 3);
  EXPECT_EQ(plain.paragraphStyle->alignment, platform::TextAlignment::kCenter);
  EXPECT_EQ(*plain.foregroundColor, platform::Color::blackColor());
  EXPECT_EQ(plain.font->pointSize(), 12.0);
  EXPECT_EQ(plain.font->fontName(), platform::Font::systemFontOfSize(12).fontName());
  EXPECT_EQ(NSContorlUtility::attributeStringInfo(14).font->pointSize(), 14.0);
  const platform::TextAttributes given =
      NSContorlUtility::attributeStringInfo(platform::Color::blueColor(), platform::Font());
  EXPECT_EQ(*given.foregroundColor, platform::Color::blueColor());
  // An empty font falls back to 12 points as well.
  EXPECT_EQ(given.font->pointSize(), 12.0);

  EXPECT_EQ(NSContorlUtility::attributeStringText(QString(), nullptr).length(), 0);
  const platform::AttributedString abc = NSContorlUtility::attributeStringText(QStringLiteral("abc"), &given);
  EXPECT_EQ(abc.string(), QStringLiteral("abc"));
  int end = 0;
  const platform::TextAttributes at = abc.attributesAtIndex(1, &end);
  // One run covers all of "abc", so its end is 3, one past the last index, even when asked from
  // the middle.
  EXPECT_EQ(end, 3);
  EXPECT_EQ(at.count(), 3);
  EXPECT_EQ(*at.foregroundColor, platform::Color::blueColor());
}

}  // namespace
