/*
 * Renders small synthetic bitmaps through Stretchable and judges the results by size, format and
 * single pixels. The stretch tests give each ninth of the source its own colour, so a part that
 * lands in the wrong place shows up as a wrong colour in a fixed rectangle. The shadow test draws
 * into a canvas through a painter scope instead, samples three pixels and then compares the whole
 * canvas with a stored reference. Empty and null inputs are checked beside the ordinary ones: some
 * give a null image, others an image without a representation.
 */
#include "app/viewkit/resources/stretchable_image.h"

#include <gtest/gtest.h>

#include "app/platform/drawing/cocoa_painter_scope.h"
#include "tests/support/qt/golden.h"

namespace {

using platform::ImageRef;

// 30 x 30 with 10-point insets: each of the nine parts in its own colour.
const QRgb kPartColours[9] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF,
                              0xFFFF00FF, 0xFF800000, 0xFF008000, 0xFF000080};

ImageRef ninePartSource() {
  QImage pixels(30, 30, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 30; ++x) {
      // The row's band picks a group of three and the column's band an entry in it: pixel (25, 14)
      // gives 1 * 3 + 2 = 5, the right edge.
      pixels.setPixel(x, y, kPartColours[(y / 10) * 3 + x / 10]);  // rows from the top
    }
  }
  return platform::Image::imageWithCGImage(pixels, QSizeF(30, 30));
}

// Every pixel of the top-down rectangle has the colour.
void expectRegion(const QImage& image, const QRect& region, QRgb colour, const char* what) {
  // Mismatches are counted and reported once per region, so a misplaced part gives one readable
  // failure instead of hundreds. The loops use <= because QRect's right() and bottom() are the
  // last column and row inside the rectangle.
  int wrong = 0;
  for (int y = region.top(); y <= region.bottom(); ++y) {
    for (int x = region.left(); x <= region.right(); ++x) {
      wrong += image.pixel(x, y) != colour;
    }
  }
  EXPECT_EQ(wrong, 0) << what << ": " << wrong << " of " << region.width() * region.height() << " pixels differ";
}

TEST(Stretchable, NinePartStretchKeepsCornersAndStretchesEdges) {
  const ImageRef result = Stretchable::stretchableImageWithSize(ninePartSource(), QSizeF(100, 50), {10, 10, 10, 10});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->size(), QSizeF(100, 50));
  EXPECT_TRUE(result->matchesOnlyOnBestFittingAxis());
  // With straight alpha in a known format, pixel() can be compared directly with the colour
  // constants, whatever format the representation has.
  const QImage out = result->representation().convertToFormat(QImage::Format_ARGB32);
  // Must stop the test on failure, because the regions below read fixed coordinates up to (99,
  // 49).
  ASSERT_EQ(out.size(), QSize(100, 50));
  // Top-down regions of the target: corners 10 x 10, top edge 80 x 10, centre 80 x 30.
  expectRegion(out, QRect(0, 0, 10, 10), kPartColours[0], "top-left");
  expectRegion(out, QRect(10, 0, 80, 10), kPartColours[1], "top edge");
  expectRegion(out, QRect(90, 0, 10, 10), kPartColours[2], "top-right");
  expectRegion(out, QRect(0, 10, 10, 30), kPartColours[3], "left edge");
  expectRegion(out, QRect(10, 10, 80, 30), kPartColours[4], "centre");
  expectRegion(out, QRect(90, 10, 10, 30), kPartColours[5], "right edge");
  expectRegion(out, QRect(0, 40, 10, 10), kPartColours[6], "bottom-left");
  expectRegion(out, QRect(10, 40, 80, 10), kPartColours[7], "bottom edge");
  expectRegion(out, QRect(90, 40, 10, 10), kPartColours[8], "bottom-right");

  // A target smaller than the insets: the parts clamp at 0 and nothing breaks.
  const ImageRef small = Stretchable::stretchableImageWithSize(ninePartSource(), QSizeF(15, 12), {10, 10, 10, 10});
  // The insets alone need 20 by 20, so unclamped the middle would be 15 - 20 = -5 wide and 12 - 20
  // = -8 high. Just the size is checked here, not which pixels survive.
  ASSERT_TRUE(small);
  EXPECT_EQ(small->size(), QSizeF(15, 12));
}

TEST(Stretchable, ThreePartStretch) {
  const ImageRef source = ninePartSource();
  // The arguments are left cap, middle and right cap: 10 + 50 + 10 gives the width of 70, while
  // the height stays the source's 30.
  const ImageRef wide = Stretchable::stretchableImageWithLeftCapWidth(source, 10, 50, 10);
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->size(), QSizeF(70, 30));
  const QImage out = wide->representation().convertToFormat(QImage::Format_ARGB32);
  expectRegion(out, QRect(0, 0, 10, 10), kPartColours[0], "left cap");
  // The middle piece holds three bands and is scaled smoothly: their boundary rows may blend.
  expectRegion(out, QRect(10, 11, 50, 8), kPartColours[4], "middle");
  expectRegion(out, QRect(60, 20, 10, 10), kPartColours[8], "right cap");

  // With no middle the caps meet at x = 10, so the result is 20 wide and the centre colour drops
  // out of the row.
  const ImageRef capped = Stretchable::stretchableImageWithLeftCapWidth(source, 10, 0, 10);
  EXPECT_EQ(capped->size(), QSizeF(20, 30));
  const QImage caps = capped->representation().convertToFormat(QImage::Format_ARGB32);
  expectRegion(caps, QRect(0, 10, 10, 10), kPartColours[3], "left cap only");
  expectRegion(caps, QRect(10, 10, 10, 10), kPartColours[5], "right cap only");
  // A total width of 0 still returns an image object, which callers can ask for its size, but
  // there are no pixels behind it.
  const ImageRef none = Stretchable::stretchableImageWithLeftCapWidth(source, 0, 0, 0);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->size().width(), 0);
  EXPECT_FALSE(none->hasRepresentation());
}

TEST(Stretchable, ThumbnailsAreNeverEnlargedAndScaleInSinglePrecision) {
  // The checks below look at sizes alone, so the pixels are left unset.
  const QImage source(100, 50, QImage::Format_ARGB32);
  struct Case {
    double max;
    QSize expected;
  };
  // The scale is capped at 1, so 400 leaves the source as it is. Fractions are cut: at 33 the
  // height 50 * 0.33 = 16.5 becomes 16. At 29 the scale 0.29 held as a float lies slightly below
  // 0.29, so 100 times it falls just short of 29 and the width becomes 28; in double precision
  // this case would not show the difference so plainly.
  for (const Case& c : {Case{400, {100, 50}}, Case{40, {40, 20}}, Case{33, {33, 16}}, Case{29, {28, 14}}}) {
    const ImageRef thumb = Stretchable::thumbnailImageWithCGImageRef(source, QSizeF(c.max, c.max));
    ASSERT_TRUE(thumb) << c.max;
    EXPECT_EQ(thumb->representation().size(), c.expected) << c.max;
    EXPECT_EQ(thumb->size(), QSizeF(c.expected)) << c.max;
  }
  EXPECT_FALSE(Stretchable::thumbnailImageWithCGImageRef(QImage(), QSizeF(10, 10)));
  EXPECT_FALSE(Stretchable::thumbnailImageWithNSImage(nullptr, QSizeF(10, 10)));
  // A QImage with a zero side is itself null, so this takes the same path as an empty source.
  EXPECT_FALSE(Stretchable::imageFromCGImageRef(QImage(0, 10, QImage::Format_ARGB32)));
}

TEST(Stretchable, GreyCutsAndRoundedImages) {
  QImage pixels(21, 11, QImage::Format_ARGB32);
  pixels.fill(qRgba(200, 100, 50, 255));
  // The point size differs on purpose from the 21 x 11 pixels, so the next checks show which of
  // the two the grey image follows.
  const ImageRef source = platform::Image::imageWithCGImage(pixels, QSizeF(20.7, 10.2));
  const ImageRef grey = Stretchable::grayImage(source);
  ASSERT_TRUE(grey);
  // The point size cut to whole numbers: 20.7 gives 20 and 10.2 gives 10. Rounding would have
  // given 21 for the width.
  EXPECT_EQ(grey->representation().size(), QSize(20, 10));
  EXPECT_EQ(grey->representation().format(), QImage::Format_Grayscale8);
  EXPECT_FALSE(grey->representation().hasAlphaChannel());
  EXPECT_FALSE(Stretchable::grayImage(nullptr));

  const ImageRef line = Stretchable::getSourceSubImageFromRect(source, QRectF(0, 0, 1, 10));
  EXPECT_EQ(line->size(), QSizeF(1, 10));
  EXPECT_TRUE(line->hasRepresentation());  // 1-pixel cuts are drawn
  // Unlike a null source, an empty cut returns an image object, just without a representation.
  const ImageRef empty = Stretchable::getSourceSubImageFromRect(source, QRectF(0, 0, 0, 10));
  EXPECT_FALSE(empty->hasRepresentation());

  QImage square(32, 32, QImage::Format_ARGB32);
  square.fill(qRgba(0, 128, 255, 255));
  const ImageRef circle = Stretchable::createRoundedImage(platform::Image::imageWithCGImage(square, QSizeF(32, 32)));
  ASSERT_TRUE(circle);
  EXPECT_EQ(circle->size(), QSizeF(32, 32));
  const QImage round = circle->representation().convertToFormat(QImage::Format_ARGB32);
  // The circle has radius 16 around (16, 16). Pixel (3, 3) has its centre 12.5 away on both axes,
  // a distance of about 17.7, so it must be fully clear although it is no corner of the square.
  for (const QPoint corner : {QPoint(0, 0), QPoint(31, 0), QPoint(0, 31), QPoint(31, 31), QPoint(3, 3)}) {
    EXPECT_EQ(qAlpha(round.pixel(corner)), 0) << corner.x() << "," << corner.y();
  }
  EXPECT_EQ(round.pixel(16, 16), qRgba(0, 128, 255, 255));
  // One row below the top, the pixel's centre is about 14.5 from the middle, inside the radius, so
  // it keeps the full colour.
  EXPECT_EQ(round.pixel(16, 1), qRgba(0, 128, 255, 255));
  EXPECT_FALSE(Stretchable::createRoundedImage(nullptr));
  EXPECT_FALSE(Stretchable::createRoundedImageWithImage(nullptr, 4, 4));
  // Non-square sources keep their own size.
  QImage bar(40, 20, QImage::Format_ARGB32);
  bar.fill(Qt::red);
  // The source is made with an empty size, and the result still measures 40 x 20, the bitmap's
  // pixel size.
  EXPECT_EQ(Stretchable::createRoundedImageWithImage(platform::Image::imageWithCGImage(bar, {}), 4, 4)->size(),
            QSizeF(40, 20));
  const ImageRef stroked = Stretchable::createRoundedStrokeImageWithRadius(platform::Image::imageWithCGImage(bar, {}), 6, 6);
  const QImage border = stroked->representation().convertToFormat(QImage::Format_ARGB32);
  EXPECT_LT(qRed(border.pixel(20, 0)), 150);  // the half-point border inside the clip
  // The fill away from the border must come through unchanged.
  EXPECT_EQ(border.pixel(20, 10), qRgb(255, 0, 0));
}

TEST(Stretchable, InnerShadowMatchesItsReference) {
  QImage canvas(60, 40, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::white);
  {
    // The inner block ends the scope and then the painter before the canvas is read. The rectangle
    // is given bottom-up, yet covers rows 5 to 34 either way, since 40 - 5 - 30 = 5 is left above
    // it.
    QPainter painter(&canvas);
    platform::CocoaPainterScope context(&painter, 40, false);
    Stretchable::drawInnerShadow(QRectF(10, 5, 40, 30));
  }
  EXPECT_EQ(canvas.pixel(5, 5), qRgb(255, 255, 255));  // outside the rectangle
  EXPECT_EQ(canvas.pixel(30, 20), qRgb(255, 255, 255));  // its middle
  EXPECT_LT(qRed(canvas.pixel(10, 20)), 200);           // darkened along its edge
  expectMatchesGolden(canvas, "inner_shadow");
}

}  // namespace
