// The straight shapes: the line, the line with ends (plain, dashed 3/3 or with an arrow head at
// its end point), the rectangle outline and the ellipse inscribed in a rectangle. Each paints
// fully opaque whatever alpha it was given (draw sets lineAlpha to 1 first). Main thread.
#pragma once

#include <vector>

#include "app/annotation/tools/drawing_tool.h"

class DrawingLineTool : public DrawingTool {
 public:
  void draw() override;
  void setInitialPoint(const platform::Point& p) override { startPoint = p; }
  void moveFromPoint(const platform::Point& from, const platform::Point& to) override { (void)from, endPoint = to; }
  platform::Point startPoint;
  platform::Point endPoint;
};

class DrawingLineExTool final : public DrawingLineTool {
 public:
  static constexpr double kArrowLength = 8.0;
  void draw() override;
  uint8_t lineType = 0;  // 0 solid, 1 dashed, 2 arrow head at the end; others solid
  // What one stroke paints: the two barbs (with the arrow head) and then the line.
  QPainterPath strokePath() const;
};

class DrawingRectangleTool : public DrawingTool {
 public:
  void draw() override;
  platform::Rect rectangle;
};

class DrawingCircleTool final : public DrawingRectangleTool {
 public:
  static constexpr double kMinimumHitWidth = 30.0;
  void draw() override;
  // The ellipse stroked max(lineWidth, 30) wide, butt caps, miter joins; none while the view
  // size is below 1 on a side.
  std::optional<QPainterPath> createPathRef() const override;
  bool pathContainsPoint(const platform::Point& p) const override;
};
