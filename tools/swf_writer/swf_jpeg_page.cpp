#include "tools/swf_writer/swf_jpeg_page.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace swf_writer {

namespace {

// SWF's bit fields (most significant bit first) and little-endian integers.
class Bits {
 public:
  void ub(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      if (used_ == 0) bytes_.push_back('\0');
      if ((value >> i) & 1u) bytes_.back() = static_cast<char>(bytes_.back() | (1 << (7 - used_)));
      used_ = (used_ + 1) % 8;
    }
  }
  void sb(int32_t value, int bits) { ub(static_cast<uint32_t>(value) & (bits >= 32 ? ~0u : ((1u << bits) - 1)), bits); }
  void align() { used_ = 0; }
  void u8(uint32_t v) {
    align();
    bytes_.push_back(static_cast<char>(v & 0xFF));
  }
  void u16(uint32_t v) {
    u8(v);
    u8(v >> 8);
  }
  void u32(uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  }
  void raw(const std::string& b) {
    align();
    bytes_ += b;
  }
  // Signed bits needed for every value.
  static int sbits(std::initializer_list<int32_t> values) {
    int bits = 2;
    for (const int32_t v : values) {
      int need = 1;
      while (need < 32 && (v >= (1 << (need - 1)) || v < -(1 << (need - 1)))) ++need;
      bits = std::max(bits, need);
    }
    return bits;
  }
  void rect(int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
    align();
    const int n = sbits({x0, x1, y0, y1});
    ub(static_cast<uint32_t>(n), 5);
    sb(x0, n);
    sb(x1, n);
    sb(y0, n);
    sb(y1, n);
    align();
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
  int used_ = 0;
};

std::string Tag(uint32_t code, const std::string& body) {
  Bits b;
  if (body.size() < 0x3F) {
    b.u16((code << 6) | static_cast<uint32_t>(body.size()));
  } else {
    b.u16((code << 6) | 0x3F);
    b.u32(static_cast<uint32_t>(body.size()));
  }
  b.raw(body);
  return b.bytes();
}

// 16.16 fixed point.
int32_t Fixed(double v) { return static_cast<int32_t>(std::lround(v * 65536.0)); }

}  // namespace

std::string SwfJpegPage(const std::string& jpeg, uint32_t pictureWidth, uint32_t pictureHeight, uint32_t stageWidth,
                        uint32_t stageHeight) {
  const auto w = static_cast<int32_t>(stageWidth * 20);
  const auto h = static_cast<int32_t>(stageHeight * 20);
  constexpr uint32_t kBitmap = 1, kShape = 2;
  // DefineBitsJPEG2: the character ID, then the JPEG stream as it is.
  Bits bitmap;
  bitmap.u16(kBitmap);
  bitmap.raw(jpeg);
  // DefineShape: bounds, one clipped bitmap fill scaled from pixels to twips, no line, and a
  // rectangle filled with it.
  Bits shape;
  shape.u16(kShape);
  shape.rect(0, w, 0, h);
  shape.u8(1);     // one fill style
  shape.u8(0x41);  // clipped bitmap
  shape.u16(kBitmap);
  const int32_t sx = Fixed(pictureWidth ? static_cast<double>(w) / pictureWidth : 1.0);
  const int32_t sy = Fixed(pictureHeight ? static_cast<double>(h) / pictureHeight : 1.0);
  shape.align();
  shape.ub(1, 1);  // has scale
  const int scaleBits = Bits::sbits({sx, sy});
  shape.ub(static_cast<uint32_t>(scaleBits), 5);
  shape.sb(sx, scaleBits);
  shape.sb(sy, scaleBits);
  shape.ub(0, 1);  // no rotation
  shape.ub(0, 5);  // no translation bits
  shape.u8(0);     // no line style
  shape.u8(0x10);  // one fill bit, no line bits
  // Move to the origin choosing fill 1 on the right side, then four straight edges.
  const int moveBits = Bits::sbits({0, 0});
  shape.ub(0, 1);
  shape.ub(0, 1);  // no new styles
  shape.ub(0, 1);  // no line style change
  shape.ub(1, 1);  // fill style 1
  shape.ub(0, 1);  // no fill style 0
  shape.ub(1, 1);  // move
  shape.ub(static_cast<uint32_t>(moveBits), 5);
  shape.sb(0, moveBits);
  shape.sb(0, moveBits);
  shape.ub(1, 1);  // fill style 1 index
  const auto edge = [&shape](int32_t dx, int32_t dy) {
    const int n = Bits::sbits({dx, dy});
    shape.ub(1, 1);  // edge
    shape.ub(1, 1);  // straight
    shape.ub(static_cast<uint32_t>(n - 2), 4);
    if (dx != 0 && dy != 0) {
      shape.ub(1, 1);
      shape.sb(dx, n);
      shape.sb(dy, n);
    } else {
      shape.ub(0, 1);
      shape.ub(dx == 0 ? 1 : 0, 1);  // vertical
      shape.sb(dx != 0 ? dx : dy, n);
    }
  };
  edge(w, 0);
  edge(0, h);
  edge(-w, 0);
  edge(0, -h);
  shape.ub(0, 6);  // end of shape
  shape.align();
  // PlaceObject2: a new character at depth 1, no matrix.
  Bits place;
  place.u8(0x02);
  place.u16(1);
  place.u16(kShape);

  Bits body;
  body.rect(0, w, 0, h);
  body.u16(24 << 8);  // 24 frames a second
  body.u16(1);        // one frame
  body.raw(Tag(9, std::string("\xFF\xFF\xFF", 3)));  // white background
  body.raw(Tag(21, bitmap.bytes()));
  body.raw(Tag(2, shape.bytes()));
  body.raw(Tag(26, place.bytes()));
  body.raw(Tag(1, std::string()));  // ShowFrame
  body.raw(Tag(0, std::string()));  // End
  Bits file;
  file.raw("FWS");
  file.u8(8);
  file.u32(static_cast<uint32_t>(body.bytes().size() + 8));
  file.raw(body.bytes());
  return file.bytes();
}

}  // namespace swf_writer
