// Fonts shaped like NSFont (and a Core Text font, which here is the same object: a QFont for
// layout and drawing with the QRawFont of the same face for metrics). A Cocoa point is one
// logical pixel: sizes are pixel sizes whatever the desktop's DPI. The system fonts are fixed
// (Noto Sans CJK SC Regular and Bold) so that measurements and reference images repeat; without
// that family Qt's general font stands in. Every font falls back to Noto Color Emoji for the
// pictographs its face lacks. Value type; a null font stands for nil. Fonts are made
// and measured on the GUI thread (a QGuiApplication must exist).
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QFont>
#include <QtGui/QRawFont>

namespace platform {

class Font {
 public:
  Font() = default;  // nil

  static Font systemFontOfSize(double size);
  static Font boldSystemFontOfSize(double size);
  static Font labelFontOfSize(double size);  // the system font
  static double systemFontSize() { return 13.0; }
  static double smallSystemFontSize() { return 11.0; }
  static double labelFontSize() { return 12.0; }
  // By PostScript name first, then by family name (its regular face); nil when no installed font
  // has the name.
  static Font fontWithName(const QString& name, double size);
  // NSFontManager's fontWithFamily:traits:weight:size: for the bold and italic traits; a family
  // that is not installed gives the system font's family with those traits.
  static Font fontWithFamily(const QString& family, double size, bool bold, bool italic);

  // Installed family names, and the PostScript names of one family's faces (empty when unknown).
  static QStringList availableFontFamilies();
  static QStringList fontNamesForFamily(const QString& family);

  bool isNull() const { return size_ <= 0 || raw_.isValid() == false; }
  QString fontName() const;  // PostScript name
  QString familyName() const;
  double pointSize() const { return size_; }
  double ascender() const;   // positive
  double descender() const;  // minus the descent: zero or negative
  double leading() const;    // the line gap
  double capHeight() const;
  double xHeight() const;
  // The same face at another size; nil for a nil font or a size of 0 or less.
  Font fontWithSize(double size) const;

  const QFont& qfont() const { return font_; }
  const QRawFont& rawFont() const { return raw_; }

 private:
  Font(const QFont& face, double size);
  QFont font_;
  QRawFont raw_;
  double size_ = 0;
};

}  // namespace platform
