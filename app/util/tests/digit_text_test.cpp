/*
 * Pins down that both digit helpers accept only the ASCII digits 0 to 9, and how they treat empty
 * text.
 */
#include "app/util/digit_text.h"

#include <gtest/gtest.h>

namespace {

TEST(DigitText, AllDigitsOnlyForANonEmptyTextOfAsciiDigits) {
  struct Case {
    const char16_t* text;
    bool digits;
  };
  // One foreign character anywhere, even a leading space or sign, makes the answer false.
  // Full-width digits are digits to Unicode but not here.
  for (const Case& c : {Case{u"0123", true}, Case{u"7", true}, Case{u"", false}, Case{u"01a3", false},
                        Case{u" 12", false}, Case{u"１２", false}, Case{u"-1", false}}) {
    EXPECT_EQ(c.digits, digit_text::isAllDigits(QString::fromUtf16(c.text))) << QString::fromUtf16(c.text).toStdString();
  }
}

TEST(DigitText, DigitsOnlyKeepsTheAsciiDigitsInOrder) {
  EXPECT_EQ(QStringLiteral("8080"), digit_text::digitsOnly(QStringLiteral("8a0 8-0")));
  EXPECT_EQ(QString(), digit_text::digitsOnly(QStringLiteral("端口")));
  EXPECT_EQ(QString(), digit_text::digitsOnly(QString()));
  EXPECT_EQ(QStringLiteral("21"), digit_text::digitsOnly(QStringLiteral("１2x1２")));  // full-width digits go
}

}  // namespace
