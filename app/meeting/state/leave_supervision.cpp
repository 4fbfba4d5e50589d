// The local user's leave supervision: the half-second checks, the forced leave and the local
// leave when the engine never answers.
#include "app/meeting/state/leave_supervision.h"

#include <QtCore/QPointer>

#include "app/bridge/qv_meeting_manager.h"
#include "app/meeting/state/meeting_services.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/platform/foundation/run_loop.h"

namespace {

constexpr double kLeaveCheckInterval_s = 0.5;
constexpr int64_t kForceLeaveAfterChecks = 5;
constexpr int64_t kGiveUpAtCheck = 20;

}  // namespace

void LeaveSupervision::installLeaveTestTimer(bool terminate) {
  uninstallLeaveTestTimer();
  ++leaveTestTimerCount_;
  leaveBoolTerminated_ = terminate;
  // The supervision lives as long as its store.
  QPointer<QVMeetingCenter> weak(&center_);
  leaveTestTimer_ =
      platform::Timer::timer(kLeaveCheckInterval_s, false, [weak, this](platform::Timer& timer) {
        if (weak) testLeaveTestTimerFunc(timer);
      });
  leaveTestRunLoop_ = platform::RunLoop::current();
  // Also while a menu is tracked or a modal panel runs.
  leaveTestRunLoop_->addTimer(leaveTestTimer_, QString::fromLatin1(platform::kRunLoopCommonModes));
  leaveTestRunLoop_->addTimer(leaveTestTimer_, QString::fromLatin1(platform::kModalPanelRunLoopMode));
}

void LeaveSupervision::uninstallLeaveTestTimer() {
  if (!leaveTestTimer_) return;
  leaveTestRunLoop_ = nullptr;
  leaveTestTimer_->invalidate();
  leaveTestTimer_.reset();
}

void LeaveSupervision::testLeaveTestTimerFunc(platform::Timer&) {
  uninstallLeaveTestTimer();
  const bool terminate = leaveBoolTerminated_;
  const bool busy = center_.myCameraIsActivate() || center_.mySpeakerIsActivate() ||
                    center_.myMicrophoneIsActivate() || center_.myTelphoneIsActivate() ||
                    QVMeetingServices::desktopEngine().isBegin();
  if (leaveTestTimerCount_ > kForceLeaveAfterChecks || !busy) {
    center_.broadcastManager()->leaveAndShouldTerminateBroadcast(terminate);
  } else {
    center_.releaseLocalMedia(true);
  }
  if (leaveTestTimerCount_ < kGiveUpAtCheck) {
    installLeaveTestTimer(terminate);
    return;
  }
  // No answer from the engine: leave locally, as if it had timed the meeting out.
  center_.installBroadcastManagerEventDelegate(nullptr);
  center_.cleanAllSessivoInfoWhenLeaveSelf();
  center_.callBroadcastManager(center_.broadcastManager(), 2);
  center_.cleanAllSessivoInstanceWhenLeaveSelf();
  leaveTestTimerCount_ = 0;
}
