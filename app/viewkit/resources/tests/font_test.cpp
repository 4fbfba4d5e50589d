/*
 * Checks the shared font class against the metrics of its raw Qt font and against the face names
 * of the Noto Sans CJK and DejaVu fonts, which must be installed for the tests to pass. Tests ask
 * the static factories for a font and inspect the reference that comes back; a lookup that fails
 * shows as a null reference. The regular and bold system names are static settings shared by the
 * whole process, so the fixture clears both after each test.
 */
#include "app/viewkit/resources/base_font.h"

#include <gtest/gtest.h>

#include <QtCore/QSet>

#include <cmath>

namespace {

class BaseFont : public ::testing::Test {
 protected:
  // Runs even when a test stops at a failed ASSERT, so an override never reaches the next test. A
  // null name brings the default face back.
  void TearDown() override {
    QVBaseFont::setSystemFontName(QString());
    QVBaseFont::setBoldSystemFontName(QString());
  }
};

TEST_F(BaseFont, SystemFontsArePinnedAndLineHeightRoundsEachMetric) {
  for (double size : {12.0, 13.0, 14.0, 16.0, 19.0}) {
    const QVBaseFontRef font = QVBaseFont::systemFontOfSize(size);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->fontName(), QStringLiteral("NotoSansCJKsc-Regular"));
    EXPECT_EQ(font->familyName(), QStringLiteral("Noto Sans CJK SC"));
    EXPECT_DOUBLE_EQ(font->pointSize(), size);
    const QRawFont& raw = font->CTFont().rawFont();
    EXPECT_DOUBLE_EQ(font->ascender(), raw.ascent());
    // QRawFont gives the descent as a positive distance, while the font gives a negative offset
    // from the baseline, hence the sign change.
    EXPECT_DOUBLE_EQ(font->descender(), -raw.descent());
    EXPECT_LE(font->descender(), 0.0);
    // The narrowing to float comes before the rounding up: 15.00000001 becomes 15 as a float and
    // stays 15, where as a double it would become 16.
    const double expected = std::ceil(float(raw.ascent())) + std::ceil(float(raw.descent())) + std::ceil(float(raw.leading()));
    EXPECT_DOUBLE_EQ(font->lineHeight(), expected) << size;
    // A point is a pixel: the ascent of Noto Sans CJK is 1.16 em.
    EXPECT_NEAR(font->ascender(), 1.16 * size, 0.05);
  }
  const QVBaseFontRef bold = QVBaseFont::boldSystemFontOfSize(13);
  ASSERT_TRUE(bold);
  EXPECT_EQ(bold->fontName(), QStringLiteral("NotoSansCJKsc-Bold"));
}

// Asked again, a size gives a font object of its own (a label redisplays on a new one) of the
// same face and metrics, a whole size (whose face is kept) as a fractional one.
TEST_F(BaseFont, EachAskingGivesAFontOfItsOwnOfTheSameFace) {
  for (double size : {12.0, 11.0, 12.5}) {
    const QVBaseFontRef first = QVBaseFont::systemFontOfSize(size);
    const QVBaseFontRef again = QVBaseFont::systemFontOfSize(size);
    ASSERT_TRUE(first && again) << size;
    EXPECT_NE(first.get(), again.get()) << size;
    EXPECT_EQ(again->faceKey(), first->faceKey()) << size;
    EXPECT_EQ(again->fontName(), QStringLiteral("NotoSansCJKsc-Regular")) << size;
    EXPECT_DOUBLE_EQ(again->pointSize(), size);
    EXPECT_DOUBLE_EQ(again->lineHeight(), first->lineHeight()) << size;
  }
}

TEST_F(BaseFont, LineHeightArithmetic) {
  // Each part is rounded up by its size, so 11.2, 2.7 and 0.4 give 12 + 3 + 1 = 16. Rounding the
  // sum 14.3 once would give 15.
  EXPECT_EQ(QVBaseFont::lineHeightOf({11.2, -2.7, 0.4}), 16.0);
  EXPECT_EQ(QVBaseFont::lineHeightOf({12, -3, 0}), 15.0);
}

TEST_F(BaseFont, SystemFontNameOverrideAndSizedCopies) {
  QVBaseFont::setSystemFontName(QStringLiteral("NoSuchFont-Regular"));
  // An unknown override gives null and does not fall back to the default face.
  EXPECT_FALSE(QVBaseFont::systemFontOfSize(13));
  QVBaseFont::setSystemFontName(QStringLiteral("DejaVuSans"));
  ASSERT_TRUE(QVBaseFont::systemFontOfSize(13));
  EXPECT_EQ(QVBaseFont::systemFontOfSize(13)->fontName(), QStringLiteral("DejaVuSans"));
  QVBaseFont::setSystemFontName(QString());
  EXPECT_EQ(QVBaseFont::systemFontOfSize(13)->fontName(), QStringLiteral("NotoSansCJKsc-Regular"));

  const QVBaseFontRef font = QVBaseFont::systemFontOfSize(13);
  // A sized copy is a new font; the one it was asked of keeps its 13 points.
  const QVBaseFontRef larger = font->fontWithSize(19);
  ASSERT_TRUE(larger);
  EXPECT_DOUBLE_EQ(larger->pointSize(), 19.0);
  EXPECT_DOUBLE_EQ(font->pointSize(), 13.0);
  EXPECT_EQ(larger->fontName(), font->fontName());
  EXPECT_FALSE(font->fontWithSize(0));

  EXPECT_FALSE(QVBaseFont::fontWithNSFont(platform::Font()));
  const QVBaseFontRef wrapped = QVBaseFont::fontWithNSFont(platform::Font::systemFontOfSize(12));
  ASSERT_TRUE(wrapped);
  EXPECT_EQ(wrapped->fontName(), platform::Font::systemFontOfSize(12).fontName());
  EXPECT_EQ(wrapped->NSFont().fontName(), wrapped->fontName());
  EXPECT_FALSE(QVBaseFont::fontWithName(QStringLiteral("NoSuchFont"), 12));
  // The lookup takes the family name with its space as well as the face name DejaVuSans used
  // above.
  EXPECT_TRUE(QVBaseFont::fontWithName(QStringLiteral("DejaVu Sans"), 12));
}

TEST_F(BaseFont, FamilyListsHoldNoDuplicates) {
  const QStringList families = QVBaseFont::familyNames();
  // A set drops repeats, so equal sizes mean that no name is listed twice.
  EXPECT_EQ(QSet<QString>(families.begin(), families.end()).size(), families.size());
  EXPECT_TRUE(families.contains(QStringLiteral("Noto Sans CJK SC")));
  const QStringList faces = QVBaseFont::fontNamesForFamilyName(QStringLiteral("Noto Sans CJK SC"));
  EXPECT_EQ(QSet<QString>(faces.begin(), faces.end()).size(), faces.size());
  EXPECT_TRUE(faces.contains(QStringLiteral("NotoSansCJKsc-Regular")));
  EXPECT_TRUE(faces.contains(QStringLiteral("NotoSansCJKsc-Bold")));
  EXPECT_TRUE(QVBaseFont::fontNamesForFamilyName(QStringLiteral("No Such Family")).isEmpty());
}

}  // namespace
