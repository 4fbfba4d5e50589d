/*
 * Points the updater's standard error and output at a log file named by version and time, and
 * keeps the updater's settings in a configuration file of their own.
 * redirectNSlogToDocumentFolder() works out the path, records the time through userDefaults(), and
 * switches the streams only after a trial open has succeeded.
 */
#include "updater/updater_diagnosis_info.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>

#include <cstdio>

#include "app/platform/foundation/log.h"
#include "app/platform/foundation/user_defaults.h"
#include "app/util/file_util.h"

UpdaterDiagnosisInfo* UpdaterDiagnosisInfo::shareInstance() {
  static UpdaterDiagnosisInfo* instance = new UpdaterDiagnosisInfo();  // lives until exit
  return instance;
}

platform::UserDefaults& UpdaterDiagnosisInfo::userDefaults() {
  static platform::UserDefaults* defaults = new platform::UserDefaults(  // lives until exit
      QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
      QStringLiteral("/Peltrix/PeltrixUpdater.conf"));
  return *defaults;
}

QString UpdaterDiagnosisInfo::redirectNSlogToDocumentFolder() {
  const QString folder = FileUtil::getDiagnosisRootFilePath();
  if (!QFileInfo::exists(folder)) QDir().mkpath(folder);
  const QString time = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
  platform::log(QStringLiteral("currentDateStr=%1").arg(time));
  // The time is exact to one second, so two starts of one version within the same second share a
  // file; mode a+ then adds to it instead of emptying it.
  const QString path = folder + "/" + QStringLiteral("%1-%2-%3.log").arg("update", shortVersion(), time);
  platform::log(QStringLiteral("YWDiagnosisInfo === redirectNSlogToDocumentFolder === appFileName :%1").arg(path));
  userDefaults().setObject(time, QStringLiteral("currentDate"));
  userDefaults().synchronize();
  // Opened once first, so that a failure leaves both streams where they were.
  std::FILE* probe = std::fopen(QFile::encodeName(path).constData(), "a+");
  if (probe == nullptr) {
    std::fprintf(stderr, "PeltrixUpdater: cannot open the log %s\n", QFile::encodeName(path).constData());
    return path;
  }
  std::fclose(probe);
  // freopen closes the old stream even if the new open fails. Standard error is left unbuffered,
  // so its last messages survive a crash; standard output is written out at each newline.
  if (std::freopen(QFile::encodeName(path).constData(), "a+", stderr) != nullptr) setvbuf(stderr, nullptr, _IONBF, 0);
  if (std::freopen(QFile::encodeName(path).constData(), "a+", stdout) != nullptr) setvbuf(stdout, nullptr, _IOLBF, 0);
  return path;
}
