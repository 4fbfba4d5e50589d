// Peltrix: starts into its login window, made through the coordinator's registry, with the entry
// flows installed behind it; a successful join closes it and shows the meeting window. A launch link given as the last argument goes to the login window's
// launch-link entry.
#include <QtWidgets/QApplication>

#include "app/bridge/engine_entry.h"
#include "app/coordinator/qv_meeting_delegate.h"
#include "app/entry/entry_flows.h"
#include "app/entry/qv_leave_window_controller.h"
#include "app/entry/qv_login_window_controller.h"
#include "app/entry/qv_meeting_utility.h"
#include "app/meetingwindow/qv_meeting_window_controller.h"
#include "app/meetingwindow/qv_meeting_window_hooks.h"
#include "app/util/version_guards.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  installVersionGuards();  // before any view exists
  QApplication::setApplicationName(QStringLiteral("Peltrix"));
  QApplication::setOrganizationName(QStringLiteral("Peltrix"));
  bindEngineEntry(&corvaneEngineEntry());
  QVMeetingUtility::installServices();
  QVEntryFlows::installBaseHelpers();
  QVLoginWindowController::registerWithCoordinator();
  QVLeaveWindowController::registerWithCoordinator();
  QVMeetingWindowController::registerMeetingWindowControllerFactory();
  QVMeetingWindowHooks::install();

  QVMeetingDelegate* coordinator = QVMeetingDelegate::sharedInstance();
  // The meeting window is made (unshown) before the login window, so a successful join only
  // has to order it front.
  coordinator->setMeetingWindowController(coordinator->mainMeetingWindowController());
  coordinator->showLoginWindowViewController(false);
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() > 1) {
    if (auto* login = qobject_cast<QVLoginViewController*>(coordinator->loginBaseViewController())) {
      // The engine takes a link's code without its scheme, as the coordinator hands links on.
      QString link = arguments.last();
      if (link.startsWith(QLatin1String("kavrin://"))) link.remove(0, static_cast<int>(qstrlen("kavrin://")));
      login->loginButtonDidLauncher(link);
    }
  }
  return QApplication::exec();
}
