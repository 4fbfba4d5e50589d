// QVMeetingViewController's actions: the video play modes, the full-screen buttons and the
// local user's leave.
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

// ---- Video play modes ------------------------------------------------------------------------

void QVMeetingViewController::resetVideoItemPlayMode() {
  if (QVMeetingWindowView2* v = meetingView()) v->videoRegion().resetVideoItemPlayMode();
}

void QVMeetingViewController::resetVideoItemPlayModeByViewStateChange() {
  QVMeetingWindowView2* v = meetingView();
  if (v != nullptr) {
    const bool reach = QVMeetingCenter::sharedInstance()->isMeetingReach();
    const int64_t share = QVMeetingCenter::sharedInstance()->activeDesktopShareUserID();
    const int64_t lod = QVMeetingCenter::sharedInstance()->activeLodVideoUserID();
    // A stream the new layout can no longer show stops.
    if (!v->isCanDisplayASStreamState() && reach && share != 0) undisplay(share);
    if (!v->isCanDisplayLiveodItemState() && reach && lod != 0) undisplay(lod);
  }
  resetVideoItemPlayModeByReachabilityChanged();
}

void QVMeetingViewController::resetVideoItemPlayModeByReachabilityChanged() {
  QVMeetingWindowView2* v = meetingView();
  if (v == nullptr) return;
  const bool can_share = v->isCanDisplayASStreamState();
  const bool can_lod = v->isCanDisplayLiveodItemState();
  const bool reach = QVMeetingCenter::sharedInstance()->isMeetingReach();
  const int64_t lod = QVMeetingCenter::sharedInstance()->activeLodVideoUserID();
  const int64_t share = QVMeetingCenter::sharedInstance()->activeDesktopShareUserID();
  if (!reach) {
    if (lod != 0) undisplay(lod);
    if (share != 0) undisplay(share);
    return;
  }
  if (lod != 0) {
    // While a media-item user is current the desktop share's stream stays withdrawn.
    if (share != 0) undisplay(share);
    if (can_lod) display(lod);
    return;
  }
  if (share != 0 && can_share) display(share);
}

void QVMeetingViewController::reachabilityChanged(const platform::Notification&) {
  // The launch's first answer reaches a meeting window that is not up yet: a banner there would
  // stand under the join's own when a launch link joins within its 3 s.
  const platform::Window* window = view() != nullptr ? view()->window() : nullptr;
  if (window == nullptr || window->isVisible()) {
    const QString text = QVMeetingCenter::sharedInstance()->reachabilityStringInfo();
    if (QVMeetingCenter::sharedInstance()->isMeetingReach()) {
      QVMeetingDelegate::sharedInstance()->showMainWindowAlertMessageNew(text);
    } else {
      QVMeetingDelegate::sharedInstance()->showMainWindowAlertWarningNew(text);
    }
  }
  resetVideoItemPlayModeByReachabilityChanged();
}

void QVMeetingViewController::showRightContainerView(const platform::Notification&) { resetVideoItemPlayMode(); }
void QVMeetingViewController::hideRightContainerView(const platform::Notification&) { resetVideoItemPlayMode(); }
void QVMeetingViewController::showRightContainerVideoView(const platform::Notification&) { resetVideoItemPlayMode(); }
void QVMeetingViewController::hideRightContainerVideoView(const platform::Notification&) { resetVideoItemPlayMode(); }
void QVMeetingViewController::receiveBroadcastJoinSuccess(const platform::Notification&) {}

// ---- Full-screen buttons ---------------------------------------------------------------------

QVMeetingWindowView2* QVMeetingViewController::fullScreenView() const {
  auto* view = qobject_cast<QVMeetingWindowView2*>(QVMeetingDelegate::sharedInstance()->meetingView());
  return view != nullptr ? view : meetingView();
}

QVMeetingWindowController* QVMeetingViewController::fullScreenOwner() const {
  auto* owner = qobject_cast<QVMeetingWindowController*>(QVMeetingDelegate::sharedInstance()->meetingWindowController());
  return owner != nullptr ? owner : qobject_cast<QVMeetingWindowController*>(windowController());
}

void QVMeetingViewController::toggleViewFullScreen() {
  if (QVMeetingWindowController* owner = fullScreenOwner()) owner->myCallWidowSetNeedsZoom(QVariant());
}

void QVMeetingViewController::toggleWindowFullScreen(QVMeetingWindowView2* view) {
  if (view != nullptr && view->window() != nullptr) view->window()->toggleFullScreen(nullptr);
}

void QVMeetingViewController::setFullScreenRegion(QVMeetingWindowView2* view, int64_t state) {
  view->setTheFullScreenState(state);
  view->setTheFullScreeanView(state == 1 ? static_cast<platform::View*>(view->multiContainer())
                                         : state == 2 ? view->videoContainer() : nullptr);
  view->setIsVideoFullScreenMode(state == 2);
}

void QVMeetingViewController::resetPlayModesAfterPress() {
  resetVideoItemPlayMode();
  resetVideoItemPlayModeByViewStateChange();
}

void QVMeetingViewController::documentFullScreenButtonDidPress(const platform::Notification&) {
  if (QVMeetingWindowView2* v = fullScreenView()) {
    if (v->isFullScreenViewMode()) {
      // A toggle on the mode, whichever region fills the screen.
      if (v->isFullScreenMode()) toggleWindowFullScreen(v);
      v->setTheFullScreenState(0);
      v->setTheFullScreeanView(nullptr);
      toggleViewFullScreen();
    } else {
      v->setTheFullScreenState(1);
      v->setTheFullScreeanView(v->multiContainer());
      toggleViewFullScreen();
    }
  }
  resetPlayModesAfterPress();
}

void QVMeetingViewController::meetingExitFullScreenButtonDidPress(const platform::Notification&) {
  QVMeetingWindowView2* v = fullScreenView();
  if (v != nullptr && v->isInFullScreenMode()) {
    if (v->isFullScreenMode()) toggleWindowFullScreen(v);
    setFullScreenRegion(v, 0);
    toggleViewFullScreen();
  }
  resetPlayModesAfterPress();
}

void QVMeetingViewController::videoEnterFullScreenButtonDidPress(const platform::Notification&) {
  if (QVMeetingWindowView2* v = fullScreenView()) {
    setFullScreenRegion(v, 2);
    if (v->isFullScreenViewMode()) {
      // The multimedia area fills the screen: the video panel takes its place, the mode stays.
      v->layoutContainerAllSubviews();
    } else {
      toggleViewFullScreen();
    }
  }
  resetPlayModesAfterPress();
}

void QVMeetingViewController::videoExitFullScreenButtonDidPress(const platform::Notification&) {
  if (QVMeetingWindowView2* v = fullScreenView()) {
    if (v->isInFullScreenMode()) {
      setFullScreenRegion(v, 0);
      toggleViewFullScreen();
    } else {
      // Entering had failed: the normal columns, and out of window full screen.
      if (v->isFullScreenMode()) toggleWindowFullScreen(v);
      setFullScreenRegion(v, 0);
      v->layoutContainerAllSubviews();
    }
  }
  resetPlayModesAfterPress();
}

// ---- Leaving ---------------------------------------------------------------------------------

void QVMeetingViewController::leaveButtonDidPressed(const QVariant&, bool terminate) {
  // A second request while leaving would replace the helper that waits for the engine and send
  // a second Leave; the first one carries on instead.
  if (leave_helper_ != nullptr && leave_helper_->isLoading()) return;
  if (!fastLeaveButtonPress(QVariant(), terminate)) return;
  showUserLeaveingView(QVariant());
  enableTitleButtons(false);
}

bool QVMeetingViewController::fastLeaveButtonPress(const QVariant&, bool terminate) {
  std::shared_ptr<QVBaseLeaveHelper> helper = QVBaseLoginEvent::create<QVBaseLeaveHelper>();
  helper->setModalWindow(view() != nullptr ? view()->window() : nullptr);
  helper->setLoginDelegate(this);
  helper->fastLeaveButtonPress(nullptr, terminate);
  if (leave_helper_ != nullptr && leave_helper_ != helper) releaseLeaveHelper();
  leave_helper_ = std::move(helper);
  return true;
}

void QVMeetingViewController::enableTitleButtons(bool on) {
  auto* owner = qobject_cast<QVMeetingWindowController*>(windowController());
  if (owner == nullptr) return;
  for (platform::WindowButton* b : {owner->windowCloseButton(), owner->windowZoomButton(), owner->windowToolbarButton(),
                                    owner->windowFullScreenButton()}) {
    if (b != nullptr) b->setEnabled(on);
  }
}

void QVMeetingViewController::showUserLeaveingView(const QVariant&) { fadeLeaveingView(true); }

void QVMeetingViewController::hideUserLeaveingView(const QVariant&) { fadeLeaveingView(false); }

void QVMeetingViewController::fadeLeaveingView(bool show) {
  QVMeetingWindowView2* v = meetingView();
  QPointer<QVMeetingBaseLoading> overlay(v != nullptr ? v->leaveingView() : nullptr);
  if (overlay.isNull()) return;
  if (show) {
    overlay->startAnimation();
  } else {
    overlay->stopAnimation();
  }
  // The overlay stays as it is while its alpha animates and changes at the end.
  QVCoreAnimation::animateWithDuration(
      show ? kLeaveingShowDuration_s : kLeaveingHideDuration_s,
      [overlay, show] { if (overlay) platform::ViewAnimator(overlay).setAlphaValue(show ? 1.0 : 0.0); },
      [overlay, show](bool) {
        if (overlay) overlay->setHidden(!show);
      });
}

void QVMeetingViewController::releaseLeaveHelper() {
  if (leave_helper_ == nullptr) return;
  leave_helper_->setModalWindow(nullptr);
  leave_helper_->setLoginDelegate(nullptr);
  leave_helper_.reset();
}

std::optional<bool> QVMeetingViewController::loginEventViewShowWindowStateLabel(QVBaseLoginEvent*, const QString& text,
                                                                                int64_t) {
  QVMeetingWindowView2* v = meetingView();
  if (v != nullptr && v->leaveingView() != nullptr && v->leaveingView()->labelState() != nullptr) {
    v->leaveingView()->labelState()->setText(text);
  }
  return true;
}

std::optional<bool> QVMeetingViewController::loginEventViewFailedHideJoinMeetingView(QVBaseLoginEvent*,
                                                                                    const QVariant&) {
  // The overlay and the disabled buttons stay: the window controller's own time limit ends it.
  releaseLeaveHelper();
  return true;
}

std::optional<bool> QVMeetingViewController::loginEventViewSuccessHideJoinMeetingView(QVBaseLoginEvent*,
                                                                                     const QVariant&) {
  if (view() != nullptr && view()->window() != nullptr) view()->window()->setTitle(QString());
  releaseLeaveHelper();
  QPointer<QVMeetingViewController> self(this);
  QVTimerUtility* timers = QVTimerUtility::sharedInstance();
  timers->performBlockOnCallThread(
      [self] {
        if (self) self->hideUserLeaveingView(QVariant());
      },
      kLeftTerminateDelay_s);
  timers->performBlockOnCallThread([] { QVMeetingDelegate::sharedInstance()->invokeTerminateApplictaion(QVariant()); },
                                   kLeftTerminateDelay_s);
  return true;
}

std::optional<bool> QVMeetingViewController::loginEventViewDidSelfLeaveBroadcastFor(QVBaseLoginEvent*,
                                                                                   const platform::Notification&) {
  return true;
}

void QVMeetingViewController::checkMeetingCanJoinOperationError(const platform::Notification&) {
  QVMeetingDelegate* coordinator = QVMeetingDelegate::sharedInstance();
  if (auto* owner = qobject_cast<QVMeetingWindowController*>(coordinator->meetingWindowController())) {
    if (platform::WindowButton* close = owner->windowCloseButton()) close->setEnabled(false);
  }
  auto* controller = qobject_cast<QVMeetingViewController*>(coordinator->meetingViewController());
  (controller != nullptr ? controller : this)->leaveButtonDidPressed(QVariant(), false);
}

void QVMeetingViewController::leaveBroadcastClearMySelf(const platform::Notification&) {
  QVMeetingDelegate* coordinator = QVMeetingDelegate::sharedInstance();
  auto* owner = qobject_cast<QVMeetingWindowController*>(coordinator->meetingWindowController());
  QVMeetingWindowView2* v = owner != nullptr ? owner->contentView() : meetingView();
  if (v == nullptr) return;
  const bool view_full_screen = v->isFullScreenViewMode();
  const bool window_full_screen = v->isFullScreenMode();
  if (!view_full_screen && !window_full_screen) return;
  v->setIsFullScreenMode(false);
  v->setTheFullScreenState(0);
  v->setTheFullScreeanView(nullptr);
  v->setIsVideoFullScreenMode(false);
  if (owner == nullptr) return;
  if (view_full_screen) {
    // The zoom toggle of view full screen leaves it.
    owner->myCallWidowSetNeedsZoom(QVariant());
  } else if (platform::Window* w = owner->window()) {
    // With window full screen alone the same toggle would enter view full screen; the window
    // leaves window full screen instead.
    w->toggleFullScreen(nullptr);
  }
}
