/*
 * Loads named pictures, measures text and assembles the attributes for drawn titles. The shorter
 * overloads fill in a default and pass on to a fuller one, so the picture lookup and the attribute
 * defaults each live in one place. The measuring functions set the font alone and take no
 * paragraph style, so they do not use attributeStringInfo.
 */
#include "app/viewkit/resources/contorl_utility.h"

#include <QtCore/QDebug>

#include "app/platform/drawing/resource_bundle.h"

platform::ImageRef NSContorlUtility::imageWithName(const QString& name) {
  return imageWithName(name, QStringLiteral("png"));
}

platform::ImageRef NSContorlUtility::imageWithName(const QString& name, const QString& type) {
  // Only a null name stops here; an empty one goes through the lookup.
  if (name.isNull()) {
    return nullptr;
  }
  const QString path = platform::ResourceBundle::mainBundle().pathForResource(name, type);
  platform::ImageRef image = platform::Image::imageWithContentsOfFile(path);
  // Tests the image, not the path, so a file that exists but cannot be loaded also reaches the
  // fallback below.
  if (image) {
    return image;
  }
  qInfo().noquote() << QStringLiteral("has not find path: %1").arg(path.isEmpty() ? QStringLiteral("(null)") : path);
  return platform::Image::imageNamed(name);
}

QSizeF NSContorlUtility::sizeForText(const QString& text, const platform::Font& font) {
  if (text.isEmpty()) {
    return QSizeF(0, 0);
  }
  platform::TextAttributes attributes;
  attributes.font = font;
  return platform::sizeWithAttributes(text, attributes);
}

QSizeF NSContorlUtility::sizeForText(const QString& text, const platform::Font& font, const QSizeF& max_size,
                                     unsigned /*mode*/) {
  if (text.isEmpty()) {
    return QSizeF(0, 0);
  }
  platform::TextAttributes attributes;
  attributes.font = font;
  // The line-fragment option makes the text wrap, so the height covers all lines within the given
  // width.
  return platform::AttributedString(text, attributes)
      .boundingRectWithSize(max_size, platform::kStringDrawingUsesLineFragmentOrigin)
      .size();
}

// Passes through both colour overloads: a size of 0 becomes black in the 12-point system font.
platform::TextAttributes NSContorlUtility::attributeStringInfo(int font_size) {
  return attributeStringInfo(platform::Color::blackColor(), font_size);
}

platform::TextAttributes NSContorlUtility::attributeStringInfo(const platform::Color& color,
                                                               const platform::Font& font) {
  platform::TextAttributes attributes;
  platform::ParagraphStyle style = platform::ParagraphStyle::defaultParagraphStyle();
  style.alignment = platform::TextAlignment::kCenter;
  attributes.paragraphStyle = style;
  attributes.foregroundColor =
      color.isNull() ? platform::Color::blackColor() : color;
  attributes.font = font.isNull() ? platform::Font::systemFontOfSize(12) : font;
  return attributes;
}

platform::TextAttributes NSContorlUtility::attributeStringInfo(const platform::Color& color, int font_size) {
  // Only 0 is replaced by 12; a negative size is handed on as it is.
  return attributeStringInfo(color, platform::Font::systemFontOfSize(font_size == 0 ? 12 : font_size));
}

// A null attributes pointer means default attributes, and a null text gives an empty string.
platform::AttributedString NSContorlUtility::attributeStringText(const QString& text,
                                                                 const platform::TextAttributes* attributes) {
  platform::AttributedString result;
  result.append(platform::AttributedString(text.isNull() ? QString() : text,
                                           attributes != nullptr ? *attributes : platform::TextAttributes()));
  return result;
}
