// renderSwfFrame: one frame of a parsed page as an ARGB32 image of the given size: the stage
// stretched over the whole image, the background colour behind it, drawn with an antialiased
// QPainter. Masks (clip depths) clip the depths they cover; sprites deeper than the bound are
// dropped with a log line, and drawing stops, with a log line, once a frame has drawn the
// placements and path elements its budget allows. Any thread; the movie is only read.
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
