// What QPainter's antialiased raster engine spends drawing a path, estimated from the path in
// device space before it is drawn, in units of about one step of its scan converter (a few
// nanoseconds here). The converter walks every edge over its whole length once for each band of
// rows the edge touches, and its bands thin down to single rows as rows fill with cells, so a path
// of many long edges that cross every row costs about edges x rows x length: a star of a hundred
// crossing edges over a view of 1280 x 960 takes half a second, where a glyph takes microseconds.
// Blending then costs by the pixel, and a clip's spans are looked through on every row drawn.
// Pure; any thread.
#pragma once

#include <QtCore/QRect>
#include <QtGui/QPainterPath>
#include <QtGui/QTransform>

#include <cstdint>

namespace swf {

struct PathCost {
  int64_t edges = 0;       // the converter's walk over the outline
  int64_t hairline = 0;    // a one-pixel line along it instead
  double cellsPerRow = 0;  // what a clip made of the path holds on each of its rows
  double crossingsPerRow = 0;
  QRectF bounds;  // of the path's points in device space, within the view
};

// The path (whose curves count as their control polygons, which hold them) through toDevice on
// a device of view's size.
PathCost pathCost(const QPainterPath& path, const QTransform& toDevice, const QRect& view);

// Blending the pixels of the path's bounds, weight times a solid colour's cost each, where a clip
// of clipCellsPerRow cells a row cuts them.
int64_t pixelCost(const PathCost& path, double clipCellsPerRow, double weight = 1);

// Of the transform's 2 x 2 part: how much it shrinks lengths in the direction it shrinks most.
double thinnestScale(const QTransform& t);

// How far a point of the view can be from the path at most, measured from the path's own points
// (infinite when it has none): a round-ended stroke twice as wide covers the whole view.
double viewReach(const QPainterPath& path, const QTransform& toDevice, const QRect& view);

}  // namespace swf
