// The table of bad pages: cuts in header, tag and shape, lengths past the end, short and long
// inflates, a 65535 x 65535 image and sprites too deep; each must give a blank or partial page and
// a log line. Shared by the player's tests and the benchmark of the memory each one takes.
#pragma once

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

// Sprite 2 places the blue shape, then itself at `copies` depths: each level it is drawn at
// draws it `copies` times over, down to the sprite depth bound.
inline QByteArray selfPlacingSprite(int copies) {
  SwfWriter w = writer();
  ShapeBuilder s;
  s.solid(kBlue).rect(0, 0, 2000, 1600);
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
