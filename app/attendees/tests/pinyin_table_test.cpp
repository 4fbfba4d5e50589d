// The generated pinyin table and the name services over it: the readings and initials the
// list's search and order depend on, the conversions' edge cases, and ICU's Han-Latin
// transliterator as an outside peer for the whole range.
#include <gtest/gtest.h>

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <QtCore/QString>

#include "app/attendees/pinyin/pinyin_text.h"
#include "app/attendees/pinyin/qv_hanzi_pinyin_table.h"
#include "app/meeting/state/pinyin_service.h"

namespace {

std::string utf8(char16_t code) { return QString(QChar(code)).toStdString(); }

class PinyinTable : public ::testing::Test {
 protected:
  void SetUp() override { QVSetPinyinTable(&QVHanziPinyinTable::shared()); }
  void TearDown() override { QVSetPinyinTable(nullptr); }
};

TEST_F(PinyinTable, TheTellingRowsAndInitials) {
  const QVHanziPinyinTable& table = QVHanziPinyinTable::shared();
  const struct {
    char16_t code;
    const char* readings;
    char initial;
  } rows[] = {
      {0x4E00, "yi", 'y'},      {0x4E01, "ding|zheng", 'd'}, {0x4E2D, "zhong", 'z'},
      {0x5F20, "zhang", 'z'},   {0x6734, "piao|po|pu", 'p'}, {0x7EFF, "lu|lv", 'l'},
      {0x8457, "zhao|zhe|zhu|zhuo", 'z'}, {0x957F, "chang|zhang", 'z'}, {0x9FA4, "xie", 'x'},
      {0x5355, "chan|dan|shan", 'd'},  // 单: its letter follows the main reading, not the first
      {0x66FE, "ceng|zeng", 'c'},      {0x5973, "nv", 'n'}, {0x5415, "lv", 'l'},
  };
  for (const auto& row : rows) {
    EXPECT_STREQ(row.readings, table.readingText(row.code)) << std::hex << int(row.code);
    EXPECT_EQ(row.initial, PinyinFirstLetter(row.code)) << std::hex << int(row.code);
  }
  std::string start;
  for (char16_t c = 0x4E00; c <= 0x4E0B; ++c) start += PinyinFirstLetter(c);
  EXPECT_EQ("ydkqsxhwzssx", start);  // 丆 follows its reading han
  EXPECT_EQ('g', PinyinFirstLetter(0x4E28));  // 丨 gun
  EXPECT_EQ('y', PinyinFirstLetter(0x9FA5));
  EXPECT_STREQ("", table.readingText(0x9FA5));  // beyond the readings: copied
  // The characters without any Mandarin reading keep their form and have no letter.
  for (char16_t c : {0x5159, 0x7505}) {
    EXPECT_STREQ("", table.readingText(c));
    EXPECT_EQ(0, PinyinFirstLetter(c));
    EXPECT_EQ(utf8(c), HanziToPinyin(utf8(c)));
  }
}

TEST_F(PinyinTable, FirstLettersOutsideTheTable) {
  const struct {
    uint16_t code;
    char letter;
  } cases[] = {
      {'A', 'A'}, {'z', 'z'}, {'7', '7'}, {0x00C9, 'E'} /* É */, {0x015A, 'S'} /* Ś */, {0x00E9, 'e'},
      {0x0141, 0} /* Ł: no decomposition, not A */, {0x9FA6, 0}, {0x3042, 0} /* あ */, {0xD83D, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.letter, PinyinFirstLetter(c.code)) << std::hex << c.code;
}

TEST_F(PinyinTable, HanziToPinyinSpacingAndStops) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"张三", "zhang san "},
      {"A张", "A zhang "},
      {"张A", "zhang A"},
      {"A\t张", "A\tzhang "},
      {"长", "chang|zhang "},
      {utf8(0x9FA5), utf8(0x9FA5)},
      {"ab\x80张", "ab"},  // a continuation byte where a sequence should begin
      {"\xF0\x9F\x98\x80张", "\xF0\x9F\x98\x80 zhang "},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.out, HanziToPinyin(c.in)) << c.in;
}

TEST_F(PinyinTable, WholeNameTexts) {
  EXPECT_EQ("zhang  san  ", UserNamePinyinText("张三"));
  EXPECT_EQ("T o m   L i ", UserNamePinyinText("Tom Li"));
  EXPECT_EQ("  ", UserNamePinyinText("\xF0\x9F\x98\x80"));  // a surrogate pair: two empty units
  EXPECT_EQ("", UserNamePinyinText(""));
  EXPECT_EQ("", HanziToPinyinText(""));
  // Eleven ideographs are 33 bytes: the first piece stops at 30, before the cut sequence.
  std::string eleven;
  for (int i = 0; i < 11; ++i) eleven += "张";
  EXPECT_EQ(HanziToPinyin(eleven), HanziToPinyinText(eleven));
  // Each piece starts a cleared output, so the ideograph that opens a piece gets no space before it.
  const std::string letters(31, 'a');
  EXPECT_EQ(letters + "zhang ", HanziToPinyinText(letters + "张"));
  EXPECT_EQ(letters + " zhang ", HanziToPinyin(letters + "张"));
}

TEST_F(PinyinTable, ReadingSetsOfNames) {
  const struct {
    QString name;
    QStringList full, first;
  } cases[] = {
      {"张三", {"zhangsan"}, {"zs"}},
      {"长江", {"changjiang", "zhangjiang"}, {"cj", "zj"}},
      {"著名", {"zhaoming", "zheming", "zhuming", "zhuoming"}, {"zm", "zm", "zm", "zm"}},
      {"Tom", {"Tom"}, {"Tom"}},
      {"Tom Li", {"TomLi"}, {"TomLi"}},
      {"Li明", {"Liming"}, {"Lim"}},
      {"张\U0001F600三", {"zhangsan"}, {"zs"}},
      {"   ", {}, {}},
      {"a|b", {"ab"}, {"ab"}},  // a bar adds no readings
  };
  for (const auto& c : cases) {
    const QVPinyinSets sets = MakeUserNamePinyinSets(c.name);
    EXPECT_EQ(c.full, sets.full) << c.name.toStdString();
    EXPECT_EQ(c.first, sets.first) << c.name.toStdString();
  }
}

// ICU gives one reading per character; it must be one of ours everywhere but at 呒 (U+5452),
// whose only Unihan readings are m and fu while ICU writes "wǔ".
TEST_F(PinyinTable, IcuHanLatinReadingIsAmongOurs) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Transliterator> latin(
      icu::Transliterator::createInstance("Han-Latin; NFD", UTRANS_FORWARD, status));
  std::unique_ptr<icu::Transliterator> plain(
      icu::Transliterator::createInstance("[:Nonspacing Mark:] Remove; Lower", UTRANS_FORWARD, status));
  ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  const QVHanziPinyinTable& table = QVHanziPinyinTable::shared();
  std::vector<int> misses;
  for (char16_t code = 0x4E00; code <= 0x9FA4; ++code) {
    icu::UnicodeString text(static_cast<UChar>(code));
    latin->transliterate(text);
    // The table writes u-umlaut as v: keep it apart before the marks go.
    text.findAndReplace(icu::UnicodeString(u"u\u0308"), icu::UnicodeString(u"v"));
    plain->transliterate(text);
    std::string reading;
    text.toUTF8String(reading);
    const QStringList ours = table.readings(code);
    if (ours.isEmpty() && reading == utf8(code)) continue;  // neither has a reading
    if (!ours.contains(QString::fromStdString(reading))) misses.push_back(code);
  }
  EXPECT_EQ(std::vector<int>{0x5452}, misses);
}

}  // namespace
