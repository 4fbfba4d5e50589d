#include "app/viewkit/resources/base_font.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QThread>

#include <cmath>

namespace {

QString g_system_font_name;
QString g_bold_system_font_name;

}  // namespace

void QVBaseFont::setSystemFontName(const QString& name) { g_system_font_name = name; }
void QVBaseFont::setBoldSystemFontName(const QString& name) { g_bold_system_font_name = name; }

QVBaseFontRef QVBaseFont::systemFontOfSize(double size) {
  if (!g_system_font_name.isEmpty()) {
    return fontWithNSFont(platform::Font::fontWithName(g_system_font_name, size));
  }
  // Every list row asks for its fonts as it is made. The platform keeps the system face of a
  // whole size (the process adds no fonts), so the face found again by that face's name is the
  // same each time: it is kept too, for the GUI thread (a raw font belongs to its thread), from
  // the heap (a raw font must not outlive the application object). Each call still gives a font
  // object of its own: a label redisplays on a new one.
  const QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || QThread::currentThread() != app->thread() || std::fabs(std::round(size) - size) >= 1e-9) {
    return fontWithNSFont(platform::Font::systemFontOfSize(size));
  }
  static auto* made = new QHash<double, platform::Font>();
  if (auto found = made->constFind(size); found != made->constEnd()) return _fontWithCTFont(*found);
  QVBaseFontRef font = fontWithNSFont(platform::Font::systemFontOfSize(size));
  if (font) made->insert(size, font->CTFont());
  return font;
}

QVBaseFontRef QVBaseFont::boldSystemFontOfSize(double size) {
  if (!g_bold_system_font_name.isEmpty()) {
    return fontWithNSFont(platform::Font::fontWithName(g_bold_system_font_name, size));
  }
  return fontWithNSFont(platform::Font::boldSystemFontOfSize(size));
}

QVBaseFontRef QVBaseFont::fontWithNSFont(const platform::Font& font) {
  if (font.isNull()) {
    return nullptr;
  }
  const platform::Font made = platform::Font::fontWithName(font.fontName(), font.pointSize());
  return made.isNull() ? nullptr : _fontWithCTFont(made);
}

QVBaseFontRef QVBaseFont::fontWithName(const QString& name, double size) {
  return fontWithNSFont(platform::Font::fontWithName(name, size));
}

QVBaseFontRef QVBaseFont::_fontWithCTFont(const platform::Font& font) {
  return std::make_shared<const QVBaseFont>(font);
}

QStringList QVBaseFont::familyNames() {
  QSet<QString> names;
  for (const QString& family : platform::Font::availableFontFamilies()) {
    names.insert(family);
  }
  return QStringList(names.begin(), names.end());
}

QStringList QVBaseFont::fontNamesForFamilyName(const QString& family) {
  QSet<QString> names;
  for (const QString& name : platform::Font::fontNamesForFamily(family)) {
    names.insert(name);
  }
  return QStringList(names.begin(), names.end());
}

double QVBaseFont::lineHeightOf(const QVFontLineMetrics& metrics) {
  const float ascender = static_cast<float>(metrics.ascender);
  const float descender = static_cast<float>(metrics.descender);
  const float leading = static_cast<float>(metrics.leading);
  return static_cast<double>(std::ceil(ascender) - std::floor(descender) + std::ceil(leading));
}

double QVBaseFont::lineHeight() const {
  return lineHeightOf(QVFontLineMetrics{font_.ascender(), font_.descender(), font_.leading()});
}

QVBaseFontRef QVBaseFont::fontWithSize(double size) const {
  const platform::Font copy = font_.fontWithSize(size);
  return copy.isNull() ? nullptr : _fontWithCTFont(copy);
}

platform::Font QVBaseFont::NSFont() const {
  const platform::Font font = platform::Font::fontWithName(fontName(), pointSize());
  return font.isNull() ? platform::Font::systemFontOfSize(pointSize()) : font;
}
