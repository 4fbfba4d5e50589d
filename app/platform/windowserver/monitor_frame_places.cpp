/*
 * Maps root rectangles into frame pixels by clipping each to a possible monitor position, shifting
 * it to that monitor's corner and scaling it. Several candidate monitors can yield several places
 * for one rectangle, in candidate order and without merging overlaps.
 */
#include "app/platform/windowserver/monitor_frame_places.h"

#include <cmath>

namespace platform {
namespace {

// Where the monitor may lie in the layout.
QList<QRect> candidates(const MonitorOfStream& monitor, const QSize& frame, const QList<QRect>& screens) {
  const QSize size = monitor.size.isEmpty() ? frame : monitor.size;
  if (monitor.position) return {QRect(*monitor.position, size)};
  QList<QRect> same;
  for (const QRect& screen : screens)
    if (screen.size() == size) same.append(screen);
  return same.isEmpty() ? screens : same;
}

}  // namespace

QList<QRect> monitorFramePlaces(const QList<QRect>& rects, const MonitorOfStream& monitor, const QSize& frame,
                                const QList<QRect>& screens) {
  QList<QRect> places;
  if (frame.isEmpty()) return places;
  const QRect whole(QPoint(0, 0), frame);
  for (const QRect& at : candidates(monitor, frame, screens)) {
    if (at.isEmpty()) continue;
    // A 1500-pixel-wide frame of a monitor 1000 wide gives sx 1.5; a rectangle at x 3 with width 3
    // then runs from floor(4.5) = 4 to ceil(9) = 9, five pixels.
    const double sx = static_cast<double>(frame.width()) / at.width();
    const double sy = static_cast<double>(frame.height()) / at.height();
    for (const QRect& r : rects) {
      const QRect on = r.intersected(at).translated(-at.topLeft());
      if (on.isEmpty()) continue;
      // Outward to whole pixels: a pixel the window touches is covered.
      const int left = static_cast<int>(std::floor(on.x() * sx)), top = static_cast<int>(std::floor(on.y() * sy));
      // x() + width() is the edge itself; QRect::right() would be one pixel short.
      const int right = static_cast<int>(std::ceil((on.x() + on.width()) * sx));
      const int bottom = static_cast<int>(std::ceil((on.y() + on.height()) * sy));
      const QRect scaled = QRect(left, top, right - left, bottom - top).intersected(whole);
      if (!scaled.isEmpty()) places.append(scaled);
    }
  }
  return places;
}

}  // namespace platform
