// The gallery's "Meeting window" page: the meeting window's live layout at two window sizes,
// with the right column expanded and folded, and the recording strip's three states. Main thread.
#pragma once

#include <QtWidgets/QWidget>

namespace gallery {

QWidget* makeMeetingWindowPage();

}  // namespace gallery
