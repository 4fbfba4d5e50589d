// The gallery's Resources page: the palette by packed-colour arithmetic, the pinned fonts, cells
// of table sheets, stretched, rounded, grey and thumbnail images, and one text in every
// truncation mode. Main thread.
#pragma once

#include <QtWidgets/QWidget>

namespace gallery {

QWidget* makeResourcesPage();

}  // namespace gallery
