/*
 * Splits a contiguous 4:2:0 frame into three plane pointers and runs them through the shared-table
 * converters. planes does this for a caller's buffer; convert allocates the buffer first, and the
 * image method wraps the 32-bit result. Rows are tightly packed on both sides.
 */
#include "app/camera/colour/qv_video_convert.h"

#include "app/camera/colour/qv_yuv2rgb_table.h"

namespace {

bool planes(const unsigned char* yuv, unsigned char* out, int width, int height, int bytes) {
  if (yuv == nullptr || out == nullptr || width < 1 || height < 1) return false;
  // A 4 x 2 frame has 8 bytes of Y, so Cb starts at byte 8 and Cr at byte 10.
  const unsigned char* cb = yuv + size_t(width) * height;
  const unsigned char* cr = cb + size_t(width) * height / 4;
  (bytes == 3 ? QVI420ToRGB24WithTable : QVI420ToRGB32WithTable)(out, yuv, cb, cr, width, height, width, width / 2,
                                                                 bytes * width, QVYUV2RGBTable(), 0);
  return true;
}

QByteArray convert(const unsigned char* data, int len, int width, int height, int bytes) {
  if (data == nullptr || len < 1 || width < 1 || height < 1) return {};
  // The bytes may start uninitialized because the converter writes each one: output rows are width
  // * bytes long, with no gaps.
  QByteArray out(qsizetype(width) * height * bytes, Qt::Uninitialized);
  planes(data, reinterpret_cast<unsigned char*>(out.data()), width, height, bytes);
  return out;
}

}  // namespace

bool QVI420ToRGB24(const unsigned char* yuv, unsigned char* rgb, int width, int height) {
  return planes(yuv, rgb, width, height, 3);
}

bool QVI420ToRGB32(const unsigned char* yuv, unsigned char* rgb, int width, int height) {
  return planes(yuv, rgb, width, height, 4);
}

QByteArray QVVideoConvert::ConvertYV12ToRGB24(const unsigned char* data, int len, int width, int height) {
  return convert(data, len, width, height, 3);
}

QByteArray QVVideoConvert::ConvertYV12ToRGB32(const unsigned char* data, int len, int width, int height) {
  return convert(data, len, width, height, 4);
}

platform::ImageRef QVVideoConvert::ConvertYV12ToRGB32Image(const unsigned char* data, int len, int width, int height) {
  const QByteArray words = ConvertYV12ToRGB32(data, len, width, height);
  if (words.isEmpty()) return nullptr;
  // This QImage only borrows the bytes of words, so copy() must give the result its own pixels
  // before words is destroyed.
  QImage image(reinterpret_cast<const uchar*>(words.constData()), width, height, width * 4, QImage::Format_RGB32);
  return platform::Image::imageWithCGImage(image.copy(), QSizeF(width, height));
}
