/*
 * Checks the conversions between QImage, the platform image, pixel buffers and sample buffers, and
 * the cropping and scaling of camera frames. Small pictures with known pixels go through each
 * conversion, and the results are compared byte by byte, so channel order, premultiplied alpha and
 * row order all count. Null or empty input has to give an empty or null result. The frame test
 * works out a crop, draws through it into a new buffer, then draws the same frame into a used
 * buffer and expects identical bytes.
 */
#include "app/viewkit/resources/image_tool.h"

#include <gtest/gtest.h>

#include <cstring>

#include "app/viewkit/resources/tests/image_fixtures.h"

namespace {

// Builds expected bytes from plain numbers; the cast keeps the bit pattern of values above 127,
// which a signed char shows as negative.
QByteArray bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) {
    out.append(static_cast<char>(v));
  }
  return out;
}

TEST(ImageConversions, RawDataIsRgbaPremultipliedTopRowFirst) {
  QImage two(2, 1, QImage::Format_ARGB32);
  two.setPixel(0, 0, qRgba(255, 0, 0, 255));
  two.setPixel(1, 0, qRgba(0, 0, 255, 255));
  // One red and one blue pixel are enough to show a swap of those two channels.
  EXPECT_EQ(QVImageTool::imageDataFromCGImage(two), bytes({255, 0, 0, 255, 0, 0, 255, 255}));

  // Three pixels of 4 bytes make 12 bytes a row, and the expected 24 bytes leave no room for
  // padding between the rows. The opaque row keeps its values; only the row with alpha 128
  // changes.
  QImage six(3, 2, QImage::Format_ARGB32);
  for (int x = 0; x < 3; ++x) {
    six.setPixel(x, 0, qRgba(10 * x, 20, 30, 255));
    six.setPixel(x, 1, qRgba(10 * x, 40, 50, 128));
  }
  // Alpha 128 premultiplies 40 and 50 to 20 and 25 (and 10 x 128 / 255 to 5).
  EXPECT_EQ(QVImageTool::imageDataFromCGImage(six),
            bytes({0, 20, 30, 255, 10, 20, 30, 255, 20, 20, 30, 255, 0, 20, 25, 128, 5, 20, 25, 128, 10, 20, 25, 128}));
  EXPECT_TRUE(QVImageTool::imageDataFromCGImage(QImage()).isEmpty());
  EXPECT_EQ(QVImageTool::imageDataFromNSImage(QVImageTool::imageFromCGImage(two)), QVImageTool::imageDataFromCGImage(two));
  EXPECT_TRUE(QVImageTool::imageDataFromNSImage(nullptr).isEmpty());
}

TEST(ImageConversions, ImagesAndPixelBuffers) {
  // The pixels are never set, so only the size may be checked here.
  const platform::ImageRef image = QVImageTool::imageFromCGImage(QImage(640, 480, QImage::Format_ARGB32));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), QSizeF(640, 480));
  EXPECT_FALSE(QVImageTool::imageFromCGImage(QImage()));
  EXPECT_TRUE(QVImageTool::imageFromNSImage(nullptr).isNull());
  EXPECT_EQ(QVImageTool::imageFromNSImage(image).size(), QSize(640, 480));

  const QImage coded = fixtures::coded(5, 3);
  const platform::PixelBufferRef buffer = QVImageTool::pixelBufferFromCGImage(coded);
  ASSERT_TRUE(buffer);
  EXPECT_EQ(buffer->pixelFormatType(), platform::kPixelFormat32BGRA);
  EXPECT_FALSE(buffer->isLocked());
  const QByteArray copied = QVImageTool::pixelBufferBitmapData(buffer);
  // Pixel (4, 2) of a picture 5 wide is number 2 x 5 + 4 = 14, so its red is byte 56 and its green
  // byte 57.
  EXPECT_EQ(copied.size(), buffer->dataSize());
  // Packed R, G, B, A at width x 4 per row from the start.
  EXPECT_EQ(static_cast<uchar>(copied[(2 * 5 + 4) * 4 + 0]), qRed(fixtures::codeOf(4, 2)));
  EXPECT_EQ(static_cast<uchar>(copied[(2 * 5 + 4) * 4 + 1]), qGreen(fixtures::codeOf(4, 2)));
  EXPECT_TRUE(QVImageTool::pixelBufferBitmapData(nullptr).isEmpty());
  EXPECT_FALSE(QVImageTool::nsimageFromPixelBuffer(nullptr));
  EXPECT_TRUE(QVImageTool::imageFromPixelBuffer(nullptr).isNull());

  // A BGRA buffer read as A, B, G, R bytes (as the bitmap layout says).
  const platform::PixelBufferRef bgra = platform::PixelBuffer::create(1, 1, platform::kPixelFormat32BGRA);
  // Four different values, so any other byte order than the full reversal to 4, 3, 2, 1 would
  // show.
  const uchar pixel[4] = {1, 2, 3, 4};
  std::memcpy(bgra->baseAddress(), pixel, 4);
  const QImage read = QVImageTool::imageFromPixelBuffer(bgra);
  ASSERT_EQ(read.format(), QImage::Format_RGBA8888_Premultiplied);
  EXPECT_EQ(std::memcmp(read.constScanLine(0), "\x04\x03\x02\x01", 4), 0);
  const platform::ImageRef shown = QVImageTool::nsimageFromPixelBuffer(bgra);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->size(), QSizeF(1, 1));
}

// A source frame whose pixels encode their own x and y, bytes B, G, R, A.
platform::PixelBufferRef codedFrame(int width, int height) {
  platform::PixelBufferRef frame = platform::PixelBuffer::create(width, height, platform::kPixelFormat32BGRA);
  for (int y = 0; y < height; ++y) {
    // Steps by bytesPerRow, since a buffer's rows may be longer than width x 4. A QRgb lies in
    // memory as B, G, R, A on a little-endian machine.
    auto* row = reinterpret_cast<QRgb*>(frame->baseAddress() + y * frame->bytesPerRow());
    for (int x = 0; x < width; ++x) {
      row[x] = fixtures::codeOf(x, y);
    }
  }
  return frame;
}

TEST(ImageConversions, CameraFramesAreCroppedAndScaledIntoSampleBuffers) {
  struct Case {
    int w, h, W, H;
    QVImageTool::Crop crop;
  };
  // The crop takes the largest part of the source with the target's shape. 1280 x 720 to 640 x 480
  // scales by 720 / 480 = 1.5, so 960 columns are kept and half of the 320 spare ones lie to the
  // left. Spare rows are not split evenly: four fifths lie above the crop, 96 of 120 in the second
  // case and 128 of 160 in the third.
  const Case cases[] = {
      {1280, 720, 640, 480, {160, 0, 960, 720}},
      {640, 480, 640, 360, {0, 96, 640, 360}},
      {640, 480, 800, 400, {0, 128, 640, 320}},
      {320, 240, 640, 480, {0, 0, 320, 240}},
  };
  for (const Case& c : cases) {
    const QVImageTool::Crop crop = QVImageTool::resizeCrop(c.w, c.h, c.W, c.H);
    EXPECT_EQ(crop.x, c.crop.x) << c.w << "x" << c.h << "->" << c.W << "x" << c.H;
    EXPECT_EQ(crop.y, c.crop.y);
    EXPECT_EQ(crop.width, c.crop.width);
    EXPECT_EQ(crop.height, c.crop.height);

    platform::SampleBufferRef sample;
    QVImageTool::pixelImageCreateResizedSampleBuffer(codedFrame(c.w, c.h), QSizeF(c.W, c.H), &sample);
    ASSERT_TRUE(sample);
    const platform::PixelBufferRef out = sample->imageBuffer;
    ASSERT_EQ(out->width(), c.W);
    ASSERT_EQ(out->height(), c.H);
    EXPECT_EQ(out->bytesPerRow(), c.W * 4);
    // The crop's origin and scale read off the drawn pixels: the first pixel is the crop's corner,
    // and at the scale the picture stands still when it is 1.
    const QRgb first = reinterpret_cast<const QRgb*>(out->baseAddress())[0];
    // The red channel holds x modulo 256; scaling blends neighbouring pixels, so a difference of 1
    // is allowed.
    EXPECT_NEAR(qRed(first), c.crop.x % 256, 1);
    EXPECT_NEAR(qGreen(first), c.crop.y % 256, 1);
    // Equal widths mean a scale of 1, which only the second case has. Pixels are then copied
    // unblended and must match exactly: (70, 50) shows the source's (70, 146).
    if (c.crop.width == c.W) {
      const QRgb at = reinterpret_cast<const QRgb*>(out->baseAddress() + 50 * out->bytesPerRow())[70];
      EXPECT_EQ(qRed(at), (c.crop.x + 70) % 256);
      EXPECT_EQ(qGreen(at), (c.crop.y + 50) % 256);
    }
    EXPECT_EQ(sample->presentationTime, platform::MediaTime::make(1, 30));
    EXPECT_EQ(sample->duration, platform::MediaTime::make(1, 30));
    // A camera frame carries a presentation time and a duration of 1/30 second, but no decode
    // time.
    EXPECT_FALSE(sample->decodeTime.valid);
    EXPECT_TRUE(sample->dataReady);
    EXPECT_EQ(sample->format.width, c.W);
    // Into a buffer reused from another frame: every byte replaced, the same as a new buffer's.
    uchar* reusedBytes = new uchar[size_t(c.W) * size_t(c.H) * 4];
    // Filled with a pattern first, so a byte the drawing leaves out differs from the new buffer's.
    std::memset(reusedBytes, 0xA5, size_t(c.W) * size_t(c.H) * 4);
    // The buffer uses the bytes in place and frees them through the callback, which must match
    // new[] with delete[].
    const platform::PixelBufferRef reused = platform::PixelBuffer::createWithBytes(
        c.W, c.H, platform::kPixelFormat32BGRA, c.W * 4, reusedBytes, [](uchar* owned) { delete[] owned; });
    ASSERT_TRUE(QVImageTool::pixelImageResizeInto(codedFrame(c.w, c.h), reused));
    EXPECT_EQ(std::memcmp(reused->baseAddress(), out->baseAddress(), size_t(out->dataSize())), 0);
  }
  EXPECT_FALSE(QVImageTool::pixelImageResizeInto(codedFrame(64, 48), nullptr));
  platform::SampleBufferRef untouched;
  // Without a source frame the output reference is left as it was, here null.
  QVImageTool::pixelImageCreateResizedSampleBuffer(nullptr, QSizeF(640, 480), &untouched);
  EXPECT_FALSE(untouched);
  // Fractions are dropped before any use.
  platform::SampleBufferRef fractional;
  // 32.7 x 24.2 is cut to 32 x 24, not rounded, so the buffer is never larger than the size asked
  // for.
  QVImageTool::pixelImageCreateResizedSampleBuffer(codedFrame(64, 48), QSizeF(32.7, 24.2), &fractional);
  ASSERT_TRUE(fractional);
  EXPECT_EQ(fractional->imageBuffer->width(), 32);
  EXPECT_EQ(fractional->imageBuffer->height(), 24);
}

}  // namespace
