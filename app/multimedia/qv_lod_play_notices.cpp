/*
 * Turns two notifications into actions for as long as the object lives: a join sets the engine's
 * play parameters, and a failed start goes to failed(), which decides whether this client warns.
 * Both handlers are registered under this object, so the destructor's single call removes them
 * before their captured pointer goes stale.
 */
#include "app/multimedia/qv_lod_play_notices.h"

#include "app/bridge/qv_meeting_manager.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/multimedia/yw_lod_manager.h"
#include "app/platform/foundation/log.h"
#include "app/platform/foundation/notification_center.h"

QVLodPlayNotices::QVLodPlayNotices(QObject* owner) : QObject(owner) {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(this, QStringLiteral("notification.joinsuccess.broadcast.receive"), {},
                     [](const platform::Notification&) {
                       // The manager is fetched at each join, not kept; when there is none, the
                       // parameters are simply not set.
                       if (QVMeetingManager* manager = QVMeetingCenter::sharedInstance()->broadcastManager()) {
                         manager->LodSetPlayParam(kPlayWidth, kPlayHeight, kPlayFps, false);
                       }
                     });
  center.addObserver(this, QStringLiteral("broadcastManager:didLodFailed:"), {}, [this](const platform::Notification& n) {
    failed(n.object.toMap().value(QStringLiteral("strID")).toString());
  });
}

QVLodPlayNotices::~QVLodPlayNotices() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

void QVLodPlayNotices::failed(const QString& id) {
  YWLodManager* lods = YWLodManager::sharedInstance();
  // The empty ID is turned away first, because it would equal an empty player ID.
  if (id.isEmpty() || lods->playerLodID() != id) return;
  const YWLiveodItemPtr item = lods->getLiveodItem(id);
  // An item that is no longer listed is named by its ID, so the warning still appears.
  const QString name = item != nullptr ? item->strName : id;
  platform::log(QStringLiteral("media item %1 did not start: warned").arg(name));
  QVMeetingDelegate::sharedInstance()->showMainWindowAlertWarningNew(QStringLiteral("%1 播放失败").arg(name));
}
