// The gallery's "Earlier layout" page: the earlier tabbed content view of the meeting window,
// built at 1280 x 800 and shown whole at 5/8 of its size, under a caption. The program itself
// never makes this layout. Main thread.
#pragma once

#include <QtWidgets/QWidget>

namespace gallery {

QWidget* makeEarlierLayoutPage();

}  // namespace gallery
