/*
 * Keeps the meeting window's video tiles, media item view and desktop share view in step with
 * incoming user events, and asks the engine bridge to start or stop each user's stream. Join and
 * activate handlers bind a user ID to a view and request the stream; the render handlers then look
 * up the view by that ID and drop frames that match none. Panel visibility takes a longer path: it
 * is posted as a notification and comes back through the observer table. Several handlers end by
 * scheduling a play mode reset, which decides the tiles' modes after the current event has
 * finished.
 */
#include "app/meetingwindow/qv_meeting_view_controller.h"

#include "app/bridge/qv_meeting_manager.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/entry/qv_base_leave_helper.h"
#include "app/windowbase/qv_meeting_base_loading.h"
#include "app/meetingwindow/qv_meeting_window_controller.h"
#include "app/meetingwindow/qv_meeting_window_view2.h"
#include "app/platform/appkit/animation_context.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/util/qv_dispatch_queue.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/util/value_conversions.h"
#include "app/viewkit/views/image_color_transform.h"

namespace {

// The show-mode bit of the multimedia area that marks the desktop share as shown.
constexpr int64_t kShowModeDesktopShare = 4;

using Handler = void (QVMeetingViewController::*)(const platform::Notification&);
struct Observed {
  const char* name;
  Handler handler;
};
// One table drives both registration and removal, so an entry added here is covered by both. The
// strings are passed on exactly as written, and the trailing colon that some of them carry is part
// of the name.
const Observed kObserved[] = {
    {"notification.clearmyself.broadcast.leave", &QVMeetingViewController::leaveBroadcastClearMySelf},
    {"notification.joinsuccess.broadcast.receive", &QVMeetingViewController::receiveBroadcastJoinSuccess},
    {"applicationReachabilityDidChanged:", &QVMeetingViewController::reachabilityChanged},
    {"notification.rightcontainer.container.show", &QVMeetingViewController::showRightContainerView},
    {"notification.rightcontainer.container.hidden", &QVMeetingViewController::hideRightContainerView},
    {"notification.rightcontainer.videoview.show", &QVMeetingViewController::showRightContainerVideoView},
    {"notification.rightcontainer.videoview.hidden", &QVMeetingViewController::hideRightContainerVideoView},
    {"documentTitle_fullScreenButtonDidPress", &QVMeetingViewController::documentFullScreenButtonDidPress},
    {"meetingView_exitFullScreenButtonDidPress", &QVMeetingViewController::meetingExitFullScreenButtonDidPress},
    {"videoRegionView_enterFullScreenButtonDidPress:", &QVMeetingViewController::videoEnterFullScreenButtonDidPress},
    {"videoRegionView_exitFullScreenButtonDidPress:", &QVMeetingViewController::videoExitFullScreenButtonDidPress},
    {"checkMeetingCanJoinSuccessOperationError:", &QVMeetingViewController::checkMeetingCanJoinOperationError},
};

QVMeetingCenter* center() { return QVMeetingCenter::sharedInstance(); }

}  // namespace

// The notification centre was given a raw pointer to this controller, so the observers have to go
// before the object does.
QVMeetingViewController::~QVMeetingViewController() { uninstallNotification(); }

void QVMeetingViewController::viewDidLoad() {
  QVCoreViewController::viewDidLoad();
  installNotification();
}

// The flag makes a second call harmless: without it each handler would be registered again.
void QVMeetingViewController::installNotification() {
  if (observing_) return;
  observing_ = true;
  auto& nc = platform::NotificationCenter::defaultCenter();
  for (const Observed& o : kObserved) nc.addObserver(this, o.handler, QString::fromUtf8(o.name));
}

// Clearing the flag lets a later installNotification register the whole table again.
void QVMeetingViewController::uninstallNotification() {
  auto& nc = platform::NotificationCenter::defaultCenter();
  for (const Observed& o : kObserved) nc.removeObserver(this, QString::fromUtf8(o.name));
  observing_ = false;
}

// Null when no view is set or when it is of another class, which is why the event handlers test
// the result before using it.
QVMeetingWindowView2* QVMeetingViewController::meetingView() const { return qobject_cast<QVMeetingWindowView2*>(view()); }

platform::View* QVMeetingViewController::videoView() const {
  QVMeetingWindowView2* v = meetingView();
  return v != nullptr ? v->videoView() : nullptr;
}

// The manager is fetched on every call and not kept, so a request made while there is none is
// simply dropped.
void QVMeetingViewController::display(int64_t userID) {
  if (QVMeetingManager* manager = center()->broadcastManager()) manager->displayVideo(userID);
}

void QVMeetingViewController::undisplay(int64_t userID) {
  if (QVMeetingManager* manager = center()->broadcastManager()) manager->undisplayVideo(userID);
}

// ---- Routed events ---------------------------------------------------------------------------

void QVMeetingViewController::networkStatus(uint8_t level) {
  if (QVMeetingWindowView2* v = meetingView()) v->toolBar().resetNetStateImageFileWithLevel(level);
}

// The rates reach the tool bar's rate view through the coordinator's notification.
void QVMeetingViewController::bytesSend(uint32_t, uint32_t) {}

void QVMeetingViewController::didUserJoinVideo(int64_t userID) {
  QVMeetingWindowView2* v = meetingView();
  if (v == nullptr || !v->hasVideoRegion()) return;
  // Read before the region learns of the new user, so the answer describes the layout as it was
  // when the event arrived.
  const bool can_video = v->isCanDisplayVideoState();
  QVVideoRegionHooks& region = v->videoRegion();
  region.didUserJoinVideo(userID);
  if (QVVideoItemInfoHooks* item = region.getVideoItemInfoByItemID(userID)) {
    // The tile starts without an old picture.
    item->renderVideoFrame(nullptr);
    item->renderVideoFrameRGB(nullptr);
  }
  // The tile is added either way; only the stream depends on the layout. A user who joins while
  // video can't be displayed gets a tile but no stream request from here.
  if (can_video) display(userID);
  // Asks for the panel only when it is hidden and has something to show, so further joins into a
  // visible panel post nothing.
  if (region.videoItemInfosCount() > 0 && v->isHideVideoContainer()) queueVideoViewState(true);
}

void QVMeetingViewController::didUserQuitVideo(int64_t userID) {
  // Comes before the view checks so that the stream is stopped even when there is no view or no
  // video region.
  undisplay(userID);
  QVMeetingWindowView2* v = meetingView();
  if (v == nullptr || !v->hasVideoRegion()) return;
  QVVideoRegionHooks& region = v->videoRegion();
  // The item is looked up and its pictures cleared before the region handles the quit, while the
  // tile can still be expected to exist.
  if (QVVideoItemInfoHooks* item = region.getVideoItemInfoByItemID(userID)) {
    item->renderVideoFrame(nullptr);
    item->renderVideoFrameRGB(nullptr);
  }
  region.didUserQuitVideo(userID);
  // Only the last tile's departure hides the panel: going from 2 items to 1 posts nothing, going
  // from 1 to 0 posts the hidden notification.
  if (region.videoItemInfosCount() == 0) queueVideoViewState(false);
}

void QVMeetingViewController::queueVideoViewState(bool shown) {
  QVDispatchQueue* queue = QVMeetingDelegate::sharedInstance()->delegateQueue();
  // Captures only the flag, by value, and not the controller, so the block stays valid however
  // late it runs.
  auto post = [shown] {
    const QVariantMap object{{QStringLiteral("showState"), QVStringFromLongLong(shown ? 1 : 0)}};
    QVDispatchThreadHelp::sharedInstance()->postNotificationOnMainThread(
        shown ? QStringLiteral("notification.rightcontainer.videoview.show")
              : QStringLiteral("notification.rightcontainer.videoview.hidden"),
        object, {}, false);
  };
  // Goes through the delegate queue when there is one, which places the change behind work already
  // queued there; otherwise the block is handed to the main thread directly.
  if (queue != nullptr) {
    queue->callInDispatchQueue(post);
  } else {
    QVDispatchThreadHelp::callInMainThread(post);
  }
}

void QVMeetingViewController::didSetVideo(int64_t, bool) {}

void QVMeetingViewController::didRenderVideo(int64_t userID, const YWVideoFramePtr& frame) {
  QVMeetingWindowView2* v = meetingView();
  if (v == nullptr) return;
  if (QVVideoItemInfoHooks* item = v->videoRegion().getVideoItemInfoByItemID(userID)) item->renderVideoFrame(frame);
}

void QVMeetingViewController::didRenderVideoRGB(int64_t userID, const YWASStreamFramePtr& frame) {
  QVMeetingWindowView2* v = meetingView();
  if (v == nullptr) return;
  if (QVVideoItemInfoHooks* item = v->videoRegion().getVideoItemInfoByItemID(userID)) item->renderVideoFrameRGB(frame);
}

// A repeated join for the user already bound only requests the stream again, whatever the layout
// says, and leaves the picture alone. A new user first displaces the active desktop share, then
// takes over the view with its old frame cleared, and is streamed only if the layout allows media
// items.
void QVMeetingViewController::didUserJoinLodVideo(int64_t userID) {
  QVMeetingWindowView2* v = meetingView();
  if (v == nullptr) return;
  const bool can_lod = v->isCanDisplayLiveodItemState();
  if (userID == 0) return;
  QVMediaStreamViewHooks* lod = v->multiMedia().lodshareMedia();
  if (lod != nullptr && lod->userID() == userID) {
    display(userID);
    return;
  }
  // A media item's video and a desktop share never run together; the media item wins.
  if (const int64_t share = center()->activeDesktopShareUserID(); share != 0) undisplay(share);
  if (lod != nullptr) {
    lod->resetUserID(userID);
    lod->cleanRenderFrame();
  }
  if (can_lod) display(userID);
}

void QVMeetingViewController::didUserQuitLodVideo(int64_t userID) {
  QVMeetingWindowView2* v = meetingView();
  if (v == nullptr) return;
  QVMediaStreamViewHooks* lod = v->multiMedia().lodshareMedia();
  // A late quit for a previous user is ignored: with user 8 bound, a quit for 5 returns here. An
  // ID of 0 names nobody in particular and passes.
  if (userID != 0 && lod != nullptr && lod->userID() != userID) return;
  resetRegionPlayModeLater();
}

void QVMeetingViewController::didRenderLodVideo(int64_t userID, const YWVideoFramePtr& frame) {
  QVMeetingWindowView2* v = meetingView();
  if (v == nullptr || userID == 0) return;
  QVMediaStreamViewHooks* lod = v->multiMedia().lodshareMedia();
  if (lod != nullptr && lod->userID() == userID) lod->renderVideoFrame(frame);
}

void QVMeetingViewController::didRenderLodVideoRGB(int64_t, const YWASStreamFramePtr&) {}
void QVMeetingViewController::didUserLodPlay(const YWLiveodItemPtr&) {}
void QVMeetingViewController::didUserLodPause(const YWLiveodItemPtr&) {}

void QVMeetingViewController::didUserLodStop(const YWLiveodItemPtr&) {
  QVMeetingWindowView2* v = meetingView();
  if (v == nullptr) return;
  // Unbinding the user makes later frames fail the ID comparison in didRenderLodVideo, so none can
  // repaint the cleared view.
  if (QVMediaStreamViewHooks* lod = v->multiMedia().lodshareMedia()) {
    lod->resetUserID(0);
    lod->cleanRenderFrame();
  }
  resetRegionPlayModeLater();
}

void QVMeetingViewController::didActivateDesktopShare(int64_t userID) {
  QVMeetingWindowView2* v = meetingView();
  if (v == nullptr || userID == 0) return;
  QVMultiMediaHooks& media = v->multiMedia();
  QVMediaStreamViewHooks* share = media.asstreamMedia();
  // A repeated activation for the same user must stop here, or the picture on screen would be
  // wiped.
  if (share != nullptr && share->userID() == userID) return;
  if (share != nullptr) {
    share->resetUserID(userID);
    share->cleanRenderFrame();
    share->cleanRenderImage();
  }
  // The coordinator has asked for the stream already; whatever the layout allows.
  display(userID);
  // Sets just the share bit and keeps the others: mode 1 becomes 5, and mode 5 stays 5.
  media.setViewShowMode(media.viewShowMode() | kShowModeDesktopShare);
}

void QVMeetingViewController::didInactivateDesktopShare(int64_t userID) {
  QVMeetingWindowView2* v = meetingView();
  if (v == nullptr) return;
  QVMultiMediaHooks& media = v->multiMedia();
  QVMediaStreamViewHooks* share = media.asstreamMedia();
  // When one share replaces another, the old user's end may arrive after the new user is bound; it
  // must not clear the new share.
  if (userID != 0 && share != nullptr && share->userID() != userID) return;
  if (userID != 0) {
    if (share != nullptr) {
      share->resetUserID(0);
      share->cleanRenderFrame();
      share->cleanRenderImage();
    }
    // Clears just the share bit, so mode 5 becomes 1. With an ID of 0 the view and the mode stay
    // untouched and only the play mode reset below runs.
    media.setViewShowMode(media.viewShowMode() & ~kShowModeDesktopShare);
  }
  resetRegionPlayModeLater();
}

void QVMeetingViewController::didRenderDesktopShareImage(int64_t userID, const YWASStreamFramePtr& image) {
  QVMeetingWindowView2* v = meetingView();
  if (v == nullptr || userID == 0) return;
  QVMediaStreamViewHooks* share = v->multiMedia().asstreamMedia();
  // The ID test keeps out pictures still arriving from a share that has ended or been replaced.
  if (share != nullptr && share->userID() == userID) share->renderAsVideoByImage(image);
}

void QVMeetingViewController::didRenderDesktopShareFrame(int64_t userID, const YWASStreamFramePtr& frame) {
  QVMeetingWindowView2* v = meetingView();
  if (v == nullptr || userID == 0) return;
  QVMediaStreamViewHooks* share = v->multiMedia().asstreamMedia();
  if (share != nullptr && share->userID() == userID) share->renderShareFrame(frame);
}

void QVMeetingViewController::didRenderDesktopShareFrameRGB(int64_t, const YWASStreamFramePtr&) {}
void QVMeetingViewController::resetDocumentViewStateByVideoJoin(int64_t) {}
void QVMeetingViewController::resetDocumentViewStateByVideoQuit(int64_t) {}
void QVMeetingViewController::didCloseDocument(uint32_t) {}
void QVMeetingViewController::didSlideToPage(uint32_t, uint32_t) {}
void QVMeetingViewController::didSlideToPage(uint32_t, uint32_t, int32_t) {}
void QVMeetingViewController::didRemoveAnno(int64_t, uint32_t, uint32_t) {}
void QVMeetingViewController::showTheMultiMediaDocumentView() {}
void QVMeetingViewController::hideTheMultiMediaDocumentView() {}
void QVMeetingViewController::reloadDocumentListData() {}

// Zero delay still means a later turn, after the calling handler has returned. The controller may
// be destroyed in between, so the block holds a guarded pointer and looks the view up again when
// it runs.
void QVMeetingViewController::resetRegionPlayModeLater() {
  QPointer<QVMeetingViewController> self(this);
  QVTimerUtility::performBlockOnCallThreadAfterDelay(
      [self] {
        if (self.isNull()) return;
        if (QVMeetingWindowView2* v = self->meetingView()) v->videoRegion().resetVideoItemPlayMode();
      },
      0);
}
