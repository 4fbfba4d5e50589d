// NSDrawNinePartImage and NSDrawThreePartImage: each piece is drawn, upright, into its own part
// of the frame; the corners (caps) at their own size, the edges and the centre filling what is
// left, with the operation and alpha given. Draws into the current graphics context.
#pragma once

#include <QtCore/QRectF>

#include "app/platform/drawing/image.h"

namespace platform {

// Pieces in this order: top-left, top edge, top-right, left edge, centre, right edge,
// bottom-left, bottom edge, bottom-right. A null piece leaves its part empty. `flipped` says the
// frame is given in a flipped space (its top row at the frame's minimum y).
void drawNinePartImage(const QRectF& frame, const ImageRef& top_left, const ImageRef& top_edge,
                       const ImageRef& top_right, const ImageRef& left_edge, const ImageRef& centre,
                       const ImageRef& right_edge, const ImageRef& bottom_left, const ImageRef& bottom_edge,
                       const ImageRef& bottom_right, CompositingOperation operation, double alpha, bool flipped);

// The horizontal three-part form (vertical = false) and the vertical one (start at the top).
void drawThreePartImage(const QRectF& frame, const ImageRef& start_cap, const ImageRef& centre_fill,
                        const ImageRef& end_cap, bool vertical, CompositingOperation operation, double alpha,
                        bool flipped);

}  // namespace platform
