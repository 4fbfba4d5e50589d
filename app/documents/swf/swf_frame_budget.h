// What one frame of a page may draw, in two budgets: placements and path elements (drawnPerHeld
// times what the page holds, within SwfLimits' bounds), once spent nothing more is drawn; and the
// raster engine's estimated work (swf_raster_cost.h, the base and its share of the view's pixels),
// where a drawing that does not fit is left out and cheaper ones still go on. Each says once in
// the log where it cut. One frame; one thread.
#pragma once

#include <QtCore/QSize>

#include <cstdint>

#include "app/documents/swf/swf_parse_context.h"

namespace swf {

class FrameBudget {
 public:
  FrameBudget(const Movie& movie, const SwfLimits& limits, QSize view, SwfLog log);

  // Takes n placements and path elements; false from the first that does not fit on.
  bool spend(int64_t n);
  // Takes units of raster work; false (nothing taken) when they do not fit.
  bool afford(int64_t units);
  // The line, once a frame for each flag.
  void once(bool& said, const QString& line) const;

  static int64_t elements(const Shape& shape);

 private:
  SwfLog log_;
  int64_t drawnBound_;
  int64_t drawn_ = 0;
  bool spent_ = false;
  int64_t workBound_;
  int64_t work_ = 0;
  bool workCut_ = false;
};

}  // namespace swf
