/*
 * Turns a key and a table name into display text by choosing a language folder, loading its table
 * on first use and looking the key up. The lookup builds a list of candidate folders, takes the
 * first that exists and hands the file's bytes to the parser, which decodes them and walks the
 * text with a small cursor type. Parsed tables stay in a cache that takes no lock. Every failure
 * on the way ends in the key itself being returned.
 */
#include "app/platform/foundation/localized_strings.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QStringDecoder>

namespace platform {

namespace {
constexpr qint64 kMaxTableBytes = 4 * 1024 * 1024;  // a table is small; refuse anything huge

// The text of a table file: UTF-16 with a byte-order mark, else UTF-8.
QString decode(const QByteArray& bytes) {
  if (bytes.size() >= 2 && ((uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE) ||
                            (uchar(bytes[0]) == 0xFE && uchar(bytes[1]) == 0xFF))) {
    // The decoder takes the byte order from the mark, so both orders share this path.
    QStringDecoder decoder(QStringConverter::Utf16);
    return decoder(bytes);
  }
  QByteArray b = bytes;
  if (b.startsWith("\xEF\xBB\xBF")) b.remove(0, 3);
  return QString::fromUtf8(b);
}

// A cursor over text it only references, so the string must outlive it. The parser also reads and
// advances the index directly for '=' and ';'.
struct Reader {
  const QString& s;
  qsizetype i = 0;
  bool atEnd() const { return i >= s.size(); }
  // Skips blanks and comments; false on an unterminated comment.
  bool skip() {
    while (!atEnd()) {
      const QChar c = s[i];
      if (c.isSpace()) {
        ++i;
      } else if (c == u'/' && i + 1 < s.size() && s[i + 1] == u'*') {
        const qsizetype end = s.indexOf(QStringLiteral("*/"), i + 2);
        if (end < 0) return false;
        i = end + 2;
      } else if (c == u'/' && i + 1 < s.size() && s[i + 1] == u'/') {
        const qsizetype end = s.indexOf(u'\n', i);
        i = end < 0 ? s.size() : end + 1;
      } else {
        break;
      }
    }
    return true;
  }
  // On success the cursor stands just past the closing quote. A missing opening or closing quote
  // gives nullopt.
  std::optional<QString> quoted() {
    if (atEnd() || s[i] != u'"') return std::nullopt;
    ++i;
    QString out;
    while (!atEnd()) {
      const QChar c = s[i++];
      if (c == u'"') return out;
      if (c != u'\\') {
        out += c;
        continue;
      }
      if (atEnd()) return std::nullopt;
      const QChar e = s[i++];
      if (e == u'n') {
        out += u'\n';
      } else if (e == u't') {
        out += u'\t';
      } else if (e == u'r') {
        out += u'\r';
      } else if (e == u'U' || e == u'u') {
        // Exactly four hex digits are needed: \U0041 gives "A". Each escape is one UTF-16 unit, so
        // a character beyond U+FFFF takes two in a row.
        if (i + 4 > s.size()) return std::nullopt;
        bool ok = false;
        const ushort code = s.mid(i, 4).toUShort(&ok, 16);
        if (!ok) return std::nullopt;
        out += QChar(code);
        i += 4;
      } else {
        // Other escaped characters stand for themselves, which covers \" and \\.
        out += e;
      }
    }
    return std::nullopt;
  }
};
}  // namespace

LocalizedStrings& LocalizedStrings::shared() {
  static LocalizedStrings instance;
  return instance;
}

void LocalizedStrings::setResourcePath(const QString& path) { resource_path_ = path; }

QString LocalizedStrings::resourcePath() const {
  return resource_path_.isEmpty() ? qEnvironmentVariable("PELTRIX_RESOURCES") : resource_path_;
}

void LocalizedStrings::setPreferredLanguages(const QStringList& languages) { languages_ = languages; }

// One syntax error rejects the whole table, while empty text gives an empty table.
std::optional<QHash<QString, QString>> LocalizedStrings::parseStrings(const QByteArray& bytes) {
  const QString text = decode(bytes);
  Reader r{text};
  QHash<QString, QString> table;
  while (true) {
    if (!r.skip()) return std::nullopt;
    if (r.atEnd()) break;
    std::optional<QString> key = r.quoted();
    if (!key || !r.skip()) return std::nullopt;
    QString value = *key;  // "key"; alone means the key is its own value
    if (!r.atEnd() && text[r.i] == u'=') {
      ++r.i;
      if (!r.skip()) return std::nullopt;
      std::optional<QString> v = r.quoted();
      if (!v || !r.skip()) return std::nullopt;
      value = *v;
    }
    if (r.atEnd() || text[r.i] != u';') return std::nullopt;
    ++r.i;
    // A repeated key keeps its last value.
    table.insert(*key, value);
  }
  return table;
}

QString LocalizedStrings::localizedStringForKey(const QString& key, const QString& table) {
  const QString root = resourcePath();
  if (root.isEmpty() || table.isEmpty()) return key;
  QStringList wanted = languages_.isEmpty() ? QLocale::system().uiLanguages() : languages_;
  QStringList folders;
  for (QString lang : wanted) {
    lang.replace(u'-', u'_');
    folders << lang;
    // The dash is an underscore by now: "zh-Hans-CN" tries zh_Hans_CN, zh-Hans, then zh.
    if (lang.startsWith(QStringLiteral("zh_CN")) || lang.startsWith(QStringLiteral("zh_Hans"))) folders << QStringLiteral("zh-Hans");
    folders << lang.section(u'_', 0, 0);
  }
  folders << QStringLiteral("en") << QStringLiteral("Base");
  for (const QString& folder : folders) {
    const QString path = QDir(root).filePath(folder + QStringLiteral(".lproj/") + table + QStringLiteral(".strings"));
    // The cache key is the full path, so a new resource folder or language order needs no
    // clearing.
    auto cached = tables_.find(path);
    if (cached == tables_.end()) {
      QFile file(path);
      // A missing folder is not cached and is checked again at the next lookup.
      if (!QDir(root).exists(folder + QStringLiteral(".lproj"))) continue;
      QHash<QString, QString> parsed;
      if (file.open(QIODevice::ReadOnly) && file.size() <= kMaxTableBytes) {
        parsed = parseStrings(file.readAll()).value_or(QHash<QString, QString>{});
      }
      cached = tables_.insert(path, parsed);  // read once, also when missing or unreadable
    }
    // The first language that has a folder decides.
    return cached->value(key, key);
  }
  return key;
}

}  // namespace platform
