// Fixtures of the control-factory tests: which cell of a placeholder sheet an image record
// shows, and drawing a control in one of its states.
#pragma once

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include "app/platform/appkit/view.h"
#include "app/viewkit/resources/image_source.h"
#include "app/viewkit/views/base_button.h"

namespace control_fixtures {

// The placeholder sheets fill cell k of a row in the k-th of these colours.
inline int cellOf(const QVImageDataRef& image) {
  if (!image || !image->imageData) return -1;
  const QImage& pixels = image->imageData->representation();
  if (pixels.isNull()) return -1;
  const QRgb centre = pixels.pixel(pixels.width() / 2, pixels.height() / 2);
  const QRgb colours[] = {qRgb(0x4A, 0x90, 0xD9), qRgb(0x5F, 0xB8, 0x5F), qRgb(0xD9, 0x8A, 0x3D),
                          qRgb(0x9B, 0x59, 0xB6), qRgb(0xA0, 0xA0, 0xA0)};
  for (int k = 0; k < 5; ++k) {
    if (centre == colours[k]) return k;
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
