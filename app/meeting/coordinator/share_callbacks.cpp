// corvane: own unit (its file-local names are also those of another unit in its library)
// The desktop-share callbacks: the attendee whose share is shown, the display and undisplay
// commands for that stream, the meeting view controller told of start and end, and each received
// frame handed on with the sharer's ID.
#include "app/meeting/coordinator/callback_support.h"
#include "app/meeting/coordinator/coordinator_notifications.h"
#include "app/meeting/coordinator/meeting_view_events.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/platform/foundation/thread.h"

using qv_callbacks::flag;
using qv_callbacks::post;
using qv_callbacks::text;

namespace {
enum ShareFrameKind { kImage, kYUV, kRGB };
}  // namespace

void QVMeetingDelegate::didReceiveDesktopShareModuleInitResult(QVMeetingManager*, bool result) {
  QVMeetingCenter::sharedInstance()->setModuleInitASStream(result);
  queue([result] {
    post(QVNotif::broadcastManager_didReceiveDesktopShareModuleInitResult_, {{QStringLiteral("result"), flag(result)}});
  });
}

void QVMeetingDelegate::didActivateDesktopShare(QVMeetingManager*, int64_t sharer) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  queue([this, center, sharer] {
    // A new share replaces the shown one without an end notification for it.
    const int64_t previous = center->activeDesktopShareUserID();
    if (previous != 0) {
      center->setActiveDesktopShareUserID(0);
      qv_callbacks::undisplayVideo(center, previous);
    }
    center->setActiveDesktopShareUserID(sharer);
    qv_callbacks::displayVideo(center, sharer);
    if (QVMeetingViewEvents* view = meetingViewEvents()) view->didActivateDesktopShare(sharer);
    post(QVNotif::broadcastManager_didActivateDesktopShare_, {{QStringLiteral("userID"), text(sharer)}});
  });
}

void QVMeetingDelegate::broadcastManagerDidInactivateDesktopShare(QVMeetingManager*) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  queue([this, center] {
    const int64_t previous = center->activeDesktopShareUserID();
    if (previous != 0) {
      center->setActiveDesktopShareUserID(0);
      qv_callbacks::undisplayVideo(center, previous);
      if (QVMeetingViewEvents* view = meetingViewEvents()) view->didInactivateDesktopShare(previous);
    }
    post(QVNotif::broadcastManagerDidInactivateDesktopShare_, {{QStringLiteral("oldUserID"), text(previous)}});
  });
}

void QVMeetingDelegate::renderDesktopShareFrame(QVMeetingManager*, const YWASStreamFramePtr& frame) {
  deliverShareFrame(kImage, frame);
}

void QVMeetingDelegate::renderDesktopShareFrameYUV(QVMeetingManager*, const YWASStreamFramePtr& frame) {
  deliverShareFrame(kYUV, frame);
}

void QVMeetingDelegate::renderDesktopShareFrameRGB(QVMeetingManager*, const YWASStreamFramePtr& frame) {
  deliverShareFrame(kRGB, frame);
}

void QVMeetingDelegate::deliverShareFrame(int kind, const YWASStreamFramePtr& frame) {
  if (!platform::Thread::isMainThread()) {
    QPointer<QVMeetingDelegate> weak(this);
    queue([weak, kind, frame] {
      if (weak) weak->deliverShareFrame(kind, frame);
    });
    return;
  }
  // Frames are attributed to the sharer as the state holds it now; none, and they are dropped.
  const int64_t sharer = QVMeetingCenter::sharedInstance()->activeDesktopShareUserID();
  if (sharer == 0) return;
  QVMeetingViewEvents* view = meetingViewEvents();
  if (view == nullptr) return;
  switch (kind) {
    case kImage: view->didRenderDesktopShareImage(sharer, frame); break;
    case kYUV: view->didRenderDesktopShareFrame(sharer, frame); break;
    default: view->didRenderDesktopShareFrameRGB(sharer, frame); break;
  }
}
