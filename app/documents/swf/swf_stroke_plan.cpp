/*
 * Settles the pen for a stroke first, then prices that pen, so the units follow what is drawn and
 * not the width asked for. Widths stay in the path's own units and are scaled to device pixels for
 * each comparison. A fill of the view returns early with its own price.
 */
#include "app/documents/swf/swf_stroke_plan.h"

#include <QtGui/QPainterPathStroker>

#include <cmath>

#include "app/documents/swf/swf_raster_cost.h"

namespace swf {
namespace {

// At least how much the transform stretches lengths in the direction it stretches most.
double widestScale(const QTransform& t) {
  return std::sqrt(t.m11() * t.m11() + t.m12() * t.m12() + t.m21() * t.m21() + t.m22() * t.m22());
}

int64_t penCost(const QPainterPath& path, const QTransform& world, const QPen& pen, const QRect& view,
                double clip, double weight) {
  if (pen.isCosmetic()) return pathCost(path, world, view).hairline;
  const double widest = pen.widthF() * widestScale(world);
  // Under a uniform scale of 1, widestScale gives 1.41, so pens up to about 2.83 wide are priced
  // here without building an outline.
  if (widest <= 4) {
    PathCost cost = pathCost(path, world, view);
    cost.bounds = cost.bounds.adjusted(-widest, -widest, widest, widest) & QRectF(view);
    // A row that crosses the path once crosses both sides of its stroke.
    cost.crossingsPerRow *= 2;
    return 2 * cost.edges + pixelCost(cost, clip, weight);
  }
  const PathCost cost = pathCost(QPainterPathStroker(pen).createStroke(path), world, view);
  return cost.edges + pixelCost(cost, clip, weight);
}

}  // namespace

StrokePlan planStroke(const LineStyle& line, const QBrush& brush, const QPainterPath& path,
                      const QTransform& world, const QRect& view, double clipCellsPerRow, double weight) {
  StrokePlan plan;
  plan.pen = QPen(brush, line.width);
  plan.pen.setCapStyle(line.cap);
  plan.pen.setJoinStyle(line.join);
  plan.pen.setMiterLimit(line.miterLimit);
  // A flattening transform has determinant 0 and stops here, before the division by thinnest.
  if (line.width * std::sqrt(std::abs(world.determinant())) < 1.0) {  // hairlines stay one pixel wide
    plan.pen.setCosmetic(true);
    plan.pen.setWidthF(1.0);
  } else {
    const double thinnest = thinnestScale(world);
    const double reach = viewReach(path, world, view) + 2;  // and a pixel's corner
    if (line.width * thinnest / 2 >= reach) {
      if (line.cap == Qt::RoundCap && line.join == Qt::RoundJoin) {
        QPainterPath all;
        all.addRect(QRectF(view));
        const PathCost cost = pathCost(all, QTransform(), view);
        plan.kind = StrokePlan::Kind::coverView;
        plan.units = cost.edges + pixelCost(cost, clipCellsPerRow, weight);
        return plan;
      }
      // At thinnest 0.5 and reach 150 this gives 600, never more than line.width, given the test
      // above.
      plan.pen.setWidthF(2 * reach / thinnest);
      plan.narrowed = true;
    }
  }
  plan.units = penCost(path, world, plan.pen, view, clipCellsPerRow, weight);
  return plan;
}

}  // namespace swf
