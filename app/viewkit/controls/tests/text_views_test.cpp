/*
 * Builds hyperlink strings and text views, then checks what can be read back from them: text
 * attributes, frame sizes, parsed colours and rendered pixels. The views are held in unique_ptrs,
 * and the last test draws through the shared fixtures instead of a window.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/viewkit/controls/text_views.h"
#include "app/viewkit/views/tests/views_fixtures.h"

namespace {

using platform::Color;
using platform::Rect;

TEST(Hyperlink, CarriesTheUrlTextBlueAndASingleUnderlineOverTheWholeText) {
  const platform::AttributedString link =
      Hyperlink::hyperlinkFromString(QStringLiteral("here"), QUrl(QStringLiteral("https://example.org/a b")));
  ASSERT_EQ(link.string(), QStringLiteral("here"));
  int end = 0;
  const platform::TextAttributes a = link.attributesAtIndex(0, &end);
  // The run starting at 0 ends at 4, the length of "here", so a single run carries the attributes
  // over the whole text.
  EXPECT_EQ(end, 4);
  ASSERT_TRUE(a.link.has_value());
  EXPECT_EQ(*a.link, QStringLiteral("https://example.org/a%20b"));  // the text form, not the URL object
  EXPECT_EQ(a.foregroundColor, Color::blueColor());
  EXPECT_EQ(a.underlineStyle, 1);
  EXPECT_EQ(Hyperlink::hyperlinkFromString(QString(), QUrl(QStringLiteral("https://example.org"))).length(), 0);

  // A text view keeps all three.
  std::unique_ptr<QVCellTextView> view(platform::make<QVCellTextView>(Rect(0, 0, 200, 40)));
  view->setAttributedString(link);
  // Index 1 lies inside the run, so this also shows that the attributes hold past the first
  // character.
  const platform::TextAttributes shown = view->attributedString().attributesAtIndex(1);
  EXPECT_EQ(shown.link, a.link);
  EXPECT_EQ(shown.underlineStyle, 1);
  EXPECT_EQ(shown.foregroundColor, Color::blueColor());
}

TEST(MyTextView, GrowsWiderInsteadOfWrapping) {
  std::unique_ptr<MyTextView> view(platform::make<MyTextView>(Rect(0, 0, 80, 20)));
  view->setString(QStringLiteral("a single line that is much longer than eighty points"));
  EXPECT_GT(view->frame().size.width, 200);
  // The height of one unwrapped line is the baseline that the two-line text must exceed.
  const double one_line = view->frame().size.height;
  EXPECT_LT(one_line, 40);
  view->setString(QStringLiteral("two\nlines"));
  EXPECT_GT(view->frame().size.height, one_line);
}

TEST(MyTextView, GetColorReadsHexPairs) {
  struct Case { const char* hex; double r, g, b; };
  const Case cases[] = {
      {"646464", 100 / 255.0, 100 / 255.0, 100 / 255.0},
      {"FF0000", 1, 0, 0},
      {"00ff7f", 0, 1, 127 / 255.0},
      {"12", 0x12 / 255.0, 0, 0},  // a missing pair reads as 0
      {"zz8000", 0, 128 / 255.0, 0},
  };
  for (const Case& c : cases) {
    const Color color = MyTextView::getColor(QString::fromLatin1(c.hex));
    // The tolerance is needed because getColor divides in single precision, while the expected
    // values are doubles.
    EXPECT_NEAR(color.redComponent(), c.r, 1e-6) << c.hex;
    EXPECT_NEAR(color.greenComponent(), c.g, 1e-6) << c.hex;
    EXPECT_NEAR(color.blueComponent(), c.b, 1e-6) << c.hex;
    EXPECT_EQ(color.alphaComponent(), 1.0);
  }
}

TEST(MyTextView, DrawsAGreyFrame) {
  std::unique_ptr<MyTextView> view(platform::make<MyTextView>(Rect(0, 0, 80, 30)));
  const QImage image = views_fixtures::render(view.get());
  // A point on the left edge and one on the top edge; 0x64 is 100 in each channel.
  EXPECT_EQ(image.pixelColor(0, 15), QColor(100, 100, 100));
  EXPECT_EQ(image.pixelColor(image.width() / 2, 0), QColor(100, 100, 100));
}

}  // namespace
