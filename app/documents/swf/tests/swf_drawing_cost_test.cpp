// What a page costs to draw is bounded by what the drawing really costs: masks inside masks, a
// mask over thousands of placements and a stroke far wider than the view draw within a small
// heap; nested masks show what all of them cover; a drawing whose raster work would pass the
// frame's is left out, and masks nested too deep hide what they cover, each said once; a stroke
// wider than the view covers it, or with square corners is drawn as wide as it; and a page of
// text denser than any document's draws whole at the views where its glyphs cost the most. What
// these pages cost in time is in bench/doc_page_bench.cpp.
#include <gtest/gtest.h>

#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainterPath>

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/documents/swf/swf_player.h"
#include "app/documents/swf/tests/swf_bad_pages.h"
#include "tests/support/heap_growth.h"

using namespace swfscenes;

namespace {

// The most the heap grew above where it stood while fn ran (-1 where it cannot be seen).
template <typename Fn>
int64_t heapGrowth(Fn fn) {
  const HeapGrowth growth;
  fn();
  return HeapGrowth::Seen() ? growth.Peak() : -1;
}

struct Drawn {
  QImage image;
  QStringList log;
  int64_t heap = 0;
};

Drawn draw(const QByteArray& swf, QSize view = QSize(kW, kH)) {
  Drawn d;
  auto player = CreateSwfPlayer([&](const QString& line) { d.log << line; });
  d.heap = heapGrowth([&] {
    player->OpenFile(swf.constData(), static_cast<uint32_t>(swf.size()), nullptr, 0, 0);
    player->SetViewPort(0, 0, static_cast<float>(view.width()), static_cast<float>(view.height()));
    player->SetBkColor(255, 255, 255);
    player->Draw(nullptr);
  });
  d.image = player->DrawnImage();
  return d;
}

// How much of the red body shows at a pixel (0 to 1), over white.
double redCover(const QImage& image, int x, int y) {
  return (255 - image.pixelColor(x, y).green()) / 255.0;
}

// A glyph's outline in SHAPE records, its cubic curves each as the one quadratic between their
// ends (as a converted font's are).
QByteArray glyphRecords(const QPainterPath& outline) {
  ShapeBuilder g;
  QPoint at;
  for (int i = 0; i < outline.elementCount(); ++i) {
    const QPainterPath::Element& e = outline.elementAt(i);
    const QPoint p(qRound(e.x), qRound(e.y));
    if (e.isMoveTo()) {
      g.move(p.x(), p.y(), -1, i == 0 ? 1 : -1);
    } else if (e.isLineTo()) {
      g.lineTo(p.x() - at.x(), p.y() - at.y());
    } else {
      const QPointF second = outline.elementAt(i + 1), end = outline.elementAt(i + 2);
      const QPointF control = (3 * (QPointF(p) + second) - (QPointF(at) + end)) / 4;
      const QPoint c = control.toPoint(), a = end.toPoint();
      g.curveTo(c.x() - at.x(), c.y() - at.y(), a.x() - c.x(), a.y() - c.y());
      i += 2;
      at = a;
      continue;
    }
    at = p;
  }
  return g.glyph();
}

// An A4 page of `lines` lines of `perLine` glyphs of DejaVu Sans (letters, digits and marks,
// drawn at random) at `points`, as a converted document's: one font, a text record a line.
QByteArray textPage(int lines, int perLine, double points) {
  constexpr int kPageW = 595, kPageH = 842;
  const QString chars = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,;:()-");
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(1024);  // the em square of DefineFont2
  std::vector<QByteArray> glyphs;
  std::vector<double> advances;
  for (const QChar c : chars) {
    QPainterPath outline;
    outline.addText(0, 0, font, QString(c));
    glyphs.push_back(glyphRecords(outline));
    advances.push_back(QFontMetricsF(font).horizontalAdvance(c) / 1024);
  }
  Bits f;  // DefineFont2: narrow offsets from the offset table, then the code table
  f.u16(1);
  f.u8(0);
  f.u8(0);
  f.u8(1);
  f.raw("F");
  f.u16(static_cast<int>(glyphs.size()));
  int offset = 2 * (static_cast<int>(glyphs.size()) + 1);
  for (const QByteArray& g : glyphs) {
    f.u16(offset);
    offset += static_cast<int>(g.size());
  }
  f.u16(offset);
  for (const QByteArray& g : glyphs) f.raw(g);
  for (const QChar c : chars) f.u8(c.toLatin1());
  SwfWriter w(kPageW, kPageH);
  w.tag(48, f.bytes());
  const int height = qRound(points * 20);
  unsigned seed = 7;
  for (int line = 0; line < lines; ++line) {
    Bits b;
    b.u16(100 + line);
    b.rect(0, kPageW * 20, 0, kPageH * 20);
    b.matrix(QTransform::fromTranslate(0, 1440 + line * height * 6 / 5));
    b.u8(7);   // glyph bits
    b.u8(14);  // advance bits
    b.u8(0x80 | 0x08 | 0x04 | 0x01);
    b.u16(1);
    b.rgb(QColor(20, 20, 20));
    b.u16(1000);
    b.u16(height);
    b.u8(perLine);
    for (int g = 0; g < perLine; ++g) {
      seed = seed * 1103515245 + 12345;
      const int index = static_cast<int>((seed >> 16) % glyphs.size());
      b.ub(static_cast<uint32_t>(index), 7);
      b.sb(qRound(advances[index] * height * 1.05), 14);
    }
    b.align();
    b.u8(0);
    w.tag(11, b.bytes()).place2(200 + line, 100 + line);
  }
  w.showFrame().end();
  return w.fws();
}

}  // namespace

TEST(SwfDrawingCostTest, HostilePagesDrawWithinASmallHeap) {
  struct Case {
    const char* name;
    QByteArray swf;
    std::optional<QColor> everywhere;  // what the whole view shows, where fixed
  };
  const Case cases[] = {
      // Intersecting the two outlines took 342 MB and seconds.
      {"a mask of 251 crossing edges inside another", maskInMask(251), std::nullopt},
      {"a mask of 501 crossing edges over 2000 squares", maskOverMany(501, 2000), std::nullopt},
      {"a stroke 65535 twips wide at scale 50", wideStroke(2000, 65535, 50), kGreen},
  };
  constexpr int64_t kBound = 4 << 20;  // the old intersection of outlines took over 25 MB here
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Drawn d = draw(c.swf);
    ASSERT_EQ(d.image.size(), QSize(kW, kH));
    if (HeapGrowth::Seen()) {
      EXPECT_GT(d.heap, kW * kH * 4);  // at least the raster: the hooks count
      EXPECT_LT(d.heap, kBound);
    }
    EXPECT_TRUE(d.log.isEmpty()) << d.log.join('\n').toStdString();
    if (c.everywhere) {
      for (const QPoint p :
           {QPoint(0, 0), QPoint(kW - 1, 0), QPoint(0, kH - 1), QPoint(kW - 1, kH - 1), QPoint(50, 40)}) {
        EXPECT_EQ(d.image.pixelColor(p), *c.everywhere) << p.x() << "," << p.y();
      }
    }
  }
}

TEST(SwfDrawingCostTest, NestedMasksShowWhatAllOfThemCover) {
  // Each pixel of the body shows as much as both masks together let through: the product of what
  // each shows alone. Intersecting the outlines got hundreds of pixels wrong where they cross.
  for (const QSize view : {QSize(kW, kH), QSize(400, 320)}) {
    SCOPED_TRACE(view.width());
    const QImage both = draw(maskInMask(11), view).image;
    const QImage first = draw(maskedByStars(11, {0}), view).image;
    const QImage second = draw(maskedByStars(11, {0.01}), view).image;
    int wrong = 0;
    for (int y = 0; y < view.height(); ++y) {
      for (int x = 0; x < view.width(); ++x) {
        wrong += std::abs(redCover(both, x, y) - redCover(first, x, y) * redCover(second, x, y)) > 2.5 / 255;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(SwfDrawingCostTest, ADrawingPastTheFramesRasterWorkIsLeftOutAndTheRestDrawn) {
  // A star of 401 crossing edges over the stage costs seconds at 640 x 512, first filled and then
  // as a mask; the squares after each still draw.
  SwfWriter w = writer();
  ShapeBuilder star401, square, body;
  star(star401.solid(kRed), 401, 780);
  square.solid(kBlue).rect(0, 0, 200, 200);
  body.solid(kGreen).rect(0, 0, kW * 20, kH * 20);
  w.shape(1, star401).shape(2, square).shape(3, body);
  w.place2(1, 1)
      .place2(2, 2)
      .place2(3, 1, {}, 5)
      .place2(4, 3)
      .place2(6, 2, QTransform::fromTranslate(1800, 0));
  w.showFrame().end();
  const Drawn d = draw(w.fws(), QSize(640, 512));
  EXPECT_EQ(d.log.filter("SwfPlayer: drawings past a frame's raster work of").size(), 1)
      << d.log.join('\n').toStdString();
  EXPECT_EQ(d.image.pixelColor(320, 256), kWhite);  // neither the star nor, in its mask, the body
  EXPECT_EQ(d.image.pixelColor(30, 30), kBlue);
  EXPECT_EQ(d.image.pixelColor(610, 30), kBlue);
}

TEST(SwfDrawingCostTest, MasksNestedPastTheBoundHideWhatTheyCover) {
  const QString line = QStringLiteral("SwfPlayer: masks nested past 16 levels hide what they cover");
  struct Case {
    int masks;
    QColor shown;
    bool said;
  };
  for (const Case& c : {Case{16, kRed, false}, Case{17, kWhite, true}}) {
    SCOPED_TRACE(c.masks);
    SwfWriter w = writer();
    ShapeBuilder all;
    all.solid(kRed).rect(0, 0, kW * 20, kH * 20);
    w.shape(1, all);
    for (int depth = 1; depth <= c.masks; ++depth) w.place2(depth, 1, {}, 100);
    w.place2(99, 1).showFrame().end();
    const Drawn d = draw(w.fws());
    EXPECT_EQ(d.image.pixelColor(50, 40), c.shown);
    EXPECT_EQ(d.log.count(line), c.said ? 1 : 0) << d.log.join('\n').toStdString();
  }
}

TEST(SwfDrawingCostTest, AStrokeWiderThanTheViewCoversItOrIsDrawnAsWideAsIt) {
  // Round ends and joins cover the view; square ones are narrowed to its reach, and say so.
  const QString line = QStringLiteral("SwfPlayer: strokes wider than the view drawn as wide as it");
  for (const bool round : {true, false}) {
    SCOPED_TRACE(round);
    const Drawn d = draw(wideStroke(40, 65535, 1, round));
    EXPECT_EQ(d.log.count(line), round ? 0 : 1) << d.log.join('\n').toStdString();
    EXPECT_EQ(d.image.pixelColor(50, 40), kGreen);
    EXPECT_EQ(d.image.pixelColor(kW - 1, kH - 1), kGreen);
  }
}

TEST(SwfDrawingCostTest, ADensePageOfTextDrawsWhole) {
  // Glyphs cost the most where each becomes tall enough to be blended on the thread pool while
  // the view, and so the frame's bound, is still small: there the raster work of these pages
  // comes to about half the bound (10 points) and three fifths of it (7 points).
  const struct Case {
    const char* name;
    int lines, perLine;
    double points;
    int width;
  } cases[] = {
      {"4,930 glyphs of 10 points", 58, 85, 10, 1920},
      {"9,600 glyphs of 7 points", 80, 120, 7, 2560},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Drawn d = draw(textPage(c.lines, c.perLine, c.points), QSize(c.width, c.width * 842 / 595));
    EXPECT_TRUE(d.log.isEmpty()) << d.log.join('\n').toStdString();
  }
}
