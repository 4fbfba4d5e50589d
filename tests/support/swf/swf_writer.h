// A small SWF writer for tests, from the public file format description: bit fields, records,
// shapes, bitmaps, fonts, texts, placements, sprites, and "FWS" or "CWS" containers. It writes
// only what the tests need and checks nothing; lengths are right unless a test cuts them on
// purpose. Header-only; one thread.
#pragma once

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QRect>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QTransform>

#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace swftest {

// Builds SWF data in memory in three layers: Bits packs fields into bytes, ShapeBuilder keeps
// styles and pen steps and encodes them on request, and SwfWriter frames bodies as tags and puts a
// header and container around them. Bit fields run from the highest bit down, while whole bytes
// and multi-byte numbers start on a byte boundary, low byte first. Tags appear in call order, and
// the caller adds showFrame() and end() itself. Values too large for their field lose their high
// bits silently, so tests must stay within the ranges.
class Bits {
 public:
  // Writes the low bits of value, highest first; a byte is appended only when a bit needs it. On a
  // fresh byte ub(5, 3) gives 101 and five zeros, 0xA0.
  void ub(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      if (used_ == 0) bytes_.append('\0');
      if ((value >> i) & 1u) bytes_[bytes_.size() - 1] = static_cast<char>(bytes_.back() | (1 << (7 - used_)));
      used_ = (used_ + 1) % 8;
    }
  }
  // Two's complement cut to the width: sb(-3, 4) writes 1101. Width 32 is split off because
  // shifting a 32-bit one by 32 is undefined.
  void sb(int32_t value, int bits) { ub(static_cast<uint32_t>(value) & (bits >= 32 ? ~0u : ((1u << bits) - 1)), bits); }
  // The rest of the last byte is already zero, so forgetting the position is enough; a second call
  // changes nothing.
  void align() { used_ = 0; }
  void u8(int v) { align(); bytes_.append(static_cast<char>(v & 0xFF)); }
  void u16(int v) { u8(v); u8(v >> 8); }
  void u32(uint32_t v) { u16(static_cast<int>(v & 0xFFFF)); u16(static_cast<int>(v >> 16)); }
  void raw(const QByteArray& b) { align(); bytes_.append(b); }
  void rgb(const QColor& c) { u8(c.red()); u8(c.green()); u8(c.blue()); }
  void rgba(const QColor& c) { rgb(c); u8(c.alpha()); }
  const QByteArray& bytes() const { return bytes_; }

  // Bits for a signed value (at least 2, so 0 and -1 fit).
  static int sbits(std::initializer_list<int32_t> values) {
    // Finds the width that holds every value with its sign: 320 needs 10 bits, -256 needs 9. The
    // search ends at 32, so the shift never passes 30.
    int bits = 1;
    for (int32_t v : values) {
      int need = 1;
      while (need < 32 && (v >= (1 << (need - 1)) || v < -(1 << (need - 1)))) ++need;
      bits = std::max(bits, need);
    }
    return std::max(bits, 2);
  }
  static int ubits(uint32_t v) {
    // Zero needs no bits, so an empty style list gets index fields of width 0; 3 needs 2 bits and
    // 4 needs 3.
    int bits = 0;
    while (bits < 32 && (v >> bits) != 0) ++bits;
    return bits;
  }

  void rect(int x0, int x1, int y0, int y1) {
    align();
    // One width serves all four edges, given as x pair, then y pair. A 16 x 8 pixel stage has 320
    // and 160 twips, so n is 10 and the record takes 45 bits, padded to 6 bytes.
    const int n = sbits({x0, x1, y0, y1});
    ub(static_cast<uint32_t>(n), 5);
    sb(x0, n); sb(x1, n); sb(y0, n); sb(y1, n);
    align();
  }
  void matrix(const QTransform& m) {
    align();
    const bool scale = m.m11() != 1 || m.m22() != 1, rotate = m.m12() != 0 || m.m21() != 0;
    ub(scale, 1);
    if (scale) {
      // 16.16 fixed point: a scale of 20 becomes 1310720 and needs 22 bits. The width field has 5
      // bits, so n must not exceed 31.
      const int32_t a = fixed(m.m11()), d = fixed(m.m22());
      const int n = sbits({a, d});
      ub(static_cast<uint32_t>(n), 5); sb(a, n); sb(d, n);
    }
    ub(rotate, 1);
    if (rotate) {
      // Qt's m12 carries x into y, the term SWF stores first; swapping the two would turn
      // rotations the other way.
      const int32_t b = fixed(m.m12()), c = fixed(m.m21());
      const int n = sbits({b, c});
      ub(static_cast<uint32_t>(n), 5); sb(b, n); sb(c, n);
    }
    const int32_t tx = static_cast<int32_t>(std::lround(m.dx())), ty = static_cast<int32_t>(std::lround(m.dy()));
    // The translation has no presence flag, so width 0 stands for none: an identity matrix is 7
    // zero bits, one byte after padding.
    const int n = (tx == 0 && ty == 0) ? 0 : sbits({tx, ty});
    ub(static_cast<uint32_t>(n), 5); sb(tx, n); sb(ty, n);
    align();
  }
  static int32_t fixed(double v) { return static_cast<int32_t>(std::lround(v * 65536)); }

 private:
  QByteArray bytes_;
  // Bits taken in the last byte, 0 to 7; at 0 the next bit opens a new byte.
  int used_ = 0;
};

// Shape records over the fill and line styles given first (indices from 1).
class ShapeBuilder {
 public:
  // The version decides the colour and line style layout, so it must agree with the one passed to
  // SwfWriter::shape().
  explicit ShapeBuilder(int version = 3) : version_(version) {}
  ShapeBuilder& solid(const QColor& c) {
    Bits b;
    b.u8(0x00);
    colour(b, c);
    // Solid, gradient and bitmap fills share one list, so call order alone gives the index that
    // move() takes.
    fills_.push_back(b.bytes());
    return *this;
  }
  // type 0x10 linear, 0x12 radial; stops as (ratio 0-255, colour).
  ShapeBuilder& gradient(int type, const QTransform& m, const std::vector<std::pair<int, QColor>>& stops,
                         int focal256 = 0) {
    Bits b;
    b.u8(type);
    b.matrix(m);
    // Spread and interpolation modes stay 0; the count has 4 bits, so at most 15 stops fit.
    b.ub(0, 2); b.ub(0, 2); b.ub(static_cast<uint32_t>(stops.size()), 4);
    for (const auto& [ratio, c] : stops) { b.u8(ratio); colour(b, c); }
    // Only the focal type carries this field, in 8.8 fixed point: 128 is 0.5.
    if (type == 0x13) b.u16(focal256);
    fills_.push_back(b.bytes());
    return *this;
  }
  ShapeBuilder& bitmap(int id, const QTransform& m, int type = 0x41) {
    Bits b;
    b.u8(type); b.u16(id); b.matrix(m);
    fills_.push_back(b.bytes());
    return *this;
  }
  // cap and join as DefineShape4 codes them (0 round, 1 none or bevel, 2 square or miter).
  ShapeBuilder& line(int widthTwips, const QColor& c, int cap = 0, int join = 0) {
    Bits b;
    b.u16(widthTwips);
    if (version_ == 4) {
      // The flags fill exactly 16 bits, with the same cap at the start and the end of the line.
      b.ub(static_cast<uint32_t>(cap), 2); b.ub(static_cast<uint32_t>(join), 2); b.ub(0, 1); b.ub(0, 3); b.ub(0, 5);
      b.ub(0, 1); b.ub(static_cast<uint32_t>(cap), 2);
      if (join == 2) b.u16(3 << 8);  // miter limit 3
      b.rgba(c);
    } else {
      colour(b, c);
    }
    lines_.push_back(b.bytes());
    return *this;
  }

  // Records: a style change with an absolute move, then edges relative to the pen.
  ShapeBuilder& move(int x, int y, int fill0 = -1, int fill1 = -1, int line = -1) {
    // -1 leaves a style as it was and writes no index; 0 selects no style.
    Step s; s.kind = Step::change; s.x = x; s.y = y; s.fill0 = fill0; s.fill1 = fill1; s.line = line;
    steps_.push_back(s);
    return *this;
  }
  ShapeBuilder& lineTo(int dx, int dy) { Step s; s.kind = Step::straight; s.x = dx; s.y = dy; steps_.push_back(s); return *this; }
  // The control point is relative to the pen and the anchor to the control point: curveTo(10, 0,
  // 0, 10) ends at (10, 10) from the pen.
  ShapeBuilder& curveTo(int cx, int cy, int ax, int ay) {
    Step s; s.kind = Step::curve; s.x = cx; s.y = cy; s.ax = ax; s.ay = ay; steps_.push_back(s);
    return *this;
  }
  ShapeBuilder& rect(int x, int y, int w, int h, int fill1 = 1, int line = 0) {
    // The edges run clockwise on screen, which puts the inside on their right, the side fill1
    // paints.
    move(x, y, -1, fill1, line);
    return lineTo(w, 0).lineTo(0, h).lineTo(-w, 0).lineTo(0, -h);
  }

  // SHAPEWITHSTYLE (styles, then records) or, for glyphs, SHAPE (records only).
  QByteArray withStyles() const {
    Bits b;
    count(b, fills_.size());
    for (const auto& f : fills_) b.raw(f);
    count(b, lines_.size());
    for (const auto& l : lines_) b.raw(l);
    records(b, Bits::ubits(static_cast<uint32_t>(fills_.size())), Bits::ubits(static_cast<uint32_t>(lines_.size())));
    return b.bytes();
  }
  QByteArray glyph() const {
    Bits b;
    // One fill bit and no line bits: a glyph can use fill 0 or 1 only.
    records(b, 1, 0);
    return b.bytes();
  }

 private:
  struct Step {
    enum Kind { change, straight, curve } kind = change;
    int x = 0, y = 0, ax = 0, ay = 0, fill0 = -1, fill1 = -1, line = -1;
  };
  void colour(Bits& b, const QColor& c) const { if (version_ >= 3) b.rgba(c); else b.rgb(c); }
  void count(Bits& b, std::size_t n) const {
    // 0xFF announces a 16-bit count: 300 is written as FF 2C 01.
    if (n >= 0xFF) { b.u8(0xFF); b.u16(static_cast<int>(n)); } else b.u8(static_cast<int>(n));
  }
  void records(Bits& b, int fillBits, int lineBits) const {
    b.align();
    b.ub(static_cast<uint32_t>(fillBits), 4);
    b.ub(static_cast<uint32_t>(lineBits), 4);
    for (const Step& s : steps_) {
      if (s.kind == Step::change) {
        b.ub(0, 1);
        b.ub(0, 1);
        // Flags go line, fill1, fill0, move, but their values follow in the reverse order. The
        // move flag is always set, which also keeps this record from reading as the six zero bits
        // that end a shape.
        b.ub(s.line >= 0, 1); b.ub(s.fill1 >= 0, 1); b.ub(s.fill0 >= 0, 1); b.ub(1, 1);
        const int n = Bits::sbits({s.x, s.y});
        b.ub(static_cast<uint32_t>(n), 5); b.sb(s.x, n); b.sb(s.y, n);
        if (s.fill0 >= 0) b.ub(static_cast<uint32_t>(s.fill0), fillBits);
        if (s.fill1 >= 0) b.ub(static_cast<uint32_t>(s.fill1), fillBits);
        if (s.line >= 0) b.ub(static_cast<uint32_t>(s.line), lineBits);
      } else if (s.kind == Step::straight) {
        const int n = Bits::sbits({s.x, s.y});
        // The width is stored less 2 in 4 bits, which is why sbits() never returns less than 2 and
        // why deltas must lie within -65536 to 65535.
        b.ub(1, 1); b.ub(1, 1); b.ub(static_cast<uint32_t>(n - 2), 4); b.ub(1, 1);
        b.sb(s.x, n); b.sb(s.y, n);
      } else {
        const int n = Bits::sbits({s.x, s.y, s.ax, s.ay});
        b.ub(1, 1); b.ub(0, 1); b.ub(static_cast<uint32_t>(n - 2), 4);
        b.sb(s.x, n); b.sb(s.y, n); b.sb(s.ax, n); b.sb(s.ay, n);
      }
    }
    b.ub(0, 6);  // end of shape
    b.align();
  }
  int version_;
  std::vector<QByteArray> fills_, lines_;
  std::vector<Step> steps_;
};

inline QByteArray deflated(const QByteArray& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  QByteArray out(static_cast<qsizetype>(size), '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.constData()),
           static_cast<uLong>(data.size()));
  // compress() replaces the worst-case size with the real length; the unused tail is cut off here.
  out.resize(static_cast<qsizetype>(size));
  return out;
}

inline QByteArray encoded(const QImage& image, const char* format, int quality = 95) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format, quality);
  return out;
}

// A movie: tags in order, then the container around them.
class SwfWriter {
 public:
  // Stage in pixels (twips = 20 x).
  SwfWriter(int width, int height) : width_(width), height_(height) {}

  SwfWriter& tag(int code, const QByteArray& body, bool longForm = false) {
    Bits b;
    // Code and length share 16 bits, and length 63 means that a 32-bit length follows, so 62 bytes
    // is the longest short body. longForm forces the second layout on a short body.
    if (body.size() < 0x3F && !longForm) {
      b.u16((code << 6) | static_cast<int>(body.size()));
    } else {
      b.u16((code << 6) | 0x3F);
      b.u32(static_cast<uint32_t>(body.size()));
    }
    b.raw(body);
    tags_.append(b.bytes());
    return *this;
  }
  SwfWriter& background(const QColor& c) { Bits b; b.rgb(c); return tag(9, b.bytes()); }
  SwfWriter& showFrame() { return tag(1, {}); }
  SwfWriter& label(const QByteArray& name) { return tag(43, name + '\0'); }

  // DefineShape<version> with bounds of the stage.
  SwfWriter& shape(int id, const ShapeBuilder& s, int version = 3) {
    Bits b;
    b.u16(id);
    b.rect(0, width_ * 20, 0, height_ * 20);
    // DefineShape4 adds the bounds without strokes, here the same stage, and a flags byte.
    if (version == 4) { b.rect(0, width_ * 20, 0, height_ * 20); b.u8(0); }
    b.raw(s.withStyles());
    // Tag codes indexed by version, which must be 1 to 4.
    static const int codes[] = {0, 2, 22, 32, 83};
    return tag(codes[version], b.bytes());
  }
  SwfWriter& place2(int depth, int id, const QTransform& m = {}, int clipDepth = 0) {
    Bits b;
    // Flags for a character, a matrix and, when clipDepth is not 0, a clip depth; the fields must
    // follow in this order.
    b.u8(0x02 | 0x04 | (clipDepth ? 0x40 : 0));
    b.u16(depth); b.u16(id); b.matrix(m);
    if (clipDepth) b.u16(clipDepth);
    return tag(26, b.bytes());
  }
  SwfWriter& moveTo(int depth, const QTransform& m) {
    Bits b;
    // Move without a character flag: what already stands at this depth stays and gets the new
    // matrix.
    b.u8(0x01 | 0x04); b.u16(depth); b.matrix(m);
    return tag(26, b.bytes());
  }
  // PlaceObject2 with a colour transform with alpha (mult terms 8.8).
  SwfWriter& placeTinted(int depth, int id, int r, int g, int bl, int a) {
    Bits b;
    b.u8(0x02 | 0x08); b.u16(depth); b.u16(id);
    b.align();
    // 256 is a factor of 1, so 128 halves a channel. The width has 4 bits, which keeps terms
    // within -16384 to 16383.
    const int n = Bits::sbits({r, g, bl, a});
    b.ub(0, 1); b.ub(1, 1); b.ub(static_cast<uint32_t>(n), 4);
    b.sb(r, n); b.sb(g, n); b.sb(bl, n); b.sb(a, n);
    b.align();
    return tag(26, b.bytes());
  }
  SwfWriter& remove2(int depth) { Bits b; b.u16(depth); return tag(28, b.bytes()); }
  SwfWriter& end() { return tag(0, {}); }

  QByteArray body() const {
    Bits b;
    b.rect(0, width_ * 20, 0, height_ * 20);
    // 24 frames per second in 8.8 fixed point, stored as 00 18.
    b.u16(24 << 8);
    b.u16(1);
    b.raw(tags_);
    return b.bytes();
  }
  QByteArray fws() const { return container("FWS", body(), false); }
  QByteArray cws() const { return container("CWS", body(), true); }
  QByteArray tags() const { return tags_; }

  static QByteArray container(const char* signature, const QByteArray& body, bool compress) {
    Bits b;
    b.raw(QByteArray(signature, 3));
    b.u8(10);
    // The length counts the uncompressed file with its 8 header bytes, in CWS as well; compression
    // covers only what follows them.
    b.u32(static_cast<uint32_t>(body.size() + 8));
    b.raw(compress ? deflated(body) : body);
    return b.bytes();
  }

 private:
  int width_, height_;
  QByteArray tags_;
};

}  // namespace swftest
