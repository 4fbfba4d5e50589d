// NSContorlUtility: bundle images by name, text sizes before layout, and the attribute
// dictionaries and attributed strings of drawn titles. Stateless; GUI thread (fonts, images).
#pragma once

#include <QtCore/QSizeF>
#include <QtCore/QString>

#include "app/platform/drawing/attributed_string.h"
#include "app/platform/drawing/color.h"
#include "app/platform/drawing/font.h"
#include "app/platform/drawing/image.h"

class NSContorlUtility {
 public:
  static platform::ImageRef imageWithName(const QString& name);
  // The bundle's name.type; failing that (logged), the named image of the bare name.
  static platform::ImageRef imageWithName(const QString& name, const QString& type);
  // Single-line size with its fraction; zero for an empty text.
  static QSizeF sizeForText(const QString& text, const platform::Font& font);
  // Wrapped at the maximum width; the mode is not used.
  static QSizeF sizeForText(const QString& text, const platform::Font& font, const QSizeF& max_size, unsigned mode);
  // Centred paragraph, the colour (black when nil), the font (the 12-point system font when nil).
  static platform::TextAttributes attributeStringInfo(int font_size);
  static platform::TextAttributes attributeStringInfo(const platform::Color& color, const platform::Font& font);
  static platform::TextAttributes attributeStringInfo(const platform::Color& color, int font_size);
  static platform::AttributedString attributeStringText(const QString& text, const platform::TextAttributes* attributes);
};
