// corvane: own unit (its file-local names are also those of another unit in its library)
// The video callbacks: which users' camera or media-file video is available and which media user
// is shown, the undisplay commands for streams that go away or are replaced, the frames routed to
// the meeting view controller, and the camera notices at the tool bar's video item.
#include "app/meeting/coordinator/callback_support.h"
#include "app/meeting/coordinator/coordinator_notifications.h"
#include "app/meeting/coordinator/meeting_view_events.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/platform/foundation/log.h"
#include "app/platform/foundation/run_loop.h"
#include "app/platform/foundation/thread.h"
#include "app/meeting/state/meeting_services.h"

using qv_callbacks::flag;
using qv_callbacks::post;
using qv_callbacks::text;

namespace {

// The user ID under which the engine reports the video of a media file played in the meeting.
constexpr int64_t kLodVideoUserID = 0x7F00000000000000LL;

// The meeting view that frames are routed to, with the window controller that answered it and
// its controller: answering anew goes through the meta-object system, too slow for every frame
// of every tile. Asked again when the meeting window's controller is another or its view
// controller is gone.
struct FrameRoute {
  QPointer<platform::WindowController> owner;
  QPointer<platform::ViewController> controller;
  QVMeetingViewEvents* events = nullptr;
};

FrameRoute& frameRoute() {
  static FrameRoute route;
  return route;
}

void cameraNotice(const QString& message) {
  QVMeetingServices::meetingView().showToolItemMessage(QVMeetingViewHooks::ToolItem::Video, message, 1);
}

}  // namespace

QVMeetingViewEvents* QVMeetingDelegate::meetingViewEvents() {
  return dynamic_cast<QVMeetingViewEvents*>(meetingViewController());
}

void QVMeetingDelegate::resetVideoItemPlayModeLater() {
  platform::ViewController* controller = meetingViewController();
  if (dynamic_cast<QVMeetingViewEvents*>(controller) == nullptr) return;
  // Each join and quit schedules its own; none is cancelled.
  QPointer<platform::ViewController> weak(controller);
  platform::RunLoop::main()->perform(
      [weak] {
        if (auto* events = dynamic_cast<QVMeetingViewEvents*>(weak.data())) events->resetVideoItemPlayMode();
      },
      {QString::fromLatin1(platform::kDefaultRunLoopMode)}, 0.05, controller, "resetVideoItemPlayMode");
}

void QVMeetingDelegate::didReceiveVideoModuleInitResult(QVMeetingManager*, bool result) {
  QVMeetingCenter::sharedInstance()->setModuleInitVideo(result);
  queue([result] { post(QVNotif::broadcastManager_didReceiveVideoModuleInitResult_, {{QStringLiteral("result"), flag(result)}}); });
}

void QVMeetingDelegate::isCameraAvailable(QVMeetingManager*, bool available) {
  QVMeetingCenter::sharedInstance()->setMyCameraIsHas(available);
  queue([available] { post(QVNotif::broadcastManager_isCameraAvailable_, {{QStringLiteral("isAvailable"), flag(available)}}); });
}

void QVMeetingDelegate::broadcastManagerDidActivateCamera(QVMeetingManager*) {
  QVMeetingCenter::sharedInstance()->setMyCameraIsActivate(true);
  queue([] {
    post(QVNotif::broadcastManagerDidActivateCamera_, {});
    cameraNotice(QStringLiteral("您的视频已被广播，请确保摄像头处于正常状态"));
  });
}

void QVMeetingDelegate::broadcastManagerDidInactivateCamera(QVMeetingManager*) {
  QVMeetingCenter::sharedInstance()->setMyCameraIsActivate(false);
  queue([] {
    post(QVNotif::broadcastManagerDidInactivateCamera_, {});
    cameraNotice(QStringLiteral("您的视频已被关闭"));
  });
}

std::optional<bool> QVMeetingDelegate::broadcastManagerDidStartCaptureVideo(QVMeetingManager*) { return true; }

void QVMeetingDelegate::didUserJoinVideo(QVMeetingManager*, const YWUserInfoPtr& user) {
  if (!user) return;
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  const int64_t userID = user->userID;
  const bool media = userID == kLodVideoUserID || user->isLodUser();
  queue([this, center, userID, media] {
    const QString key = text(userID);
    QVMeetingViewEvents* view = meetingViewEvents();
    if (!media) {
      center->activeVideoUserList().insert(key, key);
      if (view != nullptr) view->didUserJoinVideo(userID);
    } else {
      // One media user is shown; a newcomer replaces it, the replaced one stays listed.
      const int64_t shown = center->activeLodVideoUserID();
      if (shown != 0 && shown != userID) qv_callbacks::undisplayVideo(center, shown);
      platform::log(QStringLiteral("userInfo lod userID %1").arg(userID));
      center->setActiveLodVideoUserID(userID);
      center->activeLodVideoUserList().insert(key, key);
      if (view != nullptr) {
        view->didUserJoinLodVideo(userID);
        view->resetDocumentViewStateByVideoJoin(userID);
      }
    }
    resetVideoItemPlayModeLater();
  });
}

void QVMeetingDelegate::didUserQuitVideo(QVMeetingManager*, int64_t userID) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  queue([this, center, userID] {
    const QString key = text(userID);
    QVMeetingViewEvents* view = meetingViewEvents();
    const bool media = userID == kLodVideoUserID || center->activeLodVideoUserList().contains(key);
    if (!media) {
      if (center->activeVideoUserID() == userID) center->setActiveVideoUserID(0);
      qv_callbacks::undisplayVideo(center, userID);
      center->activeVideoUserList().remove(key);
      if (view != nullptr) view->didUserQuitVideo(userID);
    } else {
      platform::log(QStringLiteral("Quit userInfo lod userID %1").arg(userID));
      if (center->activeLodVideoUserID() == userID) center->setActiveLodVideoUserID(0);
      qv_callbacks::undisplayVideo(center, userID);
      center->activeLodVideoUserList().remove(key);
      if (view != nullptr) view->didUserQuitLodVideo(userID);
    }
    resetVideoItemPlayModeLater();
  });
}

void QVMeetingDelegate::didSetVideo(QVMeetingManager*, const YWUserInfoPtr& user, bool active) {
  const int64_t userID = user ? user->userID : 0;
  queue([this, userID, active] {
    if (QVMeetingViewEvents* view = meetingViewEvents()) view->didSetVideo(userID, active);
    post(QVNotif::broadcastManager_didSetVideo_active_,
         {{QStringLiteral("active"), flag(active)}, {QStringLiteral("userID"), text(userID)}});
  });
}

void QVMeetingDelegate::didDisplayVideo(QVMeetingManager*, const YWUserInfoPtr& user) {
  queue([user] {
    QVariantMap object;
    if (user) object.insert(QStringLiteral("userID"), text(user->userID));
    post(QVNotif::broadcastManager_didDisplayVideo_, object);
  });
}

void QVMeetingDelegate::didUndisplayVideo(QVMeetingManager*, int64_t userID) {
  queue([userID] { post(QVNotif::broadcastManager_didUndisplayVideo_, {{QStringLiteral("userID"), text(userID)}}); });
}

void QVMeetingDelegate::didVideoSyncDisplay(QVMeetingManager*, bool autoSync, const QStringList& users) {
  queue([autoSync, users] {
    post(QVNotif::broadcastManager_didVideoSyncDisplay_users_,
         {{QStringLiteral("usersArray"), users}, {QStringLiteral("bAutoSync"), flag(autoSync)}});
  });
}

void QVMeetingDelegate::userIDRenderVideoFrame(QVMeetingManager*, int64_t userID, const YWVideoFramePtr& frame) {
  // On the main thread the frame reaches its view in this pass; from elsewhere it is queued.
  if (platform::Thread::isMainThread()) {
    routeVideoFrame(userID, frame);
    return;
  }
  QPointer<QVMeetingDelegate> weak(this);
  queue([weak, userID, frame] {
    if (weak) weak->routeVideoFrame(userID, frame);
  });
}

void QVMeetingDelegate::routeVideoFrame(int64_t userID, const YWVideoFramePtr& frame) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  const int64_t shown = center->activeLodVideoUserID();
  const QMap<QString, QString>& listed = center->activeLodVideoUserList();
  const bool media =
      userID == kLodVideoUserID || userID == shown || (!listed.isEmpty() && listed.contains(text(userID)));
  platform::WindowController* owner = mainMeetingWindowController();
  FrameRoute& route = frameRoute();
  // No meeting window; the one answered last may be gone, so its pointer reads null too.
  if (owner == nullptr) return;
  if (owner != route.owner || route.controller == nullptr) {
    route.owner = owner;
    route.controller = meetingViewController();
    route.events = dynamic_cast<QVMeetingViewEvents*>(route.controller.data());
  }
  QVMeetingViewEvents* view = route.events;
  if (view == nullptr) return;
  if (!media) {
    view->didRenderVideo(userID, frame);
  } else if (userID == shown) {
    view->didRenderLodVideo(userID, frame);
  }
}
