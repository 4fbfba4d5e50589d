// The gallery's "Meeting window" page: the recording strip in its three states (none, recording,
// paused) and a stand-in centre container on which buttons put up each family of the main
// window's banners. Main thread.
#pragma once

#include <QtWidgets/QWidget>

namespace gallery {

QWidget* makeMeetingWindowPage();

}  // namespace gallery
