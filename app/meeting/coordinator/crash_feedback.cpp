// The crash-report feedback flow: the question at start, the archive upload, the message upload
// that links it, and the silent retries every 60 s after a failure. The question is asked once per
// crash: an answered archive is remembered, and at a later start a consented one is retried
// silently while one the user set aside is forgotten.
#include <QtCore/QFileInfo>

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/platform/foundation/log.h"
#include "app/platform/foundation/notification_center.h"
#include "app/platform/foundation/run_loop.h"
#include "app/platform/foundation/user_defaults.h"
#include "app/shell/qv_feedback_manager.h"
#include "app/shell/qv_upload_request_info.h"
#include "app/meeting/state/qv_meeting_center.h"

namespace {

// Defaults key of the pending archive's path. With no path stored, the start-up check returns
// without asking or sending anything.
constexpr char kCrashFileKey[] = "crashFile";
// The archive whose question was answered, and the one the user agreed to send.
constexpr char kCrashAskedKey[] = "crashFileAsked";
// Both answer keys hold the archive's path, not a yes or no, so an answer counts only for that
// archive: a crash that stores another path is asked about afresh.
constexpr char kCrashConsentKey[] = "crashFileConsented";
constexpr double kRetryDelay_s = 60.0;
// The question's answers: its default button, which Return and Space also press, sends nothing;
// only a press of the second, "立即反馈", sends the report.
constexpr qint64 kLaterAnswer = -1000;
// Any other code, such as 0 from an alert closed without a button, is neither answer: the archive
// is marked as asked but not consented, and the next start forgets it.
constexpr qint64 kSendAnswer = -1001;

// A directory at that path does not count as an archive.
bool archiveExists(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

bool reachable() { return QVMeetingCenter::sharedInstance()->isMeetingReach(); }

// Ports 1 to 65535 pass unchanged; 0, negative values and 65536 give the fallback.
qint64 portOr(qint64 port, qint64 fallback) { return port <= 0 || port > 65535 ? fallback : port; }

// The file ID of an upload notification's entry; empty when it carries none.
QString resourceIDOf(const platform::Notification& note) {
  // A missing entry or one of another type turns into an empty map here, so the result is an empty
  // string, which the upload callbacks ignore.
  const QVariantMap info = note.object.toMap().value(QStringLiteral("uploadInfo")).toMap();
  return info.value(QStringLiteral("resourceID")).toString();
}

// The size as the question shows it: whole kilobytes, rounded up, or megabytes with one decimal.
QString sizeText(qint64 bytes) {
  // Adding 1023 before the integer division rounds up: 1 byte shows as 1 KB, 1025 bytes as 2 KB,
  // and 1048575 bytes as 1024 KB. From 1048576 bytes on, the megabyte form applies.
  if (bytes < 1024 * 1024) return QStringLiteral("%1 KB").arg((bytes + 1023) / 1024);
  // 1572864 bytes show as 1.5 MB.
  return QStringLiteral("%1 MB").arg(static_cast<double>(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
}

// The question says what the report sends: the archive the diagnosis packing made at this start,
// by name and size, and what it holds (the runs' logs, the stack files, the device report).
QString crashQuestionText(const QString& path) {
  const QFileInfo archive(path);
  // Name and size go in through one arg() call, so a file name that itself contains "%2" is not
  // expanded a second time.
  return QStringLiteral("将发送记录这次异常退出的诊断包 %1（%2）：程序运行日志、崩溃时的调用栈、设备与系统信息（机型、处理器、"
                        "内存、系统版本）、程序版本，以及会议号、会议名称、站点和您的用户标识、参会名称与角色。\n"
                        "马上将问题反馈给我们？")
      .arg(archive.fileName(), sizeText(archive.size()));
}

}  // namespace

// Every alert of the flow after the question passes this gate. The flag is true for the attempt
// the user agreed to and false once a silent one begins, so the submit steps and callbacks need
// not know which attempt they serve.
void QVMeetingDelegate::feedbackAlert(bool warning, const QString& informative) {
  if (!isCanShowFeedbackAlert_) return;
  if (warning) {
    showWindowAlertSheetWarning(QStringLiteral("温馨提示"), informative, {QStringLiteral("确认")}, {}, nullptr, false);
  } else {
    showWindowAlertSheetMessage(QStringLiteral("温馨提示"), informative, {QStringLiteral("确认")}, {}, nullptr, false);
  }
}

// Observers are registered before any upload can start, since the outcome arrives only by
// notification. Then the stored path decides: none ends the check, an answered one is resent or
// forgotten, a new one brings up the question.
void QVMeetingDelegate::checkIfNeedUploadFeedbackDiagnosForCrashFile() {
  registerFeedbackNotification();
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  const QString path = defaults.stringForKey(QString::fromLatin1(kCrashFileKey));
  if (path.isEmpty()) return;
  if (defaults.stringForKey(QString::fromLatin1(kCrashAskedKey)) == path) {
    if (defaults.stringForKey(QString::fromLatin1(kCrashConsentKey)) == path) {
      // Stored first because the silent attempt submits currentUploadString_; its argument serves
      // the existence check and the rescheduling.
      currentUploadString_ = path;
      autoTestNewUploadDiagnosisInfo(path);
    } else {
      cleanNewUploadDiagnosisInfo(path);
    }
    return;
  }
  // The completion runs when the user answers, by which time the delegate may be gone; the weak
  // pointer turns that case into a no-op.
  QPointer<QVMeetingDelegate> weak(this);
  showWindowAlertSheetMessage(QStringLiteral("系统监测到应用程序上次异常退出，为了尽快解决问题，改进产品质量"),
                              crashQuestionText(path),
                              {QStringLiteral("下次再说"), QStringLiteral("立即反馈")},
                              [weak, path](qint64 code) {
                                platform::log(QStringLiteral("returnCode: %1").arg(code));
                                if (weak == nullptr) return;
                                platform::UserDefaults& answered = platform::UserDefaults::standardUserDefaults();
                                // The answer is written and synchronized before the upload begins,
                                // so if the program ends midway the next start finds the consent
                                // and resends without asking. With -1001 both keys are set; with
                                // -1000 the asked key is set and then removed along with the
                                // others.
                                answered.setObject(path, QString::fromLatin1(kCrashAskedKey));
                                if (code == kSendAnswer) answered.setObject(path, QString::fromLatin1(kCrashConsentKey));
                                answered.synchronize();
                                if (code == kSendAnswer) {
                                  weak->testNewUploadDiagnosisInfo(path);
                                } else if (code == kLaterAnswer) {
                                  weak->cleanNewUploadDiagnosisInfo(path);
                                }
                              },
                              nullptr, false);
}

void QVMeetingDelegate::registerFeedbackNotification() {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  unregisterFeedbackNotification();  // observing twice would upload the message twice
  center.addObserver(this, &QVMeetingDelegate::feedbackDidUploadSuccess, QString::fromLatin1(QVNotif::uploadSuccess));
  center.addObserver(this, &QVMeetingDelegate::feedbackDidUploadFailure, QString::fromLatin1(QVNotif::uploadFailure));
  center.addObserver(this, &QVMeetingDelegate::feedbackDidUploadProgress,
                     QString::fromLatin1(QVNotif::uploadProgress));
}

void QVMeetingDelegate::unregisterFeedbackNotification() {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  for (const char* name : {QVNotif::uploadSuccess, QVNotif::uploadFailure, QVNotif::uploadProgress}) {
    center.removeObserver(this, QString::fromLatin1(name));
  }
}

void QVMeetingDelegate::testNewUploadDiagnosisInfo(const QString& path) {
  // Set before submitting, because the submission's own errors already go through feedbackAlert.
  isCanShowFeedbackAlert_ = true;
  if (archiveExists(path)) realSubmitToFeedbackFile(path, true);
}

// While the network is unreachable, each call only schedules the next, so the check repeats every
// 60 s. If the archive has vanished by the time the network is back, nothing is submitted or
// scheduled and the loop ends.
void QVMeetingDelegate::autoTestNewUploadDiagnosisInfo(const QString& path) {
  if (!reachable()) {
    retestNewUploadDiagnosisInfo(path);
    return;
  }
  // Stays false after this returns, which keeps the later success or failure notification of this
  // upload silent too.
  isCanShowFeedbackAlert_ = false;
  if (archiveExists(path)) realSubmitToFeedbackFile(currentUploadString_, false);
}

void QVMeetingDelegate::retestNewUploadDiagnosisInfo(const QString& path) {
  QPointer<QVMeetingDelegate> weak(this);
  // At most one retry is pending: a new request replaces the old timer and starts the delay again.
  if (feedbackRetry_) feedbackRetry_->invalidate();
  feedbackRetry_ = platform::Timer::scheduledTimer(kRetryDelay_s, false, [weak, path](platform::Timer&) {
    if (weak == nullptr) return;
    // Cleared before the attempt, which may store a new timer here; clearing afterwards would drop
    // that one.
    weak->feedbackRetry_.reset();
    weak->autoTestNewUploadDiagnosisInfo(path);
  });
}

bool QVMeetingDelegate::hasFeedbackRetry() const { return feedbackRetry_ != nullptr && feedbackRetry_->isValid(); }

// Forgets whichever archive is stored, whatever path is passed. The three keys go together so that
// no answer outlives its archive; the file itself is not deleted here.
void QVMeetingDelegate::cleanNewUploadDiagnosisInfo(const QString&) {
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  for (const char* key : {kCrashFileKey, kCrashAskedKey, kCrashConsentKey}) {
    defaults.removeObjectForKey(QString::fromLatin1(key));
  }
  defaults.synchronize();
}

// First stage of the report: checks the archive and the server settings, then starts the upload.
// It does not wait for the result; feedbackDidUploadSuccess carries on with the message.
void QVMeetingDelegate::realSubmitToFeedbackFile(const QString& path, bool) {
  if (!archiveExists(path)) {
    feedbackAlert(true, QStringLiteral("崩溃日志文件发送校验出错，请先检查反馈内容"));
    return;
  }
  QVFeedbackManager* manager = QVFeedbackManager::sharedInstance();
  const QString host = manager->feedbackFileUrl();
  if (host.isEmpty()) {
    feedbackAlert(true, QStringLiteral("崩溃日志反馈环境出错，提交网址信息为空"));
    return;
  }
  const qint64 port = portOr(manager->feedbackFilePort(), 8080);
  const QString file_id = QVFeedbackManager::fileIDWithFile(path);
  const std::optional<QByteArray> bytes = QVFeedbackManager::dataWithContentsOfFile(path);
  // An unreadable file and an empty one end the same way, before anything is sent.
  if (!bytes.has_value() || bytes->isEmpty()) {
    feedbackAlert(true, QStringLiteral("崩溃日志文件内容不能为空，请先检查反馈内容"));
    return;
  }
  // The request only supplies the upload and download addresses; the bytes themselves go out
  // through the manager below.
  const std::unique_ptr<QVUploadRequestInfo> request =
      QVUploadRequestInfo::requestWithHost(host, QString::number(port), QStringLiteral("1"), file_id, *bytes,
                                           QVUploadRequestInfo::sharedUploadConstant());
  // For a name with several dots only the last part counts as suffix, so "a.tar.gz" gives "gz".
  const QString link = request->getHttpDownloadURL(QFileInfo(path).suffix());
  platform::log(QStringLiteral("upload:\n%1").arg(request->getHttpUploadURL()));
  platform::log(QStringLiteral("download:\n%1").arg(link));
  if (manager->uploadWithFileData(*bytes, file_id, host, port)) {
    // True means started, not finished. The ID lets the callbacks recognise this upload, while
    // path and link are what the second stage puts into its message.
    currentUploadString_ = path;
    currentUploadID_ = file_id;
    currentUploadLinkUrl_ = link;
    platform::log(QStringLiteral("崩溃日志文件数据上传开始..."));
    return;
  }
  // An empty ID matches no notification, since the callbacks reject empty IDs first.
  currentUploadID_.clear();
  feedbackAlert(true, QStringLiteral("崩溃日志文件信息上传失败，请检查后重试"));
  if (!reachable()) retestNewUploadDiagnosisInfo(currentUploadString_);
}

// Second stage, run once the archive has arrived: sends a small JSON message with the archive's
// file name and download link. It relies on the path and link the first stage recorded.
void QVMeetingDelegate::realSubmitToFeedbackCheckUrl(bool) {
  if (currentUploadString_.isEmpty()) return;
  QVFeedbackManager* manager = QVFeedbackManager::sharedInstance();
  const QString host = manager->feedbackUrl();
  if (host.isEmpty()) {
    feedbackAlert(true, QStringLiteral("崩溃日志反馈环境出错，提交网址信息为空"));
    return;
  }
  const qint64 port = portOr(manager->feedbackPort(), 8888);
  // The message gets an ID of its own, which is how the success callback tells the two stages
  // apart.
  const QString info_id = QStringLiteral("iOS_Diagnosis_") + QVFeedbackManager::uuidIDTimeString();
  const QByteArray body =
      QVFeedbackManager::jsonStringWithMessage(QFileInfo(currentUploadString_).fileName(), currentUploadLinkUrl_)
          .toUtf8();
  if (body.isEmpty()) {
    feedbackAlert(true, QStringLiteral("崩溃日志文件信息不能为空，请先检查反馈内容"));
    return;
  }
  const std::unique_ptr<QVUploadRequestInfo> request =
      QVUploadRequestInfo::requestWithHost(host, QString::number(port), QStringLiteral("1"), info_id, body,
                                           QVUploadRequestInfo::sharedUploadConstant());
  platform::log(QStringLiteral("info upload:\n%1").arg(request->getHttpUploadURL()));
  platform::log(QStringLiteral("info download:\n%1").arg(request->getHttpDownloadURL(QStringLiteral("txt"))));
  if (manager->uploadWithFileData(body, info_id, host, port, QStringLiteral("application/json;charset=UTF-8"))) {
    currentUploadInfoID_ = info_id;
    platform::log(QStringLiteral("崩溃日志文件信息连接上传开始..."));
    return;
  }
  // The stored keys are left alone, so a consented archive is sent again at the next start.
  currentUploadInfoID_.clear();
  feedbackAlert(true, QStringLiteral("崩溃日志文件信息上传失败，请检查后重试"));
}

void QVMeetingDelegate::feedbackDidUploadSuccess(const platform::Notification& note) {
  const QString id = resourceIDOf(note);
  if (id.isEmpty()) return;
  // Success arrives twice per report: the archive's ID starts the message, and the message's ID
  // completes the report. IDs of other uploads match neither branch.
  if (id == currentUploadID_) {
    realSubmitToFeedbackCheckUrl();
  } else if (id == currentUploadInfoID_) {
    platform::log(QStringLiteral("崩溃日志文件上传成功，感谢您的支持"));
    feedbackAlert(false, QStringLiteral("崩溃日志文件上传成功，感谢您的支持"));
    // Only now are both parts delivered; clearing the keys after the archive alone would lose the
    // report if the message failed.
    cleanNewUploadDiagnosisInfo(currentUploadString_);
  }
}

void QVMeetingDelegate::feedbackDidUploadFailure(const platform::Notification& note) {
  const QString id = resourceIDOf(note);
  if (id.isEmpty() || (id != currentUploadID_ && id != currentUploadInfoID_)) return;
  platform::log(QStringLiteral("崩溃日志文件上传失败，请检查后重试"));
  // The user's own attempt hears of its failure whatever the network; the retries stay silent.
  feedbackAlert(true, QStringLiteral("崩溃日志文件上传失败，稍后将重试"));
  // Whichever stage failed, the retry starts over with the archive upload. That attempt also turns
  // the alerts off, so the user hears of a failure once.
  retestNewUploadDiagnosisInfo(currentUploadString_);
}

void QVMeetingDelegate::feedbackDidUploadProgress(const platform::Notification&) {}
