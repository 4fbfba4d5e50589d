// The gallery's "Entry" page: the login form pre-filled, the joining overlay, the leave question,
// a panel window's header strip and the panels' base view with both strips. Main thread.
#pragma once

#include <QtWidgets/QWidget>

namespace gallery {

QWidget* makeEntryPage();

}  // namespace gallery
