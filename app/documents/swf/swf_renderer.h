// renderSwfFrame: one frame of a parsed page as an ARGB32 image of the given size: the stage
// stretched over the whole image, the background colour behind it, drawn with an antialiased
// QPainter. Masks (clip depths) clip the depths they cover, each set as the clip once; sprites
// and masks nested past their bounds are dropped, drawing stops once a frame has drawn the
// placements and path elements its budget allows, and a drawing whose raster work would pass
// the frame's (swf_frame_budget.h) is left out, each with one log line. Any thread; the movie is
// only read.
#pragma once

#include <QtCore/QSize>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include "app/documents/swf/swf_parse_context.h"

namespace swf {

// The display list after the frames 0..frame.
DisplayList displayListAt(const Movie& movie, int frame);

QImage renderSwfFrame(const Movie& movie, int frame, QSize size, const QColor& background, const SwfLimits& limits,
                      const SwfLog& log);

}  // namespace swf
