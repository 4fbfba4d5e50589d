/*
 * Leaves a running meeting and reports the result to the delegate. A press asks the meeting state
 * to leave, the self-leave notification comes back, and the success step follows on a later
 * event-loop turn. The inherited loading flag covers the time in between, so a second press does
 * nothing. A press outside a meeting goes straight to the success step.
 */
#include "app/entry/qv_base_leave_helper.h"

#include "app/meeting/coordinator/coordinator_notifications.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/platform/foundation/log.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/util/qv_dispatch_thread_help.h"

using platform::Notification;

QVBaseLeaveHelper::~QVBaseLeaveHelper() { platform::log(QStringLiteral("QVBaseLeaveHelper is dealloc")); }

// Replaces the base list: of its six notifications only the self-leave matters here. The handler
// is named through the base class but is virtual, so the override below runs.
void QVBaseLeaveHelper::installNotification() {
  platform::NotificationCenter::defaultCenter().addObserver(
      static_cast<QVBaseLoginEvent*>(this), &QVBaseLoginEvent::didSelfLeaveBroadcastFor,
      QString::fromLatin1(QVNotif::broadcastManager_didSelfLeaveBroadcastFor_));
}

void QVBaseLeaveHelper::uninstallNotification() {
  platform::NotificationCenter::defaultCenter().removeObserver(
      this, QString::fromLatin1(QVNotif::broadcastManager_didSelfLeaveBroadcastFor_));
}

void QVBaseLeaveHelper::fastLeaveButtonPress(QVBaseButton* sender, bool terminate) {
  std::shared_ptr<QVBaseLoginEvent> keep = shared_from_this();
  QPointer<QVBaseButton> button(sender);
  onMainThread([this, keep, button, terminate] {
    // Leaving already comes first: the leave clears the joined bit, and a second press must not
    // read that as "not in a meeting" and report success before the engine let go.
    if (isLoading()) return;
    QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
    if (center->myUserID() == 0 || (center->myWorkStatus() & QVWorkStatusJoined) == 0) {
      showProgressIndicator(true);
      successHideLeaveMeetingView(QVariant());
      return;
    }
    if (button) button->setEnabled(false);
    setIsLoading(true);
    // Login flows read this flag, so an entry whose answer is still to come ends as cancelled
    // instead of connecting after the leave.
    center->setCancelLogin(true);
    showWindowStateLabel(QStringLiteral("正在断开连接..."), QVLoginStateProgress);
    showProgressIndicator(true);
    center->leaveAndShouldTerminateBroadcast(terminate);
  });
}

void QVBaseLeaveHelper::didSelfLeaveBroadcastFor(const Notification& n) {
  std::shared_ptr<QVBaseLoginEvent> keep = shared_from_this();
  showWindowStateLabel(QStringLiteral("会议连接已经断开！"), QVLoginStateProgress);
  tellDelegate([&](QVLoginEventViewDelegate& d) { d.loginEventViewDidSelfLeaveBroadcastFor(this, n); });
  QVDispatchThreadHelp::callInMainThread([this, keep] { successHideLeaveMeetingView(QVariant()); });
}

// Loading and the close button are reset on each call; only the report to the delegate is limited
// by the flag. With a delegate the progress indicator is left as it is.
void QVBaseLeaveHelper::successHideLeaveMeetingView(const QVariant& sender) {
  setIsLoading(false);
  if (closeButton() != nullptr) closeButton()->setEnabled(true);
  if (loginDelegate() != nullptr) {
    if (isCallSuccessHide_) return;
    isCallSuccessHide_ = true;
    std::shared_ptr<QVBaseLoginEvent> keep = shared_from_this();
    // Always queued, also on the main thread: it runs once the current event is over.
    QVDispatchThreadHelp::callInMainThread([this, keep, sender] {
      tellDelegate([&](QVLoginEventViewDelegate& d) { d.loginEventViewSuccessHideJoinMeetingView(this, sender); });
    });
  } else {
    showProgressIndicator(false);
  }
}

void QVBaseLeaveHelper::failedHideLeaveMeetingView(const QVariant& sender) {
  setIsLoading(false);
  if (closeButton() != nullptr) closeButton()->setEnabled(true);
  if (loginDelegate() != nullptr) {
    if (isCallFailedHide_) return;
    isCallFailedHide_ = true;
    std::shared_ptr<QVBaseLoginEvent> keep = shared_from_this();
    // Unlike the success report, this one runs within the call when already on the main thread.
    onMainThread([this, keep, sender] {
      tellDelegate([&](QVLoginEventViewDelegate& d) { d.loginEventViewFailedHideJoinMeetingView(this, sender); });
    });
  } else {
    showProgressIndicator(false);
  }
}

void QVBaseLeaveHelper::hideUserLeaveViewOnMainThread(const QVariant&) {
  // A weak pointer, so the wait does not keep the helper alive; if it is gone after 0.5 s the view
  // step is skipped. The termination below captures nothing and does not depend on the helper.
  std::weak_ptr<QVBaseLoginEvent> weak = shared_from_this();
  QVTimerUtility* timers = QVTimerUtility::sharedInstance();
  timers->performBlockOnCallThread(
      [weak] {
        if (auto self = weak.lock()) static_cast<QVBaseLeaveHelper*>(self.get())->hideUserLeaveView(QVariant());
      },
      0.5);
  timers->performBlockOnCallThread([] { QVMeetingDelegate::sharedInstance()->invokeTerminateApplictaion(QVariant()); },
                                   1.0);
}
