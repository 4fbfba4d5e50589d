// The drawn views' own rounded outline: four counter-clockwise arcs of one radius about the
// corners of `centres`, from the top right (0 to 90 degrees) round to the bottom right (270 to
// 360), each joined to the one before by a line, then closed. Any thread.
#pragma once

#include "app/platform/drawing/bezier_path.h"

inline void appendCornerArcs(platform::BezierPath& path, const platform::Rect& centres, double radius) {
  using platform::maxX;
  using platform::maxY;
  using platform::minX;
  using platform::minY;
  path.appendBezierPathWithArcWithCenter({maxX(centres), maxY(centres)}, radius, 0, 90);
  path.appendBezierPathWithArcWithCenter({minX(centres), maxY(centres)}, radius, 90, 180);
  path.appendBezierPathWithArcWithCenter({minX(centres), minY(centres)}, radius, 180, 270);
  path.appendBezierPathWithArcWithCenter({maxX(centres), minY(centres)}, radius, 270, 360);
  path.closePath();
}
