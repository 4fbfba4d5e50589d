/*
 * Loads a sprite sheet and cuts single cells out of it. The constructors delegate down to the one
 * that reads the file, then add the steps and the retina flag; the static makers wrap them in
 * shared pointers. imageDataWithIndex turns a column and row into a rectangle, has one of the
 * image_cut functions cut it, and lets fillRecord add the sizes. A failed load leaves imageSource
 * null, which the later calls answer with empty results, so test that field after construction.
 */
#include "app/viewkit/resources/image_source.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QtMath>
#include <QtGui/QPainter>

#include <cmath>

#include "app/platform/drawing/graphics_context.h"
#include "app/platform/drawing/resource_bundle.h"
#include "app/viewkit/resources/image_tool.h"

namespace image_cut {

// Both sides count: a 40 by 0.5 rectangle is not drawn.
bool drawsCut(const QRectF& r) { return r.width() >= 1.0 && r.height() >= 1.0; }

// Returns a picture of the rectangle's size even when it is too small to draw into; then it stays
// blank.
platform::ImageRef drawnCut(const platform::ImageRef& image, const QRectF& r) {
  if (!image) {
    return nullptr;
  }
  platform::ImageRef cut = platform::Image::imageWithSize(r.size());
  if (drawsCut(r)) {
    cut->lockFocus();
    image->drawInRect(QRectF(0, 0, r.width(), r.height()), r, platform::CompositingOperation::kSourceOver, 1.0);
    cut->unlockFocus();
  }
  return cut;
}

// Unlike drawnCut, this works on the pixel grid directly, with no conversion between points and
// pixels. It gives null when no pixels can be had, but a blank picture when the rectangle misses
// them.
platform::ImageRef croppedCut(const platform::ImageRef& image, const QRectF& r) {
  if (!image) {
    return nullptr;
  }
  QRectF proposed(QPointF(0, 0), image->size());
  const QImage pixels = image->CGImageForProposedRect(&proposed);
  if (pixels.isNull()) {
    return nullptr;
  }
  // CGImageCreateWithImageInRect: the integral rectangle, clipped to the picture.
  const QRect area = QRectF(r).toAlignedRect().intersected(pixels.rect());
  // Alignment rounds outwards: a span from 10.4 to 15.6 takes pixels 10 up to 16, six columns that
  // are then drawn into a width of 5.2.
  const QImage crop = area.isEmpty() ? QImage() : pixels.copy(area);
  platform::ImageRef cut = platform::Image::imageWithSize(r.size());
  if (drawsCut(r) && !crop.isNull()) {
    cut->lockFocus();
    // Fetched between lockFocus and unlockFocus so that the drawing lands in the new picture; the
    // rectangle space must be closed before the focus is released.
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    context->painter().drawImage(context->beginRectSpace(QRectF(0, 0, r.width(), r.height())), crop);
    context->endRectSpace();
    cut->unlockFocus();
  }
  return cut;
}

}  // namespace image_cut

QVImageDataRef QVImageData::imageDataWithImage(const platform::ImageRef& image) {
  return imageDataWithImage(image, false);
}

// With retina set, a 152 by 120 picture gets a drawing size of 76 by 60. A null image keeps the
// defaults, including isRetina false, whatever flag was passed.
QVImageDataRef QVImageData::imageDataWithImage(const platform::ImageRef& image, bool is_retina) {
  auto record = std::make_shared<QVImageData>();
  record->imageData = image;
  if (image) {
    record->width = image->size().width();
    record->height = image->size().height();
    record->isRetina = is_retina;
    record->scaleFix = is_retina ? 2.0f : 1.0f;
    record->scaleWidth = record->width / record->scaleFix;
    record->scaleHeight = record->height / record->scaleFix;
  }
  return record;
}

// Fills in the name, type and folder before looking for the file, so they can be read even after a
// failed load.
QVImageSource::QVImageSource(const QString& path, const QString& name, const QString& type) {
  yStep = 0;
  xStep = 0;
  sourceName = name;
  sourceType = type.isEmpty() ? QStringLiteral("png") : type;
  sourcePath = path.isEmpty() ? platform::ResourceBundle::mainBundle().resourcePath() : path;
  const QString file = QStringLiteral("%1.%2").arg(sourceName, sourceType);
  const QString full = QDir(sourcePath).filePath(file);
  if (!QFileInfo::exists(full)) {
    return;
  }
  platform::ImageRef loaded = platform::Image::imageWithContentsOfFile(full);
  if (!loaded) {
    return;
  }
  const QImage pixels = QVImageTool::imageFromNSImage(loaded);
  // The picture rebuilt from pixels is taken only if it is no smaller than the reported size on
  // either side; for example, 152 by 120 pixels reported as 76 by 60 pass. Otherwise the loaded
  // picture is kept.
  if (!pixels.isNull() && pixels.width() >= loaded->size().width() && pixels.height() >= loaded->size().height()) {
    imageSource = QVImageTool::imageFromCGImage(pixels);
  } else {
    imageSource = loaded;
  }
}

QVImageSource::QVImageSource(const QString& path, const QString& name, const QString& type, double x_step,
                             double y_step)
    : QVImageSource(path, name, type) {
  // Set after the delegated constructor, which resets both steps to 0.
  xStep = x_step;
  yStep = y_step;
}

// The flag does not change the steps: with a step of 152, cells are still cut 152 wide and only
// their drawing width becomes 76.
QVImageSource::QVImageSource(const QString& path, const QString& name, const QString& type, double x_step,
                             double y_step, bool retina)
    : QVImageSource(path, name, type, x_step, y_step) {
  isRetina = retina;
  scaleFix = retina ? 2.0f : 1.0f;
}

QVImageSourceRef QVImageSource::sourceWithPath(const QString& path, const QString& name) {
  return sourceWithPathType(path, name, QStringLiteral("png"), 0.0, 0.0, false);
}
// The fourth argument's type picks between this flag and the column step below, so an int is
// ambiguous; write 76.0, not 76.
QVImageSourceRef QVImageSource::sourceWithPath(const QString& path, const QString& name, bool retina) {
  return sourceWithPathType(path, name, QStringLiteral("png"), 0.0, 0.0, retina);
}
QVImageSourceRef QVImageSource::sourceWithPath(const QString& path, const QString& name, double x_step) {
  return sourceWithPathType(path, name, QStringLiteral("png"), x_step, 0.0, false);
}
QVImageSourceRef QVImageSource::sourceWithPath(const QString& path, const QString& name, double x_step, bool retina) {
  return sourceWithPathType(path, name, QStringLiteral("png"), x_step, 0.0, retina);
}
QVImageSourceRef QVImageSource::sourceWithPathType(const QString& path, const QString& name, const QString& type) {
  return sourceWithPathType(path, name, type, 0.0, 0.0, false);
}
QVImageSourceRef QVImageSource::sourceWithPathType(const QString& path, const QString& name, const QString& type,
                                                   bool retina) {
  return sourceWithPathType(path, name, type, 0.0, 0.0, retina);
}
QVImageSourceRef QVImageSource::sourceWithPathType(const QString& path, const QString& name, const QString& type,
                                                   double x_step) {
  return sourceWithPathType(path, name, type, x_step, 0.0, false);
}
QVImageSourceRef QVImageSource::sourceWithPathType(const QString& path, const QString& name, const QString& type,
                                                   double x_step, bool retina) {
  return sourceWithPathType(path, name, type, x_step, 0.0, retina);
}
QVImageSourceRef QVImageSource::sourceWithPathType(const QString& path, const QString& name, const QString& type,
                                                   double x_step, double y_step) {
  // This constructor takes no flag, so isRetina stays false and scaleFix 1.
  return std::make_shared<QVImageSource>(path, name, type, x_step, y_step);
}
QVImageSourceRef QVImageSource::sourceWithPathType(const QString& path, const QString& name, const QString& type,
                                                   double x_step, double y_step, bool retina) {
  return std::make_shared<QVImageSource>(path, name, type, x_step, y_step, retina);
}

// Requires record->imageData to be set, since it is dereferenced at once; both callers check
// first.
void QVImageSource::fillRecord(QVImageData* record) const {
  record->width = record->imageData->size().width();
  record->height = record->imageData->size().height();
  record->isRetina = isRetina;
  // scaleFix is a public field, so a zero is replaced here before the divisions below.
  record->scaleFix = scaleFix != 0.0f ? scaleFix : (isRetina ? 2.0f : 1.0f);
  record->scaleWidth = record->width / record->scaleFix;
  record->scaleHeight = record->height / record->scaleFix;
}

// On a 112 by 48 sheet with steps 28 and 24, cell (3, 1) spans 84 to 112 and 24 to 48 and fits;
// cell (4, 1) would end at 140 and gives an empty record. A step of 0 makes that index irrelevant,
// as the cell then covers the whole side.
QVImageDataRef QVImageSource::imageDataWithIndex(int x, int y) const {
  auto record = std::make_shared<QVImageData>();
  // The fraction is dropped before the bounds test, so a width of 112.6 admits cells only up to
  // 112.
  const double W = imageSource ? std::trunc(imageSource->size().width()) : 0.0;
  const double H = imageSource ? std::trunc(imageSource->size().height()) : 0.0;
  const QRectF cell(static_cast<double>(x) * xStep, static_cast<double>(y) * yStep, xStep != 0 ? xStep : W,
                    yStep != 0 ? yStep : H);
  const bool inside = cell.x() >= 0 && cell.y() >= 0 && cell.x() + cell.width() <= W && cell.y() + cell.height() <= H;
  if (imageSource && inside) {
    // Without rows the cell spans the full height, so drawnCut's bottom-left origin does not
    // matter. With rows, cropping is needed to count them from the top.
    record->imageData = yStep == 0 ? getSourceSubImageFromRect(cell) : getSourceSubImageFromRectCGImageMode(cell);
  }
  // A cell inside the picture can still lack an image, because cropping returns null when no
  // pixels are available.
  if (record->imageData) {
    fillRecord(record.get());
  }
  return record;
}

// Makes a new record on each call, but the picture in it is the source's own, not a cut.
QVImageDataRef QVImageSource::imageDataSource() const {
  auto record = std::make_shared<QVImageData>();
  record->imageData = imageSource;
  if (imageSource) {
    fillRecord(record.get());
  }
  return record;
}

platform::ImageRef QVImageSource::getSourceSubImageFromRect(const QRectF& r) const {
  return image_cut::drawnCut(imageSource, r);
}

platform::ImageRef QVImageSource::getSourceSubImageFromRectCGImageMode(const QRectF& r) const {
  return image_cut::croppedCut(imageSource, r);
}

// A 304 by 60 sheet with steps 76 and 0 reports 4 cells of 76 by 60.
QVariantMap QVImageSource::imageDataInfo() const {
  if (!imageSource) {
    return QVariantMap();
  }
  const double w = imageSource->size().width();
  const double h = imageSource->size().height();
  qint64 columns = 1;
  qint64 cell_width = static_cast<qint64>(w);
  if (xStep != 0) {
    // Counts whole columns only: a width of 300 with step 76 gives 3, and a step wider than the
    // picture gives 0.
    columns = static_cast<qint64>(w / xStep);
    cell_width = static_cast<qint64>(xStep);
  }
  qint64 rows = 1;
  qint64 cell_height = static_cast<qint64>(h);
  if (yStep != 0) {
    rows = static_cast<qint64>(h / yStep);
    cell_height = static_cast<qint64>(yStep);
  }
  QVariantMap info;
  info.insert(QStringLiteral("imageCount"), QString::number(columns * rows));
  info.insert(QStringLiteral("imageWidth"), QString::number(cell_width));
  info.insert(QStringLiteral("imageHeight"), QString::number(cell_height));
  return info;
}

// Without a picture the map is empty; the missing entries convert to 0, so the size is 0 by 0.
QSizeF QVImageSource::itemSize() const {
  const QVariantMap info = imageDataInfo();
  return QSizeF(info.value(QStringLiteral("imageWidth")).toString().toLongLong(),
                info.value(QStringLiteral("imageHeight")).toString().toLongLong());
}

// Gives 0 without a picture, by the same conversion; the map is rebuilt on each call, so keep the
// result when looping.
qint64 QVImageSource::itemCount() const {
  return imageDataInfo().value(QStringLiteral("imageCount")).toString().toLongLong();
}
