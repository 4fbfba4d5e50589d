// DrawingTool: one annotation shape in view coordinates (y upward) with its line settings,
// painted into the current platform::GraphicsContext on draw(). The annotation layer builds one
// per shown annotation and one for what the local user draws. Only the text and the arrow head
// read `scale`; offsets are carried for the layer and read by no tool. Main thread.
#pragma once

#include <QtGui/QColor>
#include <QtGui/QPainterPath>

#include <optional>

#include "app/platform/foundation/geometry.h"

class DrawingTool {
 public:
  virtual ~DrawingTool() = default;
  virtual void draw() = 0;
  // Optional shape input: a start point, then a segment ending at `to`.
  virtual void setInitialPoint(const platform::Point& p) { (void)p; }
  virtual void moveFromPoint(const platform::Point& from, const platform::Point& to) { (void)from, (void)to; }
  // The hit outline (pen and ellipse), or none.
  virtual std::optional<QPainterPath> createPathRef() const { return std::nullopt; }
  virtual bool pathContainsPoint(const platform::Point& p) const { (void)p; return false; }

  double scale() const { return scale_; }
  void setScale(double s) { scale_ = s; }
  double offsetX() const { return offset_x_; }
  void setOffsetX(double x) { offset_x_ = x; }
  double offsetY() const { return offset_y_; }
  void setOffsetY(double y) { offset_y_ = y; }
  platform::Size viewSize() const { return view_size_; }
  void setViewSize(const platform::Size& s) { view_size_ = s; }
  virtual double lineWidth() const { return line_width_; }
  virtual void setLineWidth(double w) { line_width_ = w; }
  double lineAlpha() const { return line_alpha_; }
  void setLineAlpha(double a) { line_alpha_ = a; }
  QColor lineColor() const { return line_color_; }
  void setLineColor(const QColor& c) { line_color_ = c; }

 protected:
  // The colour to paint with: no colour paints black, as a nil stroke colour leaves the default.
  QColor inkColor() const { return line_color_.isValid() ? line_color_ : QColor(Qt::black); }

 private:
  double scale_ = 1.0;
  double offset_x_ = 0;
  double offset_y_ = 0;
  platform::Size view_size_;
  double line_width_ = 0;
  double line_alpha_ = 0;
  QColor line_color_;
};
