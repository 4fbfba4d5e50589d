// The gallery's "Views and buttons" page: state-drawn views and owner-drawn buttons in every
// state, a button in each image position, the step-space and progress buttons, triangles in four
// directions, a highlight frame frozen lit and unlit, a segmented control and a split view with
// its collapsible subview collapsed. Nothing on it moves, so its picture repeats. Main thread.
#pragma once

#include <QtWidgets/QWidget>

namespace gallery {

QWidget* makeViewsButtonsPage();

}  // namespace gallery
