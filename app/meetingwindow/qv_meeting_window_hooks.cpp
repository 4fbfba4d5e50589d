#include "app/meetingwindow/qv_meeting_window_hooks.h"

#include "app/coordinator/qv_meeting_delegate.h"
#include "app/meetingwindow/qv_meeting_recorder_view.h"
#include "app/platform/appkit/view.h"

QVMeetingWindowHooks& QVMeetingWindowHooks::shared() {
  static QVMeetingWindowHooks hooks;
  return hooks;
}

void QVMeetingWindowHooks::install() { QVMeetingServices::setMeetingView(&shared()); }

QVMeetingRecorderView* QVMeetingWindowHooks::recorderView() {
  platform::View* meeting = QVMeetingDelegate::sharedInstance()->meetingView();
  return meeting != nullptr ? meeting->findChild<QVMeetingRecorderView*>() : nullptr;
}

// The tool bar is not built yet: nothing shows these.
void QVMeetingWindowHooks::showToolItemMessage(ToolItem, const QString&, int) {}
void QVMeetingWindowHooks::showHandDownPopover(const QString&, uint32_t, int, double) {}

bool QVMeetingWindowHooks::hasRecorderView() { return recorderView() != nullptr; }

bool QVMeetingWindowHooks::isShowRecorderView() {
  QVMeetingRecorderView* strip = recorderView();
  return strip != nullptr && strip->isShowRecorderView();
}

void QVMeetingWindowHooks::showRecorderView() {
  if (QVMeetingRecorderView* strip = recorderView()) strip->showRecorderView();
}
