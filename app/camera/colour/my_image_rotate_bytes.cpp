/*
 * Turns a picture by redrawing it into a known 4-byte layout and then moving whole pixels to
 * computed places, without blending. rotateImageBitsByState makes both buffers and sizes the
 * target for the turn. rotateBitsByState works on plain memory and knows nothing of images.
 */
#include "app/camera/colour/my_image_rotate_bytes.h"

#include <QtGui/QPainter>

#include <cstring>

QImage MyImageRotateBytes::imageFromNSImage(const platform::ImageRef& image) {
  return image ? image->representation() : QImage();
}

bool MyImageRotateBytes::rotateBitsByState(qint64 state, const uchar* src, int src_width, int src_height, uchar* tag,
                                           int tag_width, int tag_height) {
  if (src == nullptr || tag == nullptr) return false;
  if (state < 1 || state > 3) return true;
  for (int i = 0; i < src_height; ++i) {
    for (int j = 0; j < src_width; ++j) {
      int row = 0, col = 0;
      // Clockwise, the top source row becomes the rightmost target column: in a picture 3 wide and
      // 2 high, the top left pixel goes to row 0, column 1.
      if (state == 1) {
        row = j;
        col = src_height - 1 - i;
      } else if (state == 2) {
        row = tag_height - 1 - i;
        col = tag_width - 1 - j;
      } else {
        row = src_width - 1 - j;
        col = i;
      }
      // A target of other dimensions loses the pixels that fall outside it.
      if (row < 0 || row >= tag_height || col < 0 || col >= tag_width) continue;
      std::memcpy(tag + (ptrdiff_t(row) * tag_width + col) * 4, src + (ptrdiff_t(i) * src_width + j) * 4, 4);
    }
  }
  return true;
}

platform::ImageRef MyImageRotateBytes::rotateImageBitsByState(qint64 state, const platform::ImageRef& image) {
  if (state < 0 || state > 3) return nullptr;
  const QImage source = imageFromNSImage(image);
  if (source.isNull()) return nullptr;
  QImage drawn(source.size(), QImage::Format_RGBA8888_Premultiplied);
  drawn.fill(Qt::transparent);
  {
    // The inner scope ends the painter before the drawn pixels are read.
    QPainter painter(&drawn);
    painter.drawImage(0, 0, source);
  }
  // State 0 must leave here: rotateBitsByState would answer true without copying, and the target
  // would stay transparent.
  if (state == 0) return platform::Image::imageWithCGImage(drawn, QSizeF(drawn.size()));
  const bool turned = state != 2;
  QImage target(turned ? drawn.height() : drawn.width(), turned ? drawn.width() : drawn.height(),
                QImage::Format_RGBA8888_Premultiplied);
  target.fill(Qt::transparent);
  // QImage rows are 4-byte aligned, so 32-bit rows have no padding.
  rotateBitsByState(state, drawn.constBits(), drawn.width(), drawn.height(), target.bits(), target.width(),
                    target.height());
  return platform::Image::imageWithCGImage(target, QSizeF(target.size()));
}
