// View's cursor rectangles: AppKit's cursor-rect bookkeeping mapped onto QWidget::setCursor.
#include <algorithm>

#include "app/platform/appkit/view.h"

namespace platform {

void View::addCursorRect(const Rect& rect, const QCursor& cursor) {
  // Empty rectangles are dropped, since no point could fall inside them.
  if (!isEmptyRect(rect)) cursor_rects_.emplace_back(rect, cursor);
}

void View::removeCursorRect(const Rect& rect, const QCursor& cursor) {
  cursor_rects_.erase(std::remove_if(cursor_rects_.begin(), cursor_rects_.end(),
                                     [&](const auto& entry) {
                                       // Cursors are matched by shape, and every entry with this
                                       // rectangle and shape is removed.
                                       return entry.first == rect && entry.second.shape() == cursor.shape();
                                     }),
                      cursor_rects_.end());
}

void View::discardCursorRects() { cursor_rects_.clear(); }

void View::updateCursorForPoint(const Point& p) {
  if (!cursor_rects_valid_) {
    // The flag is set before the rebuild, so if resetCursorRects() clears it again, the next call
    // rebuilds once more. The old list is emptied first, or each rebuild would add its rectangles
    // a second time.
    cursor_rects_valid_ = true;
    discardCursorRects();
    resetCursorRects();
  }
  // The last rectangle added wins where rectangles overlap.
  for (auto it = cursor_rects_.rbegin(); it != cursor_rects_.rend(); ++it) {
    if (pointInRect(p, it->first)) {
      setCursor(it->second);
      cursor_from_rect_ = true;
      return;
    }
  }
  // Only a cursor that came from a rectangle is undone; one set on the view in another way stays.
  if (cursor_from_rect_) {
    unsetCursor();
    cursor_from_rect_ = false;
  }
}

}  // namespace platform
