#include "app/platform/drawing/font.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QSet>
#include <QtCore/QThread>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontInfo>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <fontconfig/fontconfig.h>

#include <cmath>
#include <optional>

namespace platform {
namespace {

const QString kSystemFamily = QStringLiteral("Noto Sans CJK SC");
// Text falls back to the colour emoji face for the pictographs no text face has (else boxes).
const QString kEmojiFamily = QStringLiteral("Noto Color Emoji");

// Reads one entry (platform 3 Unicode or platform 1 Roman) of an OpenType "name" table.
QString nameFromTable(const QByteArray& table, quint16 wanted_id) {
  const auto* data = reinterpret_cast<const uchar*>(table.constData());
  const qsizetype size = table.size();
  auto u16 = [&](qsizetype at) -> quint16 { return static_cast<quint16>(data[at] << 8 | data[at + 1]); };
  if (size < 6) {
    return QString();
  }
  const quint16 count = u16(2);
  const quint16 strings = u16(4);
  QString roman;
  for (quint16 i = 0; i < count; ++i) {
    const qsizetype record = 6 + qsizetype(i) * 12;
    if (record + 12 > size) {
      break;
    }
    const quint16 platform = u16(record);
    const quint16 id = u16(record + 6);
    const quint16 length = u16(record + 8);
    const qsizetype offset = qsizetype(strings) + u16(record + 10);
    if (id != wanted_id || offset + length > size) {
      continue;
    }
    if (platform == 3 || platform == 0) {
      QString text;
      for (quint16 at = 0; at + 1 < length; at += 2) {
        text.append(QChar(u16(offset + at)));
      }
      return text;
    }
    if (platform == 1 && roman.isEmpty()) {
      roman = QString::fromLatin1(table.constData() + offset, length);
    }
  }
  return roman;
}

struct Face {
  QString family;
  QString style;
};

// PostScript name -> face, and family -> its PostScript names, built once per process.
struct FaceIndex {
  QHash<QString, Face> byPostScript;
  QHash<QString, QStringList> byFamily;
};

QString postScriptNameOf(const QRawFont& raw) { return nameFromTable(raw.fontTable("name"), 6); }

const FaceIndex& faceIndex() {
  static const FaceIndex index = [] {
    FaceIndex built;
    for (const QString& family : QFontDatabase::families()) {
      for (const QString& style : QFontDatabase::styles(family)) {
        QFont face = QFontDatabase::font(family, style, 12);
        face.setPixelSize(12);
        const QString name = postScriptNameOf(QRawFont::fromFont(face));
        if (name.isEmpty()) {
          continue;
        }
        if (!built.byPostScript.contains(name)) {
          built.byPostScript.insert(name, Face{family, style});
        }
        QStringList& names = built.byFamily[family];
        if (!names.contains(name)) {
          names.append(name);
        }
      }
    }
    return built;
  }();
  return index;
}

// The whole index opens every installed face (a tenth of a second before the first window), and
// the start-up asks only for the system faces and for names no face has. The system faces are
// learned from their own family: the first of its styles with the name, the face the whole index
// names too, as no two families share a face's PostScript name; the others are told by
// fontconfig's list.
struct LearnedFaces {
  QMutex mutex;
  QHash<QString, Face> byPostScript;
};

LearnedFaces& learnedFaces() {
  static auto* learned = new LearnedFaces();  // lives until exit, as the index does
  return *learned;
}

void learnFaceOfFamily(const QString& family, const QString& name) {
  LearnedFaces& learned = learnedFaces();
  {
    const QMutexLocker lock(&learned.mutex);
    if (learned.byPostScript.contains(name)) return;
  }
  for (const QString& style : QFontDatabase::styles(family)) {
    QFont face = QFontDatabase::font(family, style, 12);
    face.setPixelSize(12);
    if (postScriptNameOf(QRawFont::fromFont(face)) != name) continue;
    const QMutexLocker lock(&learned.mutex);
    learned.byPostScript.insert(name, Face{family, style});
    return;
  }
}

// A PostScript name is printable ASCII without spaces and without the ten delimiters the format
// forbids; a family name with a space needs no look-up among them.
bool couldBePostScriptName(const QString& name) {
  for (const QChar c : name) {
    if (c.unicode() < 33 || c.unicode() > 126 || QStringView(u"[](){}<>/%").contains(c)) return false;
  }
  return true;
}

// Whether fontconfig, whose fonts are the font database's, lists a face of that PostScript name
// (from its cache, opening no font; it compares without case, so a no is a no for the index too).
bool fontconfigListsPostScriptName(const QString& name) {
  const QByteArray utf8 = name.toUtf8();
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(utf8.constData()));
  FcObjectSet* objects = FcObjectSetBuild(FC_POSTSCRIPT_NAME, static_cast<char*>(nullptr));
  FcFontSet* listed = FcFontList(nullptr, pattern, objects);
  const bool any = listed == nullptr || listed->nfont > 0;  // no answer: ask the index
  if (listed != nullptr) FcFontSetDestroy(listed);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return any;
}

std::optional<Face> faceWithPostScriptName(const QString& name) {
  {
    LearnedFaces& learned = learnedFaces();
    const QMutexLocker lock(&learned.mutex);
    auto found = learned.byPostScript.constFind(name);
    if (found != learned.byPostScript.constEnd()) return *found;
  }
  if (!couldBePostScriptName(name) || !fontconfigListsPostScriptName(name)) return std::nullopt;
  const FaceIndex& index = faceIndex();
  auto found = index.byPostScript.constFind(name);
  if (found == index.byPostScript.constEnd()) return std::nullopt;
  return *found;
}

void setSize(QFont* face, double size) {
  const double whole = std::round(size);
  if (std::fabs(whole - size) < 1e-9 && whole >= 1) {
    face->setPixelSize(static_cast<int>(whole));
    return;
  }
  // A fractional pixel size goes through points at the screen's logical DPI.
  double dpi = 96.0;
  if (QGuiApplication::primaryScreen() != nullptr) {
    dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
  }
  face->setPointSizeF(size * 72.0 / dpi);
}

// The family's upright, unstretched style of that weight, as the font matcher picks it: a family
// may have no style called "Regular" (DejaVu Sans calls it "Book"), and its first style may be
// an oblique or a condensed one.
QString uprightStyle(const QString& family, int weight) {
  QFont wanted(family);
  wanted.setWeight(QFont::Weight(weight));
  wanted.setStyle(QFont::StyleNormal);
  wanted.setStretch(QFont::Unstretched);
  const QFontInfo matched(wanted);
  const QStringList styles = QFontDatabase::styles(family);
  if (matched.family() == family && styles.contains(matched.styleName())) return matched.styleName();
  return styles.contains(QStringLiteral("Regular")) ? QStringLiteral("Regular") : styles.value(0);
}

Font lookUpSystemFace(bool bold, double size) {
  QString family = kSystemFamily;
  if (!QFontDatabase::families().contains(family)) {
    family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    if (!QFontDatabase::families().contains(family)) return Font::fontWithName(family, size);
  }
  QFont face = QFontDatabase::font(family, uprightStyle(family, bold ? QFont::Bold : QFont::Normal), 12);
  face.setBold(bold);
  const QString name = postScriptNameOf(QRawFont::fromFont(face));
  learnFaceOfFamily(family, name);
  return Font::fontWithName(name, size);
}

// Every view asks for the system font as it is made, and the look-up (the font list, the face's
// name table, two raw fonts) cost more than the rest of a small dialog's set-up. The process adds
// no fonts, so a whole pixel size always finds the same face; a fractional one depends on the
// screen's DPI and is looked up each time. Kept for the GUI thread only (a raw font belongs to
// the thread that made it), from the heap and never freed: a raw font must not be released after
// the application object at exit.
Font systemFace(bool bold, double size) {
  const QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || QThread::currentThread() != app->thread() || std::fabs(std::round(size) - size) >= 1e-9) {
    return lookUpSystemFace(bold, size);
  }
  static auto* made = new QHash<QPair<bool, double>, Font>();
  const QPair<bool, double> key(bold, size);
  auto found = made->constFind(key);
  if (found == made->constEnd()) found = made->insert(key, lookUpSystemFace(bold, size));
  return *found;
}

}  // namespace

Font::Font(const QFont& face, double size) : font_(face), size_(size) {
  if (face.family() != kEmojiFamily) font_.setFamilies(QStringList{face.family(), kEmojiFamily});
  setSize(&font_, size);
  font_.setKerning(true);
  font_.setHintingPreference(QFont::PreferNoHinting);
  raw_ = QRawFont::fromFont(font_);
  raw_.setPixelSize(size);
}

Font Font::systemFontOfSize(double size) { return systemFace(false, size); }
Font Font::boldSystemFontOfSize(double size) { return systemFace(true, size); }
Font Font::labelFontOfSize(double size) { return systemFontOfSize(size); }

Font Font::fontWithName(const QString& name, double size) {
  if (name.isEmpty() || !(size > 0)) {
    return Font();
  }
  const std::optional<Face> found = faceWithPostScriptName(name);
  QFont face;
  if (found.has_value()) {
    face = QFontDatabase::font(found->family, found->style, 12);
  } else if (QFontDatabase::families().contains(name)) {
    face = QFontDatabase::font(name, uprightStyle(name, QFont::Normal), 12);
  } else {
    return Font();
  }
  Font result(face, size);
  return result.isNull() ? Font() : result;
}

Font Font::fontWithFamily(const QString& family, double size, bool bold, bool italic) {
  if (!(size > 0)) return Font();
  QFont face = QFontDatabase::families().contains(family) ? QFont(family) : systemFontOfSize(size).qfont();
  face.setBold(bold);
  face.setItalic(italic);
  Font result(face, size);
  return result.isNull() ? systemFontOfSize(size) : result;
}

QStringList Font::availableFontFamilies() {
  QStringList families;
  QSet<QString> seen;
  for (const QString& family : QFontDatabase::families()) {
    if (!seen.contains(family)) {
      seen.insert(family);
      families.append(family);
    }
  }
  return families;
}

QStringList Font::fontNamesForFamily(const QString& family) { return faceIndex().byFamily.value(family); }

QString Font::fontName() const { return isNull() ? QString() : postScriptNameOf(raw_); }
QString Font::familyName() const { return isNull() ? QString() : raw_.familyName(); }
double Font::ascender() const { return isNull() ? 0 : raw_.ascent(); }
double Font::descender() const { return isNull() ? 0 : -raw_.descent(); }
double Font::leading() const { return isNull() ? 0 : raw_.leading(); }
double Font::capHeight() const { return isNull() ? 0 : raw_.capHeight(); }
double Font::xHeight() const { return isNull() ? 0 : raw_.xHeight(); }

Font Font::fontWithSize(double size) const {
  if (isNull() || !(size > 0)) {
    return Font();
  }
  QFont face = font_;
  return Font(face, size);
}

}  // namespace platform
