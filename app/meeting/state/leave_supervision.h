// LeaveSupervision: the watch over the local user's leave. A one-shot check every half second
// (also while a menu is tracked or a modal panel runs) asks the engine to leave once the local
// media are released, or releases them again; from the sixth check it asks regardless, and at
// the twentieth it gives up and leaves locally, as if the meeting had timed out.
//
// Owned by QVMeetingCenter, which forwards its leave-check properties and operations here and is
// reached back for the media state, the bridge and the local clean-up. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

class QVMeetingCenter;

namespace platform {
class RunLoop;
class Timer;
}  // namespace platform

class LeaveSupervision {
 public:
  explicit LeaveSupervision(QVMeetingCenter& center) : center_(center) {}
  LeaveSupervision(const LeaveSupervision&) = delete;
  LeaveSupervision& operator=(const LeaveSupervision&) = delete;

  const std::shared_ptr<platform::Timer>& leaveTestTimer() const { return leaveTestTimer_; }
  platform::RunLoop* leaveTestRunLoop() const { return leaveTestRunLoop_; }
  int64_t leaveTestTimerCount() const { return leaveTestTimerCount_; }
  void setLeaveTestTimerCount(int64_t count) { leaveTestTimerCount_ = count; }
  bool leaveBoolTerminated() const { return leaveBoolTerminated_; }
  void setLeaveBoolTerminated(bool terminated) { leaveBoolTerminated_ = terminated; }

  // Replaces a pending check by a new one, counting it.
  void installLeaveTestTimer(bool terminate);
  void uninstallLeaveTestTimer();
  void testLeaveTestTimerFunc(platform::Timer& timer);

 private:
  QVMeetingCenter& center_;
  std::shared_ptr<platform::Timer> leaveTestTimer_;
  platform::RunLoop* leaveTestRunLoop_ = nullptr;
  int64_t leaveTestTimerCount_ = 0;
  bool leaveBoolTerminated_ = false;
};
