#include "tests/support/qt/window_manager.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtGui/QGuiApplication>

#include "corvane_source_dir.h"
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

bool moveWindowUntil(WId window, int x, int y, const std::function<bool(int timeout_ms)>& moved) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    if (!xdotool({QStringLiteral("windowmove"), QString::number(window), QString::number(x + 10 * attempt),
                  QString::number(y)})) {
      return false;
    }
    if (moved(3000)) return true;
  }
  return false;
}

bool passesOnOwnServer(const QString& gtest_filter, const QProcessEnvironment& added, QByteArray* output) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(added);
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QStringLiteral(PELTRIX_SOURCE_DIR "/tests/support/qt/xvfb_run.sh"),
              {QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=") + gtest_filter});
  const bool finished = child.waitForFinished(120000);
  *output = child.readAll();
  return finished && child.exitCode() == 0 && output->contains("[  PASSED  ] 1 test");
}

}  // namespace peltrix_test
