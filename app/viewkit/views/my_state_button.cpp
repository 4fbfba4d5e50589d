/*
 * Draws a button as nested rounded shapes, from the outside in: a border stroke, a ring in the
 * near-white gap colour, and a filled body, with the base class's content on top.
 * bezierPathArcWithRect makes all three outlines from ever smaller rectangles and sets their line
 * width from the current stroke width. When the step-space flag is off, the base class draws the
 * style instead.
 */
#include "app/viewkit/views/my_state_button.h"

#include <algorithm>
#include <cmath>

#include "app/platform/drawing/gradient.h"
#include "app/platform/drawing/graphics_context.h"
#include "app/viewkit/views/corner_arcs.h"

using platform::Color;
using platform::Point;
using platform::Rect;

void MyStateButton::initWithFrame(const Rect& frame) {
  QVBaseButton::initWithFrame(frame);
  setIsDrawStepSpace(true);
  setIsDrawDefualtStyle(false);
}

Color MyStateButton::stepSpaceColor() { return Color::colorWithDeviceRed(254.0 / 255, 254.0 / 255, 254.0 / 255, 1.0); }

platform::BezierPath MyStateButton::bezierPathArcWithRect(const Rect& rect) const {
  const double w = currentStrokeWidth();
  platform::BezierPath path;
  path.setLineWidth(w);
  const Rect r0 = platform::insetRect(rect, 0.5, 0.5);
  const double r0_radius = std::min(r0.size.width, r0.size.height) / 2;
  // A side of 3 shrinks to 2 and takes the plain rounded path; sides of 4 shrink to 3, with radius
  // 1.5, and take the arcs.
  if (r0.size.width > 2 && r0.size.height > 2 && r0_radius > 1) {
    const double inset = w > 1 ? w : 0.5;
    const Rect r1 = platform::insetRect(rect, inset, inset);
    const double half = std::min(r1.size.width, r1.size.height) / 2;
    // A NaN radius means half the shorter side, and a set one is capped there. A 100 × 40
    // rectangle with w 2 gives an r1 of 96 × 36, a radius of 18 and an inner rectangle of 60 × 0.
    const double xr = std::isnan(xRadius()) ? half : std::min(half, xRadius());
    const double yr = std::isnan(yRadius()) ? half : std::min(half, yRadius());
    const Rect i = platform::insetRect(r1, xr, yr);
    appendCornerArcs(path, i, xr);
  } else {
    path.appendBezierPathWithRoundedRect(r0, r0_radius, r0_radius);
    path.closePath();
  }
  return path;
}

void MyStateButton::drawRectStyle(const Rect& dirty) {
  if (superview() == nullptr || platform::isEmptyRect(bounds())) return;
  if (!is_draw_step_space_) {
    QVBaseButton::drawRectStyle(dirty);
    return;
  }
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (context == nullptr) return;
  const double w = currentStrokeWidth();
  const Color stroke = currentStrokeColor();
  const bool rings = isDrawStroke() && !stroke.isNull();
  const platform::BezierPath border = bezierPathArcWithRect(bounds());
  if (rings) {
    context->setStrokeColor(stroke.toQColor());
    border.stroke();
  }
  const Rect gap_rect = platform::insetRect(bounds(), w, w);
  const platform::BezierPath gap = bezierPathArcWithRect(gap_rect);
  if (rings) {
    context->setStrokeColor(stepSpaceColor().toQColor());
    gap.stroke();
  }
  // With bounds 100 wide and w 2, the gap rectangle is 96 wide and the body's 94, before the
  // path's own inset.
  const platform::BezierPath body = bezierPathArcWithRect(platform::insetRect(gap_rect, w / 2, w / 2));
  const bool gradient = !gradientStartColor().isNull() && !gradientStopColor().isNull();
  const Color fill = currentFillColor();
  if (isDrawFill()) {
    // With filling on, a null fill colour leaves out the gradient as well; with filling off, the
    // gap colour is the base and a gradient may still cover it.
    if (!fill.isNull()) {
      context->setFillColor(fill.toQColor());
      body.fill();
      if (gradient) platform::Gradient(gradientStartColor(), gradientStopColor()).drawInBezierPath(body, gradientAngle());
    }
  } else {
    context->setFillColor(stepSpaceColor().toQColor());
    body.fill();
    if (gradient) platform::Gradient(gradientStartColor(), gradientStopColor()).drawInBezierPath(body, gradientAngle());
  }
  // Drawn last so that the body does not cover it.
  QVBaseButton::drawRectInfo(dirty);
}
