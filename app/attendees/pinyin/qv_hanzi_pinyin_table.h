// QVHanziPinyinTable: the pinyin table the meeting state's name services read (QVPinyinTable),
// over the generated Unihan data: every reading of a character from U+4E00 to U+9FA4 in
// alphabetical order, and the initial of its main reading up to U+9FA5. Ten characters of the
// range have no Mandarin reading: they keep their own form and have no initial.
//
// One process-wide instance, built on first use (thread-safe) and never changed: any thread.
#pragma once

#include "app/meeting/state/pinyin_service.h"

class QVHanziPinyinTable final : public QVPinyinTable {
 public:
  static const QVHanziPinyinTable& shared();
  QStringList readings(char16_t code) const override;
  char firstLetter(char16_t code) const override;
  // The readings joined by '|', as the table stores them; empty for none.
  const char* readingText(char16_t code) const;

 private:
  QVHanziPinyinTable();
  std::vector<QStringList> split_;  // kReadings, split once
};
