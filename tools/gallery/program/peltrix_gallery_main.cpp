// peltrix-gallery: shows the view-kit gallery (--page NAME opens on that page), or with --render
// DIR writes every page as a PNG.
#include <QtCore/QCommandLineParser>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <memory>
#include <vector>

#include "app/platform/appkit/window.h"
#include "tools/gallery/gallery_window.h"

// With --render the program writes the pages and exits without opening a window, so --page has no
// effect then; a failed render prints its error and returns 1.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  const QCommandLineOption render(QStringLiteral("render"), QStringLiteral("Write every page to DIR as PNG."),
                                  QStringLiteral("DIR"));
  parser.addOption(render);
  const QCommandLineOption page(QStringLiteral("page"), QStringLiteral("Open on the page written as NAME.png."),
                                QStringLiteral("NAME"));
  parser.addOption(page);
  parser.process(app);
  if (parser.isSet(render)) {
    QString error;
    if (!gallery::renderAllPages(parser.value(render), &error)) {
      std::fprintf(stderr, "peltrix-gallery: %s\n", qPrintable(error));
      return 1;
    }
    return 0;
  }
  // Row 0 stands when no page matches, so a mistyped name opens the first page without an error.
  // Names compare without the extension: "resources", not "resources.png".
  int row = 0;
  const std::vector<gallery::GalleryPage> pages = gallery::galleryPages();
  for (size_t i = 0; i < pages.size(); ++i) {
    if (pages[i].fileName == parser.value(page)) row = int(i);
  }
  // Declared after app, so the window is destroyed before the QApplication it depends on.
  std::unique_ptr<QWidget> window(gallery::makeGalleryWindowOnPage(row));
  window->show();
  return QApplication::exec();
}
