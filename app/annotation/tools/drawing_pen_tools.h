// DrawingPenTools: the free-hand stroke (the live path of the pen and the highlighter, and every
// received pen annotation): a platform::BezierPath with round caps, one cubic curve per point,
// its control points the previous point and the midpoint, so the stroke runs straight from point
// to point. Painted at the tool's alpha as the painter's opacity. Main thread.
#pragma once

#include "app/annotation/tools/drawing_tool.h"
#include "app/platform/drawing/bezier_path.h"

class DrawingPenTools final : public DrawingTool {
 public:
  static constexpr double kMinimumHitWidth = 30.0;

  DrawingPenTools();
  void draw() override;
  void setInitialPoint(const platform::Point& p) override;
  void moveFromPoint(const platform::Point& from, const platform::Point& to) override;
  // The path stroked max(lineWidth, 30) wide with its own cap, join and miter limit.
  std::optional<QPainterPath> createPathRef() const override;
  // Inside the hit outline; NO while the view size is 1 or less on a side.
  bool pathContainsPoint(const platform::Point& p) const override;
  double lineWidth() const override { return path_.lineWidth(); }
  void setLineWidth(double w) override { path_.setLineWidth(w); }

  const platform::BezierPath& path() const { return path_; }
  // The last point the stroke reached (where a continuation starts), if any.
  bool hasCurrentPoint() const { return path_.hasCurrentPoint(); }

 private:
  // The path as painted: each curve that is its own chord (all the pen makes) as that line.
  QPainterPath inkPath() const;
  platform::BezierPath path_;
};
