// The gallery's "Media" page: the media page of the multimedia area with a marked frame fitted
// into it, and the older media play panel (YWLodView) as a started item shows it to a host and
// as a paused one shows it to everyone.
#pragma once

#include <QtWidgets/QWidget>

namespace gallery {

QWidget* makeMediaPage();

}  // namespace gallery
