// What the renderer paints a fill style with under a colour transform: a solid colour, a
// gradient over the style's square (32768 twips a side, mapped by its matrix), or for bitmaps
// the picture recoloured. Pure; any thread.
#pragma once

#include <QtGui/QBrush>
#include <QtGui/QImage>

#include "app/documents/swf/swf_movie.h"

namespace swf {

// A bitmap style gives an empty brush: its picture is drawn by the caller.
QBrush fillBrush(const FillStyle& f, const ColorTransform& cx);

// The picture with cx applied to every pixel (the picture itself under the identity).
QImage recoloured(const QImage& image, const ColorTransform& cx);

}  // namespace swf
