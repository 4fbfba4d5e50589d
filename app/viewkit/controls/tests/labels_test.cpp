/*
 * Checks two label classes: one that draws its own text and one that is built on a text field.
 * Drawing is observed through a subclass that records each paint, text rectangle and fill colour,
 * then passes the call on to the real label. Tests that depend on painting need a label inside a
 * shown window, while defaults and measuring work on a label with no parent. Expected sizes are
 * computed from the font's line height, so they hold for whatever font the system supplies, and a
 * last test compares rendered pixels with a stored image.
 */
#include <gtest/gtest.h>

#include <QtGui/QPainter>

#include <functional>
#include <memory>

#include "app/platform/drawing/graphics_context.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/controls/common_label.h"
#include "app/viewkit/views/tests/views_fixtures.h"
#include "tests/support/qt/golden.h"
#include "tests/support/qt/event_helpers.h"

namespace {

using platform::Color;
using platform::Rect;
using platform::Size;
using views_fixtures::ShownWindow;

// Counts paints and keeps the rectangle the text was drawn into.
class ProbeLabel : public QVBaseLabel {
  Q_OBJECT
 public:
  int paints = 0;
  std::vector<Rect> text_rects;
  std::vector<QColor> fills;
  void drawRect(const Rect& dirty) override {
    ++paints;
    QVBaseLabel::drawRect(dirty);
  }
  void drawTextInRect(const Rect& rect) override {
    text_rects.push_back(rect);
    // The fill colour is read before the base class draws, so it is the colour the label chose for
    // its text and not one left behind by the drawing.
    fills.push_back(platform::GraphicsContext::current()->fillColor());
    QVBaseLabel::drawTextInRect(rect);
  }
};

// Whether a change asks for a paint of the shown label.
bool redisplays(ProbeLabel* label, const std::function<void()>& change) {
  // Paints still queued from earlier changes are flushed before the counter is reset, otherwise
  // they would be credited to this change. The second drain is needed because a repaint request is
  // delivered later through the event queue.
  peltrix_test::drainEvents();
  label->paints = 0;
  change();
  peltrix_test::drainEvents();
  return label->paints > 0;
}

TEST(QVBaseLabel, DefaultsAndNilHandling) {
  std::unique_ptr<QVBaseLabel> label(platform::make<QVBaseLabel>(Rect(0, 0, 80, 20)));
  EXPECT_TRUE(label->text().isNull());
  EXPECT_TRUE(label->isFlipped());
  EXPECT_EQ(label->numberOfLines(), 1);
  EXPECT_EQ(label->lineBreakMode(), 4u);
  EXPECT_EQ(label->shadowOffset(), (Size{0, -1}));
  EXPECT_EQ(label->textColor(), Color::blackColor());
  ASSERT_TRUE(label->font());
  EXPECT_EQ(label->font()->pointSize(), 12);
  label->setText(QString());
  // A null string is turned into an empty one on the way in, so text() is null only until the
  // first setText.
  EXPECT_FALSE(label->text().isNull());
  EXPECT_TRUE(label->text().isEmpty());
  // A nil font is refused and the current font stays.
  const QVBaseFontRef before = label->font();
  label->setFont(nullptr);
  EXPECT_EQ(label->font(), before);
}

TEST(QVBaseLabel, TextBlockIsCentredWithHalvesRoundedAwayFromZero) {
  ShownWindow shown;
  auto* label = platform::make<ProbeLabel>(Rect(0, 0, 200, 20), shown.content());
  label->setText(QStringLiteral("Peltrix"));
  const double line = label->font()->lineHeight();
  // Bounds five points taller than the line: (5 / 2) rounds to 3; two taller: 1.
  struct Case { double extra; double y; };
  // The last case has bounds three points shorter than the line: -3 / 2 = -1.5 rounds to -2, so
  // the text starts above the top edge and keeps its full line height instead of being squeezed.
  for (const Case c : {Case{5, 3}, Case{2, 1}, Case{-3, -2}}) {
    label->setFrame(Rect(0, 0, 200, line + c.extra));
    // Rectangles recorded by earlier paints are dropped so that the single entry expected below
    // belongs to this render.
    label->text_rects.clear();
    views_fixtures::render(label);
    ASSERT_EQ(label->text_rects.size(), 1u);
    EXPECT_EQ(label->text_rects[0], Rect(0, c.y, 200, line)) << c.extra;
  }
}

TEST(QVBaseLabel, RedisplaysOnIdentityAndOnSizeChangesOnly) {
  ShownWindow shown;
  auto* label = platform::make<ProbeLabel>(Rect(0, 0, 100, 20), shown.content());
  label->setText(QStringLiteral("same"));
  // The cases run in order on one label and each starts from the state the last one left. The
  // highlight colour is set while the label is not highlighted, so nothing visible changes; the
  // next case then switches the highlight on and does repaint. QString copies share their data, so
  // passing text() back hands over the same buffer, while fromUtf8 allocates another with equal
  // characters. Only the second repaints: equal content alone does not suppress a redraw.
  struct Case {
    const char* name;
    std::function<void()> change;
    bool redisplays;
  } cases[] = {
      {"the same string object", [&] { label->setText(label->text()); }, false},
      {"an equal string of its own", [&] { label->setText(QString::fromUtf8("same")); }, true},
      {"the same font", [&] { label->setFont(label->font()); }, false},
      {"an equal font of its own", [&] { label->setFont(QVBaseFont::systemFontOfSize(12)); }, true},
      {"a resize", [&] { label->setFrame(Rect(30, 5, 120, 20)); }, true},
      {"the same alignment", [&] { label->setTextAlignment(0); }, false},
      {"the highlight colour", [&] { label->setHighlightedTextColor(Color::blackColor()); }, false},
      {"highlighted", [&] { label->setHighlighted(true); }, true},
  };
  for (const Case& c : cases) EXPECT_EQ(redisplays(label, c.change), c.redisplays) << c.name;
}

TEST(QVBaseLabel, ColourFollowsHighlightWhenAHighlightColourIsSet) {
  ShownWindow shown;
  auto* label = platform::make<ProbeLabel>(Rect(0, 0, 100, 20), shown.content());
  label->setText(QStringLiteral("x"));
  label->setTextColor(Color::colorWithDeviceRed(1, 0, 0, 1));
  struct Case { bool highlighted; Color highlight; QColor expected; };
  // The third case is highlighted but has an empty highlight colour, so the label falls back to
  // its red text colour.
  const Case cases[] = {
      {false, Color::colorWithDeviceRed(0, 0, 1, 1), QColor(255, 0, 0)},
      {true, Color::colorWithDeviceRed(0, 0, 1, 1), QColor(0, 0, 255)},
      {true, Color(), QColor(255, 0, 0)},
  };
  for (const Case& c : cases) {
    label->setHighlighted(c.highlighted);
    label->setHighlightedTextColor(c.highlight);
    label->fills.clear();
    views_fixtures::render(label);
    ASSERT_EQ(label->fills.size(), 1u);
    EXPECT_EQ(label->fills[0], c.expected);
  }
}

TEST(QVBaseLabel, LineLimitDecidesHowSizeThatFitsMeasures) {
  std::unique_ptr<QVBaseLabel> label(platform::make<QVBaseLabel>(Rect(0, 0, 60, 100)));
  label->setText(QStringLiteral("one two three four five six seven eight"));
  const double line = label->font()->lineHeight();
  // One line: the given width is ignored and the text stays on one line.
  const Size one = label->sizeThatFits(Size{60, 10});
  // The text is wider than 60, which shows that the width passed in did not limit it; the height
  // is one line, not the 10 passed in.
  EXPECT_GT(one.width, 60);
  EXPECT_EQ(one.height, line);
  // Unlimited: the width bounds the text, which wraps into several lines.
  label->setNumberOfLines(0);
  const Size wrapped = label->sizeThatFits(Size{60, 10});
  EXPECT_LE(wrapped.width, 60);
  EXPECT_GE(wrapped.height, 3 * line);
  // The limit of 2 given here applies even though the label itself is set to unlimited. The bounds
  // would allow 1000 points of height, yet the result stops at two lines and keeps the origin it
  // was given.
  const Rect two = label->textRectForBounds(Rect(4, 6, 60, 1000), 2);
  EXPECT_EQ(two.origin, (platform::Point{4, 6}));
  EXPECT_LE(two.size.width, 60);
  EXPECT_EQ(two.size.height, 2 * line);
  label->setText(QStringLiteral(""));
  // Empty text measures as zero in both directions, not as one blank line, and still keeps the
  // origin.
  EXPECT_EQ(label->textRectForBounds(Rect(4, 6, 60, 1000), 0), Rect(4, 6, 0, 0));
}

TEST(QVCommonLabel, TablesOfWhatReachesTheField) {
  std::unique_ptr<QVCommonLabel> label(platform::make<QVCommonLabel>(Rect(0, 0, 100, 20)));
  EXPECT_EQ(label->text(), QStringLiteral(""));
  EXPECT_FALSE(label->isEditable());
  EXPECT_FALSE(label->isBordered());
  EXPECT_FALSE(label->drawsBackground());
  // A font comes from the field even before setFont, but measuring has none yet.
  ASSERT_TRUE(label->font());
  label->setText(QStringLiteral("abc"));
  EXPECT_EQ(label->stringValue(), QStringLiteral("abc"));
  // Measuring uses only a font given through setFont, so the size is zero although there is text
  // and font() returns something. After setFont the same call returns a real line height.
  EXPECT_EQ(label->sizeThatFits(Size{100, 100}), (Size{0, 0}));
  EXPECT_EQ(label->textRectForBounds(Rect(3, 4, 100, 20), 1), Rect(3, 4, 0, 0));
  label->setFont(QVBaseFont::systemFontOfSize(14));
  EXPECT_EQ(label->sizeThatFits(Size{100, 100}).height, QVBaseFont::systemFontOfSize(14)->lineHeight());

  // Alignment: 0 to 2 reach the field, other values are only stored.
  struct Align { qint64 set; int field; };
  // The order matters: 4 comes straight after 2, so a field value that is still 2 proves that 4
  // was stored by the label and never passed on. The final 0 shows that valid values get through
  // again afterwards.
  for (const Align a : {Align{1, 1}, Align{2, 2}, Align{4, 2}, Align{0, 0}}) {
    label->setTextAlignment(a.set);
    EXPECT_EQ(label->textAlignment(), a.set);
    EXPECT_EQ(label->alignment(), a.field) << a.set;
  }
  // Line breaks: a mode the field already has leaves the measuring mode alone.
  label->setLineBreakMode(4);
  EXPECT_EQ(label->lineBreakMode(), 4u);
  label->setLineBreakMode(4);
  EXPECT_EQ(label->lineBreakMode(), 4u);
  label->setLineBreakMode(0);
  EXPECT_EQ(label->lineBreakMode(), 0u);
  // The qualified call reads the field's own mode instead of the label's, because the two are kept
  // separately and a change has to reach both.
  EXPECT_EQ(label->platform::TextField::lineBreakMode(), 0u);
}

TEST(QVBaseLabel, GoldenOneLineWrappedShadowAndHighlighted) {
  ShownWindow shown(Rect(100, 100, 240, 120));
  QImage canvas(240, 120, QImage::Format_ARGB32_Premultiplied);
  // The views are drawn over opaque white, so parts they leave transparent compare as white
  // instead of as undefined background.
  canvas.fill(Qt::white);
  auto* one = platform::make<QVBaseLabel>(Rect(10, 90, 220, 24), shown.content());
  one->setText(QStringLiteral("一行文字 one line that is cut at the tail"));
  one->setFont(QVBaseFont::systemFontOfSize(13));
  auto* wrapped = platform::make<QVBaseLabel>(Rect(10, 30, 110, 56), shown.content());
  // Zero removes the line limit, which is what lets this text wrap inside the 110-point width.
  wrapped->setNumberOfLines(0);
  wrapped->setText(QStringLiteral("three wrapped lines of centred text"));
  wrapped->setTextAlignment(2);
  auto* shadow = platform::make<QVBaseLabel>(Rect(130, 30, 100, 56), shown.content());
  shadow->setText(QStringLiteral("shadow"));
  shadow->setShadowColor(Color::colorWithDeviceRed(1, 0, 0, 1));
  shadow->setShadowOffset(Size{1, -2});
  auto* lit = platform::make<QVBaseLabel>(Rect(10, 4, 220, 20), shown.content());
  lit->setText(QStringLiteral("highlighted"));
  lit->setHighlightedTextColor(Color::colorWithDeviceRed(0, 0.4, 1, 1));
  lit->setHighlighted(true);
  QPainter painter(&canvas);
  painter.drawImage(0, 0, views_fixtures::render(shown.content()));
  // Painting must be finished before the canvas is compared.
  painter.end();
  expectMatchesGolden(canvas, "labels");
}

}  // namespace

#include "labels_test.moc"
