// QVApplication: the program's QApplication. An exception thrown out of an event handler would
// leave Qt's event dispatch undefined, so notify catches it and hands it to crash capture, which
// writes the exception file and ends the process by SIGABRT. Main thread.
#pragma once

#include <QtWidgets/QApplication>

class QVApplication : public QApplication {
 public:
  QVApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* event) override;
};
