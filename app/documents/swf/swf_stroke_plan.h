// How the renderer draws one stroke of a shape and what that costs the raster engine. A stroke
// narrower than a pixel is a one-pixel line. One wider than twice the farthest any view point is
// from the path covers the whole view when its ends and joins are round, and is drawn as a fill
// of the view; with square ends or corners it is narrowed to that width, which only changes where
// those corners would reach into the view from far off. A stroke a few pixels wide is costed as
// its path walked twice; a wider one is outlined to be costed. Pure; any thread.
#pragma once

#include <QtCore/QRect>
#include <QtGui/QPainterPath>
#include <QtGui/QPen>
#include <QtGui/QTransform>

#include <cstdint>

#include "app/documents/swf/swf_movie.h"

namespace swf {

struct StrokePlan {
  enum class Kind { pen, coverView };
  Kind kind = Kind::pen;
  QPen pen;               // for Kind::pen; its brush also covers the view
  bool narrowed = false;  // drawn narrower than the page asks
  int64_t units = 0;      // raster work
};

// The stroke of path in line's style painted with brush through world, on a device of view's
// size where a clip of clipCellsPerRow cells a row is in force; weight as for pixelCost.
StrokePlan planStroke(const LineStyle& line, const QBrush& brush, const QPainterPath& path,
                      const QTransform& world, const QRect& view, double clipCellsPerRow, double weight);

}  // namespace swf
