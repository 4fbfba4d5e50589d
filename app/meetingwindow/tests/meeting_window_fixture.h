// The meeting window tests' start: a fresh coordinator and meeting state, and the one meeting
// window controller made through the coordinator's registry (nullptr when it cannot be made).
#pragma once

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/meetingwindow/qv_meeting_window_controller.h"
#include "app/meeting/state/qv_meeting_center.h"

namespace meeting_window_test {

inline QVMeetingWindowController* freshMeetingWindowController() {
  QVMeetingDelegate::resetSharedInstanceForTests();
  QVMeetingCenter::resetSharedInstanceForTests();
  QVMeetingWindowController::resetSharedForTests();
  if (!QVMeetingWindowController::registerMeetingWindowControllerFactory()) return nullptr;
  return qobject_cast<QVMeetingWindowController*>(QVMeetingDelegate::sharedInstance()->mainMeetingWindowController());
}

}  // namespace meeting_window_test
