/*
 * One widget paints samples of the drawing resources straight from its paint event: colours,
 * fonts, sheet cells, stretched and processed images, and text modes. It keeps no state, so each
 * repaint fetches and computes everything again. Blocks sit at fixed page coordinates counted from
 * the top left, and within a block a running x or y moves on by the size of what was just drawn.
 * Sheets come by name from the shared image factory, and a sheet it does not find is left out.
 */
#include "tools/gallery/resources_page.h"

#include <QtGui/QPainter>

#include "app/platform/drawing/cocoa_painter_scope.h"
#include "app/platform/drawing/graphics_context.h"
#include "app/viewkit/resources/base_font.h"
#include "app/viewkit/resources/color_config.h"
#include "app/viewkit/resources/image_data_factory.h"
#include "app/viewkit/resources/stretchable_image.h"
#include "app/viewkit/resources/text_string_drawing.h"

namespace gallery {
namespace {

using platform::CompositingOperation;
using platform::ImageRef;

// A 30 x 30 chat bubble with a 10-point border, drawn here so the page needs no artwork.
ImageRef bubble() {
  QImage pixels(30, 30, QImage::Format_ARGB32_Premultiplied);
  pixels.fill(Qt::transparent);
  QPainter painter(&pixels);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(QColor(0x3B, 0x99, 0xFC), 2));
  painter.setBrush(QColor(0xE8, 0xF2, 0xFF));
  // The 2-wide pen is centred on the outline, so an inset of 1 keeps the stroke between 0 and 30.
  // The rounded corners reach about 9 points in, which stays inside the 10-point border that is
  // not to be stretched.
  painter.drawRoundedRect(QRectF(1, 1, 28, 28), 8, 8);
  // Painting has to end before the pixels are handed on, as a QImage should not be shared while a
  // painter is active on it.
  painter.end();
  return platform::Image::imageWithCGImage(pixels, QSizeF(30, 30));
}

class ResourcesPage : public QWidget {
 public:
  explicit ResourcesPage(QWidget* parent = nullptr) : QWidget(parent) {}

 protected:
  // Plain fills go through painter and the Cocoa-style calls through the scope opened on the same
  // painter. Both use the same top-down coordinates, so a grey box and the text over it can share
  // one rectangle. The scope has to live until the last drawing call.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    platform::CocoaPainterScope scope(&painter, height(), true);
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    context->setFillColor(Qt::black);
    const QVBaseFontRef label = QVBaseFont::systemFontOfSize(11);

    // The palette: each base with its hover, pressed, blended and transformed shades.
    const quint32 bases[] = {0xFF4A90D9, 0xFF5FB85F, 0xFFD98A3D, 0xFF808080, 0xFF9B59B6};
    QVTextStringDrawing::drawInRect(QStringLiteral("0.85 base 1.1 blend xf"),
                                    QRectF(10, 6, 160, 16), label);
    for (int row = 0; row < 5; ++row) {
      const quint32 base = bases[row];
      // The order must match the words of the heading above, since the columns have no other
      // label.
      const quint32 shades[] = {QVColorConfig::getScaleColor(base, 0.85f), base, QVColorConfig::getScaleColor(base, 1.1f),
                                QVColorConfig::getBlendColor(base, 0xFFFFFFFF),
                                QVColorConfig::getColorTransform(base, 1.0, 1.0, 0.5, 1.0, -20, 60, 0, 0)};
      for (int i = 0; i < 5; ++i) {
        const QColor colour = QVColorConfig::colorToNSColor(shades[i]).toQColor();
        // Steps of 30 by 26 leave a gap of 4 around each 26 x 22 swatch: the blended shade (i = 3)
        // of the third base (row = 2) lands at x 100, y 76.
        painter.fillRect(QRectF(10 + i * 30, 24 + row * 26, 26, 22), colour);
      }
    }

    // Fonts.
    double y = 6;
    for (double size : {12.0, 13.0, 14.0, 16.0, 19.0}) {
      // Regular then bold at each size gives ten lines. Each moves y by its own font's line
      // height, so a change in font metrics shifts all the lines below it.
      for (bool bold : {false, true}) {
        const QVBaseFontRef font = bold ? QVBaseFont::boldSystemFontOfSize(size) : QVBaseFont::systemFontOfSize(size);
        QVTextStringDrawing::drawInRect(QStringLiteral("温馨提示 Meeting %1").arg(size), QRectF(180, y, 260, 30), font);
        y += font->lineHeight();
      }
    }

    // Cells of table sheets.
    QVImageDataFactory& factory = QVImageDataFactory::sharedInstance();
    double x = 460;
    y = 10;
    for (const char* name : {"btnMicSoundOn", "btnNoteBrush", "fullNavChat"}) {
      const QVImageSourceRef source = factory.imageSourceWithName(QString::fromLatin1(name));
      // Skipping before y changes means that an absent sheet leaves no empty row; the next one
      // moves up.
      if (!source) {
        continue;
      }
      x = 460;
      for (int i = 0; i < source->itemCount(); ++i) {
        const QVImageDataRef cell = source->imageDataWithIndex(i);
        // A cell without an image takes no width, so the cells after it close up.
        if (cell->imageData) {
          cell->imageData->drawInRect(QRectF(x, y, cell->scaleWidth, cell->scaleHeight), QRectF(),
                                      CompositingOperation::kSourceOver, 1.0, true);
          x += cell->scaleWidth + 4;
        }
      }
      y += source->itemSize().height() + 6;
    }

    // A bubble stretched to three sizes.
    const ImageRef source_bubble = bubble();
    x = 10;
    // The samples start at x 10, 80 and 210 and the last ends at 410, just short of the processed
    // images at 430. Of the 30 x 30 source only the middle 10 x 10 is free to stretch; at 120 x 50
    // it has to cover 100 x 30.
    for (const QSizeF size : {QSizeF(60, 40), QSizeF(120, 50), QSizeF(200, 80)}) {
      const ImageRef stretched = Stretchable::stretchableImageWithSize(source_bubble, size, {10, 10, 10, 10});
      stretched->drawInRect(QRectF(x, 250, size.width(), size.height()), QRectF(), CompositingOperation::kSourceOver,
                            1.0, true);
      x += size.width() + 10;
    }

    // Rounded, grey and thumbnail images.
    const QVImageSourceRef chat = factory.imageSourceWithName(QStringLiteral("iconHomeNavChat"));
    const QVImageSourceRef home = factory.imageSourceWithName(QStringLiteral("btnHomeBg"));
    const QVImageSourceRef camera = factory.imageSourceWithName(QStringLiteral("picCameraNoneL"));
    // From here x stays put and each image has a fixed offset (0, 50, 120), so one that is left
    // out does not move the others.
    x = 430;
    if (chat) {
      const ImageRef round = Stretchable::createRoundedImage(chat->imageDataWithIndex(1)->imageData);
      round->drawInRect(QRectF(x, 250, 40, 40), QRectF(), CompositingOperation::kSourceOver, 1.0, true);
    }
    if (home) {
      const ImageRef grey = Stretchable::grayImage(
          Stretchable::thumbnailImageWithNSImage(home->imageDataWithIndex(2)->imageData, QSizeF(60, 60)));
      if (grey) {
        grey->drawInRect(QRectF(x + 50, 250, 60, 60), QRectF(), CompositingOperation::kSourceOver, 1.0, true);
      }
    }
    if (camera) {
      // This takes the sheet's whole picture, where the two above take a single cell.
      const ImageRef thumb = Stretchable::thumbnailImageWithNSImage(camera->imageSource, QSizeF(96, 96));
      if (thumb) {
        // Drawn at the size the thumbnail reports, not at the 96 x 96 asked for, so it is not
        // scaled a second time here.
        thumb->drawInRect(QRectF(x + 120, 250, thumb->size().width(), thumb->size().height()), QRectF(),
                          CompositingOperation::kSourceOver, 1.0, true);
      }
    }

    // One long text in every line-break mode, one line of room.
    const QString text = QStringLiteral("The meeting will end in five minutes: please save your documents 请保存文档");
    const QVBaseFontRef font = QVBaseFont::systemFontOfSize(13);
    y = 350;
    // The row label is drawn without a mode, so only the long text shows the effect; the grey
    // strip marks the 300 points it has to fit in.
    for (unsigned mode = 0; mode <= 5; ++mode) {
      QVTextStringDrawing::drawInRect(QStringLiteral("mode %1").arg(mode), QRectF(10, y, 60, font->lineHeight()), font);
      painter.fillRect(QRectF(80, y, 300, font->lineHeight()), QColor(0xF2, 0xF2, 0xF2));
      QVTextStringDrawing::drawInRect(text, QRectF(80, y, 300, font->lineHeight()), font, mode, 0);
      y += font->lineHeight() + 6;
    }
    // Alignment in a wrapped box.
    painter.fillRect(QRectF(420, 350, 300, 3 * font->lineHeight()), QColor(0xF2, 0xF2, 0xF2));
    // The three alignments share one grey box, each on its own line: alignment 2 starts two line
    // heights below y 350. Mode 4 is the same for all three, so only the alignment differs.
    for (int alignment = 0; alignment < 3; ++alignment) {
      QVTextStringDrawing::drawInRect(QStringLiteral("align %1").arg(alignment),
                                      QRectF(420, 350 + alignment * font->lineHeight(), 300, font->lineHeight()), font,
                                      4, alignment);
    }
  }
};

}  // namespace

// The page has no parent, so the caller owns it, and no size is set here.
QWidget* makeResourcesPage() { return new ResourcesPage(); }

}  // namespace gallery
