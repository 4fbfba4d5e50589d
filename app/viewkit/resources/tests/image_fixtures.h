// Fixture pictures whose pixels encode their own x and y, written into a temporary folder.
#pragma once

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

namespace fixtures {

inline QRgb codeOf(int x, int y) { return qRgba(x % 256, y % 256, (x / 256) * 16 + (y / 256), 255); }

inline QImage coded(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.setPixel(x, y, codeOf(x, y));
    }
  }
  return image;
}

// Writes name.png at 144 dots per inch, so its point size is half its pixel size.
inline bool writePng(const QTemporaryDir& folder, const QString& name, const QImage& image) {
  QImage stamped = image;
  stamped.setDotsPerMeterX(5669);
  stamped.setDotsPerMeterY(5669);
  return stamped.save(folder.filePath(name + ".png"), "PNG");
}

inline QImage premultiplied(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32_Premultiplied); }

}  // namespace fixtures
