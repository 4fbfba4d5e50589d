#include "app/attendees/pinyin/pinyin_text.h"

#include <QtCore/QString>

#include <algorithm>

#include "app/meeting/state/pinyin_service.h"

std::string UserNamePinyinText(const std::string& utf8Name) {
  std::string out;
  for (const QChar unit : QString::fromStdString(utf8Name)) {
    out += HanziToPinyin(QVUnitUtf8(unit));
    out += ' ';
  }
  return out;
}

std::string HanziToPinyinText(const std::string& utf8) {
  constexpr size_t kPiece = 32;
  const auto isContinuation = [&](size_t at) {
    return at < utf8.size() && (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80;
  };
  std::string out;
  size_t at = 0;
  while (at < utf8.size()) {
    size_t end = std::min(at + kPiece, utf8.size());
    size_t cut = end;
    while (cut > at && isContinuation(cut)) --cut;
    // A piece of nothing but continuation bytes is taken whole: the conversion stops at its
    // first byte anyway, and the walk must move on.
    if (cut > at) end = cut;
    out += HanziToPinyin(utf8.substr(at, end - at));
    at = end;
  }
  return out;
}
