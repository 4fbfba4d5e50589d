// corvane: own unit (its file-local names are also those of another unit in its library)
// How the region follows the meeting: users joining and quitting video, host and presenter
// changes, audio levels, the tiles' full-screen requests, Escape and double clicks.
#include "app/meeting/state/qv_meeting_center.h"
#include "app/meeting/state/qv_user_session.h"
#include "app/platform/appkit/event.h"
#include "app/platform/foundation/notification_center.h"
#include "app/util/value_conversions.h"
#include "app/videotiles/qv_video_item_view.h"
#include "app/videotiles/qv_video_region_view.h"
#include "app/videotiles/qv_video_wave_value_view.h"
#include "app/videotiles/video_tiles_notifications.h"
#include "app/videotiles/video_tiles_window_hooks.h"

namespace {

constexpr quint16 kEscapeKeyCode = 53;

// Reads a number from the map carried as the notification's object. Tiles send their user ID as a
// string, which is converted back here.
qint64 valueOf(const platform::Notification& n, const char* key) {
  return QVLongLongValue(n.object.toMap().value(QString::fromLatin1(key)));
}

}  // namespace

// The four role notifications share one handler because it works from the current roles and reads
// nothing from the notification. Observers added here need no removal of their own, since
// uninsertNotification removes the region as a whole.
void QVVideoRegionView::insertNotification() {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  for (const char* name : {QVVideoNotif::SetRoleLecturer, QVVideoNotif::CancelRoleLecturer, QVVideoNotif::SetRoleOrganizer,
                           QVVideoNotif::CancelRoleOrganizer})
    center.addObserver(this, &QVVideoRegionView::roomDidChangeRole, QString::fromLatin1(name));
  center.addObserver(this, &QVVideoRegionView::microphoneAudioWaveValue, QString::fromLatin1(QVVideoNotif::microphoneAudioWaveValue_));
  center.addObserver(this, &QVVideoRegionView::speakerAudioWaveValueUserID,
                     QString::fromLatin1(QVVideoNotif::speakerAudioWaveValue_userID_));
  // Entering full screen changes nothing here; leaving it ends the tile full screen.
  for (const char* name : {QVVideoNotif::viewWillExitFullScreen_, QVVideoNotif::windowWillExitFullScreen_})
    center.addObserver(this, &QVVideoRegionView::meetingViewWillExitFullScreen, QString::fromLatin1(name));
  center.addObserver(this, &QVVideoRegionView::videoItemViewFullScreenButtonDidPress,
                     QString::fromLatin1(QVVideoNotif::videoItemView_fullScreenButtonDidPress_));
}

void QVVideoRegionView::uninsertNotification() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

// The new entry has to be in the list before the sort, and the sort comes before the play modes
// and the layout, which follow the list. User 0 means no user and is ignored.
void QVVideoRegionView::didUserJoinVideo(qint64 userID) {
  if (userID == 0) return;
  insertVideoItemInfoByItemID(userID);
  resetSortVideoItemInfos(maxVideos);
  updateVideoItemsWorkByShowMode(show_mode_);
  layoutAllSubviews(platform::Size());
}

// The user is taken out of the list first, so every decision below looks only at those who remain.
void QVVideoRegionView::didUserQuitVideo(qint64 userID) {
  if (userID == 0) return;
  if (IDsHasUserID(userID)) IDsRemoveUserID(userID);
  removeVideoItemInfoByItemID(userID);
  resetSortVideoItemInfos(maxVideos);
  updateVideoItemsWorkByShowMode(show_mode_);
  if (isVideoShowModeFullScreen) {
    QVVideoTilesWindowHooks& meeting = QVVideoTilesWindowHooks::installed();
    // The last video is gone, so there is no tile left to fill the screen: both the meeting view's
    // full screen and the tile's end here.
    if (video_item_infos_.isEmpty()) {
      setMeetingViewExitFullScreenMode();
      fullScreenUserID = 0;
      isVideoShowModeFullScreen = false;
      layoutAllSubviews(platform::Size());
      return;
    }
    // Someone else's tile fills the screen and keeps it; only the layout is refreshed.
    if (fullScreenUserID != userID) {
      layoutAllSubviews();
      return;
    }
    // The full-screen user has quit while the meeting view stays in full screen, so the first
    // remaining tile takes over. With 7 in full screen and 9 and 12 left in that order, 7 quitting
    // puts 9 there. Index 0 exists because an empty list has already returned.
    if (meeting.isFullScreenViewMode() && meeting.theFullScreenState() == 2) {
      fullScreenUserID = userIDOfVideoItemAtIndex(0);
      setVideoItemViewEnterFullScreenMode(fullScreenUserID);
      layoutAllSubviews();
      return;
    }
    fullScreenUserID = 0;
    isVideoShowModeFullScreen = false;
    // State 2 gets this far only when isFullScreenViewMode() was false above, which is why the
    // other test, isInFullScreenMode(), decides here.
    if (meeting.isInFullScreenMode() && meeting.theFullScreenState() == 2) setMeetingViewExitFullScreenMode();
    layoutAllSubviews(platform::Size());
  }
  // With no tile in full screen, the meeting view may still be, and an emptied region takes it
  // out.
  if (video_item_infos_.isEmpty()) setMeetingViewExitFullScreenMode();
  layoutAllSubviews(platform::Size());
}

void QVVideoRegionView::resetVideoItemPlayMode() { updateVideoItemsWorkByShowMode(show_mode_); }

void QVVideoRegionView::videoViewDoubleTap(const platform::Notification& n) {
  const qint64 user = valueOf(n, "userID");
  // A tap on another user's video switches straight to it; a tap on the one already in full screen
  // leaves. With 7 in full screen, tapping 9 moves to 9, and tapping 9 again sets the user back to
  // 0.
  if (!isVideoShowModeFullScreen || fullScreenUserID != user) {
    fullScreenUserID = user;
    isVideoShowModeFullScreen = true;
    setVideoItemViewEnterFullScreenMode(user);
    updateVideoItemsWorkByShowMode(show_mode_);
    layoutAllSubviews();
  } else {
    fullScreenUserID = 0;
    isVideoShowModeFullScreen = false;
    setVideoItemViewExitFullScreenMode(user);
    updateVideoItemsWorkByShowMode(show_mode_);
  }
}

void QVVideoRegionView::leaveTileFullScreen() {
  setMeetingViewExitFullScreenMode();
  // The user ID and the flag belong together: wherever this file clears the flag, it also sets the
  // user to 0.
  fullScreenUserID = 0;
  isVideoShowModeFullScreen = false;
  layoutAllSubviews(platform::Size());
}

void QVVideoRegionView::keyDown(const platform::Event* e) {
  QVBaseView::keyDown(e);
  // Escape does more than the base handling only while a tile is in full screen.
  if (e != nullptr && e->keyCode == kEscapeKeyCode && isVideoShowModeFullScreen) leaveTileFullScreen();
}

void QVVideoRegionView::mouseDown(const platform::Event* e) {
  if (e == nullptr) return;
  if (e->clickCount == 1) {
    QVBaseView::mouseDown(e);
  } else if (e->clickCount >= 2) {
    // A double click reaching the region leaves tile full screen but never enters it. Entering
    // goes through the tile, which turns a double click into its full-screen notification.
    if (isVideoShowModeFullScreen) {
      leaveTileFullScreen();
    } else {
      QVBaseView::mouseDown(e);
    }
  }
}

// A role can change a user's place in the order and the role mark in the label, so the tiles are
// sorted and laid out again and their labels reset too.
void QVVideoRegionView::roomDidChangeRole(const platform::Notification&) {
  resetSortVideoItemInfos(maxVideos);
  updateVideoItemsWorkByShowMode(show_mode_);
  layoutAllSubviews(platform::Size());
  resetAllItemViewsNameLabel();
}

void QVVideoRegionView::resetAllItemViewsNameLabel() {
  // The loop runs over a copy of the ID list, so a change to the list meanwhile cannot disturb it.
  // IDs without a view are skipped.
  for (const QString& id : QStringList(videoItemIDs))
    if (QVVideoItemView* view = getVideoItemViewByItemID(QVCoreUtility::longlongForString(id))) view->resetVideoLabel();
}

// The local user's own level, sent straight to the meter of their tile; without such a tile it is
// dropped.
void QVVideoRegionView::microphoneAudioWaveValue(const platform::Notification& n) {
  const qint64 level = valueOf(n, "value");
  if (QVVideoItemView* view = getVideoItemViewByItemID(QVMeetingCenter::sharedInstance()->myUserID()))
    view->waveLabel()->resetUserWaveValue(level);
}

void QVVideoRegionView::speakerAudioWaveValueUserID(const platform::Notification& n) {
  const qint64 level = valueOf(n, "value");
  qint64 target = valueOf(n, "userID");
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  const QVUserSessionPtr session = center->getUserSessionByID(target);
  // A telephone participant's level is shown on the tile of the user the phone belongs to. If
  // phone 31 has parent 7, the meter of 7 moves; a parent of 0 drops the level. An ID without a
  // session is looked up unchanged.
  if (session && session->isUserTypeTelephone()) {
    target = center->getTelPhoneParentUserID(target);
    if (target == 0) return;
  }
  if (QVVideoItemView* view = getVideoItemViewByItemID(target)) view->waveLabel()->resetUserWaveValue(level);
}
