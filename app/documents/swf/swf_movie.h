// The parsed form of one SWF page: its stage, frames (display-list changes) and the characters
// they place. Made once by parseSwfMovie (swf_parser.h) and then only read, so one parse can
// serve every reopen of the same bytes. Immutable after parsing; any thread may read it.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QBrush>
#include <QtGui/QColor>
#include <QtGui/QGradient>
#include <QtGui/QImage>
#include <QtGui/QPainterPath>
#include <QtGui/QTransform>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "app/documents/swf/swf_reader.h"

namespace swf {

// What the bounds allow on one page; what passes one is dropped with a log line.
struct SwfLimits {
  std::size_t maxFileBytes = 64u << 20;
  int64_t maxBitmapPixels = 64ll << 20;
  int maxCharacters = 65535;
  int64_t maxEdges = 1000000;
  int maxSpriteDepth = 8;
  // Placements and path elements one frame may draw: drawnPerHeld times what the page holds,
  // within the two bounds. A sprite placed many times over inside itself multiplies the page by
  // its count at every level (a page of 139 bytes asked for two million shapes), while text
  // draws each glyph's path as often as the glyph stands.
  int drawnPerHeld = 64;
  int64_t minDrawnPerFrame = 65536;
  int64_t maxDrawnPerFrame = 1000000;
  // The raster engine's work one frame may take, in units of swf_raster_cost.h: a base of about
  // a fifth of a second here and as much again for every five million pixels of the view, which
  // an ordinary page of text needs at large views. A few crossing edges, a wide stroke or a mask
  // can cost more than thousands of glyphs; what would pass the bound is not drawn.
  int64_t rasterWorkPerFrame = 40000000;
  int rasterWorkPerPixel = 8;
  // Masks in force at once, over all sprite levels; what a mask past them covers is not drawn.
  int maxMaskDepth = 16;
};

struct FillStyle {
  enum class Kind { solid, linear, radial, focal, bitmap };
  Kind kind = Kind::solid;
  QColor color;
  QTransform matrix;  // gradient square or bitmap pixels into shape space
  QGradientStops stops;
  QGradient::Spread spread = QGradient::PadSpread;
  double focalPoint = 0;
  uint16_t bitmapID = 0;
  bool repeat = true;
  bool smooth = true;
};

struct LineStyle {
  double width = 20;  // twips
  QColor color;
  bool hasFill = false;
  FillStyle fill;
  Qt::PenCapStyle cap = Qt::RoundCap;
  Qt::PenJoinStyle join = Qt::RoundJoin;
  double miterLimit = 3;
};

// One filled or stroked path of a shape, in drawing order.
struct ShapeItem {
  QPainterPath path;  // odd-even, shape space (twips)
  bool stroke = false;
  FillStyle fill;
  LineStyle line;
};

struct Shape {
  QRectF bounds;
  std::vector<ShapeItem> items;
};

struct Bitmap {
  QImage image;
};

struct Font {
  std::vector<QPainterPath> glyphs;
  double emSquare = 1024;  // glyph units per text height
};

struct Glyph {
  uint16_t fontID = 0;
  uint32_t index = 0;
  double height = 0;  // twips
  QPointF origin;     // text space
  QColor color;
};

struct Text {
  QTransform matrix;
  std::vector<Glyph> glyphs;
};

// One change of the display list.
struct PlaceOp {
  enum class Kind { place, remove };
  Kind kind = Kind::place;
  int depth = 0;
  bool move = false;  // change what sits at the depth instead of replacing it
  std::optional<uint16_t> characterID;
  std::optional<QTransform> matrix;
  std::optional<ColorTransform> cxform;
  std::optional<int> clipDepth;
};

struct Placement {
  uint16_t characterID = 0;
  QTransform matrix;
  ColorTransform cxform;
  int clipDepth = 0;  // 0: not a mask
};

using DisplayList = std::map<int, Placement>;
void applyOps(DisplayList& list, const std::vector<PlaceOp>& ops);

// A sprite is drawn as its first frame.
struct Sprite {
  DisplayList firstFrame;
};

using Character = std::variant<Shape, Bitmap, Font, Text, Sprite>;

struct Movie {
  int version = 0;
  QRectF stage;  // twips
  std::optional<QColor> background;
  std::vector<std::vector<PlaceOp>> frames;  // one list per shown frame
  QHash<QString, int> labels;                // frame label -> frame index
  std::map<uint16_t, Character> characters;
};

}  // namespace swf
