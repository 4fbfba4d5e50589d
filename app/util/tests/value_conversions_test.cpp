/*
 * Checks lenient conversions between QVariant values, text and numbers, in both directions. The
 * readers take whatever a variant holds and fall back to zero, false or empty text where nothing
 * can be read, and numbers too large for the result go to its limit or to infinity. The writers
 * produce text, and one test feeds theirs back into a reader to show that 64-bit IDs survive the
 * round trip. The later tests cover lists of IDs kept as text, and the passage between QString and
 * std::string. The tests share no state, so their order does not matter.
 */
#include "app/util/value_conversions.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include <cmath>
#include <limits>
#include <random>

namespace {

TEST(ValueConversions, LongLongReadingsTable) {
  struct Case {
    QVariant value;
    int64_t expected;
  };
  // Text is read as leading white space, an optional sign, then digits up to the first other
  // character: " 42abc" gives 42, while "- 5" gives 0 because a space follows the sign. Fractions
  // are cut toward zero, so -7.9 gives -7. Lists, maps, null and NaN give 0.
  const Case cases[] = {
      {QString("123456789012"), 123456789012LL},
      {QString(" 42abc"), 42},
      {QString("abc"), 0},
      {QVariant(7.9), 7},
      {QVariant(-7.9), -7},
      {QVariantList{1}, 0},
      {QVariantMap{{"a", 1}}, 0},
      {QVariant(), 0},
      {QVNullValue(), 0},
      {QString("\t\n -12x"), -12},
      {QString("+5"), 5},
      {QString("- 5"), 0},
      {QString("99999999999999999999"), std::numeric_limits<int64_t>::max()},
      {QString("-99999999999999999999"), std::numeric_limits<int64_t>::min()},
      {QString("-9223372036854775808"), std::numeric_limits<int64_t>::min()},
      {QString("9223372036854775807"), std::numeric_limits<int64_t>::max()},
      {QVariant(true), 1},
      {QVariant(1e30), std::numeric_limits<int64_t>::max()},
      {QVariant(std::nan("")), 0},
  };
  // All three readers must agree on each row, so a change to one has to be made in the others.
  for (const Case& c : cases) {
    EXPECT_EQ(QVLongLongValue(c.value), c.expected) << c.value.toString().toStdString();
    EXPECT_EQ(QVIntegerValue(c.value), c.expected);
    EXPECT_EQ(QVCoreUtility::longlongForString(c.value), c.expected);
  }
}

TEST(ValueConversions, IntBoolAndFloatReadingsTable) {
  // 99999999999 fits 64 bits but not an int, so the result must stop at the int limit; plain
  // narrowing would wrap to an unrelated number.
  EXPECT_EQ(QVIntValue(QString("99999999999")), 2147483647);
  EXPECT_EQ(QVIntValue(QString("-99999999999")), -2147483647 - 1);
  EXPECT_EQ(QVIntValue(QString("-2147483648")), -2147483647 - 1);
  EXPECT_EQ(QVIntValue(QVariant(12.7)), 12);
  EXPECT_EQ(QVIntValue(QVariantList{}), 0);
  // After white space, a sign and any zeros, the next character decides: Y, T or a nonzero digit
  // means true. "007" gets to 7 and "+0y" to y, but " x1" stops at x and is false.
  for (const char* yes : {"yes", "true", "1", "007", "  Y", "T", "-9", "+0y"})
    EXPECT_TRUE(QVBoolValue(QString(yes))) << yes;
  for (const char* no : {"no", "0", "-0", "", "false", " x1", "000"}) EXPECT_FALSE(QVBoolValue(QString(no))) << no;
  EXPECT_TRUE(QVBoolValue(QVariant(2)));
  EXPECT_TRUE(QVBoolValue(QVariant(0.5)));
  EXPECT_FALSE(QVBoolValue(QVariant(0)));
  EXPECT_FALSE(QVBoolValue(QVariantMap{}));
  // The longest numeric prefix counts: "3e" has no exponent digits and reads as 3, and "1,5" stops
  // at the comma. The words "inf" and "nan" are not numbers here and give 0.
  EXPECT_DOUBLE_EQ(QVDoubleValue(QString(" 1.5e3xyz")), 1500.0);
  EXPECT_DOUBLE_EQ(QVDoubleValue(QString("-.25")), -0.25);
  EXPECT_DOUBLE_EQ(QVDoubleValue(QString("3e")), 3.0);
  EXPECT_DOUBLE_EQ(QVDoubleValue(QString("1,5")), 1.0);
  EXPECT_EQ(QVDoubleValue(QString(".")), 0.0);
  EXPECT_EQ(QVDoubleValue(QString("inf")), 0.0);
  EXPECT_EQ(QVDoubleValue(QString("nan")), 0.0);
  EXPECT_EQ(QVDoubleValue(QString("1e999")), HUGE_VAL);
  EXPECT_EQ(QVDoubleValue(QString("-1e999")), -HUGE_VAL);
  EXPECT_EQ(QVDoubleValue(QString("1e-999")), 0.0);
  // 1e300 fits a double but exceeds the float range, so it becomes infinity.
  EXPECT_EQ(QVFloatValue(QString("1e300")), HUGE_VALF);
  EXPECT_EQ(QVFloatValue(QString("-1e300")), -HUGE_VALF);
  EXPECT_EQ(QVFloatValue(QVariant(1e300)), HUGE_VALF);
  EXPECT_FLOAT_EQ(QVFloatValue(QVariant(2.5)), 2.5f);
  EXPECT_EQ(QVDoubleValue(QVariantList{}), 0.0);
}

TEST(ValueConversions, WritersTable) {
  EXPECT_EQ(QVStringFromLongLong(-5), "-5");
  EXPECT_EQ(QVStringFromLongLong(0), "0");
  EXPECT_EQ(QVStringFromBool(true), "1");
  EXPECT_EQ(QVStringFromBool(false), "0");
  EXPECT_EQ(QVStringFromInt(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(QVStringFromInteger(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
  // Fractions are written with six decimals, trailing zeros included.
  EXPECT_EQ(QVStringFromFloat(1.5f), "1.500000");
  EXPECT_EQ(QVStringFromDouble(0.1), "0.100000");
  EXPECT_EQ(QVCoreUtility::stringForLongLong(77), "77");
  EXPECT_EQ(QVCoreUtility::numberForLongLong(77).toLongLong(), 77);
  EXPECT_TRUE(QVEmptyString().isEmpty());
  EXPECT_TRUE(QVNullValue().isNull());
}

TEST(ValueConversions, UserIdTextsReadBackExactlyForEvery64BitValue) {
  // The fixed seed yields the same values on each run, so a failure can be repeated.
  std::mt19937_64 random(25);
  std::vector<int64_t> values = {0, 1, -1, std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min(),
                                 std::numeric_limits<int64_t>::max() - 1, std::numeric_limits<int64_t>::min() + 1};
  for (int i = 0; i < 2000; ++i) values.push_back(static_cast<int64_t>(random()));
  for (int64_t v : values) ASSERT_EQ(QVLongLongValue(QVStringFromLongLong(v)), v);
}

TEST(ValueConversions, UserIdArrays) {
  QVariantList array;
  EXPECT_FALSE(QVCoreUtility::insertUserID(0, &array));
  EXPECT_TRUE(array.isEmpty());
  EXPECT_FALSE(QVCoreUtility::insertUserID(5, nullptr));
  EXPECT_TRUE(QVCoreUtility::insertUserID(5, &array));
  // Inserting an ID already present reports true yet adds no second entry.
  EXPECT_TRUE(QVCoreUtility::insertUserID(5, &array));
  EXPECT_EQ(array, QVariantList{QString("5")});

  QVariantList ids{QString("5"), QString("7"), QString("7"), QVariant(7), QString("8"), QString("7")};
  EXPECT_EQ(QVCoreUtility::indexOfUserID(7, &ids), 1);
  EXPECT_EQ(QVCoreUtility::indexOfUserID(9, &ids), -1);
  EXPECT_EQ(QVCoreUtility::indexOfUserID(0, &ids), -1);
  EXPECT_EQ(QVCoreUtility::indexOfUserID(7, nullptr), -1);
  EXPECT_TRUE(QVCoreUtility::hasUserID(8, &ids));
  EXPECT_FALSE(QVCoreUtility::hasUserID(0, &ids));
  EXPECT_FALSE(QVCoreUtility::hasUserID(8, nullptr));
  // Only texts are IDs: the number 7 stays.
  EXPECT_FALSE(QVCoreUtility::removeUserID(7, &ids));
  // All three "7" texts are gone, neighbours included, and the rest keep their order. The call
  // still returned false, as it does for ID 0, which removes nothing.
  EXPECT_EQ(ids, (QVariantList{QString("5"), QVariant(7), QString("8")}));
  EXPECT_FALSE(QVCoreUtility::removeUserID(0, &ids));
  EXPECT_EQ(ids.size(), 3);
}

TEST(ValueConversions, BridgingWithInvalidUtf8AndEmbeddedZeros) {
  EXPECT_EQ(QVStdStringFromNSString(QVariant(5)), "");
  EXPECT_EQ(QVStdStringFromNSString(QVariant()), "");
  EXPECT_EQ(QVStdStringFromNSString(QVariant(QString())), "");
  EXPECT_EQ(QVStdStringFromNSString(QVariant(QString::fromUtf8("h\xc3\xa9\xf0\x9f\x98\x80"))),
            "h\xc3\xa9\xf0\x9f\x98\x80");
  // A lone surrogate has no UTF-8 form, so the whole result is empty.
  EXPECT_EQ(QVStdStringFromNSString(QString(QChar(0xD800))), "");
  EXPECT_EQ(QVStdStringFromNSString(QString("a") + QChar(0) + "b"), std::string("a\0b", 3));

  // An embedded zero ends the text in this direction, while the opposite one above keeps all three
  // characters.
  EXPECT_EQ(QVNSStringFromStdString(std::string("a\0b", 3)), "a");
  EXPECT_EQ(QVNSStringFromStdString(""), "");
  EXPECT_EQ(QVNSStringFromStdString("\xe4\xb8\xad"), QString::fromUtf8("\xe4\xb8\xad"));
  struct Latin {
    const char* bytes;
    QString text;
  };
  // If any part is invalid UTF-8, the whole string is read with one character per byte. The last
  // row would decode to 0x110000, just past the Unicode limit of 0x10FFFF.
  const Latin latin[] = {
      {"\xff", QString(QChar(0xFF))},
      {"a\xc3", QString("a") + QChar(0xC3)},
      {"\xc0\xaf", QString(QChar(0xC0)) + QChar(0xAF)},                   // overlong
      {"\xed\xa0\x80", QString(QChar(0xED)) + QChar(0xA0) + QChar(0x80)},  // surrogate
      {"\xf4\x90\x80\x80", QString(QChar(0xF4)) + QChar(0x90) + QChar(0x80) + QChar(0x80)},
  };
  for (const Latin& l : latin) EXPECT_EQ(QVNSStringFromStdString(l.bytes), l.text) << l.bytes;

  // Entries that are not text are skipped, so four become two; empty texts are kept.
  const std::list<std::string> list =
      QVStdStringListFromArray(QVariantList{QString("a"), QVariant(3), QString::fromUtf8("\xc3\xa9"), QVariantMap{}});
  EXPECT_EQ(list, (std::list<std::string>{"a", "\xc3\xa9"}));
  EXPECT_EQ(QVStdStringListFromArray(QStringList{"x", ""}), (std::list<std::string>{"x", ""}));
  EXPECT_EQ(QVArrayFromStdStringList({"a", "\xff", ""}),
            (QVariantList{QString("a"), QString(QChar(0xFF)), QString("")}));
}

}  // namespace
