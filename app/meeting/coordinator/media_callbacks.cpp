// The media-on-demand callbacks: the playing and paused bits of the state, every media video user
// forgotten and undisplayed when playing stops, and the meeting view controller told of play,
// pause and stop. The media file's video itself comes through the video frame routing.
#include "app/meeting/coordinator/callback_support.h"
#include "app/meeting/coordinator/coordinator_notifications.h"
#include "app/meeting/coordinator/meeting_view_events.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/platform/foundation/log.h"

using qv_callbacks::flag;
using qv_callbacks::post;
using qv_callbacks::putRecord;
using qv_callbacks::putText;

namespace {

// Two separate bits of lodVideoStatus. didLodPlaying and didLodPause each set one and clear the
// other, so the two are not left set together; didLodStop writes 0, which clears both.
constexpr int64_t kLodPlaying = 2;
constexpr int64_t kLodPaused = 4;

// A media file leaves every microphone as it was (the manager asks the engine for that before it
// joins, set_allow_lod_with_mic): a user whose microphone is open as the file starts reads that
// the others still hear it.
constexpr char kMicrophoneKept[] = "播放视频期间您的麦克风保持打开";

// The strings are read only behind the null check, while putRecord is called for a null item too.
// withName is set only for an added resource, so the other notifications carry strID without
// strName.
QVariantMap itemObject(const YWLiveodItemPtr& item, bool withName = false) {
  QVariantMap object;
  if (item) {
    putText(object, QStringLiteral("strID"), item->strID);
    if (withName) putText(object, QStringLiteral("strName"), item->strName);
  }
  putRecord(object, QStringLiteral("liveodItem"), item);
  return object;
}

QVariantMap idObject(const QString& strID) {
  QVariantMap object;
  putText(object, QStringLiteral("strID"), strID);
  return object;
}

}  // namespace

// The center takes the result before the block is queued, so whoever receives the notification can
// already read the new value there.
void QVMeetingDelegate::didReceiveLodModuleInitResult(QVMeetingManager*, bool result) {
  QVMeetingCenter::sharedInstance()->setModuleInitMedia(result);
  queue([result] { post(QVNotif::broadcastManager_didReceiveLodModuleInitResult_, {{QStringLiteral("result"), flag(result)}}); });
}

void QVMeetingDelegate::didLodStart(QVMeetingManager*, const YWLiveodItemPtr& item) {
  queue([item] { post(QVNotif::broadcastManager_didLodStart_, itemObject(item)); });
}

void QVMeetingDelegate::didLodFailed(QVMeetingManager*, const QString& strID) {
  queue([strID] { post(QVNotif::broadcastManager_didLodFailed_, idObject(strID)); });
}

void QVMeetingDelegate::didLodPlaying(QVMeetingManager*, const YWLiveodItemPtr& item) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  queue([this, center, item] {
    // Read before the status is rewritten, or it could not tell a start from a resume. From 0 it
    // is true; from paused (4), or from a repeated callback while playing (2), it is false, so the
    // microphone text is not shown again on every resume.
    const bool starts = (center->lodVideoStatus() & (kLodPlaying | kLodPaused)) == 0;
    // Other bits of the status are kept. From paused: (4 & ~4) | 2 = 2.
    center->setLodVideoStatus((center->lodVideoStatus() & ~kLodPaused) | kLodPlaying);
    if (QVMeetingViewEvents* view = meetingViewEvents()) view->didUserLodPlay(item);
    post(QVNotif::broadcastManager_didLodPlaying_, itemObject(item));
    if (starts && center->myMicrophoneIsActivate())
      later([](QVMeetingDelegate& self) {
        self.showMainWindowAlertMessageNew(QString::fromUtf8(kMicrophoneKept));
      });
  });
}

void QVMeetingDelegate::didLodSkip(QVMeetingManager*, const YWLiveodItemPtr& item) {
  queue([item] { post(QVNotif::broadcastManager_didLodSkip_, itemObject(item)); });
}

void QVMeetingDelegate::didLodPause(QVMeetingManager*, const YWLiveodItemPtr& item) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  queue([this, center, item] {
    // The mirror of didLodPlaying: from playing, (2 | 4) & ~2 = 4. The playing bit is off while
    // paused, so a reader that wants to know whether a file is loaded has to test both bits.
    center->setLodVideoStatus((center->lodVideoStatus() | kLodPaused) & ~kLodPlaying);
    if (QVMeetingViewEvents* view = meetingViewEvents()) view->didUserLodPause(item);
    post(QVNotif::broadcastManager_didLodPause_, itemObject(item));
  });
}

void QVMeetingDelegate::didLodStop(QVMeetingManager*, const YWLiveodItemPtr& item) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  queue([this, center, item] {
    // Writes the whole status, not just the two bits, so the next didLodPlaying counts as a start
    // again.
    center->setLodVideoStatus(0);
    // keys() returns a list of its own, so the loop does not depend on the live map while
    // undisplayVideo runs.
    const QStringList keys = center->activeLodVideoUserList().keys();
    for (const QString& key : keys) {
      const int64_t userID = QVMeetingCenter::longlongForString(key);
      // The active media user is reset before its video is undisplayed, so the center no longer
      // names a user who is on the way out.
      if (center->activeLodVideoUserID() == userID) center->setActiveLodVideoUserID(0);
      qv_callbacks::undisplayVideo(center, userID);
      platform::log(QStringLiteral("Quit userInfo lod userID %1").arg(userID));
    }
    // Cleared before the view and the notification, so their handlers find the status at 0 and no
    // media users left.
    center->activeLodVideoUserList().clear();
    if (QVMeetingViewEvents* view = meetingViewEvents()) view->didUserLodStop(item);
    post(QVNotif::broadcastManager_didLodStop_, itemObject(item));
  });
}

void QVMeetingDelegate::didLodResourceAdd(QVMeetingManager*, const YWLiveodItemPtr& item) {
  queue([item] { post(QVNotif::broadcastManager_didLodResourceAdd_, itemObject(item, true)); });
}

void QVMeetingDelegate::didLodResourceRemove(QVMeetingManager*, const QString& strID) {
  queue([strID] { post(QVNotif::broadcastManager_didLodResourceRemove_, idObject(strID)); });
}
