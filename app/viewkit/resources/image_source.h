// Grid-cut image sources: QVImageSource loads one bundle picture (a sprite sheet of equal cells,
// rows counted from the top) and cuts cells on request; QVImageData is one cut cell, or a whole
// picture, with the scale it is drawn at ("@2x" pictures at half their pixel size). Both are
// shared (…Ref, null for nil). Main thread: sources and records are made and cut by view code.
#pragma once

#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>

#include "app/platform/drawing/image.h"

class QVImageData;
class QVImageSource;
using QVImageDataRef = std::shared_ptr<QVImageData>;
using QVImageSourceRef = std::shared_ptr<QVImageSource>;

class QVImageData {
 public:
  static QVImageDataRef imageDataWithImage(const platform::ImageRef& image);
  static QVImageDataRef imageDataWithImage(const platform::ImageRef& image, bool is_retina);

  double width = 0;
  double height = 0;
  platform::ImageRef imageData;
  bool isRetina = false;
  float scaleFix = 1.0f;
  double scaleWidth = 0;
  double scaleHeight = 0;
};

class QVImageSource {
 public:
  QVImageSource() = default;
  // Loads path/name.type (an empty type is "png", an empty path the bundle's resource folder).
  QVImageSource(const QString& path, const QString& name, const QString& type);
  QVImageSource(const QString& path, const QString& name, const QString& type, double x_step, double y_step);
  QVImageSource(const QString& path, const QString& name, const QString& type, double x_step, double y_step,
                bool retina);

  static QVImageSourceRef sourceWithPath(const QString& path, const QString& name);
  static QVImageSourceRef sourceWithPath(const QString& path, const QString& name, bool retina);
  static QVImageSourceRef sourceWithPath(const QString& path, const QString& name, double x_step);
  static QVImageSourceRef sourceWithPath(const QString& path, const QString& name, double x_step, bool retina);
  static QVImageSourceRef sourceWithPathType(const QString& path, const QString& name, const QString& type);
  static QVImageSourceRef sourceWithPathType(const QString& path, const QString& name, const QString& type, bool retina);
  static QVImageSourceRef sourceWithPathType(const QString& path, const QString& name, const QString& type,
                                             double x_step);
  static QVImageSourceRef sourceWithPathType(const QString& path, const QString& name, const QString& type,
                                             double x_step, bool retina);
  static QVImageSourceRef sourceWithPathType(const QString& path, const QString& name, const QString& type,
                                             double x_step, double y_step);
  static QVImageSourceRef sourceWithPathType(const QString& path, const QString& name, const QString& type,
                                             double x_step, double y_step, bool retina);

  // Cell (x, y); never null: a cell outside the picture gives an empty record.
  QVImageDataRef imageDataWithIndex(int x) const { return imageDataWithIndex(x, 0); }
  QVImageDataRef imageDataWithIndex(int x, int y) const;
  QVImageDataRef imageDataSource() const;  // the whole picture, shared
  // Cut by drawing; r in the picture's points, origin bottom left. nil without a picture.
  platform::ImageRef getSourceSubImageFromRect(const QRectF& r) const;
  // Cut by cropping; r in pixels, origin top left. nil without a picture.
  platform::ImageRef getSourceSubImageFromRectCGImageMode(const QRectF& r) const;
  // "imageCount", "imageWidth", "imageHeight" as decimal strings; empty without a picture.
  QVariantMap imageDataInfo() const;
  QSizeF itemSize() const;
  qint64 itemCount() const;

  double xStep = 0;
  double yStep = 0;
  bool isRetina = false;
  float scaleFix = 1.0f;
  qint64 scaleWidth = 0;
  qint64 scaleHeight = 0;
  QString sourcePath;
  QString sourceName;
  QString sourceType;
  platform::ImageRef imageSource;

 private:
  void fillRecord(QVImageData* record) const;
};

// The cutting operations shared with the Stretchable image functions: cuts whose width and
// height are at least 1 are drawn; empty rectangles give an empty picture of their size.
namespace image_cut {
platform::ImageRef drawnCut(const platform::ImageRef& image, const QRectF& r);
platform::ImageRef croppedCut(const platform::ImageRef& image, const QRectF& r);
bool drawsCut(const QRectF& r);
}  // namespace image_cut
