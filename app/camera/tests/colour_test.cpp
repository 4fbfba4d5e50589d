// The colour conversions: the table and its converters, the packed 4:2:2 conversions against
// ffmpeg's of the same bytes, the integer formulas, the blending and the rotations.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <libyuv/convert_argb.h>

#include "app/camera/colour/my_image_rotate_bytes.h"
#include "app/camera/colour/qv_video_convert.h"
#include "app/camera/colour/qv_yuv2rgb_ffmpeg.h"
#include "app/camera/colour/qv_yuv2rgb_table.h"
#include "app/camera/colour/qv_yuv2rgb_test.h"
#include "app/camera/colour/qv_yuyv_to_rgb32.h"
#include "app/camera/tests/ffmpeg_pipe.h"
#include "tests/support/guard_page.h"

namespace {

TEST(ColourTable, TellingRows) {
  const uint32_t* t = QVYUV2RGBTable();
  const std::pair<int, uint32_t> rows[] = {
      {0, 0x7FFFFFED},         {16, 0x80000000},        {17, 0x80400801},        {128, 0xA0A41082},
      {239, 0xC0E82104},       {255, 0xC0E82104},       {256 + 0, 0x0C400103},   {256 + 128, 0x00000200},
      {256 + 129, 0xFFE00202}, {256 + 255, 0xF3E002FB}, {512 + 0, 0x1A09A000},   {512 + 128, 0x00100000},
      {512 + 255, 0xE6365800},
  };
  for (const auto& [index, word] : rows) EXPECT_EQ(t[index], word) << index;
}

// One 4:4:4 pixel through the three output forms.
struct Pixel {
  uint8_t y, cb, cr;
  uint8_t b, g, r;
};

TEST(ColourTable, ConvertersClampEachChannelAlone) {
  const Pixel pixels[] = {{16, 128, 128, 0, 0, 0},     {235, 128, 128, 255, 255, 255}, {128, 128, 128, 130, 130, 130},
                          {81, 90, 240, 1, 0, 255},    {145, 54, 34, 4, 255, 0},       {41, 240, 110, 250, 0, 0}};
  for (const Pixel& p : pixels) {
    uint8_t out32[4] = {9, 9, 9, 9}, out24[3] = {}, out16[2] = {};
    QVI444ToRGB32WithTable(out32, &p.y, &p.cb, &p.cr, 1, 1, 1, 1, 4, QVYUV2RGBTable(), 0);
    QVI444ToRGB24WithTable(out24, &p.y, &p.cb, &p.cr, 1, 1, 1, 1, 3, QVYUV2RGBTable(), 0);
    QVI444ToRGB565WithTable(out16, &p.y, &p.cb, &p.cr, 1, 1, 1, 1, 2, QVYUV2RGBTable(), 0);
    EXPECT_EQ((std::array<int, 4>{out32[0], out32[1], out32[2], out32[3]}), (std::array<int, 4>{p.b, p.g, p.r, 0}))
        << int(p.y) << "," << int(p.cb) << "," << int(p.cr);
    EXPECT_EQ((std::array<int, 3>{out24[0], out24[1], out24[2]}), (std::array<int, 3>{p.b, p.g, p.r}));
    const int word = out16[0] | out16[1] << 8;
    EXPECT_EQ(word, (p.r >> 3) << 11 | (p.g >> 2) << 5 | p.b >> 3);
  }
}

TEST(ColourTable, OddSizesAndDither) {
  // 3 x 3 in 4:2:0: the last column takes its block's chroma, every row its own luma, and the odd
  // last row its own chroma row.
  const uint8_t y[9] = {16, 16, 235, 16, 16, 128, 235, 235, 16};
  const uint8_t cb[4] = {128, 128, 128, 128};
  const uint8_t cr[4] = {128, 128, 128, 128};
  uint8_t out[3 * 3 * 3] = {};
  QVI420ToRGB24WithTable(out, y, cb, cr, 3, 3, 3, 2, 9, QVYUV2RGBTable(), 0);
  EXPECT_EQ(out[3 * 2], 255);          // row 0, column 2
  EXPECT_EQ(out[9 + 3 * 2], 130);      // row 1, column 2
  EXPECT_EQ(out[18 + 3 * 2], 0);       // row 2, column 2
  EXPECT_EQ(out[18], 255);             // row 2, column 0

  // Grey 130 lifted by 6 reaches the next 5-bit step (17); by 0, 2 or 4 it stays at 16.
  const std::pair<int, std::array<int, 4>> cases[] = {
      {0, {16, 17, 16, 16}}, {1, {16, 16, 17, 16}}, {2, {16, 16, 16, 17}}, {3, {17, 16, 16, 16}}};
  const uint8_t grey[4] = {128, 128, 128, 128};
  for (const auto& [dither, blues] : cases) {
    uint16_t px[4] = {};
    QVI420ToRGB565WithTable(reinterpret_cast<uint8_t*>(px), grey, cb, cr, 2, 2, 2, 1, 4, QVYUV2RGBTable(), dither);
    EXPECT_EQ((std::array<int, 4>{px[0] & 31, px[1] & 31, px[2] & 31, px[3] & 31}), blues) << dither;
  }
}

TEST(ColourConvert, TheFrameFormsAnswerNilForBadInputAndTheImageHasTrueColours) {
  // 2 x 2 red: Y 81, Cb 90, Cr 240.
  const uint8_t red[6] = {81, 81, 81, 81, 90, 240};
  EXPECT_EQ(QVVideoConvert::ConvertYV12ToRGB24(red, 6, 2, 2).size(), 12);
  EXPECT_TRUE(QVVideoConvert::ConvertYV12ToRGB32(nullptr, 6, 2, 2).isNull());
  EXPECT_TRUE(QVVideoConvert::ConvertYV12ToRGB32(red, 0, 2, 2).isNull());
  EXPECT_TRUE(QVVideoConvert::ConvertYV12ToRGB32(red, 6, 0, 2).isNull());
  EXPECT_FALSE(QVI420ToRGB32(red, nullptr, 2, 2));
  platform::ImageRef image = QVVideoConvert::ConvertYV12ToRGB32Image(red, 6, 2, 2);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->representation().pixel(1, 1), qRgb(255, 0, 1));
}

int worstDifference(const QByteArray& a, const QByteArray& b) {
  int worst = a.size() == b.size() ? 0 : 999;
  for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i) worst = std::max(worst, std::abs(int(uchar(a[i])) - int(uchar(b[i]))));
  return worst;
}

TEST(ColourFFMpeg, PackedConversionsMatchFfmpegOfTheSameBytes) {
  const int w = 64, h = 32;
  QByteArray yuyv(w * h * 2, Qt::Uninitialized);
  for (int i = 0; i < yuyv.size(); ++i) yuyv[i] = char(i % 4 == 0 || i % 4 == 2 ? 16 + (i / 2) % 219 : 64 + (i * 7) % 128);
  QByteArray rgba(w * h * 4, Qt::Uninitialized);
  ASSERT_EQ(QVYUV2RGBFFMpeg::YUV2RGB(reinterpret_cast<const uchar*>(yuyv.constData()),
                                     reinterpret_cast<uchar*>(rgba.data()), w, h), 0);
  const QByteArray theirs = camera_test::ffmpegPipe({"-f", "rawvideo", "-pix_fmt", "yuyv422", "-s", "64x32", "-i", "-", "-sws_flags",
                                 "bilinear", "-f", "rawvideo", "-pix_fmt", "rgba", "-"}, yuyv);
  EXPECT_LE(worstDifference(rgba, theirs), 2);

  QByteArray bgra(w * h * 4, Qt::Uninitialized);
  for (int i = 0; i < bgra.size(); ++i) bgra[i] = char(i % 4 == 3 ? 255 : (i * 5) % 256);
  QByteArray packed(w * h * 2, Qt::Uninitialized);
  ASSERT_EQ(QVYUV2RGBFFMpeg::RGB2YUV(reinterpret_cast<const uchar*>(bgra.constData()),
                                     reinterpret_cast<uchar*>(packed.data()), w, h), 0);
  const QByteArray theirPacked = camera_test::ffmpegPipe({"-f", "rawvideo", "-pix_fmt", "bgra", "-s", "64x32", "-i", "-", "-sws_flags",
                                      "bilinear", "-f", "rawvideo", "-pix_fmt", "yuyv422", "-"}, bgra);
  EXPECT_LE(worstDifference(packed, theirPacked), 2);
}

TEST(ColourFFMpeg, AUniformColourComesBackOpaque) {
  const int w = 8, h = 4;
  QByteArray bgra;
  for (int i = 0; i < w * h; ++i) bgra.append("\x30\x90\xd0\xff", 4);
  QByteArray packed(w * h * 2, 0), back(w * h * 4, 0);
  ASSERT_EQ(QVYUV2RGBFFMpeg::RGB2YUV(reinterpret_cast<const uchar*>(bgra.constData()), reinterpret_cast<uchar*>(packed.data()), w, h), 0);
  ASSERT_EQ(QVYUV2RGBFFMpeg::YUV2RGB(reinterpret_cast<const uchar*>(packed.constData()), reinterpret_cast<uchar*>(back.data()), w, h), 0);
  for (int i = 0; i < w * h; ++i) {
    EXPECT_NEAR(uchar(back[4 * i]), 0xd0, 6);
    EXPECT_NEAR(uchar(back[4 * i + 1]), 0x90, 6);
    EXPECT_NEAR(uchar(back[4 * i + 2]), 0x30, 6);
    EXPECT_EQ(uchar(back[4 * i + 3]), 255);
  }
}

// Small frames end right before a guard page, input and output alike: the conversions read and
// write only the frame's own bytes, and a uniform colour stays uniform.
TEST(ColourFFMpeg, SmallFramesAreConvertedWithoutTouchingABytePastThem) {
  for (const auto& [w, h] : {std::pair{2, 1}, std::pair{4, 1}, std::pair{2, 2}, std::pair{16, 1}, std::pair{6, 3}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const size_t pixels = size_t(w) * h;
    corvane_test::BeforeGuardPage yuyv(pixels * 2), rgba(pixels * 4), bgra(pixels * 4), packed(pixels * 2);
    ASSERT_TRUE(yuyv.data() && rgba.data() && bgra.data() && packed.data());
    for (size_t i = 0; i < pixels * 2; ++i) yuyv.data()[i] = i % 2 == 0 ? 180 : 128;  // a light grey
    ASSERT_EQ(QVYUV2RGBFFMpeg::YUV2RGB(yuyv.data(), rgba.data(), w, h), 0);
    for (size_t i = 0; i < pixels; ++i) {
      EXPECT_NEAR(rgba.data()[4 * i], 191, 3) << i;
      EXPECT_EQ(rgba.data()[4 * i], rgba.data()[4 * i + 1]) << i;
      EXPECT_EQ(rgba.data()[4 * i + 3], 255) << i;
    }
    for (size_t i = 0; i < pixels * 4; ++i) bgra.data()[i] = i % 4 == 3 ? 255 : 191;
    ASSERT_EQ(QVYUV2RGBFFMpeg::RGB2YUV(bgra.data(), packed.data(), w, h), 0);
    for (size_t i = 0; i < pixels * 2; ++i) EXPECT_NEAR(packed.data()[i], i % 2 == 0 ? 180 : 128, 3) << i;
  }
}

TEST(ColourFFMpeg, BadSizesAndBuffersAnswerMinusOneAndWriteNothing) {
  uchar in[64] = {}, out[64];
  const std::tuple<const uchar*, uchar*, int, int> cases[] = {
      {in, out, 0, 2}, {in, out, 2, 0}, {in, out, 3, 2}, {nullptr, out, 2, 2}, {in, nullptr, 2, 2}};
  for (const auto& [src, dst, w, h] : cases) {
    std::fill(std::begin(out), std::end(out), 0xAB);
    EXPECT_EQ(QVYUV2RGBFFMpeg::YUV2RGB(src, dst, w, h), -1) << w << "x" << h;
    EXPECT_EQ(QVYUV2RGBFFMpeg::RGB2YUV(src, dst, w, h), -1) << w << "x" << h;
    EXPECT_EQ(out[0], 0xAB);
  }
}

// A picture drawn by QPainter unsmoothed into a picture of `size`.
QImage unsmoothed(const QImage& picture, const QSize& size) {
  QImage out(size, QImage::Format_RGB32);
  QPainter painter(&out);
  painter.drawImage(QRectF(0, 0, size.width(), size.height()), picture);
  return out;
}

// The one-pass conversion of a packed w x h frame into a picture of `size` (null if it refused).
QImage scaledOf(const QByteArray& yuyv, int w, int h, const QSize& size) {
  QImage ours(size, QImage::Format_RGB32);
  if (QVYUYVToRGB32Scaled(reinterpret_cast<const uint8_t*>(yuyv.constData()), w, h,
                          reinterpret_cast<uint32_t*>(ours.bits()), int(ours.bytesPerLine() / 4), size.width(),
                          size.height()) != 0)
    return {};
  return ours;
}

// The one-pass conversion and scaling against what it replaces: ffmpeg's conversion of the frame,
// drawn by QPainter unsmoothed into the smaller or larger picture. Unscaled, scaled down by half
// (a tile, the media page), to an odd size, and up.
TEST(ColourScaled, DrawsWhatFfmpegsConversionScaledByQPainterDraws) {
  const int w = 320, h = 240;
  const QByteArray yuyv = camera_test::testFrameYUYV(w, h);
  const QByteArray rgb = camera_test::rgb24Of(yuyv, w, h);
  ASSERT_EQ(rgb.size(), w * h * 3);
  const QImage theirs(reinterpret_cast<const uchar*>(rgb.constData()), w, h, w * 3, QImage::Format_RGB888);
  for (const QSize size : {QSize(320, 240), QSize(160, 120), QSize(213, 101), QSize(500, 377)}) {
    const QImage reference = unsmoothed(theirs, size);
    const QImage ours = scaledOf(yuyv, w, h, size);
    ASSERT_FALSE(ours.isNull());
    int worst = 0, beyond = 0;
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x) {
        const QRgb a = ours.pixel(x, y), b = reference.pixel(x, y);
        EXPECT_EQ(qAlpha(a), 255);
        const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
        worst = std::max(worst, d);
        beyond += d > 3;
      }
    // A pixel picked one place off on an edge of the pattern differs more; they are rare.
    EXPECT_LE(beyond, size.width() * size.height() / 500) << size.width() << "x" << size.height() << ", worst " << worst;
  }
}

// Scaled down, only the pairs of pixels some column picks are converted: the picture is the
// one of the whole frame converted by libyuv and drawn unsmoothed by QPainter, to the pixel, for
// a tile of the sixteen-tile window, a halving, odd sizes and a narrowing that needs nearly
// every pair.
TEST(ColourScaled, ConvertingOnlyThePickedPairsChangesNoPixel) {
  const int w = 320, h = 240;
  const QByteArray yuyv = camera_test::testFrameYUYV(w, h);
  QImage whole(w, h, QImage::Format_RGB32);
  ASSERT_EQ(libyuv::YUY2ToARGB(reinterpret_cast<const uint8_t*>(yuyv.constData()), w * 2, whole.bits(),
                               int(whole.bytesPerLine()), w, h),
            0);
  for (const QSize size : {QSize(91, 68), QSize(160, 120), QSize(213, 101), QSize(7, 3), QSize(300, 240)}) {
    const QImage reference = unsmoothed(whole, size);
    const QImage ours = scaledOf(yuyv, w, h, size);
    ASSERT_FALSE(ours.isNull());
    int differing = 0;
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x) differing += ours.pixel(x, y) != reference.pixel(x, y);
    EXPECT_EQ(differing, 0) << size.width() << "x" << size.height();
  }
}

TEST(ColourScaled, BadSizesAndBuffersAnswerMinusOneAndWriteNothing) {
  uint8_t in[64] = {};
  uint32_t out[16];
  struct Case {
    const uint8_t* src;
    int sw, sh;
    uint32_t* dst;
    int span, dw, dh;
  };
  const Case cases[] = {{in, 0, 2, out, 4, 4, 4}, {in, 2, 0, out, 4, 4, 4}, {in, 3, 2, out, 4, 4, 4},
                        {nullptr, 2, 2, out, 4, 4, 4}, {in, 2, 2, nullptr, 4, 4, 4}, {in, 2, 2, out, 4, 0, 4},
                        {in, 2, 2, out, 4, 4, 0}, {in, 2, 2, out, 3, 4, 4}};
  for (const Case& c : cases) {
    std::fill(std::begin(out), std::end(out), 0xABABABABu);
    EXPECT_EQ(QVYUYVToRGB32Scaled(c.src, c.sw, c.sh, c.dst, c.span, c.dw, c.dh), -1) << c.sw << "x" << c.sh;
    EXPECT_EQ(out[0], 0xABABABABu);
  }
}

TEST(ColourFormulas, IntegerConversionsRunBottomUpAndCarryAlpha) {
  // Two rows of one pair: white above black, with alpha 10 and 20 on the first pair.
  const uchar yuv[12] = {235, 128, 235, 128, 10, 20, 16, 128, 16, 128, 30, 40};
  uchar bgra[16] = {};
  ASSERT_EQ(QVYUV2RGBTest::YUV2RGB(yuv, bgra, 2, 2, true, true), 0);
  EXPECT_EQ((std::array<int, 4>{bgra[8], bgra[9], bgra[10], bgra[11]}), (std::array<int, 4>{255, 255, 255, 10}));
  EXPECT_EQ((std::array<int, 4>{bgra[0], bgra[1], bgra[2], bgra[3]}), (std::array<int, 4>{0, 0, 0, 30}));
  uchar again[12] = {};
  ASSERT_EQ(QVYUV2RGBTest::RGB2YUV(bgra, again, 2, 2, true, true), 0);
  EXPECT_EQ(std::vector<uchar>(again, again + 12), std::vector<uchar>(yuv, yuv + 12));
  EXPECT_EQ(QVYUV2RGBTest::YUV2RGB(yuv, nullptr, 2, 2, false, false), -1);
  EXPECT_EQ(QVYUV2RGBTest::RGB2YUV(nullptr, again, 2, 2, false, false), -1);
}

TEST(ColourFormulas, BlendingFollowsTheForegroundAlpha) {
  uchar bg[4] = {16, 128, 16, 128};
  const uchar fg[6] = {235, 200, 235, 200, 255, 0};
  ASSERT_EQ(QVYUV2RGBTest::YUVBlending(bg, fg, 2, 1, false, true), 0);
  EXPECT_EQ((std::array<int, 4>{bg[0], bg[1], bg[2], bg[3]}), (std::array<int, 4>{235, 164, 16, 164}));
  // Without alpha the foreground replaces the background, and nothing past it is read.
  uchar bg2[6] = {1, 2, 3, 4, 5, 6};
  const uchar plain[4] = {9, 8, 7, 6};
  ASSERT_EQ(QVYUV2RGBTest::YUVBlending(bg2, plain, 2, 1, true, false), 0);
  EXPECT_EQ(std::vector<uchar>(bg2, bg2 + 6), (std::vector<uchar>{9, 8, 7, 6, 5, 6}));
}

TEST(ColourRotate, QuarterAndHalfTurns) {
  const uchar ab[8] = {'a', 'a', 'a', 'a', 'b', 'b', 'b', 'b'};
  const std::pair<int, std::string> cases[] = {{1, "aaaabbbb"}, {3, "bbbbaaaa"}, {2, "bbbbaaaa"}};
  for (const auto& [state, expected] : cases) {
    uchar out[8] = {};
    const bool turned = state != 2;
    ASSERT_TRUE(MyImageRotateBytes::rotateBitsByState(state, ab, 2, 1, out, turned ? 1 : 2, turned ? 2 : 1));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 8), expected) << state;
  }
  EXPECT_FALSE(MyImageRotateBytes::rotateBitsByState(1, nullptr, 2, 1, nullptr, 1, 2));

  QImage wide(3, 1, QImage::Format_ARGB32);
  wide.setPixel(0, 0, qRgb(255, 0, 0));
  wide.setPixel(1, 0, qRgb(0, 255, 0));
  wide.setPixel(2, 0, qRgb(0, 0, 255));
  const platform::ImageRef image = platform::Image::imageWithCGImage(wide, QSizeF(3, 1));
  const platform::ImageRef quarter = MyImageRotateBytes::rotateImageBitsByState(1, image);
  ASSERT_TRUE(quarter);
  EXPECT_EQ(quarter->representation().size(), QSize(1, 3));
  EXPECT_EQ(quarter->representation().pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(quarter->representation().pixel(0, 2), qRgb(0, 0, 255));
  EXPECT_FALSE(MyImageRotateBytes::rotateImageBitsByState(4, image));
  EXPECT_FALSE(MyImageRotateBytes::rotateImageBitsByState(1, nullptr));
}

}  // namespace
