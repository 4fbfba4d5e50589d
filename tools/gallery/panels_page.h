// The gallery's "Panels" page: the end-meeting question, the server address, the message notices
// and the about panel, each as its window shows it. Main thread.
#pragma once

#include <QtWidgets/QWidget>

namespace gallery {

QWidget* makePanelsPage();

}  // namespace gallery
