/*
 * Counts the points of pen strokes and, when switched on, prints timestamped lines for them. Local
 * events print at once, while received steps wait in unshown_ until painted() writes them, so
 * their time is that of the paint. arrived_ holds a running total per stroke until its end step,
 * and rebuilt() measures redraws against it.
 */
#include "app/annotation/anno_stroke_trace.h"

#include <chrono>

AnnoStrokeTrace::AnnoStrokeTrace() : enabled_(qEnvironmentVariable("PELTRIX_ANNO_TRACE") == QLatin1String("1")) {}

void AnnoStrokeTrace::write(const char* event, int step, qsizetype points) const {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  const double ms = std::chrono::duration<double, std::milli>(now).count();
  if (step > 0) {
    std::fprintf(out_, "anno-trace %.3f %s%d %lld\n", ms, event, step, static_cast<long long>(points));
  } else {
    std::fprintf(out_, "anno-trace %.3f %s %lld\n", ms, event, static_cast<long long>(points));
  }
  std::fflush(out_);
}

void AnnoStrokeTrace::pressed() {
  if (!enabled_) return;
  local_points_ = 1;
  write("down", 0, local_points_);
}

void AnnoStrokeTrace::moved() {
  if (!enabled_) return;
  write("drag", 0, ++local_points_);
}

void AnnoStrokeTrace::released() {
  if (!enabled_) return;
  write("up", 0, ++local_points_);
}

void AnnoStrokeTrace::received(const QString& key, int stepType, qsizetype points) {
  if (!enabled_) return;
  qsizetype& total = arrived_[key];
  if (stepType <= 1) total = 0;
  total += points;
  unshown_.push_back({stepType, total});
  // total refers into arrived_, so the entry goes only after its last use. Steps 1, 2 and 3
  // bringing 1, 4 and 2 points queue 1, 5 and 7.
  if (stepType == 0 || stepType == 3) arrived_.remove(key);
}

void AnnoStrokeTrace::rebuilt(const QString& key, int stepType, qsizetype points) {
  if (!enabled_) return;
  const auto known = arrived_.find(key);
  if (known == arrived_.end()) return;  // not begun here, or already ended
  const bool ended = stepType == 0 || stepType == 3;
  // With 5 points known, a redraw holding 5 at step 2 queues nothing; one holding 8, or an end
  // step, does.
  if (points <= *known && !ended) return;  // a redraw for another reason
  *known = points;
  unshown_.push_back({stepType, points});
  if (ended) arrived_.erase(known);
}

void AnnoStrokeTrace::painted() {
  if (!enabled_ || unshown_.isEmpty()) return;
  for (const Step& step : unshown_) write("shown", step.stepType, step.points);
  unshown_.clear();
}
