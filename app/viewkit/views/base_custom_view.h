// QVBaseCustomView: a QVView that, when asked, outlines its bounds with a thin grey rounded
// border (radius 1, width 1, grey 0.666 along the bounds themselves, so half the line lies
// inside). Setting the flag does not redisplay. And the path conversions of the Bezier path
// category: quartzPath (a Core Graphics path that closes its last open subpath) and
// pathContainsPoint (a point test by drawing mode in the current graphics context).
// Main thread only.
#pragma once

#include <optional>

#include "app/platform/drawing/bezier_path.h"
#include "app/viewkit/views/qv_view.h"

class QVBaseCustomView : public QVView {
  Q_OBJECT
 public:
  void initWithFrame(const platform::Rect& frame) override;
  bool isDrawStroke() const { return is_draw_stroke_; }
  void setIsDrawStroke(bool on) { is_draw_stroke_ = on; }
  void drawRect(const platform::Rect& dirty) override;

 private:
  bool is_draw_stroke_ = false;
};

struct NSBezierPathQuartzUtilities {
  // A new immutable path; nullopt for a path without elements. Moves start subpaths, lines and
  // curves are added, closes close; a last subpath left open is closed.
  static std::optional<platform::CGPath> quartzPath(const platform::BezierPath& path);
  // Whether the point lies in the converted path under `mode`, asked of the current graphics
  // context (a stroke test uses the context's line width, 1); NO outside drawing or for an
  // empty path.
  static bool pathContainsPoint(const platform::BezierPath& path, const platform::Point& p,
                                platform::PathDrawingMode mode);
};
