/*
 * Checks image drawing, PNG sizes, resource look-up, colours and pixel memory by reading back
 * pixels and values. Drawing goes either into an image between its lockFocus and unlockFocus, to
 * be read through representation(), or into a QImage through a painter and a CocoaPainterScope.
 * Image and view sizes are in points, with y upwards unless the scope is flipped, while probed
 * pixels count rows from the top.
 */
#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QTemporaryDir>

#include "app/platform/drawing/bitmap_context.h"
#include "app/platform/drawing/color.h"
#include "app/platform/drawing/cocoa_painter_scope.h"
#include "app/platform/drawing/image.h"
#include "app/platform/drawing/part_image_drawing.h"
#include "app/platform/drawing/resource_bundle.h"

namespace {

using platform::CompositingOperation;
using platform::Image;
using platform::ImageRef;

// One pixel per point. The colour is stored as given, so it has to be premultiplied already: no
// channel above the alpha.
ImageRef solid(int w, int h, QRgb premultiplied) {
  QImage pixels(w, h, QImage::Format_ARGB32_Premultiplied);
  pixels.fill(premultiplied);
  return Image::imageWithCGImage(pixels, QSizeF(w, h));
}

TEST(Drawing, CopyReplacesAndSourceOverBlendsThePartsPixels) {
  // Half-transparent red over opaque blue, premultiplied.
  const QRgb half_red = qRgba(128, 0, 0, 128);
  // Copy stores the source as it is. Source-over keeps 1 - 128/255 of the blue, 255·127/255 = 127,
  // and the alpha becomes 128 + 127 = 255.
  for (const auto& [operation, expected] :
       {std::pair{CompositingOperation::kCopy, qRgba(128, 0, 0, 128)},
        std::pair{CompositingOperation::kSourceOver, qRgba(128, 0, 127, 255)}}) {
    const ImageRef target = solid(4, 4, qRgba(0, 0, 255, 255));
    // From here to unlockFocus drawing lands in target, and its pixels are read only after that.
    target->lockFocus();
    // An empty source rectangle means the whole image. The destination is inset by 1 on every
    // side, so the border shows that even a copy leaves the pixels around it alone.
    solid(2, 2, half_red)->drawInRect(QRectF(1, 1, 2, 2), QRectF(), operation, 1.0);
    target->unlockFocus();
    const QImage& out = target->representation();
    EXPECT_EQ(out.pixel(1, 1), expected) << int(operation);
    EXPECT_EQ(out.pixel(0, 0), qRgba(0, 0, 255, 255));
  }
}

TEST(Drawing, ImageSpaceIsUnflippedAndFlippedContextsDrawUprightOnlyWhenAsked) {
  QImage two(1, 2, QImage::Format_ARGB32_Premultiplied);
  two.setPixel(0, 0, qRgba(255, 0, 0, 255));  // top red
  two.setPixel(0, 1, qRgba(0, 0, 255, 255));  // bottom blue
  const ImageRef source = Image::imageWithCGImage(two, {});
  // Points from the bottom left: the lower point of the image is its blue pixel.
  const ImageRef lower = Image::imageWithSize(QSizeF(1, 1));
  lower->lockFocus();
  // The source rectangle is in the image's own points, so y from 0 to 1 is the bottom row, which
  // QImage stores last.
  source->drawAtPoint(QPointF(0, 0), QRectF(0, 0, 1, 1), CompositingOperation::kCopy, 1.0);
  lower->unlockFocus();
  EXPECT_EQ(lower->representation().pixel(0, 0), qRgba(0, 0, 255, 255));

  QImage canvas(1, 2, QImage::Format_ARGB32_Premultiplied);
  for (bool respect : {true, false}) {
    // Cleared in each round, so the second cannot pass on pixels left by the first.
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    platform::CocoaPainterScope flipped(&painter, 2, true);
    source->drawInRect(QRectF(0, 0, 1, 2), QRectF(), CompositingOperation::kCopy, 1.0, respect);
    painter.end();
    // Upside down the picture goes through a smooth transform: a channel may be 1 off.
    const QRgb top = canvas.pixel(0, 0);
    // When flippedness is respected the red row stays on top. Otherwise the image's y = 0 edge
    // goes to the view's, which is the top here, and blue comes first.
    EXPECT_NEAR(qRed(top), respect ? 255 : 0, 1) << respect;
    EXPECT_NEAR(qBlue(top), respect ? 0 : 255, 1) << respect;
  }
}

TEST(Drawing, NinePartsGoIntoTheirPartsAtTheirSizes) {
  // Nine different opaque colours, so a swapped piece shows, and premultiplied and plain values
  // are equal.
  const QRgb colours[9] = {0xFF110000, 0xFF220000, 0xFF330000, 0xFF440000, 0xFF550000,
                           0xFF660000, 0xFF770000, 0xFF880000, 0xFF990000};
  ImageRef pieces[9];
  for (int i = 0; i < 9; ++i) {
    pieces[i] = solid(3, 2, colours[i]);
  }
  QImage canvas(20, 10, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::transparent);
  {
    QPainter painter(&canvas);
    platform::CocoaPainterScope context(&painter, 10, false);
    // Corners keep their 3 by 2 points. In 20 by 10 that leaves the middle column 14 wide and the
    // middle row 6 high.
    platform::drawNinePartImage(QRectF(0, 0, 20, 10), pieces[0], pieces[1], pieces[2], pieces[3], pieces[4],
                                pieces[5], pieces[6], pieces[7], pieces[8], CompositingOperation::kSourceOver, 1.0,
                                false);
  }
  // In the order of the pieces, row by row from the top left. The columns are 0..2, 3..16 and
  // 17..19, the rows 0..1, 2..7 and 8..9.
  const QPoint probes[9] = {{1, 0}, {10, 1}, {18, 0}, {1, 5}, {10, 5}, {18, 5}, {1, 9}, {10, 8}, {18, 9}};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(canvas.pixel(probes[i]), colours[i]) << i;
  }
}

TEST(Drawing, PngResolutionDecidesThePointSizeAndTheBundleCountsReads) {
  QImage pixels(20, 10, QImage::Format_ARGB32);
  pixels.fill(Qt::green);
  // Two pixels per point of 1/72 inch, so 20 by 10 pixels are 10 by 5 points. PNG keeps whole dots
  // per metre, and 5669 is 143.99 dpi, hence the tolerance below.
  pixels.setDotsPerMeterX(5669);  // 144 dpi
  pixels.setDotsPerMeterY(5669);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(pixels.save(&buffer, "PNG"));
  const QSizeF points = platform::pointSizeOfPng(bytes, QSize(20, 10));
  EXPECT_NEAR(points.width(), 10, 0.01);
  EXPECT_NEAR(points.height(), 5, 0.01);
  // A bare signature without a resolution, and bytes that are no PNG at all, fall back to one
  // point per pixel.
  EXPECT_EQ(platform::pointSizeOfPng(QByteArray("\x89PNG\r\n\x1a\n", 8), QSize(3, 4)), QSizeF(3, 4));
  EXPECT_EQ(platform::pointSizeOfPng(QByteArray("junk"), QSize(3, 4)), QSizeF(3, 4));

  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QFile file(folder.filePath("Pic@2x.png"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  file.close();
  // Set before the path is asked for. The last line of the test shows that the same bundle follows
  // the variable when it is removed.
  qputenv("PELTRIX_RESOURCES", folder.path().toUtf8());
  const platform::ResourceBundle& bundle = platform::ResourceBundle::mainBundle();
  EXPECT_EQ(bundle.resourcePath(), folder.path());
  EXPECT_EQ(bundle.pathForResource(QStringLiteral("Pic@2x"), QStringLiteral("png")), folder.filePath("Pic@2x.png"));
  // Names match by exact case.
  EXPECT_TRUE(bundle.pathForResource(QStringLiteral("pic@2x"), QStringLiteral("png")).isEmpty());
  EXPECT_TRUE(bundle.pathForResource(QStringLiteral("../x"), QStringLiteral("png")).isEmpty());
  // Compared as a difference, since the count belongs to the whole process and other reads may
  // have raised it.
  const int before = platform::ResourceBundle::fileOpenCount();
  const ImageRef named = Image::imageNamed(QStringLiteral("Pic@2x"));
  ASSERT_TRUE(named);
  // The "@2x" pixel ratio of Qt's reader is reset: the PNG's resolution alone sets the size.
  EXPECT_EQ(named->representation().devicePixelRatio(), 1.0);
  EXPECT_NEAR(named->size().width(), 10, 0.01);
  // The second look-up returns the same object, and the count below confirms that the file was
  // opened once for both.
  EXPECT_EQ(Image::imageNamed(QStringLiteral("Pic@2x")), named);
  EXPECT_EQ(platform::ResourceBundle::fileOpenCount(), before + 1);
  // A missing file gives a null reference, not an empty image.
  EXPECT_FALSE(Image::imageWithContentsOfFile(folder.filePath("none.png")));
  qunsetenv("PELTRIX_RESOURCES");
  EXPECT_NE(bundle.resourcePath(), folder.path());
}

TEST(Drawing, ColoursBitmapsAndPixelBuffers) {
  // Device and calibrated components are treated as one colour space, so equal numbers compare
  // equal.
  EXPECT_EQ(platform::Color::colorWithDeviceRed(0.5, 0.5, 0.5, 1), platform::Color::colorWithCalibratedRed(0.5, 0.5, 0.5, 1));
  EXPECT_EQ(platform::Color::grayColor(), platform::Color::colorWithDeviceWhite(0.5, 1));
  EXPECT_TRUE(platform::Color::namedColor(QStringLiteral("noSuchColor")).isNull());
  // Converting a null colour leaves it null and does not turn it into black.
  EXPECT_TRUE(platform::Color().colorUsingDeviceRGB().isNull());
  for (const char* name : {"controlColor", "disabledControlTextColor", "keyboardFocusIndicatorColor",
                           "controlLightHighlightColor", "selectedControlColor", "controlBackgroundColor",
                           "controlHighlightColor", "lightGrayColor", "grayColor", "clearColor", "blackColor",
                           "whiteColor", "blueColor"}) {
    EXPECT_FALSE(platform::Color::namedColor(QString::fromLatin1(name)).isNull()) << name;
  }

  platform::BitmapContext grey(3, 2, 0, platform::BitmapLayout::kGrayNone);
  ASSERT_TRUE(grey.isValid());
  // A row needs only 3 bytes here; the stride chosen for 0 is padded to a multiple of 16.
  EXPECT_EQ(grey.bytesPerRow() % 16, 0);
  QImage white(3, 2, QImage::Format_ARGB32);
  white.fill(Qt::white);
  grey.drawImage(QRectF(0, 0, 3, 2), white);
  EXPECT_EQ(grey.makeImage().format(), QImage::Format_Grayscale8);
  // The last pixel of the second row, which would be missed if the padding were not counted.
  EXPECT_EQ(qGray(grey.makeImage().pixel(2, 1)), 255);
  EXPECT_FALSE(platform::BitmapContext(0, 2, 0, platform::BitmapLayout::kGrayNone).isValid());
  // Four pixels of 4 bytes need 16 bytes a row, so a stride of 8 is refused.
  EXPECT_FALSE(platform::BitmapContext(4, 2, 8, platform::BitmapLayout::kRgbPremultipliedLast).isValid());

  bool released = false;
  {
    auto* bytes = new uchar[16]();
    // The buffer takes over the bytes, 2 rows of 8, and hands them to the callback when its last
    // reference goes at the end of this block. The callback frees them, so nothing else may.
    const platform::PixelBufferRef buffer = platform::PixelBuffer::createWithBytes(
        2, 2, platform::kPixelFormat32BGRA, 8, bytes, [&](uchar* owned) { released = true; delete[] owned; });
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->dataSize(), 16);
  }
  EXPECT_TRUE(released);
  // A zero side gives a null reference.
  EXPECT_FALSE(platform::PixelBuffer::create(0, 10, platform::kPixelFormat32BGRA));
}

}  // namespace
