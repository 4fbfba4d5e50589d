/*
 * Lays out resizable frames from separate pieces. The piece sizes fix the bands at the frame's
 * ends, the middle takes the remainder, and each piece is then stretched into its cell through one
 * helper. The flipped flag only changes where rows are placed; the pieces themselves stay upright.
 */
#include "app/platform/drawing/part_image_drawing.h"

#include <algorithm>

namespace platform {
namespace {

// A missing piece measures zero, so its band collapses and the middle grows into it.
QSizeF sizeOf(const ImageRef& image) { return image ? image->size() : QSizeF(0, 0); }

void drawPart(const ImageRef& image, const QRectF& part, CompositingOperation operation, double alpha) {
  if (image && part.width() > 0 && part.height() > 0) {
    // The empty source rectangle selects the whole image; the final true keeps it upright in a
    // flipped context.
    image->drawInRect(part, QRectF(), operation, alpha, true);
  }
}

}  // namespace

// Three corners set the grid: top-left gives the left width and top height, top-right the right
// width, bottom-left the bottom height. Other pieces are stretched to fit. With a 100 x 40 frame
// and 8 x 6 corners, the centre is 84 x 28.
void drawNinePartImage(const QRectF& frame, const ImageRef& top_left, const ImageRef& top_edge,
                       const ImageRef& top_right, const ImageRef& left_edge, const ImageRef& centre,
                       const ImageRef& right_edge, const ImageRef& bottom_left, const ImageRef& bottom_edge,
                       const ImageRef& bottom_right, CompositingOperation operation, double alpha, bool flipped) {
  const double left = std::max(0.0, sizeOf(top_left).width());
  const double right = std::max(0.0, sizeOf(top_right).width());
  const double top = std::max(0.0, sizeOf(top_left).height());
  const double bottom = std::max(0.0, sizeOf(bottom_left).height());
  // In a frame narrower than both corners this is 0, so the edges and centre are skipped. The
  // corners keep their size and overlap: at width 10 with 8-wide corners, the right one starts at
  // 2.
  const double middle_w = std::max(0.0, frame.width() - left - right);
  const double middle_h = std::max(0.0, frame.height() - top - bottom);
  const double x0 = frame.x();
  const double x1 = x0 + left;
  const double x2 = frame.x() + frame.width() - right;
  // Rows in the frame's own space: the top row lies at high y unless the space is flipped.
  double top_y;
  double middle_y;
  double bottom_y;
  // For height 40 at y 0 with 6-high corners, the top, middle and bottom rows start at 0, 6 and 34
  // when flipped, and at 34, 6 and 0 otherwise.
  if (flipped) {
    top_y = frame.y();
    middle_y = frame.y() + top;
    bottom_y = frame.y() + frame.height() - bottom;
  } else {
    top_y = frame.y() + frame.height() - top;
    middle_y = frame.y() + bottom;
    bottom_y = frame.y();
  }
  drawPart(top_left, QRectF(x0, top_y, left, top), operation, alpha);
  drawPart(top_edge, QRectF(x1, top_y, middle_w, top), operation, alpha);
  drawPart(top_right, QRectF(x2, top_y, right, top), operation, alpha);
  drawPart(left_edge, QRectF(x0, middle_y, left, middle_h), operation, alpha);
  drawPart(centre, QRectF(x1, middle_y, middle_w, middle_h), operation, alpha);
  drawPart(right_edge, QRectF(x2, middle_y, right, middle_h), operation, alpha);
  drawPart(bottom_left, QRectF(x0, bottom_y, left, bottom), operation, alpha);
  drawPart(bottom_edge, QRectF(x1, bottom_y, middle_w, bottom), operation, alpha);
  drawPart(bottom_right, QRectF(x2, bottom_y, right, bottom), operation, alpha);
}

// Caps keep their own size along the axis only; across it every piece is stretched to the frame.
// The horizontal form ignores flipped, as the start is at the left either way.
void drawThreePartImage(const QRectF& frame, const ImageRef& start_cap, const ImageRef& centre_fill,
                        const ImageRef& end_cap, bool vertical, CompositingOperation operation, double alpha,
                        bool flipped) {
  if (!vertical) {
    const double start = std::max(0.0, sizeOf(start_cap).width());
    const double end = std::max(0.0, sizeOf(end_cap).width());
    const double middle = std::max(0.0, frame.width() - start - end);
    drawPart(start_cap, QRectF(frame.x(), frame.y(), start, frame.height()), operation, alpha);
    drawPart(centre_fill, QRectF(frame.x() + start, frame.y(), middle, frame.height()), operation, alpha);
    drawPart(end_cap, QRectF(frame.x() + frame.width() - end, frame.y(), end, frame.height()), operation, alpha);
    return;
  }
  const double start = std::max(0.0, sizeOf(start_cap).height());
  const double end = std::max(0.0, sizeOf(end_cap).height());
  const double middle = std::max(0.0, frame.height() - start - end);
  // With height 50, a start cap of 10 and an end cap of 6, the middle is 34 high. Unflipped,
  // start, middle and end lie at 40, 6 and 0; flipped, at 0, 10 and 44.
  const double start_y = flipped ? frame.y() : frame.y() + frame.height() - start;
  const double end_y = flipped ? frame.y() + frame.height() - end : frame.y();
  const double middle_y = flipped ? frame.y() + start : frame.y() + end;
  drawPart(start_cap, QRectF(frame.x(), start_y, frame.width(), start), operation, alpha);
  drawPart(centre_fill, QRectF(frame.x(), middle_y, frame.width(), middle), operation, alpha);
  drawPart(end_cap, QRectF(frame.x(), end_y, frame.width(), end), operation, alpha);
}

}  // namespace platform
