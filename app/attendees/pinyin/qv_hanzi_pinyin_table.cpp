/*
 * Turns a character into an array index by subtracting the first code point, and answers with
 * nothing when the index is out of range. Stored reading indices count from one, so 0 is free to
 * mean no reading and entry - 1 finds the text.
 */
#include "app/attendees/pinyin/qv_hanzi_pinyin_table.h"

#include "app/attendees/pinyin/pinyin_table_data.h"

namespace data = pinyin_table_data;

const QVHanziPinyinTable& QVHanziPinyinTable::shared() {
  static const QVHanziPinyinTable table;
  return table;
}

QVHanziPinyinTable::QVHanziPinyinTable() {
  // split_ keeps the order of kReadings, so one index serves both.
  split_.reserve(static_cast<size_t>(data::kReadingCount));
  for (int i = 0; i < data::kReadingCount; ++i)
    split_.push_back(QString::fromLatin1(data::kReadings[i]).split(QLatin1Char('|')));
}

const char* QVHanziPinyinTable::readingText(char16_t code) const {
  const int at = static_cast<int>(code) - static_cast<int>(data::kFirstCode);
  if (at < 0 || at >= data::kReadingEntries) return "";
  const int entry = data::kReadingOf[at];
  return entry == 0 ? "" : data::kReadings[entry - 1];
}

QStringList QVHanziPinyinTable::readings(char16_t code) const {
  const int at = static_cast<int>(code) - static_cast<int>(data::kFirstCode);
  if (at < 0 || at >= data::kReadingEntries) return {};
  const int entry = data::kReadingOf[at];
  return entry == 0 ? QStringList() : split_[static_cast<size_t>(entry - 1)];
}

char QVHanziPinyinTable::firstLetter(char16_t code) const {
  const int at = static_cast<int>(code) - static_cast<int>(data::kFirstCode);
  // This range is one longer than that of the readings: U+9FA5 can have an initial here while
  // readings() returns an empty list.
  if (at < 0 || at >= data::kLetterEntries) return 0;
  const char letter = data::kInitials[at];
  return letter == '-' ? 0 : letter;
}
