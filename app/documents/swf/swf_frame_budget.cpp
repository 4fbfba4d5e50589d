/*
 * Sizes and charges the two budgets of one frame. The constructor counts what the movie holds and
 * fixes both bounds. After that spend and afford add to their counters, and both report a refusal
 * through once.
 */
#include "app/documents/swf/swf_frame_budget.h"

#include <algorithm>

namespace swf {
namespace {

// The placements and path elements the page holds, each counted once.
int64_t held(const Movie& movie) {
  int64_t n = 0;
  for (const auto& frame : movie.frames) n += static_cast<int64_t>(frame.size());
  for (const auto& [id, character] : movie.characters) {
    if (const auto* shape = std::get_if<Shape>(&character)) n += FrameBudget::elements(*shape);
    if (const auto* font = std::get_if<Font>(&character)) {
      for (const QPainterPath& glyph : font->glyphs) n += glyph.elementCount();
    }
    if (const auto* text = std::get_if<Text>(&character)) n += static_cast<int64_t>(text->glyphs.size());
    if (const auto* sprite = std::get_if<Sprite>(&character))
      n += static_cast<int64_t>(sprite->firstFrame.size());
  }
  return n;
}

}  // namespace

int64_t FrameBudget::elements(const Shape& shape) {
  int64_t n = 0;
  for (const ShapeItem& item : shape.items) n += item.path.elementCount();
  return n;
}

// With the default limits 2000 held elements give 64 x 2000 = 128000, while 100 are lifted from
// 6400 to 65536. A view of 1000 x 500 adds 8 x 500000 to the base, making 44000000 units.
FrameBudget::FrameBudget(const Movie& movie, const SwfLimits& limits, QSize view, SwfLog log)
    : log_(std::move(log)),
      drawnBound_(std::min(limits.maxDrawnPerFrame,
                           std::max(limits.minDrawnPerFrame, limits.drawnPerHeld * held(movie)))),
      workBound_(limits.rasterWorkPerFrame +
                 int64_t{limits.rasterWorkPerPixel} * view.width() * view.height()) {}

bool FrameBudget::spend(int64_t n) {
  // The first refusal sets spent_, so a later, smaller n is refused even if it would still fit.
  if (!spent_ && drawn_ + n <= drawnBound_) {
    drawn_ += n;
    return true;
  }
  once(spent_, QStringLiteral("SwfPlayer: drawing stops at %1 placements and path elements in one frame")
                   .arg(drawnBound_));
  return false;
}

bool FrameBudget::afford(int64_t units) {
  if (units <= workBound_ - work_) {
    work_ += units;
    return true;
  }
  once(workCut_,
       QStringLiteral("SwfPlayer: drawings past a frame's raster work of %1 left out").arg(workBound_));
  return false;
}

void FrameBudget::once(bool& said, const QString& line) const {
  if (!said && log_) log_(line);
  // Set even when there is no log, because spend reads its flag as the stop.
  said = true;
}

}  // namespace swf
