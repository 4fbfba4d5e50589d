#include "app/meeting/state/pinyin_service.h"

#include <atomic>

namespace {

std::atomic<const QVPinyinTable*> g_table{nullptr};

// Length of the UTF-8 sequence a lead byte begins; 0 for a byte that begins none.
int sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xC0) return 0;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF8) return 4;
  if (lead < 0xFC) return 5;
  if (lead < 0xFE) return 6;
  return 0;
}

bool isSpaceEnd(const std::string& out) {
  if (out.empty()) return true;
  const char last = out.back();
  return last == ' ' || last == '\r' || last == '\n' || last == '\t';
}

// The readings of one UTF-16 unit: HanziToPinyin's output split at spaces and bars.
QStringList unitReadings(QChar unit) {
  const std::string out = HanziToPinyin(QVUnitUtf8(unit));
  QStringList readings;
  QString current;
  for (const QChar c : QString::fromStdString(out)) {
    if (c == QLatin1Char(' ') || c == QLatin1Char('|')) {
      if (!current.isEmpty()) readings << current;
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.isEmpty()) readings << current;
  return readings;
}

// The next stage of the spellings: each kept prefix with each choice, stopping at the bound.
// The first spellings of the whole product only ever use the first prefixes, so cutting every
// stage keeps exactly the first ones.
void extend(QStringList& spellings, const QStringList& choices) {
  if (choices.isEmpty()) return;
  QStringList next;
  for (const QString& prefix : spellings) {
    for (const QString& choice : choices) {
      next << prefix + choice;
      if (next.size() == kMaxPinyinSpellings) {
        spellings = next;
        return;
      }
    }
  }
  spellings = next;
}

}  // namespace

std::string QVUnitUtf8(QChar unit) {
  // Half of a surrogate pair has no UTF-8 form of its own.
  if (unit.isSurrogate()) return std::string();
  return QString(unit).toStdString();
}

void QVSetPinyinTable(const QVPinyinTable* table) { g_table.store(table); }
const QVPinyinTable* QVCurrentPinyinTable() { return g_table.load(); }

std::string HanziToPinyin(const std::string& utf8) {
  const QVPinyinTable* table = g_table.load();
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int length = sequenceLength(lead);
    if (length == 0 || i + static_cast<size_t>(length) > utf8.size()) break;
    if (length == 3 && table != nullptr) {
      const char16_t code = static_cast<char16_t>(((lead & 0x0F) << 12) |
                                                  ((static_cast<unsigned char>(utf8[i + 1]) & 0x3F) << 6) |
                                                  (static_cast<unsigned char>(utf8[i + 2]) & 0x3F));
      if (code >= 0x4E00 && code <= 0x9FA4) {
        const QStringList readings = table->readings(code);
        if (!readings.isEmpty()) {
          if (!isSpaceEnd(out)) out += ' ';
          out += readings.join(QLatin1Char('|')).toStdString();
          out += ' ';
          i += 3;
          continue;
        }
      }
    }
    out.append(utf8, i, static_cast<size_t>(length));
    i += static_cast<size_t>(length);
  }
  return out;
}

char PinyinFirstLetter(uint16_t code) {
  if (code >= 0x4E00 && code <= 0x9FA5) {
    const QVPinyinTable* table = g_table.load();
    return table != nullptr ? table->firstLetter(code) : 0;
  }
  if (code <= 0x7F) return static_cast<char>(code);
  // The low eight bits of a wider unit would file Ł under A and Ś under Z: a letter with marks
  // goes under its base letter, anything else under none.
  const QString decomposed = QString(QChar(code)).normalized(QString::NormalizationForm_D);
  const QChar base = decomposed.isEmpty() ? QChar() : decomposed.front();
  if (decomposed.size() > 1 && base.unicode() <= 0x7F && base.isLetter()) return static_cast<char>(base.unicode());
  return 0;
}

QVPinyinSets MakeUserNamePinyinSets(const QString& name) {
  QStringList full{QString()};
  QStringList first{QString()};
  for (const QChar unit : name) {
    const QStringList readings = unitReadings(unit);
    QStringList initials;
    for (const QString& reading : readings) initials << reading.left(1);
    extend(full, readings);
    extend(first, initials);
  }
  QVPinyinSets sets;
  for (const QString& spelling : full)
    if (!spelling.isEmpty()) sets.full << spelling;
  for (const QString& spelling : first)
    if (!spelling.isEmpty()) sets.first << spelling;
  return sets;
}
