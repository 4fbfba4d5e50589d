// The gallery's "Tool bar" page: every tool-bar item in its normal, hovered, pressed, checked,
// disabled and busy looks, and the rate view the network-state item's popover shows. Main thread.
#pragma once

#include <QtWidgets/QWidget>

namespace gallery {

QWidget* makeToolBarPage();

}  // namespace gallery
