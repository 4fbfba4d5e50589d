/*
 * Checks pixel transforms on small pictures whose colours encode their position, so that a wrong
 * row, column or channel shows up in the value read back. One transform masks whole 32-bit pixel
 * words, the other scales and offsets the colour channels; both take an optional rectangle counted
 * in pixels, not points. They differ outside that rectangle: the mask leaves the source pixels,
 * while the colour transform leaves transparency. The last test covers the block-based animation
 * helper, on a fake clock.
 */
#include <gtest/gtest.h>

#include "app/viewkit/views/image_color_transform.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/fake_platform_clock.h"

namespace {

using platform::Image;
using platform::ImageRef;
using platform::Rect;
using T = MyImageColorTransform;

// 10 × 10 opaque pixels whose red and green tell their column and row (row 0 at the top),
// shown at 5 × 5 points.
ImageRef coded(int w = 10, int h = 10) {
  // Steps of 20 keep both channels within a byte for up to 13 columns or rows; the default picture
  // reaches 9 × 20 = 180.
  QImage pixels(w, h, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) pixels.setPixel(x, y, qRgba(x * 20, y * 20, 100, 255));
  }
  return Image::imageWithCGImage(pixels, QSizeF(w / 2.0, h / 2.0));
}

// Converts to unpremultiplied ARGB first, so that results compare directly with qRgba values
// whatever format the transform returned.
QRgb pixelAt(const ImageRef& image, int x, int y) {
  return image->representation().convertToFormat(QImage::Format_ARGB32).pixel(x, y);
}

// The pixels of Rect(2, 3, 4, 5): columns 2 to 5 and rows 3 to 7, counted from the top.
bool inBlock(int x, int y) { return x >= 2 && x <= 5 && y >= 3 && y <= 7; }

TEST(MyImageColorTransform, MaskTransformAndsEveryPixelWordOfTheRegion) {
  const ImageRef source = coded();
  const ImageRef same = T::transformBitsWithImage(source, 0xFFFFFFFF);
  ASSERT_TRUE(same);
  EXPECT_EQ(same->size(), QSizeF(5, 5));
  EXPECT_EQ(pixelAt(same, 3, 4), qRgba(60, 80, 100, 255));
  const ImageRef cleared = T::transformBitsWithImage(source, 0);
  // A zero mask clears the alpha byte along with the colours, so the whole word is 0.
  EXPECT_EQ(pixelAt(cleared, 9, 9), 0u);
  // Blue is the low byte of an ARGB word, so this mask removes it and keeps alpha, red and green.
  const ImageRef no_blue = T::transformBitsWithImage(source, 0xFFFFFF00, Rect(2, 3, 4, 5));
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      EXPECT_EQ(qBlue(pixelAt(no_blue, x, y)), inBlock(x, y) ? 0 : 100) << x << "," << y;
      EXPECT_EQ(qRed(pixelAt(no_blue, x, y)), x * 20);
    }
  }
  // Sixteen bits per channel: returned unmasked at the picture's point size.
  QImage deep(4, 4, QImage::Format_RGBA64);
  // A 64-bit pixel doesn't fit the 32-bit mask, so even a mask of 0 must leave the colour as it
  // is.
  deep.fill(QColor(10, 20, 30));
  const ImageRef copy = T::transformBitsWithImage(Image::imageWithCGImage(deep, QSizeF(2, 2)), 0);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->size(), QSizeF(2, 2));
  EXPECT_EQ(pixelAt(copy, 1, 1), qRgba(10, 20, 30, 255));
  EXPECT_FALSE(T::transformBitsWithImage(nullptr, 0));
  EXPECT_FALSE(T::transformColorWithImage(nullptr, 1, 1, 1, 1, 0, 0, 0, 0));
  // Gives the size in pixels, 10 × 10, although the picture measures 5 × 5 points.
  EXPECT_EQ(T::imageRefSizeFromNSImage(source), (platform::Size{10, 10}));
  EXPECT_EQ(T::imageRefSizeFromNSImage(nullptr), (platform::Size{}));
  EXPECT_EQ(T::swapInt32(0x11223344), 0x44332211u);
}

TEST(MyImageColorTransform, ColourTransformScalesAndOffsetsChannelsKeepingAlpha) {
  const ImageRef source = coded();
  struct Case {
    double rm, gm, bm, am;
    // Offsets are in channel units from 0 to 255 and are added after the multiplication: row 9 has
    // green 180, and 180 × 0.5 + 7 = 97. The alpha multiplier and offset have no effect, as the
    // last two cases show with 0 and 200.
    quint32 ro, go, bo, ao;
    int x, y;
    QRgb expected;
  } cases[] = {
      {1, 1, 1, 1, 0, 0, 0, 0, 3, 4, qRgba(60, 80, 100, 255)},      // unchanged
      {2, 1, 1, 1, 0, 0, 0, 0, 9, 0, qRgba(255, 0, 100, 255)},      // 180 × 2 clamps at 255
      {2, 1, 1, 1, 0, 0, 0, 0, 3, 0, qRgba(120, 0, 100, 255)},
      {1, 0.5, 1, 1, 0, 7, 0, 0, 0, 9, qRgba(0, 97, 100, 255)},     // 180 × 0.5 + 7
      {1, 1, 1, 0, 0, 0, 0, 0, 5, 5, qRgba(100, 100, 100, 255)},    // alpha kept
      {1, 1, 0, 1, 0, 0, 0, 200, 5, 5, qRgba(100, 100, 0, 255)},
  };
  for (const Case& c : cases) {
    const ImageRef out = T::transformColorWithImage(source, c.rm, c.gm, c.bm, c.am, c.ro, c.go, c.bo, c.ao);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->size(), QSizeF(5, 5));
    EXPECT_EQ(pixelAt(out, c.x, c.y), c.expected) << c.rm << " " << c.gm << " at " << c.x << "," << c.y;
  }
  // Outside the rectangle the result is transparent.
  const ImageRef block = T::transformColorWithImage(source, 1, 1, 1, 1, 0, 0, 0, 0, Rect(2, 3, 4, 5));
  // Every pixel is checked, so a block shifted by one row or column, or flipped vertically, would
  // fail.
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      EXPECT_EQ(pixelAt(block, x, y), inBlock(x, y) ? qRgba(x * 20, y * 20, 100, 255) : 0u) << x << "," << y;
    }
  }
}

TEST(MyImageColorTransform, ARectanglePastTheRightEdgeStaysInsideEachRow) {
  // On the last row a four-pixel step from column 8 would run past the buffer.
  const ImageRef source = coded();
  // Ten columns are asked for from column 8, but only 8 and 9 exist. Both lose their red, and
  // column 7 keeps its 140.
  const ImageRef masked = T::transformBitsWithImage(source, 0xFF00FFFF, Rect(8, 9, 10, 1));
  EXPECT_EQ(pixelAt(masked, 8, 9), qRgba(0, 180, 100, 255));
  EXPECT_EQ(pixelAt(masked, 9, 9), qRgba(0, 180, 100, 255));
  EXPECT_EQ(pixelAt(masked, 7, 9), qRgba(140, 180, 100, 255));
  // Columns 7 to 9 are processed with red scaled to 0; column 6 lies outside the rectangle and so
  // comes out transparent.
  const ImageRef coloured = T::transformColorWithImage(source, 0, 1, 1, 1, 0, 0, 0, 0, Rect(7, 0, 10, 10));
  EXPECT_EQ(pixelAt(coloured, 9, 9), qRgba(0, 180, 100, 255));
  EXPECT_EQ(pixelAt(coloured, 6, 9), 0u);
  // A negative origin walks nothing.
  EXPECT_EQ(pixelAt(T::transformBitsWithImage(source, 0, Rect(-1, 0, 5, 5)), 0, 0), qRgba(0, 0, 100, 255));
}

TEST(QVCoreAnimation, TheCompletionReceivesYesAfterTheDurationAndNilBlocksAreFine) {
  peltrix_test::FakePlatformClock clock;
  int calls = 0;
  bool finished = false;
  QVCoreAnimation::animateWithDuration(0.5, [&] { ++calls; }, [&](bool done) { finished = done; });
  // The animation block has run before the call returns, while the completion still waits for the
  // duration.
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(finished);
  // Six steps of 100 ms pass the half-second duration, and draining after each lets queued
  // completion work run.
  for (int i = 0; i < 6; ++i) {
    clock.advanceMs(100);
    peltrix_test::drainEvents();
  }
  EXPECT_TRUE(finished);
  QVCoreAnimation::animateWithDuration(0.2, nullptr, nullptr);
  clock.advanceMs(300);
  peltrix_test::drainEvents();
  // Still 1: neither the wait nor the second animation ran the first block again.
  EXPECT_EQ(calls, 1);
}

}  // namespace
