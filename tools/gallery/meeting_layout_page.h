// The gallery's "Meeting window layout" page: the meeting window's live layout at two window
// sizes, with the right column expanded and folded to its strip. Main thread.
#pragma once

#include <QtWidgets/QWidget>

namespace gallery {

QWidget* makeMeetingLayoutPage();

}  // namespace gallery
