// The gallery's "Controls" page: the standard controls as the factories build them: push
// buttons of the three styles in every state, check boxes and radio buttons, the tool-bar
// buttons and the two-part home button. Nothing on it moves, so its picture repeats. Main
// thread.
#pragma once

#include <QtWidgets/QWidget>

namespace gallery {

QWidget* makeControlsPage();

}  // namespace gallery
