// PeltrixUpdater: replaces the installed Peltrix by the update the engine announced, and
// starts it again (see updater_app_delegate.h).
#include <csignal>

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include "app/platform/appkit/application.h"
#include "app/util/version_guards.h"
#include "updater/updater_app_delegate.h"
#include "updater/updater_single_copy.h"

int main(int argc, char** argv) {
  // A file-size limit makes writes fail with an error rather than end the program.
  std::signal(SIGXFSZ, SIG_IGN);
  installVersionGuards();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("PeltrixUpdater"));
  // What the window manager names untitled windows (the alerts): the product, not the program.
  QApplication::setApplicationDisplayName(QStringLiteral("Peltrix"));
  QApplication::setQuitOnLastWindowClosed(false);
  platform::Application::shared();
  UpdaterAppDelegate delegate;
  UpdaterSingleCopy copy(UpdaterAppDelegate::getUpdaterFolder());
  if (!copy.acquire([&delegate] { delegate.applicationShouldHandleReopen(); })) {
    copy.askRunningCopyToShow();
    return 0;
  }
  delegate.applicationWillFinishLaunching();
  // Inside the loop, so that an alert's end can end the program.
  QTimer::singleShot(0, &app, [&delegate] { delegate.applicationDidFinishLaunching(); });
  return app.exec();
}
