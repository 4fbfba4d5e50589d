#include <gtest/gtest.h>

#include <QtGui/QFontDatabase>

#include "app/platform/drawing/font.h"

namespace {

using platform::Font;

// The system faces are found from their own family, without opening every installed face: that
// family must be the only one with their PostScript names, so the whole index (built here by the
// family look-up) names the same faces, and a look-up by name after it gives the same font.
TEST(FontNames, TheSystemFacesAreTheOnesEveryInstalledFaceNames) {
  ASSERT_TRUE(QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK SC")));
  for (const Font& font : {Font::systemFontOfSize(13), Font::boldSystemFontOfSize(13)}) {
    ASSERT_FALSE(font.isNull());
    const QString name = font.fontName();
    EXPECT_TRUE(Font::fontNamesForFamily(QStringLiteral("Noto Sans CJK SC")).contains(name)) << name.toStdString();
    for (const QString& family : Font::availableFontFamilies()) {
      if (family == QLatin1String("Noto Sans CJK SC")) continue;
      EXPECT_FALSE(Font::fontNamesForFamily(family).contains(name)) << family.toStdString() << " has " << name.toStdString();
    }
    const Font again = Font::fontWithName(name, 13);
    EXPECT_EQ(again.fontName(), name);
    EXPECT_EQ(again.qfont(), font.qfont());
  }
  EXPECT_NE(Font::systemFontOfSize(13).fontName(), Font::boldSystemFontOfSize(13).fontName());
}

// By PostScript name, by family name (a name with a space is no PostScript name; the family's
// upright face of normal weight), and nil for a name no installed font has, of either kind
// (Helvetica: the chat's font, not among the tests').
TEST(FontNames, ANameFindsItsFaceOrNil) {
  const QString regular = Font::fontNamesForFamily(QStringLiteral("DejaVu Sans")).value(0);
  ASSERT_FALSE(regular.isEmpty());
  EXPECT_EQ(Font::fontWithName(regular, 12).fontName(), regular);
  // Exactly: fontconfig's list matches without case, the name does not.
  EXPECT_TRUE(Font::fontWithName(Font::boldSystemFontOfSize(12).fontName().toLower(), 12).isNull());
  const Font by_family = Font::fontWithName(QStringLiteral("Noto Sans CJK SC"), 12);
  ASSERT_FALSE(by_family.isNull());
  EXPECT_EQ(by_family.fontName(), Font::systemFontOfSize(12).fontName());
  // A family with no style called "Regular", whose first style is its oblique: its upright face.
  EXPECT_EQ(Font::fontWithName(QStringLiteral("DejaVu Sans"), 12).fontName(), QStringLiteral("DejaVuSans"));
  for (const char* missing : {"NoSuchFace-Regular", "Helvetica", "No Such Family", "Odd(Name)"}) {
    EXPECT_TRUE(Font::fontWithName(QString::fromLatin1(missing), 12).isNull()) << missing;
  }
}

}  // namespace
