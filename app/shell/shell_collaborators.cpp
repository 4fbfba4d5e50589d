#include "app/shell/shell_collaborators.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "app/platform/foundation/log.h"
#include "app/platform/foundation/user_defaults.h"

namespace {
QVShellCollaborators* g_installed = nullptr;
}

QVShellCollaborators& QVShellCollaborators::shared() {
  static QVShellCollaborators built_in;
  return g_installed != nullptr ? *g_installed : built_in;
}

void QVShellCollaborators::setShared(QVShellCollaborators* collaborators) { g_installed = collaborators; }

void QVShellCollaborators::checkDefaults(const QString& key, const QVariant& value) {
  if (key.isEmpty() || !value.isValid()) return;
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  if (defaults.objectForKey(key).isValid()) return;
  defaults.setObject(value, key);
  defaults.synchronize();
}

void QVShellCollaborators::resetDefaults(const QString& key, const QVariant& value) {
  if (key.isEmpty() || !value.isValid()) return;
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  defaults.setObject(value, key);
  defaults.synchronize();
}

QVariant QVShellCollaborators::userDefaults(const QString& key) {
  if (key.isEmpty()) return {};
  return platform::UserDefaults::standardUserDefaults().objectForKey(key);
}

bool QVShellCollaborators::handleURLEvent(const QString& link) {
  platform::log(QStringLiteral("launch link of %1 characters not handled: no coordinator").arg(link.size()));
  return false;
}

std::optional<qint64> QVShellCollaborators::runModalAlert(const QString& message, const QString&,
                                                          const QStringList&) {
  platform::log(QStringLiteral("alert not shown (no alert window): %1").arg(message));
  return std::nullopt;
}

void QVShellCollaborators::requestTerminate() { QCoreApplication::quit(); }

bool QVShellCollaborators::presentError(const QString& description, const QString& reason) {
  platform::log(description + ": " + reason);
  return false;
}

bool QVShellCollaborators::hasVisibleWindow() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return false;
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->isVisible()) return true;
  }
  return false;
}

namespace {

// A minimised window back in the state it had before (a maximised one stays maximised); through
// its widget where it has one, so that the widget's own state follows.
void restoreFromMinimised(QWindow* window) {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->windowHandle() != window) continue;
      widget->setWindowState(widget->windowState() & ~Qt::WindowMinimized);
      return;
    }
  }
  window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
}

}  // namespace

bool QVShellCollaborators::raiseVisibleWindow() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return false;
  bool raised = false;
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (!window->isVisible()) continue;
    // Raised while minimised, a window stays in the task bar and the new start shows nothing.
    if (window->windowStates() & Qt::WindowMinimized) restoreFromMinimised(window);
    window->raise();
    window->requestActivate();
    raised = true;
  }
  return raised;
}
