// The meeting state's and the coordinator's way to the meeting window's own views: the recording
// strip of the meeting window (its content view's QVMeetingRecorderView), shown on request, and
// the messages at the tool bar's items; without a meeting window they show nowhere. Install once from the main thread (the program does, before any
// meeting). Main thread only.
#pragma once

#include "app/meeting/state/meeting_services.h"

class QVMeetingRecorderView;

class QVMeetingWindowHooks : public QVMeetingViewHooks {
 public:
  static QVMeetingWindowHooks& shared();
  // Makes the shared hooks the meeting state's meeting view.
  static void install();
  // The meeting window's strip; nullptr when there is no meeting window or no strip in it.
  static QVMeetingRecorderView* recorderView();

  void showToolItemMessage(ToolItem item, const QString& text, int arrowDirection) override;
  void showHandDownPopover(const QString& text, uint32_t color, int arrowDirection, double duration_s) override;
  bool hasRecorderView() override;
  bool isShowRecorderView() override;
  void showRecorderView() override;
};
