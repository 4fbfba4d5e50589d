/*
 * Sets the process's environment variables, then fills a temporary home that HOME and the XDG
 * variables point into. Some values are forced, while those set through setDefault give way to
 * what the run already chose. It has to come before the application object, since Qt reads the
 * platform and scale variables when that is built.
 */
#include "tests/support/qt/pinned_environment.h"
#include "corvane_source_dir.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <clocale>
#include <ctime>
#include <memory>

namespace peltrix_test {
namespace {

QTemporaryDir* g_home = nullptr;

void setDefault(const char* name, const QByteArray& value) {
  if (!qEnvironmentVariableIsSet(name)) {
    qputenv(name, value);
  }
}

}  // namespace

void pinEnvironment() {
  qputenv("LANG", "C.UTF-8");
  qputenv("LC_ALL", "C.UTF-8");
  // The C library reads the locale variables only on this call, so it follows them; tzset does the
  // same for TZ.
  std::setlocale(LC_ALL, "");
  qputenv("TZ", "UTC");
  tzset();
  setDefault("QT_SCALE_FACTOR", "1");  // a @2x run sets 2
  qputenv("QT_QPA_PLATFORMTHEME", "");
  qputenv("FONTCONFIG_FILE", PELTRIX_SOURCE_DIR "/tests/support/qt/fonts.conf");
  setDefault("QT_QPA_PLATFORM", "offscreen");  // the Xvfb tier sets xcb

  static std::unique_ptr<QTemporaryDir> home(new QTemporaryDir(QDir::tempPath() + "/peltrix-test-home-XXXXXX"));
  g_home = home.get();
  const QString root = home->path();
  for (const char* sub : {".config", ".local/share", ".cache", ".local/state", "runtime"}) {
    QDir().mkpath(root + "/" + sub);
  }
  // Owner-only access is what the XDG rules ask of a runtime folder, and Qt checks it.
  QFile::setPermissions(root + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  qputenv("HOME", root.toUtf8());
  qputenv("XDG_CONFIG_HOME", (root + "/.config").toUtf8());
  qputenv("XDG_DATA_HOME", (root + "/.local/share").toUtf8());
  qputenv("XDG_CACHE_HOME", (root + "/.cache").toUtf8());
  qputenv("XDG_STATE_HOME", (root + "/.local/state").toUtf8());
  qputenv("XDG_RUNTIME_DIR", (root + "/runtime").toUtf8());
}

QString temporaryHome() { return g_home != nullptr ? g_home->path() : QString(); }

}  // namespace peltrix_test
