/*
 * Paints a contact sheet of the application's pictures. everyPicture() turns the two name tables
 * into pairs of file names once, when the widget is constructed. Each paint walks that list, and
 * drawFitted() reads the files from the resource folder again, so no decoded image is kept between
 * paints. The index in the list alone decides where a tile goes.
 */
#include "tools/gallery/artwork_page.h"

#include <QtGui/QPainter>

#include "app/platform/drawing/resource_bundle.h"
#include "app/viewkit/resources/image_cell_table.h"
#include "app/viewkit/resources/named_pictures.h"

namespace gallery {
namespace {

// A tile per picture: the 1x and the "@2x" file side by side, once on light, once on dark.
constexpr int kTileWidth = 50;
constexpr int kTileHeight = 37;
constexpr int kColumns = 16;
const QColor kLight(0xF4, 0xF6, 0xF9);
const QColor kDark(0x1C, 0x22, 0x2B);

struct Picture {
  QString one;  // file names in the resource folder
  QString two;
};

std::vector<Picture> everyPicture() {
  std::vector<Picture> pictures;
  for (std::size_t i = 0; i < kQVImageCellTableSize; ++i) {
    const QString name = QString::fromUtf8(kQVImageCellTable[i].name);
    pictures.push_back({name + ".png", name + "@2x.png"});
  }
  for (std::size_t i = 0; i < kQVNamedPicturesSize; ++i) {
    QString name = QString::fromUtf8(kQVNamedPictures[i].name);
    // Some names already end in "@2x"; the suffix is cut so that "a@2x" gives "a" and "a@2x", not
    // "a@2x" and "a@2x@2x".
    if (name.endsWith(QStringLiteral("@2x"))) name.chop(3);
    const QString type = "." + QString::fromLatin1(kQVNamedPictures[i].type);
    pictures.push_back({name + type, name + "@2x" + type});
  }
  return pictures;
}

void drawFitted(QPainter* painter, const QString& file, const QRectF& box) {
  const QImage image(platform::ResourceBundle::mainBundle().resourcePath() + "/" + file);
  if (image.isNull()) {
    painter->fillRect(box, Qt::red);  // a missing picture shows at once
    return;
  }
  // Small pictures are enlarged as well as large ones reduced: 92x32 in a 25x18 box has 23x16 to
  // fill and becomes 23x8. The 2 taken off leaves a pixel free on each side.
  const QSizeF fitted = QSizeF(image.size()).scaled(box.size() - QSizeF(2, 2), Qt::KeepAspectRatio);
  const QRectF target(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
  painter->drawImage(target, image);
}

class ArtworkPage : public QWidget {
 public:
  explicit ArtworkPage(QWidget* parent = nullptr) : QWidget(parent), pictures_(everyPicture()) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.fillRect(rect(), Qt::white);
    const double half_w = kTileWidth / 2.0;
    // One pixel of the tile stays white as a gap: (37 - 1) / 2 gives two rows of 18.
    const double half_h = (kTileHeight - 1) / 2.0;
    for (std::size_t i = 0; i < pictures_.size(); ++i) {
      // Index 17 lands in column 1 of row 1, at (50, 37).
      const double x = double(i % kColumns) * kTileWidth;
      const double y = double(i / kColumns) * kTileHeight;
      for (int backing = 0; backing < 2; ++backing) {
        const QRectF row(x, y + backing * half_h, kTileWidth - 1, half_h);
        painter.fillRect(row, backing == 0 ? kLight : kDark);
        drawFitted(&painter, pictures_[i].one, QRectF(row.topLeft(), QSizeF(half_w, half_h)));
        drawFitted(&painter, pictures_[i].two, QRectF(row.topLeft() + QPointF(half_w, 0), QSizeF(half_w, half_h)));
      }
    }
  }

 private:
  std::vector<Picture> pictures_;
};

}  // namespace

QWidget* makeArtworkPage() { return new ArtworkPage; }

}  // namespace gallery
