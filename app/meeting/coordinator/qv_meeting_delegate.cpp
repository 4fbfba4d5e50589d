/*
 * Turns the meeting engine's callbacks into state of the meeting centre, posted notifications and,
 * where the user should know, a banner or a modal alert. Callbacks hand their work to queue(),
 * which uses a queue set to the main one; later() passes user interface work to the main thread
 * and drops it once the coordinator is gone. A launch runs from the connect result through join()
 * to the join result, with launcherState_ recording how far it got, and a successful join asks for
 * the short link two seconds later. Leaving for a non-zero reason shows an alert and then ends the
 * application.
 */
#include "app/meeting/coordinator/qv_meeting_delegate.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>  // for the query the destructor may end

#include <mutex>
#include <utility>

#include "app/bridge/qv_meeting_manager.h"
#include "app/meeting/coordinator/coordinator_notifications.h"
#include "app/meeting/coordinator/meeting_banners.h"
#include "app/platform/foundation/dispatch_queue.h"
#include "app/platform/foundation/http_request_operation.h"
#include "app/platform/foundation/log.h"
#include "app/platform/foundation/run_loop.h"
#include "app/meeting/state/meeting_services.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/records/qv_recording_status.h"
#include "app/util/file_util.h"
#include "app/util/qv_dispatch_queue.h"
#include "app/util/qv_dispatch_thread_help.h"

namespace {

// Guards g_coordinator. The mutex is not recursive and is held while the coordinator is
// constructed or deleted, so neither the constructor nor the destructor, nor anything they call,
// may call sharedInstance().
std::mutex g_lock;
QVMeetingDelegate* g_coordinator = nullptr;

// Numbers travel in notifications as text, so observers must convert them back: user 42 arrives as
// "42".
QString numberText(int64_t value) { return QVMeetingCenter::stringForLongLong(value); }

void postNotice(const char* name, const QVariantMap& object) { QVMeetingCenter::post(name, object); }

}  // namespace

QVMeetingDelegate* QVMeetingDelegate::sharedInstance() {
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_coordinator == nullptr) g_coordinator = new QVMeetingDelegate();
  return g_coordinator;
}

// Pointers obtained from sharedInstance() before this call dangle afterwards and must be fetched
// again.
void QVMeetingDelegate::resetSharedInstanceForTests() {
  std::lock_guard<std::mutex> hold(g_lock);
  delete g_coordinator;
  g_coordinator = new QVMeetingDelegate();
}

QVMeetingDelegate::QVMeetingDelegate() {
  // Both queue objects are children of the coordinator, so Qt deletes them with it. The callbacks'
  // work goes through this one, bound to the main queue.
  delegateQueue_ = new QVDispatchQueue();
  delegateQueue_->setParent(this);
  delegateQueue_->setDispatchQueue(platform::DispatchQueue::main());
  dispatchQueue_ = new QVDispatchQueue();
  dispatchQueue_->setParent(this);
  dispatchQueue_->setDispatchQueue(dispatchQueue_->defualtDispatchQueue());
  // The default ending ignores the sender and quits the Qt event loop.
  terminate_ = [](const QVariant&) { QCoreApplication::quit(); };
  banners_ = &QVMeetingBanners::shared();
}

// Defined here rather than in the class because the owned request and process need their complete
// types, included above, to be destroyed.
QVMeetingDelegate::~QVMeetingDelegate() = default;

// Installs one object in nine delegate roles. The broadcast role stands for all of them in the
// early return, so a role changed on its own elsewhere is not restored by calling this again with
// the same delegate.
void QVMeetingDelegate::installBroadcastManagerEventDelegate(QObject* delegate) {
  QVMeetingManager* manager = QVMeetingManager::sharedMeetingManager();
  if (manager->broadcastDelegate() == delegate) return;
  manager->setBroadcastDelegate(delegate);
  manager->setChatDelegate(delegate);
  manager->setLodDelegate(delegate);
  manager->setAudioDelegate(delegate);
  manager->setVideoDelegate(delegate);
  manager->setDocumentDelegate(delegate);
  manager->setStreamDelegate(delegate);
  manager->setQuestionDelegate(delegate);
  manager->setInvestigationDelegate(delegate);
}

// Only a null name gives an empty title; an empty name that is not null still gives the bare
// prefix. The name "Demo" gives "会议名称：Demo".
QString QVMeetingDelegate::mainWindowTitle() const {
  const QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  // The title reaches task bars, window switchers and shared screens: the access code stays out.
  if (center->meetingName().isNull()) return QStringLiteral("");
  return QStringLiteral("会议名称：%1").arg(center->meetingName());
}

// The Left bit counts as busy too, so this stays true after leaving, until a failed connect or
// join result clears the bits.
bool QVMeetingDelegate::isMeetingBusy() const {
  return (launcherState_ & (QVLauncherStateConnecting | QVLauncherStateJoined | QVLauncherStateReserved |
                            QVLauncherStateLeft)) != 0;
}

void QVMeetingDelegate::queue(std::function<void()> work) { delegateQueue_->callInDispatchQueue(work); }

// For work that may run after the coordinator is destroyed: the QPointer is tested just before the
// call. The work receives the coordinator as an argument, so callers should use that and not
// capture this.
void QVMeetingDelegate::later(std::function<void(QVMeetingDelegate&)> work) {
  QPointer<QVMeetingDelegate> weak(this);
  QVDispatchThreadHelp::callInMainThread([weak, work] {
    if (weak) work(*weak);
  });
}

// Removes only the listed bits and keeps the others: state 0b0110 with bit 0b0010 listed becomes
// 0b0100. Clearing a bit that is not set does nothing.
void QVMeetingDelegate::clearLauncherBits(std::initializer_list<int64_t> bits) {
  for (const int64_t bit : bits) launcherState_ &= ~bit;
}

void QVMeetingDelegate::modalAlert(const QString& message, const QString& informative) {
  later([message, informative](QVMeetingDelegate& self) {
    self.showMainWindowAlertModelMessage(message, informative, {QStringLiteral("确认")}, nullptr);
  });
}

// ---- Result texts -------------------------------------------------------------------------------

QString QVMeetingDelegate::errorMessageWithConnectResult(uint64_t code) {
  // Code 8 has no text of its own and gives "未知错误，8". The cast matches the %d format and keeps
  // only the low 32 bits of a larger code. Every branch returns some text, so a failed connect
  // always has a message.
  switch (code) {
    case 1: return QStringLiteral("网络错误");
    case 2: return QStringLiteral("找不到对应的webcastID");
    case 3: return QStringLiteral("webcastID 错误");
    case 4: return QStringLiteral("登录信息错误");
    case 5: return QStringLiteral("入会口令错误");
    case 6: return QStringLiteral("域名，角色拼接错误");
    case 7: return QStringLiteral("参数异常，请刷新网页重试");
    case 9:
    case 10: return QStringLiteral("连接观看需要密码");
    default: return QString::asprintf("未知错误，%d", static_cast<int32_t>(code));
  }
}

// A null string means that the failure has no special text, and the caller falls back to the text
// for the connect code.
QString QVMeetingDelegate::launchFailureMessage(const QString& launchFailed) {
  if (launchFailed == QVMeetingManager::launchFailedUpdateNotHttps())
    return QStringLiteral("更新地址不安全（不是 https），未下载更新，请联系会议管理员");
  return QString();
}

// The numbering is separate from the connect codes: 4 means a full meeting here but wrong login
// information there. Code 0 is success and the join callback does not ask for its text; code 1
// gives "未知错误，1".
QString QVMeetingDelegate::errorMessageWithJoinResult(int64_t code) {
  switch (code) {
    case 2: return QStringLiteral("会议被主持人锁定");
    case 3: return QStringLiteral("主持人已登录");
    case 4: return QStringLiteral("会议人数已满，请联系主持人");
    case 5: return QStringLiteral("音频编码不匹配");
    case 6: return QStringLiteral("加入网络会议超时");
    case 7: return QStringLiteral("用户IP被列入禁止加入");
    default: return QString::asprintf("未知错误，%d", static_cast<int32_t>(code));
  }
}

QString QVMeetingDelegate::errorMessageWithLeaveBroadcastFor(int64_t reason) {
  // A negative reason becomes a huge unsigned value and so matches no case; -1 is reported as
  // "未知原因退出:-1".
  switch (static_cast<uint64_t>(reason)) {
    case 0: return QStringLiteral("您已成功退出会议");
    case 1: return QStringLiteral("您被主持人请出会议");
    case 2: return QStringLiteral("会议因超时退出");
    case 3: return QStringLiteral("主持人已结束会议");
    default: return QString::asprintf("未知原因退出:%d", static_cast<int32_t>(reason));
  }
}

// ---- Connect, join and leave --------------------------------------------------------------------

void QVMeetingDelegate::didReceiveBroadcastConnectResult(QVMeetingManager* manager, uint64_t code) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  queue([this, center, manager, code] {
    // The engine's text of this launch's failure, if any; the next launch starts without one.
    const QString launch_failed = std::exchange(launchFailed_, QString());
    // The centre takes in the result before any notification goes out, so an observer that reads
    // the centre finds the new state.
    center->didReceiveBroadcastConnectResult(code);
    if (code == 0) {
      platform::log(QStringLiteral("YWBroadcastConnectResultSuccess %1").arg(0));
      // A successful connect is only half of the launch. join() starts the second half, whose
      // outcome comes to didReceiveBroadcastJoinResult(), so the launcher bits stay as they are
      // until then. If join() refuses, no result is waited for and the bits are cleared here.
      if (manager->join()) {
        postNotice(QVNotif::broadcastManager_didReceiveBroadcastConnectResult_, {{QStringLiteral("connectResult"), numberText(0)}});
        return;
      }
      clearLauncherBits({QVLauncherStateConnecting, QVLauncherStateJoined, QVLauncherStateReserved, QVLauncherStateLeft});
      modalAlert(QStringLiteral("连接失败"), QStringLiteral("连接失败提示，入会"));
      return;
    }
    // Drops the name typed for this launch; otherwise didReceiveOtherUser() would apply it in a
    // later meeting.
    center->setFixUserName(QString());
    clearLauncherBits({QVLauncherStateConnecting, QVLauncherStateJoined, QVLauncherStateReserved, QVLauncherStateLeft});
    // A launch that failed for a cause the user can act on names it, not "try again".
    const QString cause = code == 7 ? launchFailureMessage(launch_failed) : QString();
    // Code 7 with the "not https" launch failure shows that cause; code 7 with another launch
    // failure shows "参数异常，请刷新网页重试"; code 5 shows its own text whatever the launch failure was.
    const QString message = cause.isEmpty() ? errorMessageWithConnectResult(code) : cause;
    postNotice(QVNotif::broadcastManager_didReceiveBroadcastConnectFailed_,
         {{QStringLiteral("connectResult"), numberText(static_cast<int64_t>(code))},
          {QStringLiteral("errorMessage"), message}});
    if (!message.isEmpty()) modalAlert(QStringLiteral("连接失败"), message);
  });
}

void QVMeetingDelegate::didReceiveBroadcastJoinResult(QVMeetingManager*, int64_t result, int64_t selfUserID,
                                                      bool rootSeverRebooted) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  queue([this, center, result, selfUserID, rootSeverRebooted] {
    center->didReceiveBroadcastJoinResult(result, selfUserID, rootSeverRebooted);
    // Joined is left out on purpose of this list: success sets it below and failure clears it, so
    // it is settled in both branches.
    clearLauncherBits({QVLauncherStateConnecting, QVLauncherStateReserved, QVLauncherStateLeft});
    // Both the success and the failure notices carry this map; user 42 after a server reboot gives
    // userID "42" and rebooted "1".
    const QVariantMap object{{QStringLiteral("userID"), numberText(selfUserID)},
                             {QStringLiteral("rebooted"), numberText(rootSeverRebooted ? 1 : 0)}};
    if (result == 0) {
      launcherState_ |= QVLauncherStateJoined;
      postNotice(QVNotif::notification_joinsuccess_broadcast_receive, object);
      postNotice(QVNotif::broadcastManager_didReceiveJoinResultSuccess_selfUserID_, object);
      showMainWindowAlertMessageNew(QStringLiteral("成功连接至网络会议！"));
      // The login info is copied into the QVariant now, so changes made during the two seconds are
      // not seen by the request. The method is named by a string and must be renamed together with
      // it.
      platform::performSelectorAfterDelay(this, "updateJoinWebUrlWithInfo", QVariant(center->loginInfoDictionary()),
                                          2.0);
      return;
    }
    center->setFixUserName(QString());
    clearLauncherBits({QVLauncherStateJoined});
    postNotice(QVNotif::notification_joinfailed_broadcast_receive, object);
    postNotice(QVNotif::broadcastManager_didReceiveJoinResultFailed_selfUserID_, object);
    const QString message = errorMessageWithJoinResult(result);
    if (!message.isEmpty()) modalAlert(QStringLiteral("入会失败"), message);
  });
}

void QVMeetingDelegate::didSelfLeaveBroadcastFor(QVMeetingManager*, int64_t reason) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  // Reason 0 is an ordinary exit: state, notification and file removal still happen, but there is
  // no alert and the application is not ended from here.
  const bool wantsAlert = reason != 0;
  queue([this, center, reason, wantsAlert] {
    center->setFixUserName(QString());
    clearLauncherBits({QVLauncherStateConnecting, QVLauncherStateJoined, QVLauncherStateReserved});
    // Left is set only after the other three bits are cleared, so it is the one launcher bit of
    // the four that remains.
    launcherState_ |= QVLauncherStateLeft;
    center->didReceiveSelfLeaveBroadcastFor(reason);
    postNotice(QVNotif::broadcastManager_didSelfLeaveBroadcastFor_, {{QStringLiteral("userID"), numberText(center->myUserID())}});
    // Runs for every reason, 0 included, and before the alert, so the documents are removed even
    // if the user leaves the alert open.
    FileUtil::removeAllDocumentData();
    const QString message = errorMessageWithLeaveBroadcastFor(reason);
    if (!wantsAlert || message.isEmpty()) return;
    // The text names the button the alert shows ("确认").
    const QString informative = QStringLiteral("%1, 点击确认按钮, 程序结束").arg(message);
    later([informative](QVMeetingDelegate& self) {
      // Modal: this returns once the user has closed the alert, however it was closed.
      self.showMainWindowAlertModelMessage(QStringLiteral("温馨提示"), informative, {QStringLiteral("确认")}, nullptr);
      // Scheduled only after the alert has returned, so the application does not end under an open
      // alert. The string must match the method's spelling exactly.
      platform::performSelectorAfterDelay(&self, "invokeTerminateApplictaion", QVariant(), 0.1);
    });
  });
}

// ---- Room state and participants ---------------------------------------------------------------

void QVMeetingDelegate::broadcastManagerWillStartReconnect(QVMeetingManager* manager) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  // A reconnect leaves launcherState_ alone, so isMeetingBusy() keeps its answer while the
  // connection is being restored.
  queue([this, center, manager] {
    center->broadcastManagerWillStartReconnect(manager);
    later([](QVMeetingDelegate& self) { self.showMainWindowAlertMessageNew(QStringLiteral("正在重新连接...")); });
    postNotice(QVNotif::broadcastManagerWillStartReconnect_, {});
  });
}

void QVMeetingDelegate::didSetLocked(QVMeetingManager*, bool locked) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  // Written at once, outside the queue, so the lock is readable before the notification is posted.
  // The value goes in before the flag that says it has been heard.
  center->setBroadcastLocked(locked ? 1 : 0);
  center->setLockStatusHeard(true);
  queue([this, center, locked] {
    postNotice(QVNotif::broadcastManager_didSetLocked_, {{QStringLiteral("locked"), numberText(locked ? 1 : 0)}});
    // The host gets no banner about the lock; the banner below is for the other participants.
    if (center->isMyUserRoleOrganizer()) {
      // The host repeats the lock to the room.
      center->broadcastManager()->setBroadcastInfo(QStringLiteral("room.lock"), locked ? 1 : 0);
      return;
    }
    later([locked](QVMeetingDelegate& self) {
      self.showMainWindowAlertMessageNew(locked ? QStringLiteral("主持人已打开会议锁定")
                                                : QStringLiteral("主持人已关闭会议锁定"));
    });
  });
}

void QVMeetingDelegate::didSetStatus(QVMeetingManager*, int64_t status) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  // State and notification share one piece of queued work, in this order, so observers read the
  // new status.
  queue([center, status] {
    center->setBroadcastStatus(status);
    postNotice(QVNotif::broadcastManager_didSetStatus_, {{QStringLiteral("status"), numberText(status)}});
  });
}

void QVMeetingDelegate::didSetRecordingStatus(QVMeetingManager*, int64_t status) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  // The recorder status is set at once, while the room's recording status follows in the queued
  // work.
  center->setMyRecorderStatus(status);
  queue([this, center, status] {
    center->setRecordingStatusHeard(true);
    center->setRecordingStatus(status);
    center->broadcastManagerDidSetRecordingStatus(status);
    postNotice(QVNotif::broadcastManager_didSetRecordingStatus_, {{QStringLiteral("status"), numberText(status)}});
    if (center->isMyUserRoleOrganizer()) {
      // The host repeats the recording to the room, as the lock: a joiner learns it from there.
      if (QVRecordingStatus::isCode(status))
        center->broadcastManager()->setBroadcastInfo(QStringLiteral("room.recording"), status);
      QVMeetingViewHooks& view = QVMeetingServices::meetingView();
      // Reads the recorder status from the centre instead of the captured value, so a later
      // callback that has already changed it decides. The view is opened only if it exists and is
      // not yet shown.
      if (QVRecordingStatus::isUnderWay(center->myRecorderStatus()) && view.hasRecorderView() &&
          !view.isShowRecorderView())
        view.showRecorderView();
      return;
    }
    // Only three codes have a banner; any other code leaves the message empty and ends quietly,
    // after the state and the notification have been updated.
    QString message;
    if (status == QVRecordingStatus::kCodeRecording) message = QStringLiteral("主持人已打开会议录制");
    if (status == QVRecordingStatus::kCodePaused) message = QStringLiteral("主持人已暂停会议录制");
    if (status == QVRecordingStatus::kCodeStopped) message = QStringLiteral("主持人已关闭会议录制");
    if (message.isEmpty()) return;
    later([message](QVMeetingDelegate& self) { self.showMainWindowAlertMessageNew(message); });
  });
}

void QVMeetingDelegate::didReceiveBroadcastInfoKey(QVMeetingManager*, const QString& key, int64_t value) {
  if (key.isEmpty()) return;
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  queue([center, key, value] {
    center->broadcastManagerDidReceiveBroadcastInfoKey(key, value);
    postNotice(QVNotif::broadcastManager_didReceiveBroadcastInfoKey_value_,
         {{QStringLiteral("key"), key}, {QStringLiteral("value"), numberText(value)}});
  });
}

void QVMeetingDelegate::didReceiveOtherUser(QVMeetingManager*, const YWUserInfoPtr& user) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  queue([center, user] {
    // A null user is still passed to the centre and announced as ID 0; the naming step below is
    // then skipped.
    const int64_t userID = user ? user->userID : 0;
    center->broadcastManagerDidReceiveOtherUser(user);
    postNotice(QVNotif::broadcastManager_didReceiveOtherUser_, {{QStringLiteral("newUserID"), numberText(userID)}});
    // The rest concerns the participant's own record only.
    if (!user || userID != center->myUserID()) return;
    // The name typed at login, when the meeting does not show it yet.
    const QString name = center->fixUserName();
    // A typed name "B" against a record showing "A" sends a rename to "B"; an empty or equal name
    // sends nothing.
    if (!name.isEmpty() && name != user->userName) {
      const QVUserSessionPtr me = center->getUserSessionByID(center->myUserID());
      // A participant with a phone ID is renamed through the form that also takes the telephone
      // number.
      if (me && me->userPhoneID() != 0) {
        center->broadcastManager()->setNameWithUserID(center->myUserID(), name, center->myTelphoneNumber());
      } else {
        center->broadcastManager()->setNameWithUserID(center->myUserID(), name);
      }
    }
    // Cleared whether or not a rename was sent, so the typed name is used at most once and a later
    // rename in the meeting is not undone.
    center->setFixUserName(QString());
  });
}

void QVMeetingDelegate::didLoseOtherUser(QVMeetingManager*, int64_t userID) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  // The centre alone is told; no notification is posted from here.
  queue([center, userID] { center->broadcastManagerDidLoseOtherUser(userID); });
}

void QVMeetingDelegate::didUpdateUserInfo(QVMeetingManager*, const YWUserInfoPtr& user, int64_t updateFlag) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  queue([center, user, updateFlag] {
    // A null user is reported as ID 0, and the flag is passed on without being interpreted.
    const int64_t userID = user ? user->userID : 0;
    center->broadcastManagerDidUpdateUserInfo(user, updateFlag);
    postNotice(QVNotif::broadcastManager_didUpdateUserInfo_updateFlag_,
         {{QStringLiteral("updateFlag"), numberText(updateFlag)}, {QStringLiteral("updateUserID"), numberText(userID)}});
  });
}

void QVMeetingDelegate::handUpUser(QVMeetingManager*, int64_t userID, const QString& extraData) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  queue([this, center, userID, extraData] {
    center->broadcastManagerHandUpUser(userID, extraData);
    // Runs after the centre has recorded the raised hand and before observers hear of it;
    // handUpNotices_ is optional.
    if (handUpNotices_ != nullptr) handUpNotices_->updateHandUpInfoWithDictionary();
    postNotice(QVNotif::broadcastManager_handUpUser_extraData_, {{QStringLiteral("userID"), numberText(userID)}});
  });
}

void QVMeetingDelegate::handDownUser(QVMeetingManager*, int64_t userID) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  queue([center, userID] { center->broadcastManagerHandDownUser(userID); });
}

// ---- Banners and alerts -------------------------------------------------------------------------

QObject* QVMeetingDelegate::showMainWindowAlertMessageNew(const QString& message) {
  // An empty message returns before the banners are asked, so a banner already showing stays up.
  // Callers must expect nullptr.
  if (banners_ == nullptr || message.isEmpty()) return nullptr;
  return banners_->showMainWindowAlertMessageNew(message);
}

QObject* QVMeetingDelegate::showMainWindowAlertWarningNew(const QString& message) {
  if (banners_ == nullptr || message.isEmpty()) return nullptr;
  return banners_->showMainWindowAlertWarningNew(message);
}

QObject* QVMeetingDelegate::showMainWindowAlertMessageNew(const QString& message, const QVBaseFontRef& font,
                                                          const platform::Color& textColor,
                                                          const platform::Color& backColor, double verticalAt,
                                                          double duration_s) {
  // This form stores nothing, so a caller that wants to close the banner early has to keep the
  // returned object.
  if (banners_ == nullptr || message.isEmpty()) return nullptr;
  return banners_->showMainWindowAlertMessageNew(message, font, textColor, backColor, verticalAt, duration_s);
}

void QVMeetingDelegate::fadeOutAlertNormalMain() {
  // normalAlertMain_ is the coordinator's own slot, so it is tested here and passed along; with no
  // banner the call does nothing.
  if (banners_ != nullptr && normalAlertMain_) banners_->fadeOutAlertNormalMain(normalAlertMain_);
}

// ---- Termination and the short link -------------------------------------------------------------

void QVMeetingDelegate::invokeTerminateApplictaion(const QVariant& sender) {
  platform::log(QStringLiteral("invoke Terminate Applictaion!"));
  // terminate_ may be empty, and then the request is only logged.
  if (terminate_) terminate_(sender);
}


