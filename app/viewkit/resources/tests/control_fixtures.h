// Fixtures of the control-factory tests: which cell of its bundle sheet an image record shows,
// and drawing a control in one of its states.
#pragma once

#include <QtCore/QHash>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include "app/platform/appkit/view.h"
#include "app/platform/drawing/resource_bundle.h"
#include "app/viewkit/resources/image_cell_table.h"
#include "app/viewkit/resources/image_source.h"
#include "app/viewkit/views/base_button.h"

namespace control_fixtures {

// The column of the first table sheet with a cell of the record's size and pixels: -1 without
// a picture, -2 when no sheet holds it. The art draws every state cell of a sheet differently.
inline int cellOf(const QVImageDataRef& image) {
  if (!image || !image->imageData) return -1;
  const QImage pixels = image->imageData->representation().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (pixels.isNull()) return -1;
  static QHash<QString, QImage> sheets;
  for (std::size_t i = 0; i < kQVImageCellTableSize; ++i) {
    const QVImageCellRow& row = kQVImageCellTable[i];
    if (row.cellWidth != pixels.width() || row.cellHeight != pixels.height()) continue;
    const QString name = QString::fromUtf8(row.name);
    if (!sheets.contains(name)) {
      const QString path = platform::ResourceBundle::mainBundle().pathForResource(name, QStringLiteral("png"));
      sheets.insert(name, QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    const QImage& sheet = sheets[name];
    for (int k = 0; k * row.cellWidth < sheet.width(); ++k) {
      if (sheet.copy(k * row.cellWidth, 0, row.cellWidth, row.cellHeight) == pixels) return k;
    }
  }
  return -2;
}

// The five image slots of a drawn button as cells: normal, enter, press, disable, state on.
inline std::vector<int> cellsOf(const QVBaseButton* b) {
  return {cellOf(b->imageNormal()), cellOf(b->imageEnter()), cellOf(b->imagePress()), cellOf(b->imageDisable()),
          cellOf(b->imageStateOn())};
}

enum class State { kNormal, kOver, kDown, kCheck, kDisabled };

inline void putInState(QVBaseButton* b, State s) {
  b->setIsMouseEnter(s == State::kOver || s == State::kDown);
  b->setIsMouseDown(s == State::kDown);
  b->setState(s == State::kCheck ? 1 : 0);
  b->setEnabled(s != State::kDisabled);
}

// The view drawn alone over transparency, its subviews included.
inline QImage render(QWidget* view) {
  QImage image(view->size(), QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  view->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
  painter.end();
  return image;
}

}  // namespace control_fixtures
