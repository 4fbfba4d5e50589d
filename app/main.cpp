// Peltrix. Until the login window exists it opens the view-kit gallery, which the program links
// from tools/gallery; the declaration stands here so that no app code includes tool code.
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <memory>

#include "app/util/version_guards.h"

namespace gallery {
QWidget* makeGalleryWindow();  // tools/gallery/gallery_window.h
}

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  installVersionGuards();  // before any view exists
  QApplication::setApplicationName(QStringLiteral("Peltrix"));
  QApplication::setOrganizationName(QStringLiteral("Peltrix"));
  std::unique_ptr<QWidget> window(gallery::makeGalleryWindow());
  window->setWindowTitle(QStringLiteral("Peltrix"));
  window->show();
  return QApplication::exec();
}
