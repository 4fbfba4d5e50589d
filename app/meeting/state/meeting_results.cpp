// The connect, join and self-leave results, the start of a reconnect, the join check, and the
// local user's own leave (its supervision: leave_supervision.cpp).
#include "app/bridge/qv_meeting_manager.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/reachability/qv_network_reachability.h"
#include "app/platform/appkit/view.h"
#include "app/platform/foundation/log.h"
#include "app/platform/foundation/run_loop.h"
#include "app/platform/foundation/selector.h"
#include "app/platform/foundation/user_defaults.h"
#include "app/platform/services/credential_store.h"
#include "app/meeting/state/meeting_services.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/meeting/state/state_notifications.h"
#include "app/util/qv_dispatch_thread_help.h"

namespace {

constexpr char kShareWindowKey[] = "MyASStreamWindowControllerKey";

QString savedText(const char* key) {
  return platform::UserDefaults::standardUserDefaults().stringForKey(QString::fromLatin1(key));
}

}  // namespace

void QVMeetingCenter::didReceiveBroadcastConnectResult(uint64_t result) {
  if (result != 0) {
    myWorkStatus_ &= ~QVWorkStatusConnected;
    return;
  }
  leave_.setLeaveTestTimerCount(0);
  cleanAllSessivoInfoWhenLeaveSelf();
  setIsMeetingReach(true);
  setIsLocalWiFiReach(true);
  setIsInternetConnectionReach(true);
  QVNetworkReachability::sharedInstance()->resetReachabilityWithHostIP(savedText("testServerIP"),
                                                                        savedText("testServerPort"));
  myWorkStatus_ |= QVWorkStatusConnected;
}

void QVMeetingCenter::didReceiveBroadcastJoinResult(int64_t result, int64_t selfUserID, bool) {
  if (result != 0) {
    myWorkStatus_ &= ~QVWorkStatusJoined;
    return;
  }
  leave_.setLeaveTestTimerCount(0);
  firstMuteAll_ = false;
  isCallLeaved_ = false;
  // A join, a rejoin after a reconnect too, starts a session on a server that reports its own
  // recording and lock: what the last one reported no longer holds.
  recordingStatus_ = 0;
  setMyRecorderStatus(0);
  recordingStatusHeard_ = false;
  lockStatusHeard_ = false;
  const int64_t oldUserID = myUserID_;
  myUserID_ = selfUserID;
  checkExtraInitVideoAttributesSetting();
  removeUserSessionByID(oldUserID);
  myWorkStatus_ |= QVWorkStatusJoined;
  myWorkStatus_ &= ~QVWorkStatusLeft;
  checkMeetingCanJoinSuccess(false);
  platform::log(QString::asprintf("YWBroadcastJoinResultSuccess %lld", static_cast<long long>(selfUserID)));
  broadcastManager_->activateSpeaker();
  broadcastManager_->muteMicrophone(false);
  QVMeetingServices::screenSaver().setIdleTimerDisabled(true);
}

void QVMeetingCenter::checkMeetingCanJoinSuccess(bool) {
  const QString userName = savedText("testLoginUserName");
  const std::optional<QString> password =
      platform::CredentialStore::shared().secret(QStringLiteral("testLoginPassword"));
  if (userName.isNull() || !password) return;
  QVLoginCheckService& login = QVMeetingServices::loginCheck();
  const bool started = login.recontentLoginOperation(
      7, userName, *password,
      [](const QVariantMap&) { platform::log(QStringLiteral("test recontent is ok!")); },
      [](const QVariantMap& answer, int64_t) {
        const QString text = QVMeetingServices::loginCheck().errorMessage(answer);
        QVDispatchThreadHelp::callInMainThread([text] {
          QVMeetingDelegate::sharedInstance()->showMainWindowAlertModelMessage(
              QStringLiteral("温馨提示"), text, {QStringLiteral("确认")}, nullptr);
          post(QVNotif::checkMeetingCanJoinSuccessOperationError_,
               {{QStringLiteral("bTerminated"), stringForLongLong(0)}});
        });
      },
      [](const QString&) {});
  if (!started) platform::log(QStringLiteral("test recontent is failure!"));
}

void QVMeetingCenter::didReceiveSelfLeaveBroadcastFor(int64_t reason) {
  uninstallLeaveTestTimer();
  leave_.setLeaveTestTimerCount(0);
  broadcastManager_->inactivateSpeaker();
  if (reason >= 0 && reason <= 3) {
    myWorkStatus_ &= ~QVWorkStatusJoined;
    myWorkStatus_ |= QVWorkStatusLeft;
    if (reason == 3) myWorkStatus_ |= QVWorkStatusTerminated;
  }
  cleanAllSessivoInfoWhenLeaveSelf();
  QVMeetingServices::screenSaver().setIdleTimerDisabled(false);
  cleanAllSessivoInstanceWhenLeaveSelf();
  installBroadcastManagerEventDelegate(nullptr);
  post(QVNotif::notification_clearmyself_broadcast_leave, {});
}

void QVMeetingCenter::broadcastManagerWillStartReconnect(QVMeetingManager*) {
  myWorkStatus_ &= ~QVWorkStatusConnected;
  myWorkStatus_ &= ~QVWorkStatusJoined;
}

bool QVMeetingCenter::connectBroadcastWithConnectLaunchCode(const QString& launchCode) {
  if (launchCode.isEmpty()) return false;
  const bool accepted = broadcastManager_->connectBroadcastWithLaunchCode(launchCode);
  // The launch code carries the user's code: only its size goes to the log.
  if (!accepted)
    platform::log(QString::asprintf("Wrong launchCodeString for \n<%zu bytes>",
                                    static_cast<size_t>(launchCode.toUtf8().size())));
  return accepted;
}

// ---- The local leave ----------------------------------------------------------------------------

void QVMeetingCenter::releaseLocalMedia(bool fromCheck) {
  if (myCameraIsActivate_ && myUserID_ != 0) {
    broadcastManager_->inactivateCamera();
    closeUserCamera(myUserID_);
  }
  if (myMicrophoneIsActivate_ && myUserID_ != 0) {
    broadcastManager_->inactivateMicrophone();
    closeUserMicrophone(myUserID_);
  }
  if (mySpeakerIsActivate_ && myUserID_ != 0) broadcastManager_->inactivateSpeaker();
  if (myTelphoneID_ != 0) broadcastManager_->ejectUser(myTelphoneID_);
  if (!fromCheck && (QVMeetingServices::cameraEngine().myStatus() & 2) != 0)
    QVMeetingServices::cameraEngine().stopCameraPreview();
  QVDesktopEngineService& desktop = QVMeetingServices::desktopEngine();
  if (!desktop.isBegin()) return;
  QVMeetingDelegate* coordinator = QVMeetingDelegate::sharedInstance();
  if (coordinator->hasWindowController(QString::fromLatin1(kShareWindowKey))) {
    // The share panel's stop button: it closes the panel and brings the meeting window back.
    if (platform::View* view = coordinator->asstreamView())
      platform::performSelector(view, "sharedStopButtonDidPressed", view->property("stopButton"));
  } else if (fromCheck) {
    desktop.stopCaptureASStream();
  }
}

bool QVMeetingCenter::leaveAndShouldTerminateBroadcast(bool terminate) {
  leave_.setLeaveTestTimerCount(0);
  uninstallLeaveTestTimer();
  // Only the host's leave may end the meeting for all.
  terminate = terminate && isMyUserRoleOrganizer();
  releaseLocalMedia(false);
  if (const QVUserSessionPtr me = getUserSessionByID(myUserID_))
    if (me->userInfo() && me->userInfo()->isHandup()) broadcastManager_->handDown();
  if (activeLodVideoUserID_ != 0) broadcastManager_->undisplayVideo(activeLodVideoUserID_);
  if (activeDesktopShareUserID_ != 0) broadcastManager_->undisplayVideo(activeDesktopShareUserID_);
  installLeaveTestTimer(terminate);
  myWorkStatus_ &= ~QVWorkStatusJoined;
  myWorkStatus_ |= QVWorkStatusLeft;
  if (terminate) myWorkStatus_ |= QVWorkStatusTerminated;
  post(QVNotif::notification_clearuiview_broadcast_leave, {});
  return true;
}
