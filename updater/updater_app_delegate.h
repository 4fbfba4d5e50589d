// UpdaterAppDelegate: the updater program's delegate (the application's own is QVAppDelegate of
// app/shell, a different class). At start it takes the hand-over parameters (the five of the
// list and the version range) from its environment, or else from "PeltrixUpdater.plist" in the
// update folder (each Base64 of UTF-8; a variable set and not empty wins key by key), clears what
// an earlier run left but a part of the download it names, shows its window and starts the download, or
// refuses with the alert "运行更新失败" when the download address is missing or not https, or the
// product is not a bundle named bundleName in a folder we may write. Download
// (updater_app_delegate_download.cpp): the archive's detached signature from the same origin
// first (missing or malformed: refused at once; another than a kept part's: the part goes), then
// GET with resume into the update folder, its SHA-256 taken as it arrives. Installation
// (updater_app_delegate_install.cpp): signature check, then unpacking, the bundle's version
// against the range, swap, restart, each failure leaving the installed application as it was.
//
// The user always ends in a running program: a refused update (signature, archive, disk,
// permission, a new program that does not start) shows "安装失败：<cause>", starts the installed
// program again with the launch code, the update's address and the cause (UpdateRefusal), and
// ends; so does an end of the updater before anything was installed (the window closed after a
// failed download). A dropped connection waits for Start, which resumes it.
//
// Main thread: the HTTP callbacks, the view and the installation all run there. The tests
// replace the alert, the end of the program and the opening of other files by seams.
#pragma once

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariant>

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>

#include "updater/install/update_signature.h"
#include "updater/qv_updater_view.h"

namespace platform {
class HTTPRequestOperation;
}
namespace update_install {
class BundleSwap;
}
class QSocketNotifier;
class QNetworkRequest;
class QVWindowController;
class QVViewController;
class UpdateOutput;

class UpdaterAppDelegate : public QObject, public QVUpdaterViewDelegate {
  Q_OBJECT
 public:
  static constexpr char kWindowControllerKey[] = "MyWindowControllerKey";
  static constexpr char kPlistName[] = "PeltrixUpdater.plist";

  // The process-wide delegate (set at launch), or nullptr.
  static UpdaterAppDelegate* shared();

  UpdaterAppDelegate();
  ~UpdaterAppDelegate() override;

  // Launch.
  void applicationWillFinishLaunching();
  void applicationDidFinishLaunching();
  // In place of the launch, when another copy held the lock on its way out and did not end: the
  // installed program is started again, told why, and this copy ends.
  void startInstalledInstead();
  // Logged once the log goes to its file (how this copy came to start).
  QString startNote;
  // This copy has started the program (or is watching its start) and will end: a later copy
  // waits for it rather than leaving the update to it.
  bool onItsWayOut() const { return start_pending_ || handed_over_; }
  void applicationResetWithEnvironment();
  static std::optional<QString> stringWithEnvironmentKey(const QString& key);
  static std::optional<QString> decodeBase64String(const std::optional<QString>& text);
  static QString getUpdaterFolder();
  // The download address's last path component, decoded and reduced to [A-Za-z0-9._-].
  static QString targetFileNameWithUrl(const QString& url);
  QString defualtTargetFilePath() const override;
  // The address without its query, fragment and user, which may carry tokens, for the log; and
  // a text with every address in it so reduced.
  static QString loggableUrl(const QString& url);
  static QString loggable(const QString& text);
  // Where the archive's signature is: its path with ".sig", on the same origin, same query.
  static QString signatureUrl(const QString& url);
  // Empty when the parameters allow a download, else why not (logged).
  QString checkParameters() const;

  QVWindowController* getWindowControllerWithKey(const QString& key);
  bool hasWindowController(const QString& key) const;
  QVWindowController* shareWindowController();
  QVUpdaterView* updaterView();
  QVViewController* viewController();
  void showWindowViewController(bool flag = false);
  bool applicationShouldHandleReopen();
  bool applicationShouldTerminateAfterLastWindowClosed() const { return request_operation_ == nullptr; }
  void applicationWillTerminate();

  // Download.
  bool startHttpRequestOperationWithUrl(const QString& url, const QString& file_path) override;
  void stopHttpRequestOperationUpdaterUrl() override;
  QNetworkRequest requestWithMethod(const QString& method, const QString& url, QVariantMap parameters) const;
  static void setHeadField(const QString& name, const QString& value, QVariantMap& parameters);
  static QString getUserAgent();
  static qint64 cachedSizeWithPath(const QString& path);
  // A download is the file, its signature "<file>.sig" and the archive's size "<file>.length"
  // as the server first named it. A part (shorter than that size, with its signature) is kept
  // when a run ends, for the next run of the same archive to resume; anything else goes.
  static qint64 recordedLength(const QString& file_path);
  static bool isResumablePart(const QString& file_path);
  static void removeDownload(const QString& file_path);
  // The kept bytes and their size, the signature left (it is the next attempt's too).
  static void removePart(const QString& file_path);

  // Installation; YES when the updater hands over (and ends) or waits to see the new program
  // start (startPending), NO when it failed.
  bool installUpdateProductAndRelaunchProductApp();
  bool installUpdateWithDownloadSuccess(QString& error);
  // The new program runs, and its first seconds tell whether it took (the loop goes on).
  bool startPending() const { return start_pending_; }

  // Parameters.
  std::optional<QString> launchCode, bundleName, productPath, updaterFolder;
  // The versions ("LOW,HIGH") the site takes: an archive of another version is refused, and the
  // program installed is told them, to check itself. Absent from an older hand-over: no check.
  std::optional<QString> versionRange;
  std::optional<QString> download_url;
  std::optional<QVariantMap> updatePlist;
  QString downloadUrl() const override { return download_url.value_or(QString()); }

  // Download state.
  bool isLoading() const { return is_loading_; }
  bool cancelLoading() const { return cancel_loading_; }
  platform::HTTPRequestOperation* requestOperation() const { return request_operation_.get(); }
  qint64 readCachedSize() const { return read_cached_size_; }
  qint64 totalBytesRead() const { return total_bytes_read_; }
  qint64 totalBytesExpected() const { return total_bytes_expected_; }
  QString targetFilePath() const { return target_file_path_; }

  // The failure the status line shows, without the "安装失败" lead (empty while none).
  QString lastFailure() const { return last_failure_; }
  // Whether the program was started again (new bundle or old), or the update handed elsewhere.
  bool handedOver() const { return handed_over_; }

  // Seams: the modal alert (message, informative), the end of the program, the opening of a file
  // that is not an archive.
  std::function<void(const QString&, const QString&)> runAlert;
  std::function<void()> terminate;
  std::function<bool(const QString&)> openFile;
  // Sends the log to its file (tests keep their streams).
  std::function<void()> redirectLog;
  // The trusted keys (default: UpdateSignature::trustedKeys at the check).
  std::function<std::vector<std::string>()> trustedKeys;

 private:
  void showAlert(const QString& message, const QString& informative);
  void downloadSucceeded();
  void downloadFailed(int status);
  void fetchSignature(const QString& url, const QString& file_path);
  bool startArchiveDownload(const QString& url, const QString& file_path);
  // Ends a refused update: the cause shown, the installed program started again, the end.
  void refuse(const QString& cause);
  bool restartInstalled(const QString& cause);
  void finishInstall(bool handed_over);
  bool installArchive(const QString& archive, QString& error);
  // The unpacked bundle's version lies in versionRange (or none was handed over); else the cause.
  bool archiveVersionFits(const std::string& staging, QString& error) const;
  void clearLeftovers();
  // Removes the resumable parts in the update folder but target's.
  void removePartsOfOtherArchives(const QString& target) const;
  void watchStart(int pidfd);
  Q_INVOKABLE void decideStart();

  QMap<QString, QVWindowController*> window_controllers_;
  bool is_loading_ = false;
  bool cancel_loading_ = false;
  bool restart_from_zero_ = false;  // the answer showed the kept part to be of another archive
  std::unique_ptr<platform::HTTPRequestOperation> request_operation_;
  std::unique_ptr<UpdateOutput> output_;
  std::unique_ptr<QByteArray> signature_;
  QString signature_url_;  // the address signature_ belongs to
  QString last_failure_;
  bool handed_over_ = false;
  update_install::Sha256 digest_{};
  QString target_file_path_;
  qint64 read_cached_size_ = 0;
  qint64 total_bytes_read_ = 0;
  qint64 total_bytes_expected_ = 0;
  qint64 bytes_offset_ = 0;
  // The start being watched: the swap to keep or undo, the program, its process.
  bool start_pending_ = false;
  std::unique_ptr<update_install::BundleSwap> pending_swap_;
  std::string pending_program_;
  pid_t pending_pid_ = -1;
  int pending_pidfd_ = -1;
  QPointer<QSocketNotifier> start_notifier_;
};
