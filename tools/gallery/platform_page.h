// The gallery's "Platform" page: nested flipped and unflipped views with their Cocoa frames
// written in them, a child pinned to the bottom of a parent that grew, and the screens'
// geometry and Retina answers as the utilities give them.
#pragma once

#include <QtWidgets/QWidget>

namespace gallery {

QWidget* makePlatformPage();

}  // namespace gallery
