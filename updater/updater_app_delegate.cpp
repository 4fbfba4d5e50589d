/*
 * Carries the updater from launch to the start of its download: it reads the hand-over parameters,
 * tidies the update folder, shows the window and checks the parameters. If they pass, it clicks
 * the Start button for the user; otherwise it shows an alert and ends the program. The steps
 * depend on their order, because reading the parameters gives updaterFolder the value that the
 * tidying dereferences. The window controller is created on first request and kept in a map, and
 * its view gets this object as its delegate. The text helpers at the top keep queries and user
 * names out of the log.
 */
#include "updater/updater_app_delegate.h"

#include <unistd.h>

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>

#include "app/platform/appkit/window.h"
#include "app/platform/foundation/http_request_operation.h"
#include "app/platform/foundation/log.h"
#include "app/util/directory_paths.h"
#include "app/util/property_list.h"
#include "app/viewkit/windows/alert_window_controller.h"
#include "updater/install/bundle_swap.h"
#include "updater/qv_window_controller.h"
#include "updater/update_output.h"
#include "updater/updater_diagnosis_info.h"

namespace {
UpdaterAppDelegate* sharedDelegate = nullptr;
constexpr char kEnvironmentError[] = "更新文件的环境变量出错";
constexpr char kNotHttps[] = "the download address is not https";
constexpr char kNotHttpsCause[] = "更新地址不安全（不是 https）";
}  // namespace

QString UpdaterAppDelegate::loggableUrl(const QString& url) {
  return QUrl(url).adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

QString UpdaterAppDelegate::loggable(const QString& text) {
  // Group 1 is the scheme, 2 the user part, 3 the host and path, 4 the query or fragment; the
  // replacement keeps 1 and 3. Group 2 cannot cross a slash, so an @ inside a path is not taken
  // for the end of a user name.
  static const QRegularExpression address(QStringLiteral("([A-Za-z][A-Za-z0-9+.-]*://)([^\\s/@]*@)?([^\\s?#]*)([?#]\\S*)?"));
  QString result = text;
  result.replace(address, QStringLiteral("\\1\\3"));
  return result;
}

QString UpdaterAppDelegate::signatureUrl(const QString& url) {
  QUrl signature(url);
  // The suffix goes on the path, not on the end of the text, so a query stays behind it: path
  // /a/app.zip with query t=1 becomes /a/app.zip.sig?t=1.
  signature.setPath(signature.path() + QStringLiteral(".sig"));
  return signature.toString();
}

UpdaterAppDelegate* UpdaterAppDelegate::shared() { return sharedDelegate; }

UpdaterAppDelegate::UpdaterAppDelegate() {
  runAlert = [this](const QString& message, const QString& informative) {
    // The window is looked up with value(), which creates nothing: an alert raised before the
    // window exists runs without a parent.
    QVAlertWindowController* alert =
        QVAlertWindowController::alertWithMessageText(message, informative, QStringLiteral("确定"), {}, {});
    QVWindowController* controller = window_controllers_.value(kWindowControllerKey);
    alert->doModal(controller != nullptr ? controller->window() : nullptr);
  };
  terminate = [] { QCoreApplication::quit(); };
  redirectLog = [] { UpdaterDiagnosisInfo::redirectNSlogToDocumentFolder(); };
}

UpdaterAppDelegate::~UpdaterAppDelegate() {
  // The descriptor is a plain int owned by this object; -1 means that no start is being watched.
  if (pending_pidfd_ >= 0) ::close(pending_pidfd_);
  if (sharedDelegate == this) sharedDelegate = nullptr;
}

void UpdaterAppDelegate::applicationWillFinishLaunching() {
  sharedDelegate = this;
  window_controllers_.clear();
}

void UpdaterAppDelegate::applicationDidFinishLaunching() {
  UpdaterDiagnosisInfo::shareInstance();
  if (redirectLog) redirectLog();
  platform::log(QStringLiteral("applicationDidFinishLaunching:"));
  if (!startNote.isEmpty()) platform::log(startNote);
  sharedDelegate = this;
  // This must come before clearLeftovers and checkParameters, which work on the values it sets.
  // The window is shown before the check, so a refusal's alert has a parent.
  applicationResetWithEnvironment();
  clearLeftovers();
  showWindowViewController(true);
  const QString refused = checkParameters();
  if (refused.isEmpty()) {
    // The automatic start goes through the button, so it takes the same path as a click by the
    // user.
    updaterView()->startButton()->performClick(updaterView()->startButton());
    return;
  }
  platform::log(QString::fromUtf8(kEnvironmentError));
  platform::log(QStringLiteral("refused: %1").arg(refused));
  // The reason is recognised by its text, which is why checkParameters returns the shared constant
  // kNotHttps and not a literal of its own.
  last_failure_ = refused == QLatin1String(kNotHttps) ? QString::fromUtf8(kNotHttpsCause) : QString::fromUtf8(kEnvironmentError);
  // An address that is not https is a fault of the offer, not of the hand-over: said so.
  showAlert(QStringLiteral("运行更新失败"), last_failure_);
  applicationWillTerminate();
  if (terminate) terminate();
}

std::optional<QString> UpdaterAppDelegate::decodeBase64String(const std::optional<QString>& text) {
  if (!text.has_value()) return std::nullopt;
  const auto decoded =
      QByteArray::fromBase64Encoding(text->toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
  // Latin-1 and UTF-8 bytes agree only for ASCII, so text with any other character is refused
  // here, as is one with an embedded NUL.
  if (!decoded || text->contains(QChar(0)) || text->toLatin1() != text->toUtf8()) return std::nullopt;
  // fromUtf8 replaces bad bytes instead of failing; encoding the result again exposes them. A byte
  // FF, for example, becomes U+FFFD, which encodes as EF BF BD and no longer matches.
  const QString value = QString::fromUtf8(*decoded);
  if (value.toUtf8() != *decoded) return std::nullopt;  // not valid UTF-8
  return value;
}

std::optional<QString> UpdaterAppDelegate::stringWithEnvironmentKey(const QString& key) {
  if (key.isEmpty()) return std::nullopt;
  // An unset variable and an empty one both read as empty here. One that does not decode also ends
  // as nullopt, so the list may still supply that key.
  const QByteArray value = qgetenv(key.toLatin1().constData());
  if (value.isEmpty()) return std::nullopt;
  return decodeBase64String(QString::fromUtf8(value));
}

QString UpdaterAppDelegate::getUpdaterFolder() {
  const QString peltrix = QVCachesDirectoryPath() + "/Peltrix";
  const QString update = peltrix + "/Update";
  if (!QFileInfo::exists(peltrix)) QDir().mkpath(peltrix);
  if (!QFileInfo::exists(update)) QDir().mkpath(update);
  return update;
}

void UpdaterAppDelegate::applicationResetWithEnvironment() {
  launchCode = stringWithEnvironmentKey(QStringLiteral("launchCode"));
  download_url = stringWithEnvironmentKey(QStringLiteral("downloadUrl"));
  bundleName = stringWithEnvironmentKey(QStringLiteral("bundleName"));
  productPath = stringWithEnvironmentKey(QStringLiteral("productPath"));
  updaterFolder = stringWithEnvironmentKey(QStringLiteral("updaterFolder"));
  versionRange = stringWithEnvironmentKey(QStringLiteral("versionRange"));
  // The folder has to be settled first because the list is read from inside it; for the same
  // reason the list is not asked for updaterFolder.
  if (!updaterFolder.has_value() || updaterFolder->isEmpty()) updaterFolder = getUpdaterFolder();
  platform::log(QStringLiteral("\nupdaterFolder: %1").arg(*updaterFolder));
  const QString list = *updaterFolder + "/" + kPlistName;
  updatePlist.reset();
  if (QFileInfo::exists(list)) updatePlist = QVPropertyList::dictionaryWithContentsOfFile(list);
  if (updatePlist.has_value()) {
    // Fills a parameter only while it has no value, so the environment keeps precedence. A list
    // entry that is not a string, is empty or does not decode leaves the parameter unset.
    const auto fill = [this](std::optional<QString>& property, const char* key) {
      const QVariant value = updatePlist->value(QLatin1String(key));
      if (!property.has_value() && value.typeId() == QMetaType::QString && !value.toString().isEmpty()) {
        property = decodeBase64String(value.toString());
      }
    };
    fill(bundleName, "bundleName");
    fill(productPath, "productPath");
    fill(download_url, "downloadUrl");
    fill(launchCode, "launchCode");
    fill(versionRange, "versionRange");
  } else if (!bundleName.has_value()) {
    // The default name applies only when no list was read. With a list that lacks the key,
    // bundleName stays unset and checkParameters passes an empty name on.
    bundleName = QStringLiteral("%1.app").arg(QStringLiteral("Peltrix"));
  }
  // The launch code is left out of these lines on purpose of secrecy or not, it is simply never
  // written here; keep it so when adding a parameter.
  platform::log(QStringLiteral("\nbundleName: %1").arg(bundleName.value_or(QString())));
  platform::log(QStringLiteral("\nproductPath: %1").arg(productPath.value_or(QString())));
  platform::log(QStringLiteral("\ndownloadUrl: %1").arg(loggableUrl(downloadUrl())));
  platform::log(QStringLiteral("\nversionRange: %1").arg(versionRange.value_or(QString())));
}

QString UpdaterAppDelegate::targetFileNameWithUrl(const QString& url) {
  // Decoding comes before filtering, so an escaped character is judged as what it stands for.
  // "My%20App(2).zip" becomes "MyApp2.zip", and no slash can get into the name.
  const QString last = QUrl(url).fileName(QUrl::FullyDecoded);
  QString name;
  for (const QChar c : last) {
    const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                      c == '_' || c == '-';
    if (kept) name += c;
  }
  // An address ending in a slash leaves nothing, and the dot names would mean the update folder
  // itself or its parent; all of them become "update".
  if (name.isEmpty() || name == "." || name == "..") name = QStringLiteral("update");
  return name;
}

QString UpdaterAppDelegate::defualtTargetFilePath() const {
  return updaterFolder.value_or(QString()) + "/" + targetFileNameWithUrl(downloadUrl());
}

QString UpdaterAppDelegate::checkParameters() const {
  if (downloadUrl().isEmpty() || productPath.value_or(QString()).isEmpty()) return QStringLiteral("no download address or product path");
  const QUrl url(downloadUrl());
  // An address that does not parse or has no host gets the same reason as one with another scheme,
  // so the user sees the same alert for each.
  if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 || url.host().isEmpty()) {
    return QString::fromLatin1(kNotHttps);
  }
  std::string reason;
  // productPath can be dereferenced here because the first check has already returned when it is
  // unset or empty.
  if (!update_install::BundleSwap::checkProduct(productPath->toStdString(), bundleName.value_or(QString()).toStdString(),
                                                reason)) {
    return QString::fromStdString(reason);
  }
  return {};
}

void UpdaterAppDelegate::clearLeftovers() {
  if (bundleName.has_value() && !bundleName->isEmpty()) {
    const QString unpacked = *updaterFolder + "/" + *bundleName;
    // isDir follows links, so the second test keeps a link to a folder out of the recursive
    // removal: the link goes, not the tree it points to.
    if (QFileInfo(unpacked).isDir() && !QFileInfo(unpacked).isSymLink()) {
      QDir(unpacked).removeRecursively();
    } else if (QFileInfo::exists(unpacked) || QFileInfo(unpacked).isSymLink()) {
      // exists() is false for a link whose target is gone, hence the separate isSymLink test that
      // brings such a link here too.
      QFile::remove(unpacked);
    }
  }
  if (!downloadUrl().isEmpty()) {
    // A part an earlier run kept is resumed if the signature fetched first is still its own.
    const QString target = defualtTargetFilePath();
    if (isResumablePart(target)) {
      platform::log(QStringLiteral("kept for a resume: %1 of %2 bytes").arg(QFileInfo(target).size()).arg(recordedLength(target)));
    } else {
      // A complete file goes as well, since only one shorter than its recorded size counts as a
      // part. Its signature and size record go with it.
      removeDownload(target);
    }
    removePartsOfOtherArchives(target);
  }
  if (productPath.has_value() && !productPath->isEmpty()) update_install::BundleSwap::repair(productPath->toStdString());
}

// A part kept for an archive the site no longer names (the update moved on to another version)
// would never be resumed, and would stay in the folder for good.
void UpdaterAppDelegate::removePartsOfOtherArchives(const QString& target) const {
  if (!updaterFolder.has_value() || updaterFolder->isEmpty()) return;  // never the working folder
  const QDir folder(*updaterFolder);
  const QString kept = QFileInfo(target).absoluteFilePath();
  for (const QFileInfo& record : folder.entryInfoList({QStringLiteral("*.length")}, QDir::Files)) {
    // completeBaseName drops only the last suffix, so "app-1.2.zip.length" leads to "app-1.2.zip".
    const QString part = record.absolutePath() + "/" + record.completeBaseName();
    // Paths are compared in absolute form so that the current target is recognised however the
    // folder was given. A ".length" file without a resumable part beside it is left alone, as it
    // may not belong to a download.
    if (QFileInfo(part).absoluteFilePath() == kept || !isResumablePart(part)) continue;
    platform::log(QStringLiteral("a part of another archive goes: %1").arg(QFileInfo(part).fileName()));
    removeDownload(part);
  }
}

QVWindowController* UpdaterAppDelegate::getWindowControllerWithKey(const QString& key) {
  if (key.isEmpty()) return nullptr;
  // Later calls return here, so centring the window and setting the delegate happen once for each
  // entry in the map.
  if (QVWindowController* found = window_controllers_.value(key)) return found;
  if (key != QLatin1String(kWindowControllerKey)) return nullptr;
  QVWindowController* controller = QVWindowController::shareWindowController();
  window_controllers_.insert(key, controller);
  controller->window()->center();
  if (controller->contentView() != nullptr) controller->contentView()->setDelegate(this);
  return controller;
}

bool UpdaterAppDelegate::hasWindowController(const QString& key) const {
  return !key.isEmpty() && window_controllers_.contains(key);
}

QVWindowController* UpdaterAppDelegate::shareWindowController() {
  return getWindowControllerWithKey(QLatin1String(kWindowControllerKey));
}

// Creates the window controller if there is none yet; hasWindowController is the query without
// that effect.
QVUpdaterView* UpdaterAppDelegate::updaterView() { return shareWindowController()->contentView(); }

QVViewController* UpdaterAppDelegate::viewController() { return shareWindowController()->viewController(); }

void UpdaterAppDelegate::showWindowViewController(bool) { shareWindowController()->window()->makeKeyAndOrderFront(); }

bool UpdaterAppDelegate::applicationShouldHandleReopen() {
  showWindowViewController(true);
  return true;
}

void UpdaterAppDelegate::showAlert(const QString& message, const QString& informative) {
  if (runAlert) runAlert(message, informative);
}
