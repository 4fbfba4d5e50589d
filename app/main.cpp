// Peltrix: starts into its login window, made through the coordinator's registry, with the entry
// flows installed behind it. A launch link given as the last argument goes to the login window's
// launch-link entry.
#include <QtWidgets/QApplication>

#include "app/bridge/engine_entry.h"
#include "app/coordinator/qv_meeting_delegate.h"
#include "app/entry/entry_flows.h"
#include "app/entry/qv_leave_window_controller.h"
#include "app/entry/qv_login_window_controller.h"
#include "app/entry/qv_meeting_utility.h"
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

  QVMeetingDelegate* coordinator = QVMeetingDelegate::sharedInstance();
  coordinator->showLoginWindowViewController(false);
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() > 1) {
    if (auto* login = qobject_cast<QVLoginViewController*>(coordinator->loginBaseViewController())) {
      login->loginButtonDidLauncher(arguments.last());
    }
  }
  return QApplication::exec();
}
