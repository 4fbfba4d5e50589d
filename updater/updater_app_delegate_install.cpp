// The installation: the signature, then unpacking beside the product, the swap, the restart.
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QSocketNotifier>

#include <chrono>
#include <map>

#include "app/platform/foundation/log.h"
#include "app/platform/foundation/run_loop.h"
#include "app/util/product_version.h"
#include "app/util/property_list.h"
#include "app/util/update_refusal.h"
#include "app/util/version_range.h"
#include "updater/install/bundle_archive.h"
#include "updater/install/bundle_launch.h"
#include "updater/install/bundle_swap.h"
#include "updater/updater_app_delegate.h"
#include "updater/update_causes.h"
#include "updater/updater_diagnosis_info.h"

using update_install::BundleArchive;
using update_install::BundleLaunch;
using update_install::BundleSwap;
using update_install::UpdateSignature;

using update_causes::kBadArchive;
using update_causes::kBadSignature;

namespace {

// Counts the blocks open to ordinary users: 1,000,000 blocks of 4096 bytes give 4,096,000,000, a
// product kept in 64 bits by the cast. A folder that cannot be queried counts as 0 bytes free.
uint64_t freeBytes(const std::string& folder) {
  struct statvfs fs{};
  if (::statvfs(folder.c_str(), &fs) != 0) return 0;
  return static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
}
}  // namespace

// Turns the outcome of the install into an end of this process. A refusal goes to refuse() and
// returns false; for an archive, true only means that the new program was spawned, and its verdict
// follows later.
bool UpdaterAppDelegate::installUpdateProductAndRelaunchProductApp() {
  // Archives and other types alike: nothing is opened before its signature verifies.
  QString error;
  if (!installUpdateWithDownloadSuccess(error)) {
    refuse(error);
    return false;
  }
  // Ending now would leave nobody to roll the swap back if the new program dies at once.
  if (start_pending_) return true;  // decideStart() ends it
  handed_over_ = true;
  applicationWillTerminate();
  if (terminate) terminate();
  return true;
}

bool UpdaterAppDelegate::installUpdateWithDownloadSuccess(QString& error) {
  const QString archive = target_file_path_;
  if (!QFileInfo::exists(archive)) {
    error = QStringLiteral("找不到下载的更新文件");
    return false;
  }
  if (QVUpdaterView* view = updaterView()) {
    view->setInstalling(true);
    view->setDownloadedStatusString(QStringLiteral("校验更新文件"));
  }
  const std::vector<std::string> keys = trustedKeys ? trustedKeys() : UpdateSignature::trustedKeys();
  std::string why;
  // The signature file sits beside the download, so update.zip needs update.zip.sig. The check
  // works on digest_, which must already belong to this file when the method runs.
  if (!UpdateSignature::verifyFile(digest_, QFile::encodeName(archive + ".sig").toStdString(), keys, why)) {
    platform::log(QStringLiteral("update refused: %1").arg(QString::fromStdString(why)));
    removeDownload(archive);
    error = QString::fromUtf8(kBadSignature);
    return false;
  }
  if (QVUpdaterView* view = updaterView()) view->setDownloadedStatusString(QStringLiteral("安装更新"));
  // The last suffix decides, in upper or lower case: product.ZIP is unpacked here, while
  // product.tar.gz has the suffix gz and goes to the system.
  if (QFileInfo(archive).suffix().toLower() != QLatin1String("zip")) {
    // Another kind of update: the system opens it; the installed application is not touched.
    const bool opened = openFile ? openFile(archive) : QProcess::startDetached(QStringLiteral("xdg-open"), {archive});
    platform::log(QStringLiteral("opened %1: %2").arg(QFileInfo(archive).fileName()).arg(opened));
    handed_over_ = opened;
    return true;
  }
  return installArchive(archive, error);
}

// Unpacks into staging, checks the result, exchanges it with the product and spawns the new
// program. Before the exchange a failure has only staging to discard; after it, the swap must be
// rolled back. On true the swap can still be undone: it waits in pending_swap_ until decideStart()
// settles it.
bool UpdaterAppDelegate::installArchive(const QString& archive, QString& error) {
  const std::string bundle = bundleName.value_or(QString()).toStdString();
  BundleSwap swap(productPath.value_or(QString()).toStdString());
  std::string why;
  bool ok = swap.prepareStaging(why);
  bool content = true;  // a fault of the archive itself, not of the disk
  if (ok) {
    const std::unique_ptr<BundleArchive> zip = BundleArchive::open(QFile::encodeName(archive).toStdString());
    std::vector<update_install::ArchiveEntry> entries;
    update_install::ArchiveLimits limits;
    limits.free_bytes = freeBytes(swap.stagingPath());
    // The plan comes before extraction: it fills entries, which extract() then receives, and it is
    // given the space free where staging lies, not where the archive lies.
    ok = zip != nullptr && zip->plan(bundle, limits, entries, why);
    if (zip == nullptr) why = "not a zip archive";
    if (ok) {
      const int root = ::open(swap.stagingPath().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      update_install::DirectorySink sink(root);
      // A failed open leaves root at -1, and the test keeps extract() from running on it. The
      // descriptor stays open until flush() is done, since the sink was built on it.
      ok = root >= 0 && zip->extract(bundle, entries, sink, why);
      if (ok && !sink.flush()) {
        ok = false;
        why = sink.error();
      }
      // When why is the sink's own message, writing failed and the cause comes from ofReason();
      // with any other message the archive is blamed. If verifyBundle() fails after a clean
      // extraction, the sink's error is empty, so that too reads as a bad archive.
      content = sink.error().empty() || why != sink.error();
      if (root >= 0) ::close(root);
    }
  }
  if (ok) ok = BundleSwap::verifyBundle(swap.stagingPath(), bundle, why);
  if (!ok) {
    platform::log(QStringLiteral("unpacking failed: %1").arg(QString::fromStdString(why)));
    swap.discardStaging();
    error = content ? QString::fromUtf8(kBadArchive) : update_causes::ofReason(why);
    return false;
  }
  if (!archiveVersionFits(swap.stagingPath(), error)) {
    swap.discardStaging();
    return false;
  }
  if (QVUpdaterView* view = updaterView()) view->setDownloadedStatusString(QStringLiteral("拷贝文件"));
  if (!swap.exchange(why)) {
    platform::log(QStringLiteral("error: %1").arg(QString::fromStdString(why)));
    // The rollback writes its reason here, so why still holds the exchange's failure when
    // ofReason() reads it.
    std::string ignored;
    swap.rollback(ignored);
    swap.discardStaging();
    error = update_causes::ofReason(why);
    return false;
  }
  const std::string program = swap.productPath() + "/bin/Peltrix";
  if (!BundleLaunch::waitForRunningCopy()) platform::log(QStringLiteral("the running copy did not end"));
  std::map<std::string, std::string> environment = BundleLaunch::environment(launchCode.value_or(QString()).toStdString());
  if (!versionRange.value_or(QString()).isEmpty()) {
    // The new program checks itself against the range, and counts the update refused if it
    // still is not in it.
    environment[UpdateRefusal::kInstalledUrlVariable] = downloadUrl().toStdString();
    environment[UpdateRefusal::kInstalledRangeVariable] = versionRange->toStdString();
  }
  const update_install::LaunchResult spawned = BundleLaunch::spawn(program, environment);
  if (!spawned.started) {
    platform::log(QStringLiteral("restart failed: %1").arg(QString::fromStdString(spawned.reason)));
    std::string undo;
    if (!swap.rollback(undo)) platform::log(QStringLiteral("rollback failed: %1").arg(QString::fromStdString(undo)));
    error = QStringLiteral("新版本无法启动（%1）").arg(QString::fromStdString(spawned.reason));
    return false;
  }
  platform::log(QStringLiteral("update client process is %1").arg(spawned.pid));
  // The pending fields are set before watchStart() because decideStart() uses the swap without a
  // null test. The local swap is moved from here and must not be used afterwards; the process
  // descriptor passes to pending_pidfd_, which decideStart() closes.
  pending_swap_ = std::make_unique<BundleSwap>(std::move(swap));
  pending_program_ = program;
  pending_pid_ = spawned.pid;
  watchStart(spawned.pidfd);
  return true;
}

// A stale archive on the site (the version installed, or any other the site does not take) would
// be installed, asked to update again and installed again: refused before the swap.
bool UpdaterAppDelegate::archiveVersionFits(const std::string& staging, QString& error) const {
  const std::optional<VersionRange> range = VersionRange::parse(versionRange.value_or(QString()));
  if (!range.has_value()) return true;  // an older hand-over names none
  // The version is read from the unpacked copy in staging, so this has to run after extraction and
  // before the exchange. Without a readable list the version is an empty string.
  const auto info = QVPropertyList::dictionaryWithContentsOfFile(QString::fromStdString(staging + "/Info.plist"));
  const QString version = info.has_value() ? info->value("CFBundleShortVersionString").toString() : QString();
  if (ProductVersion::wellFormed(version) && range->contains(version)) return true;
  platform::log(QStringLiteral("the archive's version %1 is outside %2").arg(version, range->toString()));
  error = update_causes::ofArchiveVersion(version, range->text());
  return false;
}

// The verdict comes when the program ends or the grace time is over, whichever is first; the
// window keeps drawing meanwhile.
void UpdaterAppDelegate::watchStart(int pidfd) {
  start_pending_ = true;
  pending_pidfd_ = pidfd;
  if (pidfd >= 0) {
    // A process descriptor becomes readable when its process ends, so the notifier catches an
    // early exit. Without a descriptor only the timer below remains, and an early exit goes
    // unnoticed until the grace time is over.
    start_notifier_ = new QSocketNotifier(pidfd, QSocketNotifier::Read, this);
    connect(start_notifier_, &QSocketNotifier::activated, this, &UpdaterAppDelegate::decideStart);
  }
  const double grace_s = std::chrono::duration<double>(BundleLaunch::kGrace).count();
  platform::RunLoop::main()->perform([this] { decideStart(); }, platform::handOverModes(), grace_s, this,
                                     "decideStart");
}

// Reached from both the notifier and the timer; the flag lets the first one through and makes the
// other return at once. settle() then decides between commit and rollback.
void UpdaterAppDelegate::decideStart() {
  if (!start_pending_) return;
  start_pending_ = false;
  platform::RunLoop::main()->cancelPerforms(this, "decideStart");
  if (start_notifier_ != nullptr) {
    // The notifier may be the sender of the signal being handled, so its deletion is left to the
    // event loop. It is disabled first because the descriptor it watches is closed just below.
    start_notifier_->setEnabled(false);
    start_notifier_->deleteLater();
  }
  if (pending_pidfd_ >= 0) ::close(pending_pidfd_);
  pending_pidfd_ = -1;
  const update_install::LaunchResult verdict = BundleLaunch::settle(pending_program_, pending_pid_);
  std::unique_ptr<BundleSwap> swap = std::move(pending_swap_);
  const QString archive = target_file_path_;
  if (!verdict.started) {
    platform::log(QStringLiteral("restart failed: %1").arg(QString::fromStdString(verdict.reason)));
    std::string undo;
    // The rollback has to come before refuse(), which starts bin/Peltrix under productPath: in the
    // other order the program that just failed would be started again.
    if (!swap->rollback(undo)) platform::log(QStringLiteral("rollback failed: %1").arg(QString::fromStdString(undo)));
    refuse(QStringLiteral("新版本无法启动（%1）").arg(QString::fromStdString(verdict.reason)));
    return;
  }
  swap->commit();
  // Set before applicationWillTerminate(), which would otherwise start the product a second time.
  handed_over_ = true;
  removeDownload(archive);
  platform::log(QStringLiteral("success: %1").arg(QStringLiteral("安装成功")));
  finishInstall(true);
  applicationWillTerminate();
  if (terminate) terminate();
}

void UpdaterAppDelegate::refuse(const QString& cause) {
  last_failure_ = cause;
  platform::log(QStringLiteral("update refused: %1").arg(cause));
  QVUpdaterView* view = updaterView();
  view->stopHttpRequestOperation(QVariant());
  view->stopButtonDidFailure(QVariant());
  view->setDownloadedStatusError(QStringLiteral("安装失败：%1").arg(cause));
  if (!restartInstalled(cause)) {
    // Nothing to go back to: the window stays with the cause, and Start tries again.
    showAlert(QStringLiteral("安装更新失败"), cause);
    return;
  }
  applicationWillTerminate();
  if (terminate) terminate();
}

// Does not call applicationWillTerminate() itself, because that method can remove the archive and
// the list that the other copy is using.
void UpdaterAppDelegate::startInstalledInstead() {
  UpdaterDiagnosisInfo::shareInstance();
  if (redirectLog) redirectLog();
  platform::log(QStringLiteral("startInstalledInstead: %1").arg(startNote));
  applicationResetWithEnvironment();
  last_failure_ = QString::fromUtf8(update_causes::kOtherUpdater);
  // The hand-over list and the folder are the other copy's still: left alone.
  if (!restartInstalled(last_failure_)) showAlert(QStringLiteral("安装更新失败"), last_failure_);
  if (terminate) terminate();
}

// Starts the program now at productPath and passes it the cause through the environment. Returns
// true at once if a program has already taken over; a failed spawn leaves handed_over_ false, so a
// later call can try again.
bool UpdaterAppDelegate::restartInstalled(const QString& cause) {
  if (handed_over_) return true;
  const QString product = productPath.value_or(QString());
  const std::string program = QFile::encodeName(product + "/bin/Peltrix").toStdString();
  if (product.isEmpty() || ::access(program.c_str(), X_OK) != 0) return false;
  std::map<std::string, std::string> environment = BundleLaunch::environment(launchCode.value_or(QString()).toStdString());
  environment[UpdateRefusal::kReasonVariable] = update_causes::forRestartedProgram(cause).toStdString();
  if (!downloadUrl().isEmpty()) environment[UpdateRefusal::kUrlVariable] = downloadUrl().toStdString();
  if (!BundleLaunch::waitForRunningCopy()) platform::log(QStringLiteral("the running copy did not end"));
  const update_install::LaunchResult spawned = BundleLaunch::spawn(program, environment);
  if (spawned.pidfd >= 0) ::close(spawned.pidfd);
  platform::log(spawned.started ? QStringLiteral("the installed program is started again: %1").arg(spawned.pid)
                                : QStringLiteral("the installed program did not start: %1").arg(QString::fromStdString(spawned.reason)));
  handed_over_ = spawned.started;
  return spawned.started;
}

void UpdaterAppDelegate::applicationWillTerminate() {
  platform::log(QStringLiteral("applicationWillTerminate:"));
  // Never an end without a program: the installed one goes on, told why.
  if (!handed_over_) restartInstalled(last_failure_.isEmpty() ? QString::fromUtf8(update_causes::kUnfinished) : last_failure_);
  // Only a part waits for the next run; a whole archive it refused would be refused again. A
  // file of another kind was handed to the system to open, and stays for it.
  const bool archive = QFileInfo(target_file_path_).suffix().toLower() == QLatin1String("zip");
  // A complete update.zip goes, one that isResumablePart() accepts stays, and an update.deb stays
  // in either case.
  if (archive && !isResumablePart(target_file_path_)) removeDownload(target_file_path_);
  // With an empty folder name the paths below would start at the root of the file system, as in
  // /__MACOSX, so the cleanup stops here.
  if (!updaterFolder.has_value() || updaterFolder->isEmpty()) return;
  QDir(*updaterFolder + "/__MACOSX").removeRecursively();
  QFile::remove(*updaterFolder + "/" + kPlistName);
}
