// The gallery's "Artwork" page: every picture the application names (the cell-size table, then
// the named pictures), at 1x and "@2x", each sheet with all its state cells, on a light and a
// dark backing, fitted into one tile per picture: the contact sheet of the art. Main thread.
#pragma once

#include <QtWidgets/QWidget>

namespace gallery {

QWidget* makeArtworkPage();

}  // namespace gallery
