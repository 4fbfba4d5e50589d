/*
 * Decodes integers, bit fields and packed records through one cursor. Whole-byte reads drop the
 * unread bits of a partly used byte, which pos_ has already passed, while bit reads carry on from
 * call to call until such a read or align(). The packed records align at both ends, so byte reads
 * can follow them directly. Nothing here clears failed_, so a caller can read a whole record and
 * check once.
 */
#include "app/documents/swf/swf_reader.h"

#include <algorithm>

namespace swf {

bool ColorTransform::isIdentity() const {
  for (int i = 0; i < 4; ++i) {
    if (mult[i] != 256 || add[i] != 0) return false;
  }
  return true;
}

QColor ColorTransform::apply(const QColor& c) const {
  const int in[4] = {c.red(), c.green(), c.blue(), c.alpha()};
  int out[4];
  for (int i = 0; i < 4; ++i) out[i] = std::clamp(in[i] * mult[i] / 256 + add[i], 0, 255);
  return QColor(out[0], out[1], out[2], out[3]);
}

// The inner add passes through this mult too: an inner add of 100 under mult 128 and add 10 gives
// 100 * 128 / 256 + 10 = 60. The clamp bounds how far the factors grow from one nesting level to
// the next.
ColorTransform ColorTransform::after(const ColorTransform& inner) const {
  ColorTransform t;
  for (int i = 0; i < 4; ++i) {
    t.mult[i] = std::clamp(inner.mult[i] * mult[i] / 256, -65536, 65536);
    t.add[i] = std::clamp(inner.add[i] * mult[i] / 256 + add[i], -65536, 65536);
  }
  return t;
}

uint8_t SwfReader::u8() {
  bit_ = 0;
  if (pos_ >= size_) {
    failed_ = true;
    return 0;
  }
  return data_[pos_++];
}

uint16_t SwfReader::u16() {
  const uint16_t lo = u8();
  return static_cast<uint16_t>(lo | (u8() << 8));
}

uint32_t SwfReader::u32() {
  const uint32_t lo = u16();
  return lo | (static_cast<uint32_t>(u16()) << 16);
}

void SwfReader::skip(std::size_t n) {
  bit_ = 0;
  if (n > left()) {
    failed_ = true;
    pos_ = size_;
    return;
  }
  pos_ += n;
}

QByteArray SwfReader::bytes(std::size_t n) {
  bit_ = 0;
  if (n > left()) {
    failed_ = true;
    pos_ = size_;
    return {};
  }
  QByteArray out(reinterpret_cast<const char*>(data_ + pos_), static_cast<qsizetype>(n));
  pos_ += n;
  return out;
}

QByteArray SwfReader::cString() {
  bit_ = 0;
  const std::size_t start = pos_;
  while (pos_ < size_ && data_[pos_] != 0) ++pos_;
  if (pos_ >= size_) {
    failed_ = true;
    return {};
  }
  QByteArray out(reinterpret_cast<const char*>(data_ + start), static_cast<qsizetype>(pos_ - start));
  ++pos_;
  return out;
}

// Takes the highest bits first, and fetches a byte only when bit_ is 0. From 0xB4 (10110100),
// ub(3) gives 5 and a following ub(2) gives 2. Running out part-way answers 0, not the bits
// gathered so far.
uint32_t SwfReader::ub(int bits) {
  uint32_t value = 0;
  for (int i = 0; i < bits; ++i) {
    if (bit_ == 0) {
      if (pos_ >= size_) {
        failed_ = true;
        return 0;
      }
      current_ = data_[pos_++];
      bit_ = 8;
    }
    --bit_;
    value = (value << 1) | ((current_ >> bit_) & 1u);
  }
  return value;
}

int32_t SwfReader::sb(int bits) {
  if (bits <= 0) return 0;
  const uint32_t raw = ub(bits);
  if (bits >= 32) return static_cast<int32_t>(raw);
  const uint32_t sign = 1u << (bits - 1);
  // Extends the sign: for 5 bits sign is 16, so raw 31 becomes 15 - 16 = -1 and raw 15 becomes 31
  // - 16 = 15.
  return static_cast<int32_t>((raw ^ sign) - sign);
}

QRectF SwfReader::rect() {
  align();
  const int bits = static_cast<int>(ub(5));
  // Declarators are evaluated left to right, which keeps the file's field order; arguments of one
  // call would not.
  const double xMin = sb(bits), xMax = sb(bits), yMin = sb(bits), yMax = sb(bits);
  align();
  return QRectF(QPointF(xMin, yMin), QPointF(xMax, yMax));
}

QTransform SwfReader::matrix() {
  align();
  double sx = 1, sy = 1, r0 = 0, r1 = 0;
  if (ub(1)) {
    const int bits = static_cast<int>(ub(5));
    sx = fb(bits);
    sy = fb(bits);
  }
  if (ub(1)) {
    const int bits = static_cast<int>(ub(5));
    r0 = fb(bits);
    r1 = fb(bits);
  }
  const int bits = static_cast<int>(ub(5));
  const double tx = sb(bits), ty = sb(bits);
  align();
  return QTransform(sx, r0, r1, sy, tx, ty);
}

ColorTransform SwfReader::cxform(bool withAlpha) {
  align();
  ColorTransform t;
  const bool hasAdd = ub(1) != 0, hasMult = ub(1) != 0;
  const int bits = static_cast<int>(ub(4));
  const int channels = withAlpha ? 4 : 3;
  if (hasMult) {
    for (int i = 0; i < channels; ++i) t.mult[i] = sb(bits);
  }
  if (hasAdd) {
    for (int i = 0; i < channels; ++i) t.add[i] = sb(bits);
  }
  align();
  return t;
}

QColor SwfReader::rgb() {
  const int r = u8(), g = u8(), b = u8();
  return QColor(r, g, b);
}

QColor SwfReader::rgba() {
  const int r = u8(), g = u8(), b = u8(), a = u8();
  return QColor(r, g, b, a);
}

}  // namespace swf
