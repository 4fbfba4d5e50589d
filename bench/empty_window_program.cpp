// The start-up benchmark's peer: a program of the same build that shows an empty QWidget
// window of the login window's size and marks its first picture the way Peltrix does.
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "app/entry/first_paint_mark.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.resize(1008, 715);
  peltrix_entry::markFirstPaint(&window);
  window.show();
  return QApplication::exec();
}
