// Where rectangles of the X root lie in a frame of a monitor's portal stream. Under a Wayland
// compositor the program's windows are XWayland's, whose root is the compositor's layout; the
// stream shows one monitor of it, at the place and logical size the portal's Start told, scaled
// to the frame's pixels. A portal that does not tell the place leaves every screen whose size
// matches (or, when none does, every screen) as where the monitor may be, and the rectangles are
// placed for each of them: more is covered, never less. Stateless; any thread.
#pragma once

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>

#include <optional>

namespace platform {

struct MonitorOfStream {
  std::optional<QPoint> position;  // in the layout (root pixels), when told
  QSize size;                      // logical, when told; empty: the frame's size
};

// rects and screens in root pixels; the answer in the frame's pixels, within the frame.
QList<QRect> monitorFramePlaces(const QList<QRect>& rects, const MonitorOfStream& monitor, const QSize& frame,
                                const QList<QRect>& screens);

}  // namespace platform
