// corvane: own unit (its file-local names are also those of another unit in its library)
// The room-service callbacks: broadcast message and roll call (accepted, nothing done), the
// telephone service and call progress, the engine's settings queries and saves, the upgrade
// notice, the network level and rates, and the lottery.
#include "app/meeting/coordinator/callback_support.h"
#include "app/meeting/coordinator/coordinator_notifications.h"
#include "app/meeting/coordinator/meeting_view_events.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/platform/foundation/log.h"
#include "app/platform/foundation/user_defaults.h"
#include "app/shell/qv_application_updater.h"

using qv_callbacks::post;
using qv_callbacks::text;

// Hands the engine's reports to queue as lambdas that hold copies of the arguments, since a
// reference may not outlive the callback. Where QVMeetingCenter keeps a value, the queued work
// stores it before posting the notification, so an observer that reads the center finds the new
// value. The network callbacks also tell the meeting view in between. The callbacks with empty
// bodies drop what they are told.
void QVMeetingDelegate::broadcastMessage(QVMeetingManager*, const QString&) {}
void QVMeetingDelegate::checkinRequestCountingDownFrom(QVMeetingManager*, int64_t) {}
void QVMeetingDelegate::checkinRequestResponsedUser(QVMeetingManager*, int64_t) {}
void QVMeetingDelegate::didPushUserList2WebChange(QVMeetingManager*, bool) {}
void QVMeetingDelegate::didPushUserQuantity2WebChange(QVMeetingManager*, bool) {}

void QVMeetingDelegate::phoneServiceStatus(QVMeetingManager*, bool available) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  queue([center, available] {
    center->setMyPhoneServiceAvailable(available);
    post(QVNotif::broadcastManager_PhoneServiceStatus_, {});
  });
}

// A status of 3 wins over every reason: reason 4 with status 3 gives the connecting text, while
// reason 4 with status 0 gives the busy text. Reasons without a case, such as 5, 6 or a negative
// number, get the unknown-error text. It must stay static, because OnRoomPhoneCallingStatus calls
// it from a lambda that does not capture this.
QString QVMeetingDelegate::phoneCallingErrorMessage(int32_t reason, int32_t status) {
  if (status == 3) return QStringLiteral("电话连接中，请等待。。。");
  switch (reason) {
    case 0: return QStringLiteral("呼叫失败，请重试");
    case 1:
    case 2:
    case 3: return QStringLiteral("电话未接通，请稍后重试");
    case 4: return QStringLiteral("参会人电话占线，请重试");
    case 7: return QStringLiteral("会议人数已满，请联系管理员");
    case 8: return QStringLiteral("会议室已锁定，请联系主持人");
    case 9: return QStringLiteral("呼叫失败(9)，请重试");
    default: return QStringLiteral("呼叫失败(未知错误)，请重试");
  }
}

void QVMeetingDelegate::OnRoomPhoneCallingStatus(QVMeetingManager*, const QString& number, int32_t reason,
                                                 int32_t status) {
  queue([number, reason, status] {
    // One flag picks both statusMessage and the notification, so the two cannot disagree. Of the
    // two texts only errorMessage depends on the reason: with reason 7 and status 0 it says the
    // meeting is full, while statusMessage says the call was not answered.
    const bool connecting = status == 3;
    QVariantMap object{{QStringLiteral("errorMessage"), phoneCallingErrorMessage(reason, status)},
                       {QStringLiteral("statusMessage"), connecting ? QStringLiteral("电话连接中，请等待。。。")
                                                                    : QStringLiteral("电话未接通，请稍后重试")},
                       {QStringLiteral("errorReason"), text(reason)},
                       {QStringLiteral("errorStatus"), text(status)}};
    qv_callbacks::putText(object, QStringLiteral("phoneNumber"), number);
    post(connecting ? QVNotif::notification_callmyphone_calling_event_wait
                    : QVNotif::notification_callmyphone_calling_event_status,
         object);
  });
}

void QVMeetingDelegate::querySettingsInfoKey(QVMeetingManager*, const QString& key, const QString&) {
  queue([key] {
    // Other keys leave the defaults untouched, and the unnamed last argument is not used.
    if (key != QLatin1String("app.platform")) return;
    // From now on the bridge answers the engine's query from the defaults.
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.setObject(QStringLiteral("mac"), QStringLiteral("app.platform"));
    defaults.synchronize();
  });
}

void QVMeetingDelegate::querySettingsInfoKey(QVMeetingManager*, const QString&, int32_t) {
  queue([] {});
}

void QVMeetingDelegate::saveSettingsInfoKey(QVMeetingManager*, const QString& key, const QString& strValue) {
  queue([this, key, strValue] {
    // Only null strings stop here. An empty string that is not null goes on, so launch.failed with
    // such a value sets launchFailed_ to empty text, and the notification is posted too.
    if (key.isNull() || strValue.isNull()) return;
    if (key == QLatin1String("launch.failed")) launchFailed_ = strValue;
    // Pushed just before an update request, which hands it over with the address.
    if (key == QLatin1String("update.version.range")) QVApplicationUpdater::sharedInstance()->setVersionRange(strValue);
    post(QVNotif::broadcastManager_saveSettingsInfoKey_strValue_,
         {{QStringLiteral("key"), key}, {QStringLiteral("value"), strValue}});
  });
}

void QVMeetingDelegate::saveSettingsInfoKey(QVMeetingManager*, const QString& key, int32_t numberValue) {
  queue([key, numberValue] {
    if (key.isNull()) return;
    if (key == QLatin1String("max.video.count")) {
      QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
      // The number passes through videoMaxCountFromSetting, so the center may hold a different
      // count; the log line is written only when it does.
      center->setVideoMaxCount(QVMeetingCenter::videoMaxCountFromSetting(numberValue));
      if (center->videoMaxCount() != numberValue)
        platform::log(
            QStringLiteral("the meeting's %1 videos at once taken as %2").arg(numberValue).arg(center->videoMaxCount()));
    }
    // Carries the number as the engine gave it. An observer that needs the limit in force has to
    // read videoMaxCount from the center.
    post(QVNotif::broadcastManager_saveSettingsInfoKey_numberValue_,
         {{QStringLiteral("key"), key}, {QStringLiteral("value"), text(numberValue)}});
  });
}

void QVMeetingDelegate::upgradedAppDownLoadUrl(QVMeetingManager*, const QString& url) {
  // An empty address ends here, before anything is queued, so neither the notification nor the
  // updater sees it.
  if (url.isEmpty()) return;
  const QString copied = url;
  queue([this, copied] {
    post(QVNotif::broadcastManager_upgradedAppDownLoadUrl_, {{QStringLiteral("urlString"), copied}});
    // Tested when the queued work runs, not when the callback arrives. A handler that is set
    // replaces the updater and does not run beside it.
    if (upgradeHandOver_) {
      upgradeHandOver_(copied);
    } else {
      QVApplicationUpdater::sharedInstance()->OnUpgradeNotify(copied);
    }
  });
}

void QVMeetingDelegate::networkStatus(QVMeetingManager*, uint8_t level) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  queue([this, center, level] {
    center->setNetworkStatus(level);
    if (QVMeetingViewEvents* view = meetingViewEvents()) view->networkStatus(level);
    post(QVNotif::broadcastManager_networkStatus_, {{QStringLiteral("level"), text(level)}});
  });
}

void QVMeetingDelegate::bytesSend(QVMeetingManager*, uint32_t bytesSend, uint32_t bytesRecv) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  queue([this, center, bytesSend, bytesRecv] {
    center->setLastBytesBpsSend(bytesSend);
    center->setLastBytesBpsRecv(bytesRecv);
    // The view is looked up when the work runs, not captured with the numbers; with none, the
    // notification still goes out.
    if (QVMeetingViewEvents* view = meetingViewEvents()) view->bytesSend(bytesSend, bytesRecv);
    // Widened without sign: 2^32 - 1 is posted as itself, never as -1.
    post(QVNotif::broadcastManager_bytesSend_bytesRecv_,
         {{QStringLiteral("bpsSend"), text(static_cast<int64_t>(bytesSend))},
          {QStringLiteral("bpsRecv"), text(static_cast<int64_t>(bytesRecv))}});
  });
}

// Nothing is stored here: the type and the names travel only in the notification.
void QVMeetingDelegate::lotteryType(QVMeetingManager*, int64_t type, const QString& userNames) {
  queue([type, userNames] {
    QVariantMap object{{QStringLiteral("type"), text(type)}};
    qv_callbacks::putText(object, QStringLiteral("usernames"), userNames);
    post(QVNotif::broadcastManager_lotteryType_userNames_, object);
  });
}
