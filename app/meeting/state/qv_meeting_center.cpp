/*
 * Holds the state of the current meeting in one shared object and resets it by overwriting fields
 * and emptying containers. Queues and reachability flags are not stored here: their accessors
 * forward to the delegate and the reachability monitor on each call. The checks read the stored
 * flags and, in their alerting forms, hand a text to the banner helper, which passes it to the
 * coordinator on the main thread. State changes are announced through the two post functions,
 * which also go through the main-thread helper.
 */
#include "app/meeting/state/qv_meeting_center.h"

#include "app/bridge/qv_meeting_manager.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/reachability/qv_network_reachability.h"
#include "app/meeting/state/meeting_services.h"
#include "app/util/qv_dispatch_thread_help.h"

namespace {

QVMeetingCenter* g_center = nullptr;

}  // namespace

QVMeetingCenter* QVMeetingCenter::sharedInstance() {
  if (g_center == nullptr) g_center = new QVMeetingCenter();
  return g_center;
}

void QVMeetingCenter::resetSharedInstanceForTests() {
  // Deleting runs the destructor, so a pointer taken from sharedInstance() earlier must not be
  // used after this call. On a first call the pointer is still null and the delete does nothing.
  delete g_center;
  g_center = new QVMeetingCenter();
}

QVMeetingCenter::QVMeetingCenter() {
  // g_center is assigned only once this constructor has returned, so nothing reached from here may
  // ask sharedInstance() for the store: on first use that would build another one.
  initSessivoInfoWhenSharedInstance();
  broadcastManager_ = QVMeetingManager::sharedMeetingManager();
}

// The timer is removed while leave_, which keeps it, is still alive; members are destroyed only
// after this body.
QVMeetingCenter::~QVMeetingCenter() { uninstallLeaveTestTimer(); }

QVDispatchQueue* QVMeetingCenter::delegateQueue() const { return QVMeetingDelegate::sharedInstance()->delegateQueue(); }
QVDispatchQueue* QVMeetingCenter::dispatchQueue() const { return QVMeetingDelegate::sharedInstance()->dispatchQueue(); }

bool QVMeetingCenter::isMeetingReach() const { return QVNetworkReachability::sharedInstance()->isServerReach(); }
void QVMeetingCenter::setIsMeetingReach(bool reach) { QVNetworkReachability::sharedInstance()->setIsServerReach(reach); }
bool QVMeetingCenter::isLocalWiFiReach() const { return QVNetworkReachability::sharedInstance()->isLocalWiFiReach(); }
void QVMeetingCenter::setIsLocalWiFiReach(bool reach) {
  QVNetworkReachability::sharedInstance()->setIsLocalWiFiReach(reach);
}
bool QVMeetingCenter::isInternetConnectionReach() const {
  return QVNetworkReachability::sharedInstance()->isInternetConnectionReach();
}
void QVMeetingCenter::setIsInternetConnectionReach(bool reach) {
  QVNetworkReachability::sharedInstance()->setIsInternetConnectionReach(reach);
}

// Narrower than the reset at leave: the local user's ID, roles, devices and telephone line stay as
// they are. Only this reset turns chatting back on and zeroes broadcastStatus_.
void QVMeetingCenter::initSessivoInfoWhenSharedInstance() {
  isChattingEnabled_ = true;
  broadcastStatus_ = 0;
  recordingStatus_ = 0;
  activeUserList_.clear();
  activeUserSessions_.clear();
  activeVideoUserList_.clear();
  activeLodVideoUserList_.clear();
  hands_.clearHands();
  selectDocumentNameMap_.clear();
  deleteDocumentNameMap_.clear();
  broadcastKeyValues_.clear();
  callTelphoneJoinNumber_.clear();
  activeVideoUserID_ = 0;
  activeLodVideoUserID_ = 0;
  activeDesktopShareUserID_ = 0;
}

// The argument is ignored. Volumes return to 100 here although the fields start at 0, so a store
// that has been through a leave differs from a new one.
void QVMeetingCenter::cleanAllSessivoInfoWhenLeaveSelf(const QVariant&) {
  networkStatus_ = 0;
  lastBytesBpsSend_ = 0;
  lastBytesBpsRecv_ = 0;
  firstMuteAll_ = false;
  isAllMuteState_ = false;
  hands_.setIsMyUserIDIsHandUp(false);
  mySpeakerIsHas_ = false;
  mySpeakerIsActivate_ = false;
  mySpeakerVolume_ = 100;
  myTelphoneIsHas_ = false;
  myTelphoneIsActivate_ = false;
  myTelphoneVolume_ = 100;
  myTelphoneID_ = 0;
  myTelphoneNumber_ = QString();
  myPhoneServiceAvailable_ = false;
  myMicrophoneIsHas_ = false;
  myMicrophoneIsActivate_ = false;
  myOwnMicrophoneRequest_ = 0;
  myMicrophoneVolume_ = 100;
  recordingStatus_ = 0;
  broadcastLocked_ = 0;
  broadcastKeyValues_.clear();
  activeUserList_.clear();
  activeUserSessions_.clear();
  activeVideoUserID_ = 0;
  activeLodVideoUserID_ = 0;
  activeDesktopShareUserID_ = 0;
  hands_.clearHands();
  myCameraIsActivate_ = false;
  callTelphoneJoinNumber_.clear();
  currentRoleLecturerID_ = 0;
  currentRoleOrganizerID_ = 0;
  myRecordEntered_ = false;
  // A value left true would carry over to the next meeting, where the room keys for recording and
  // lock would then be taken as already answered by the engine.
  recordingStatusHeard_ = false;
  lockStatusHeard_ = false;
  selectDocumentNameMap_.clear();
  deleteDocumentNameMap_.clear();
  activeVideoUserList_.clear();
  myUserID_ = 0;
}

void QVMeetingCenter::cleanAllSessivoInstanceWhenLeaveSelf(const QVariant&) {
  QVCameraEngineService& camera = QVMeetingServices::cameraEngine();
  // Asks the camera engine rather than myCameraIsActivate_, so the result does not depend on
  // whether the fields were reset first. Only the bit of value 2 counts: status 3 stops the
  // preview, status 1 leaves it.
  if ((camera.myStatus() & 2) != 0) camera.stopCameraPreview();
}

void QVMeetingCenter::installBroadcastManagerEventDelegate(QObject* delegate) {
  QVMeetingDelegate::sharedInstance()->installBroadcastManagerEventDelegate(delegate);
}

// The manager passed in is not used; the delegate is given the stored broadcastManager_.
void QVMeetingCenter::callBroadcastManager(QVMeetingManager*, int64_t reason) {
  QVMeetingDelegate::sharedInstance()->didSelfLeaveBroadcastFor(broadcastManager_, reason);
}

// ---- Checks and texts ---------------------------------------------------------------------------

QString QVMeetingCenter::reachabilityStringInfo() const {
  return isMeetingReach() ? QStringLiteral("本机网络已连接") : QStringLiteral("本机网络连接已断开");
}

bool QVMeetingCenter::checkIsInternetConnectionReachability() {
  // The test is the server flag behind isMeetingReach(), not isInternetConnectionReach().
  if (isMeetingReach()) return true;
  showMainViewWarningAlert(reachabilityStringInfo());
  return false;
}

// Passing any argument selects this silent form, which answers without a banner.
bool QVMeetingCenter::checkIsInternetConnectionReachability(const QVariant&) const { return isMeetingReach(); }

QString QVMeetingCenter::UIAppAllMuteStateStringInfo() const {
  return isAllMuteState_ ? QStringLiteral("主持人已打开全体静音") : QStringLiteral("主持人已关闭全体静音");
}

bool QVMeetingCenter::checkIsUIAppDelegateIsNotAllMuteState() {
  if (!isAllMuteState_) return true;
  // Reached only while the flag is set, so the banner carries the "on" text.
  showMainViewDismissAlert(UIAppAllMuteStateStringInfo());
  return false;
}

bool QVMeetingCenter::checkIsUIAppDelegateIsNotAllMuteState(const QVariant&) const { return !isAllMuteState_; }

QString QVMeetingCenter::UIAppLodAllMuteStateStringInfo() const {
  if (activeLodVideoUserID_ != 0 && (lodVideoStatus_ & 2) != 0) return QStringLiteral("媒体文件播放中，发言暂时禁用");
  return QStringLiteral("");
}

bool QVMeetingCenter::checkIsUIAppDelegateIsLodPlayAllMuteState() {
  // The check and its text test different bits. With a media user set, status 2 returns false and
  // shows the text, while status 6 (2 + 4) returns true; with no media user the status is not
  // looked at.
  if (activeLodVideoUserID_ != 0 && (lodVideoStatus_ & 4) == 0) {
    showMainViewDismissAlert(UIAppLodAllMuteStateStringInfo());
    return false;
  }
  return true;
}

namespace {

// The store never draws: the banner is queued for the coordinator, after the current work.
void queueBanner(const QString& text, bool warning) {
  QVMeetingDelegate* coordinator = QVMeetingDelegate::sharedInstance();
  if (!coordinator->answersBanners()) return;
  // The coordinator may be gone by the time the queued call runs. The weak pointer then reads null
  // and the banner is dropped; the text is captured by value, so it outlives the caller's string.
  QPointer<QVMeetingDelegate> weak(coordinator);
  QVDispatchThreadHelp::callInMainThread([weak, text, warning] {
    if (!weak) return;
    if (warning) {
      weak->showMainWindowAlertWarningNew(text);
    } else {
      weak->showMainWindowAlertMessageNew(text);
    }
  });
}

}  // namespace

void QVMeetingCenter::showMainViewDismissAlert(const QString& text) { queueBanner(text, false); }
void QVMeetingCenter::showMainViewWarningAlert(const QString& text) { queueBanner(text, true); }

// Even an empty map arrives as a valid QVariant, whereas postWithoutObject sends an invalid one,
// so a receiver can tell the two apart. Names are read as Latin-1.
void QVMeetingCenter::post(const char* name, const QVariantMap& object) {
  QVDispatchThreadHelp::sharedInstance()->postNotificationOnMainThread(QString::fromLatin1(name), QVariant(object),
                                                                       QVariantMap(), false);
}

void QVMeetingCenter::postWithoutObject(const char* name) {
  QVDispatchThreadHelp::sharedInstance()->postNotificationOnMainThread(QString::fromLatin1(name), QVariant(),
                                                                       QVariantMap(), false);
}
