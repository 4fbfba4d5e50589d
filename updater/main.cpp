// PeltrixUpdater: replaces the installed Peltrix by the update the engine announced, and
// starts it again (see updater_app_delegate.h).
#include <chrono>
#include <csignal>
#include <cstdio>

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include "app/platform/appkit/application.h"
#include "app/util/version_guards.h"
#include "updater/updater_app_delegate.h"
#include "updater/updater_single_copy.h"

namespace {
// Longer than the longest the copy ending may take: its wait for the Peltrix that handed over,
// then its watch of the program it started.
constexpr std::chrono::seconds kWaitForEndingCopy{60};
}  // namespace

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
  const auto show = [&delegate] { delegate.applicationShouldHandleReopen(); };
  const auto ending = [&delegate] { return delegate.onItsWayOut(); };
  bool one_copy = copy.acquire(show, ending);
  if (!one_copy) {
    // A copy at work shows its window and ends in a running program: nothing more to do here.
    if (copy.askRunningCopyToShow() == UpdaterSingleCopy::Answer::kShown) return 0;
    // One on its way out has started the program, maybe the very one that started this copy:
    // this update goes on once it has ended.
    std::fputs("PeltrixUpdater: waiting for the updater that is ending\n", stderr);
    one_copy = copy.waitToAcquire(show, ending, kWaitForEndingCopy);
    delegate.startNote = one_copy ? QStringLiteral("waited for the updater that was ending")
                                  : QStringLiteral("the updater that was ending did not end");
  }
  delegate.applicationWillFinishLaunching();
  // Inside the loop, so that an alert's end can end the program.
  QTimer::singleShot(0, &app, [&delegate, one_copy] {
    if (one_copy) {
      delegate.applicationDidFinishLaunching();
    } else {
      delegate.startInstalledInstead();
    }
  });
  return app.exec();
}
