// QVBaseFont: the view kit's font, one Core Text font (a platform::Font) with the metrics text
// layout needs, sized copies, the installed families and a process-wide choice of the faces of
// the system fonts. Immutable; shared as QVBaseFontRef (null for nil). GUI thread (fonts); the
// two face names are plain process-wide values.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

#include "app/platform/drawing/font.h"

class QVBaseFont;
using QVBaseFontRef = std::shared_ptr<const QVBaseFont>;

// The metrics lineHeight is computed from; the font's own, or a test's.
struct QVFontLineMetrics {
  double ascender = 0;
  double descender = 0;  // zero or negative
  double leading = 0;
};

class QVBaseFont {
 public:
  // An empty name unsets the face (the platform's system font is used).
  static void setSystemFontName(const QString& name);
  static void setBoldSystemFontName(const QString& name);
  static QVBaseFontRef systemFontOfSize(double size);
  static QVBaseFontRef boldSystemFontOfSize(double size);
  static QVBaseFontRef fontWithNSFont(const platform::Font& font);  // nil font gives nil
  static QVBaseFontRef fontWithName(const QString& name, double size);
  static QVBaseFontRef _fontWithCTFont(const platform::Font& font);
  // No duplicates, no defined order.
  static QStringList familyNames();
  static QStringList fontNamesForFamilyName(const QString& family);

  QString fontName() const { return font_.fontName(); }
  QString familyName() const { return font_.familyName(); }
  double pointSize() const { return font_.pointSize(); }
  double ascender() const { return font_.ascender(); }
  double descender() const { return font_.descender(); }
  double capHeight() const { return font_.capHeight(); }
  double xHeight() const { return font_.xHeight(); }
  // ceil(ascender) - floor(descender) + ceil(leading), in single precision.
  double lineHeight() const;
  static double lineHeightOf(const QVFontLineMetrics& metrics);

  QVBaseFontRef fontWithSize(double size) const;
  // The platform font of the same PostScript name and size, or the system font of that size.
  platform::Font NSFont() const;
  const platform::Font& CTFont() const { return font_; }
  // Qt's description of the face (QFont::key), made once: the layout cache looks fonts up by it
  // at every draw, and Qt builds that string anew each time it is asked.
  const QString& faceKey() const { return face_key_; }

  explicit QVBaseFont(const platform::Font& font) : font_(font), face_key_(font.qfont().key()) {}

 private:
  platform::Font font_;
  QString face_key_;
};
