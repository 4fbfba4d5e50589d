// The gallery's "Video" page: a remote frame in a tile's video container (drawn at twice its
// size and scaled back), the preview's view with its still image and with a camera buffer, and
// the video slider.
#pragma once

#include <QtWidgets/QWidget>

namespace gallery {

QWidget* makeVideoPage();

}  // namespace gallery
