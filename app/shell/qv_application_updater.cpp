#include "app/shell/qv_application_updater.h"

#include <unistd.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>

#include "app/platform/foundation/user_defaults.h"
#include "app/shell/shell_collaborators.h"
#include "app/util/directory_paths.h"
#include "app/util/product_version.h"
#include "app/util/property_list.h"
#include "app/util/update_refusal.h"

#ifndef PELTRIX_UPDATER_INSTALL_PATH
#define PELTRIX_UPDATER_INSTALL_PATH "/usr/local/libexec/peltrix/PeltrixUpdater"
#endif

namespace {
constexpr char kPlistName[] = "PeltrixUpdater.plist";
constexpr const char* kHandOverKeys[] = {"launchCode", "bundleName", "downloadUrl", "productPath", "updaterFolder",
                                         "versionRange"};
constexpr char kUpdaterName[] = "PeltrixUpdater";

QString base64(const QString& value) { return QString::fromLatin1(value.toUtf8().toBase64()); }
}  // namespace

QVApplicationUpdater* QVApplicationUpdater::sharedInstance() {
  static QVApplicationUpdater* instance = new QVApplicationUpdater();  // lives until exit
  return instance;
}

QString QVApplicationUpdater::getUpdaterFolder() {
  const QString peltrix = QVCachesDirectoryPath() + "/Peltrix";
  const QString update = peltrix + "/Update";
  if (!QFileInfo::exists(peltrix)) QDir().mkpath(peltrix);
  if (!QFileInfo::exists(update)) QDir().mkpath(update);
  return update;
}

// A bundle is a folder whose Info.plist names bin/Peltrix as its program, run from there.
QString QVApplicationUpdater::bundlePath() const { return bundlePathOfProgram(QCoreApplication::applicationFilePath()); }

QString QVApplicationUpdater::bundlePathOfProgram(const QString& program) {
  if (QFileInfo(program).fileName() != QLatin1String("Peltrix")) return program;
  return ProductVersion::bundleOfProgram(program).value_or(program);
}
QString QVApplicationUpdater::bundleName() const { return QStringLiteral("Peltrix"); }

QString QVApplicationUpdater::sourceUpdaterAppBundlePath() const {
  const QString configured = platform::UserDefaults::standardUserDefaults().stringForKey(kProgramPathKey);
  if (!configured.isEmpty()) return configured;
  // A bundle carries its own updater.
  const QString bundle = bundlePath();
  if (QFileInfo(bundle).isDir()) return bundle + "/libexec/peltrix/" + kUpdaterName;
  return QStringLiteral(PELTRIX_UPDATER_INSTALL_PATH);
}

QString QVApplicationUpdater::targetUpdaterAppBundlePath() { return getUpdaterFolder() + "/" + kUpdaterName; }

QString QVApplicationUpdater::updaterExecutablePath() { return targetUpdaterAppBundlePath(); }

QStringList QVApplicationUpdater::withheldVariables() {
  QStringList names;
  for (const char* key : kHandOverKeys) names << QString::fromLatin1(key);
  return names << UpdateRefusal::kUrlVariable << UpdateRefusal::kReasonVariable << UpdateRefusal::kInstalledUrlVariable
               << UpdateRefusal::kInstalledRangeVariable << "LD_PRELOAD" << "LD_AUDIT" << "LD_LIBRARY_PATH" << "PWD"
               << "OLDPWD";
}

QStringList QVApplicationUpdater::updaterEnvironment(const QProcessEnvironment& ours, const QVariantMap& hand_over) {
  const QStringList withheld = withheldVariables();
  QStringList variables;
  for (const QString& name : ours.keys()) {
    if (!withheld.contains(name) && !hand_over.contains(name)) variables << name + "=" + ours.value(name);
  }
  for (auto it = hand_over.begin(); it != hand_over.end(); ++it) variables << it.key() + "=" + it.value().toString();
  return variables;
}

std::optional<QVariantMap> QVApplicationUpdater::writePlistFileInLibrary(const QString& download_url,
                                                                         const QString& launch_code,
                                                                         const QString& product_path) {
  const QString folder = getUpdaterFolder();
  const QString copy = targetUpdaterAppBundlePath();
  const QString list = folder + "/" + kPlistName;
  if (QFileInfo::exists(copy) || QFileInfo(copy).isSymLink()) QFile::remove(copy);
  if (!QFileInfo::exists(copy) && QFile::copy(sourceUpdaterAppBundlePath(), copy)) {
    // Like everything else the program writes, its user's alone.
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  std::optional<QVariantMap> dictionary = QVariantMap{};
  const bool had_list = QFileInfo::exists(list);
  if (had_list) dictionary = QVPropertyList::dictionaryWithContentsOfFile(list);
  if (dictionary.has_value()) {
    dictionary->insert("launchCode", base64(launch_code));
    dictionary->insert("bundleName", base64(QStringLiteral("%1.app").arg(bundleName())));
    dictionary->insert("downloadUrl", base64(download_url));
    dictionary->insert("productPath", base64(product_path));
    dictionary->insert("updaterFolder", base64(folder));
    dictionary->insert("versionRange", base64(version_range_));
  }
  if (had_list) QFile::remove(list);
  if (dictionary.has_value()) QVPropertyList::writeDictionary(*dictionary, list);
  usleep(1000);
  return dictionary;
}

int QVApplicationUpdater::launchUpdaterAppTaskWithPath(const QString& path, const QStringList& arguments,
                                                       const QVariantMap& environment) {
  if (path.isNull()) return -1;
  if (!QFileInfo::exists(path)) return -2;
  const QStringList variables = updaterEnvironment(QProcessEnvironment::systemEnvironment(), environment);
  if (starter_) return starter_(path, arguments, variables) ? 0 : 1;
  QProcess process;
  process.setProgram(path);
  process.setArguments(arguments);
  // Not the working folder of the program being replaced, which may lie inside its bundle.
  process.setWorkingDirectory(QDir::homePath());
  QProcessEnvironment env;
  for (const QString& v : variables) {
    const qsizetype eq = v.indexOf('=');
    env.insert(v.left(eq), v.mid(eq + 1));
  }
  process.setProcessEnvironment(env);
  return process.startDetached() ? 0 : 1;
}

void QVApplicationUpdater::setLaunchLink(const QString& link, const QString& user_code) {
  launch_link_ = link;
  if (link.isEmpty() || user_code.isEmpty()) return;
  const qsizetype body = link.indexOf(QLatin1String("://"));
  if (link.indexOf('-', body < 0 ? 0 : body + 3) >= 0) return;
  launch_link_ += "-" + QString::fromLatin1(user_code.toUtf8().toHex());
}

void QVApplicationUpdater::OnUpgradeNotify(const QString& download_url) {
  if (download_url.isEmpty()) return;
  const QString url = download_url;
  const QString product = bundlePath();
  const std::optional<QVariantMap> written = writePlistFileInLibrary(url, launch_link_, product);
  // Without an updater to hand over to (its copy failed, or Peltrix runs from its build tree)
  // the user is told, as when its start is refused: the launch ends in this request, so no join
  // follows that could say anything.
  const QString executable = updaterExecutablePath();
  const int started = QFileInfo::exists(executable)
                          ? launchUpdaterAppTaskWithPath(executable, {}, written.value_or(QVariantMap{}))
                          : -2;
  QVShellCollaborators& others = QVShellCollaborators::shared();
  if (started == 0) {
    others.requestTerminate();
  } else {
    others.runModalAlert(QStringLiteral("温馨提示"), QStringLiteral("版本更新失败，请到网站手动下载更新程序"),
                         {QStringLiteral("确定")});
  }
}
