// The gallery's "Attendee list" page: the live attendee panel over a small meeting of its own
// (the host's view with the tools strip, and an attendee's), rows in each state: host,
// presenter, pinned with a raised hand, telephone line, levels, a pending camera request, and
// a row with the host's hover bar. The meeting state is emptied again once the pictures are
// made. Main thread.
#pragma once

#include <QtWidgets/QWidget>

namespace gallery {

QWidget* makeAttendeeListPage();

}  // namespace gallery
