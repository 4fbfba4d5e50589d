// The table of bad pages: cuts in header, tag and shape, lengths past the end, short and long
// inflates, a 65535 x 65535 image and sprites too deep; each must give a blank or partial page and
// a log line. Then pages of a few kilobytes that cost the raster engine far more than their size:
// crossing stars as fills and masks, and very wide strokes. Shared by the player's tests, the
// benchmarks of the time and memory each one takes, and the fuzz seeds.
#pragma once

#include <cmath>
#include <optional>
#include <vector>

#include "app/documents/swf/tests/swf_scenes.h"

namespace swfscenes {


inline QByteArray validRect() {
  SwfWriter w = writer();
  ShapeBuilder s;
  s.solid(kRed).rect(0, 0, 1000, 1600).rect(1000, 0, 1000, 1600);
  w.shape(1, s).place2(1, 1).showFrame().end();
  return w.fws();
}

// The body with a tag header claiming more bytes than follow.
inline QByteArray tagPastEnd() {
  SwfWriter w = writer();
  ShapeBuilder s;
  s.solid(kRed).rect(0, 0, 1000, 1600);
  w.shape(1, s).place2(1, 1).showFrame();
  Bits b;
  b.u16((2 << 6) | 0x3F);
  b.u32(100000);
  b.raw("abc");
  return SwfWriter::container("FWS", w.body() + b.bytes(), false);
}

// A shape tag whose records stop in the middle, its length telling the truth.
inline QByteArray shapeCut() {
  ShapeBuilder s;
  s.solid(kRed).rect(0, 0, 1000, 1600).rect(1000, 0, 1000, 800);
  Bits b;
  b.u16(1);
  b.rect(0, 2000, 0, 1600);
  QByteArray styles = s.withStyles();
  b.raw(styles.left(styles.size() - 4));
  SwfWriter w = writer();
  w.tag(32, b.bytes()).place2(1, 1).showFrame().end();
  return w.fws();
}

inline QByteArray hugeLossless() {
  Bits b;
  b.u16(1);
  b.u8(5);
  b.u16(65535);
  b.u16(65535);
  b.raw(swftest::deflated(QByteArray(1024, '\0')));
  return bitmapPage(20, b.bytes()).fws();
}

inline QByteArray shortLossless() {
  QByteArray tag = lossless(1, 5, false);
  tag.chop(10);
  return bitmapPage(20, tag).fws();
}

inline QByteArray nestedSprites(int levels) {
  SwfWriter w = writer();
  ShapeBuilder s;
  s.solid(kBlue).rect(0, 0, 2000, 1600);
  w.shape(1, s);
  for (int level = 0; level < levels; ++level) {
    SwfWriter inner = writer();
    inner.place2(1, level + 1).showFrame().end();
    Bits b;
    b.u16(level + 2);
    b.u16(1);
    b.raw(inner.tags());
    w.tag(39, b.bytes());
  }
  w.place2(1, levels + 1).showFrame().end();
  return w.fws();
}

// Sprite 2 places the shape, then itself at `copies` depths: each level it is drawn at draws it
// `copies` times over, down to the sprite depth bound.
inline QByteArray selfPlacingSprite(int copies, const ShapeBuilder& s) {
  SwfWriter w = writer();
  w.shape(1, s);
  SwfWriter inner = writer();
  inner.place2(1, 1);
  for (int depth = 2; depth < copies + 2; ++depth) inner.place2(depth, 2);
  inner.showFrame().end();
  Bits b;
  b.u16(2);
  b.u16(1);
  b.raw(inner.tags());
  w.tag(39, b.bytes());
  w.place2(1, 2).showFrame().end();
  return w.fws();
}

// ... with a blue stage for the shape.
inline QByteArray selfPlacingSprite(int copies) {
  ShapeBuilder s;
  s.solid(kBlue).rect(0, 0, 2000, 1600);
  return selfPlacingSprite(copies, s);
}

// A star of `edges` edges (odd) round the stage's centre: each edge crosses nearly every other,
// so the shape holds some edges² / 2 crossings.
inline ShapeBuilder& star(ShapeBuilder& s, int edges, int radius, double turn = 0) {
  const int step = edges / 2;
  auto at = [&](int i) {
    const double a = turn + 2 * M_PI * (i * step % edges) / edges;
    return QPoint(kW * 10 + static_cast<int>(std::lround(radius * std::cos(a))),
                  kH * 10 + static_cast<int>(std::lround(radius * std::sin(a))));
  };
  QPoint pen = at(0);
  s.move(pen.x(), pen.y(), -1, 1);
  for (int i = 1; i <= edges; ++i) {
    const QPoint next = at(i);
    s.lineTo(next.x() - pen.x(), next.y() - pen.y());
    pen = next;
  }
  return s;
}

// Crossing stars over a whole-stage rectangle, each turned by its angle and a mask inside the
// one before.
inline QByteArray maskedByStars(int edges, const std::vector<double>& turns) {
  SwfWriter w = writer();
  ShapeBuilder body;
  body.solid(kRed).rect(0, 0, kW * 20, kH * 20);
  w.shape(1, body);
  for (std::size_t i = 0; i < turns.size(); ++i) {
    ShapeBuilder mask;
    star(mask.solid(kBlue), edges, 780, turns[i]);
    w.shape(static_cast<int>(i) + 2, mask).place2(static_cast<int>(i) + 1, static_cast<int>(i) + 2, {}, 100);
  }
  w.place2(99, 1).showFrame().end();
  return w.fws();
}

inline QByteArray maskInMask(int edges) { return maskedByStars(edges, {0, 0.01}); }

// One crossing star filled.
inline QByteArray crossingStar(int edges) {
  SwfWriter w = writer();
  ShapeBuilder s;
  star(s.solid(kRed), edges, 780);
  w.shape(1, s).place2(1, 1).showFrame().end();
  return w.fws();
}

// One crossing star masking `placements` small squares.
inline QByteArray maskOverMany(int edges, int placements) {
  SwfWriter w = writer();
  ShapeBuilder mask, square;
  star(mask.solid(kBlue), edges, 780);
  square.solid(kRed).rect(0, 0, 40, 40);
  w.shape(1, mask).shape(2, square).place2(1, 1, {}, placements + 1);
  for (int i = 0; i < placements; ++i)
    w.place2(i + 2, 2, QTransform::fromTranslate((i * 40) % (kW * 20), (i * 40) / (kW * 20) * 40));
  w.showFrame().end();
  return w.fws();
}

// A zigzag of `edges` short edges from (10, 10) pixels stroked `width` twips wide, placed at
// `scale`; square ends and mitred corners (DefineShape4) where not round.
inline QByteArray wideStroke(int edges, int width, double scale, bool round = true) {
  SwfWriter w = writer();
  ShapeBuilder s(round ? 3 : 4);
  s.line(width, kGreen, round ? 0 : 2, round ? 0 : 2).move(0, 0, -1, -1, 1);
  for (int i = 0; i < edges; ++i) s.lineTo(3, i % 2 ? 3 : -3);
  w.shape(1, s, round ? 3 : 4).place2(1, 1, QTransform(scale, 0, 0, scale, 200, 200)).showFrame().end();
  return w.fws();
}

struct Bad {
  const char* name;
  QByteArray swf;
  bool opens;
  const char* logLine;
  std::optional<QColor> atCentre;  // what the page shows at (25, 40), where fixed
};

inline std::vector<Bad> badPages() {
  const QByteArray good = validRect();
  QByteArray cws;
  {
    SwfWriter w = writer();
    ShapeBuilder s;
    s.solid(kRed).rect(0, 0, 2000, 1600);
    w.shape(1, s).place2(1, 1).showFrame().end();
    cws = w.cws();
  }
  QByteArray longInflate = cws;
  longInflate[4] = 30;  // declares fewer bytes than inflate to: the rest is not read
  QByteArray lengthBeyond = good;
  lengthBeyond[5] = 0x7F;  // declares more bytes than the page has
  return {
      {"too short", "FWS\x0a", false, "too short", kWhite},
      {"not SWF", QByteArray("GIF89a") + QByteArray(40, 'x'), false, "not SWF", kWhite},
      {"LZMA container", QByteArray("ZWS\x0d") + QByteArray(40, '\0'), false, "ZWS", kWhite},
      {"header cut", SwfWriter::container("FWS", QByteArray("\x78", 1), false), false, "cut short", kWhite},
      {"length past 64 MiB", lengthBeyond.left(4) + QByteArray("\xFF\xFF\xFF\x7F", 4) + lengthBeyond.mid(8), false,
       "declares", kWhite},
      {"tag past the end", tagPastEnd(), true, "runs past the end", kRed},
      {"shape cut", shapeCut(), true, "cut short", kRed},
      {"short inflate", cws.left(cws.size() - 12), true, "ends early", std::nullopt},
      {"long inflate", longInflate, true, "", kWhite},
      {"image of 65535 x 65535", hugeLossless(), true, "pixel bound", kWhite},
      {"lossless pixels cut", shortLossless(), true, "cut short", kWhite},
      {"sprites 12 deep", nestedSprites(12), true, "nested past 8", kWhite},
      {"sprites 8 deep", nestedSprites(7), true, "", kBlue},
  };
}

}  // namespace swfscenes
