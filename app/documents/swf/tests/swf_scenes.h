// Pages for the player's tests, written by tests/support/swf: each scene is an SWF of 100 x 80
// pixels (2000 x 1600 twips) with the points whose colour it fixes.
#pragma once

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <vector>

#include "tests/support/swf/swf_writer.h"

namespace swfscenes {

using swftest::Bits;
using swftest::ShapeBuilder;
using swftest::SwfWriter;

struct Probe {
  int x, y;
  QColor colour;
};

struct Scene {
  const char* name;
  QByteArray swf;
  std::vector<Probe> probes;
};

constexpr int kW = 100, kH = 80;
inline const QColor kWhite(255, 255, 255), kRed(255, 0, 0), kBlue(0, 0, 255), kGreen(0, 255, 0);

inline SwfWriter writer() { return SwfWriter(kW, kH); }

// A 4 x 4 picture: left half red, right half blue.
inline QImage halves() {
  QImage image(4, 4, QImage::Format_ARGB32);
  image.fill(kRed);
  QPainter p(&image);
  p.fillRect(2, 0, 2, 4, kBlue);
  return image;
}

// Lossless pixels of the given format (3, 4, 5) for halves(); alpha gives DefineBitsLossless2.
inline QByteArray lossless(int id, int format, bool alpha, int alphaValue = 255) {
  const QImage image = halves();
  Bits b;
  b.u16(id);
  b.u8(format);
  b.u16(image.width());
  b.u16(image.height());
  QByteArray pixels;
  qsizetype rows = 0;  // where the rows start: each is padded to 4 bytes from there
  auto pad = [&]() { while ((pixels.size() - rows) % 4) pixels.append('\0'); };
  if (format == 3) {
    b.u8(1);  // two colours
    for (const QColor& c : {kRed, kBlue}) {
      const int a = alpha ? alphaValue : 255;
      pixels.append(static_cast<char>(c.red() * a / 255)).append(static_cast<char>(c.green() * a / 255))
          .append(static_cast<char>(c.blue() * a / 255));
      if (alpha) pixels.append(static_cast<char>(a));
    }
    rows = pixels.size();
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) pixels.append(static_cast<char>(x < 2 ? 0 : 1));
      pad();
    }
  } else {
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) {
        const QColor c = image.pixelColor(x, y);
        if (format == 4) {
          const int v = ((c.red() >> 3) << 10) | ((c.green() >> 3) << 5) | (c.blue() >> 3);
          pixels.append(static_cast<char>(v >> 8)).append(static_cast<char>(v & 0xFF));
        } else {
          const int a = alpha ? alphaValue : 255;
          pixels.append(static_cast<char>(a)).append(static_cast<char>(c.red() * a / 255))
              .append(static_cast<char>(c.green() * a / 255)).append(static_cast<char>(c.blue() * a / 255));
        }
      }
      pad();
    }
  }
  b.raw(swftest::deflated(pixels));
  return b.bytes();
}

// A whole-stage rectangle filled with bitmap 1 (side x side pixels) stretched over the stage.
inline SwfWriter bitmapPage(int code, const QByteArray& bitmapTag, int side = 4) {
  SwfWriter w = writer();
  w.tag(code, bitmapTag);
  ShapeBuilder s;
  s.bitmap(1, QTransform::fromScale(kW * 20.0 / side, kH * 20.0 / side), 0x43).rect(0, 0, kW * 20, kH * 20);
  w.shape(2, s).place2(1, 2).showFrame().end();
  return w;
}

// A glyph: the square of the em box's lower left quarter.
inline QByteArray squareGlyph(int em) {
  ShapeBuilder g;
  g.move(0, -em / 2, -1, 1).lineTo(em / 2, 0).lineTo(0, em / 2).lineTo(-em / 2, 0).lineTo(0, -em / 2);
  return g.glyph();
}

// DefineText<1|2> of two glyph 0 from font 1, 20 px high, red, at (10, 40) and (50, 40) pixels.
inline QByteArray twoGlyphText(int id, bool text2) {
  Bits b;
  b.u16(id);
  b.rect(0, kW * 20, 0, kH * 20);
  b.matrix(QTransform());
  b.u8(1);  // glyph bits
  b.u8(11);  // advance bits
  b.u8(0x80 | 0x08 | 0x04 | 0x02 | 0x01);
  b.u16(1);
  if (text2) b.rgba(kRed); else b.rgb(kRed);
  b.u16(200);
  b.u16(800);
  b.u16(400);  // height 20 px
  b.u8(2);
  b.ub(0, 1); b.sb(800, 11);
  b.ub(0, 1); b.sb(800, 11);
  b.align();
  b.u8(0);
  return b.bytes();
}

inline QByteArray font1() {
  const QByteArray glyph = squareGlyph(1024);
  Bits b;
  b.u16(1);
  b.u16(2);  // one offset: the table is 2 bytes long
  b.raw(glyph);
  return b.bytes();
}

inline QByteArray font23(bool three) {
  const QByteArray glyph = squareGlyph(three ? 20480 : 1024);
  Bits b;
  b.u16(1);
  b.u8(0);  // narrow offsets and codes
  b.u8(0);
  b.u8(1);
  b.raw("F");
  b.u16(1);
  b.u16(4);                                       // glyph 0 after the offset and code-table offset
  b.u16(4 + static_cast<int>(glyph.size()));      // code table
  b.raw(glyph);
  b.u16('A');
  return b.bytes();
}

// A JPEG split the way DefineBits stores it: tables first (own tag), then the image.
inline std::pair<QByteArray, QByteArray> splitJpeg(const QByteArray& jpeg) {
  const int sof = static_cast<int>(jpeg.indexOf("\xFF\xC0"));
  return {jpeg.left(sof) + "\xFF\xD9", QByteArray("\xFF\xD8") + jpeg.mid(sof)};
}

inline QImage bigHalves() { return halves().scaled(64, 64); }

}  // namespace swfscenes
