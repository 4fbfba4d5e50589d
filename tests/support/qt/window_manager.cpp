#include "tests/support/qt/window_manager.h"

#include <QtCore/QFileInfo>
#include <QtGui/QGuiApplication>

#include "tests/support/qt/event_helpers.h"

namespace peltrix_test {

WindowManager::WindowManager() {
  if (!scratch_.isValid()) return;
  const QString ready = scratch_.filePath(QStringLiteral("ready"));
  process_.start(QStringLiteral("openbox"),
                 {QStringLiteral("--sm-disable"), QStringLiteral("--startup"), QStringLiteral("touch ") + ready});
  if (!process_.waitForStarted(10000)) return;
  ready_ = spinUntil([&] { return QFileInfo::exists(ready); });
}

WindowManager::~WindowManager() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.terminate();
  process_.waitForFinished(5000);
}

bool xdotool(const QStringList& arguments) {
  QProcess tool;
  tool.start(QStringLiteral("xdotool"), arguments);
  if (!tool.waitForFinished(10000) || tool.exitCode() != 0) return false;
  // The X server has run xdotool's requests: a round trip on the application's own connection
  // brings every event they caused, and the events are then delivered.
  QGuiApplication::sync();
  drainEvents();
  return true;
}

}  // namespace peltrix_test
