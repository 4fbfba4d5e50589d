// SwfReader: the SWF file format's little-endian integers, bit fields and records (rectangles,
// matrices, colour transforms) over a byte range it does not own. Reading past the end never
// touches memory outside the range: it answers zeros and sets failed(), which the parsers check
// after each record. One thread at a time.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtGui/QTransform>

#include <cstddef>
#include <cstdint>

namespace swf {

// A colour transform: each channel c becomes c * mult / 256 + add, clamped to 0..255.
struct ColorTransform {
  int mult[4] = {256, 256, 256, 256};  // r, g, b, a
  int add[4] = {0, 0, 0, 0};
  bool isIdentity() const;
  QColor apply(const QColor& c) const;
  // This transform applied after inner.
  ColorTransform after(const ColorTransform& inner) const;
};

class SwfReader {
 public:
  SwfReader(const char* data, std::size_t size) : data_(reinterpret_cast<const uint8_t*>(data)), size_(size) {}

  std::size_t pos() const { return pos_; }
  std::size_t size() const { return size_; }
  std::size_t left() const { return pos_ < size_ ? size_ - pos_ : 0; }
  bool failed() const { return failed_; }
  const char* here() const { return reinterpret_cast<const char*>(data_ + pos_); }

  uint8_t u8();
  uint16_t u16();
  uint32_t u32();
  int16_t s16() { return static_cast<int16_t>(u16()); }
  // Skips n bytes (fails when fewer are left).
  void skip(std::size_t n);
  // n bytes as a copy (empty and failed when fewer are left).
  QByteArray bytes(std::size_t n);
  // A NUL-terminated string (UTF-8 in files of version 6 on).
  QByteArray cString();

  uint32_t ub(int bits);
  int32_t sb(int bits);
  // 16.16 fixed point of the given width.
  double fb(int bits) { return sb(bits) / 65536.0; }
  void align() { bit_ = 0; }

  QRectF rect();  // twips
  QTransform matrix();
  ColorTransform cxform(bool withAlpha);
  QColor rgb();
  QColor rgba();

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  int bit_ = 0;  // bits of data_[pos_ - 1] still unread when non-zero
  uint8_t current_ = 0;
  bool failed_ = false;
};

}  // namespace swf
