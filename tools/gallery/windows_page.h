// The gallery's "Windows" page: buttons that open a modal panel and a sheet on the gallery's
// window, the meeting alert with one, two or three buttons (modal) and as a sheet, the
// transient banners in each placement over a stage, and a self-closing menu that closes two
// seconds after opening as when the meeting window moves. The last result is shown at the
// bottom. Main thread.
#pragma once

#include <QtWidgets/QWidget>

namespace gallery {

QWidget* makeWindowsPage();

}  // namespace gallery
