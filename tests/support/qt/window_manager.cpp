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
  // brings every event they caused, and those Qt's reader thread has queued by then are
  // delivered (it may queue some later still: the caller waits for the state they make).
  QGuiApplication::sync();
  drainEvents();
  return true;
}

namespace {

// Runs `xdotool <command> <window> <a + 10 k> <b>` at try k until `done` answers true.
bool askUntil(const char* command, WId window, int a, int b, const std::function<bool(int timeout_ms)>& done) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    if (!xdotool({QString::fromLatin1(command), QString::number(window), QString::number(a + 10 * attempt),
                  QString::number(b)})) {
      return false;
    }
    if (done(3000)) return true;
  }
  return false;
}

}  // namespace

bool moveWindowUntil(WId window, int x, int y, const std::function<bool(int timeout_ms)>& moved) {
  return askUntil("windowmove", window, x, y, moved);
}

bool resizeWindowUntil(WId window, int width, int height, const std::function<bool(int timeout_ms)>& resized) {
  return askUntil("windowsize", window, width, height, resized);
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
