// The gallery's "Sharing" page: the share chooser "数据共享" (drawn at 0.6 of its 720 x 605) and
// the floating preview with a sent picture and its "停止共享" button, over the preview window's
// half-transparent black as it shows on a white desktop.
#pragma once

#include <QtWidgets/QWidget>

namespace gallery {

QWidget* makeSharingPage();

}  // namespace gallery
