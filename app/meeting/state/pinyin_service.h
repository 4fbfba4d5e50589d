// The pinyin conversions the participant name search is built from. They read a table of
// readings that the attendee list installs; until it does there is none, so every character is
// its own reading (Latin names are found, Chinese names only by their characters).
//
// HanziToPinyin: a character U+4E00 to U+9FA4 that the table lists becomes its readings joined by
// '|' and one space after them, with one space before them when the output so far is not empty
// and does not end in white space; every other UTF-8 sequence of one to six bytes is copied; the
// walk stops at a byte that begins no sequence.
// PinyinFirstLetter: the table's initial for U+4E00 to U+9FA5 (0 without a table or letter); an
// ASCII unit itself; a wider unit the ASCII base letter of its canonical decomposition (É: E), or 0.
// MakeUserNamePinyinSets: every spelling of the name, one reading per UTF-16 unit, the first
// unit's choice varying slowest; the arrays hold at most kMaxPinyinSpellings each, the first ones
// in that order, because names come from the network and the product of readings is unbounded.
//
// Any thread once the table is installed; install it before the first name arrives.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <string>

class QVPinyinTable {
 public:
  virtual ~QVPinyinTable() = default;
  // The readings of a character, in the table's order; empty when it has none.
  virtual QStringList readings(char16_t code) const = 0;
  // Its lower-case initial, or 0 when the table has none.
  virtual char firstLetter(char16_t code) const = 0;
};

// Not owned; nullptr: no table.
void QVSetPinyinTable(const QVPinyinTable* table);
const QVPinyinTable* QVCurrentPinyinTable();

inline constexpr int kMaxPinyinSpellings = 256;

std::string HanziToPinyin(const std::string& utf8);
// One UTF-16 unit as UTF-8; empty for half of a surrogate pair.
std::string QVUnitUtf8(QChar unit);
char PinyinFirstLetter(uint16_t code);

struct QVPinyinSets {
  QStringList full;   // "PinyinFull"
  QStringList first;  // "PinyinFirst"
};
QVPinyinSets MakeUserNamePinyinSets(const QString& name);
