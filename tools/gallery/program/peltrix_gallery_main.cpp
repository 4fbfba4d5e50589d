// peltrix-gallery: shows the view-kit gallery, or with --render DIR writes every page as a PNG.
#include <QtCore/QCommandLineParser>
#include <QtWidgets/QApplication>

#include <cstdio>

#include "tools/gallery/gallery_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  const QCommandLineOption render(QStringLiteral("render"), QStringLiteral("Write every page to DIR as PNG."),
                                  QStringLiteral("DIR"));
  parser.addOption(render);
  parser.process(app);
  if (parser.isSet(render)) {
    QString error;
    if (!gallery::renderAllPages(parser.value(render), &error)) {
      std::fprintf(stderr, "peltrix-gallery: %s\n", qPrintable(error));
      return 1;
    }
    return 0;
  }
  gallery::GalleryWindow window;
  window.show();
  return QApplication::exec();
}
