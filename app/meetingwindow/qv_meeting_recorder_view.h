// QVMeetingRecorderView: the host's recording control over the multimedia area. A rounded dark
// body holds the start (tag 1, also resume), pause (tag 2) and stop (tag 3) buttons and a status
// word; a blinking frame over the body accompanies each message popover. The strip sends the
// recording commands through the meeting state's engine bridge and always shows the state's
// recordingStatus (bit 0 recording, bit 1 paused; paused wins when both are set).
//
// Its creator makes it 180 x 42 at (45, 45) in the multimedia view's inner container and hides it;
// it starts nearly transparent (alpha 0.01). It observes the recording-status event, the local
// join success and the local leave from construction to destruction. A pending hide timer (3.5 s
// after "recording finished", or after refusing a non-host) fades it out; any press cancels it.
// Unflipped (bottom-left origin). Main thread only; callers on other threads hand over first.
#pragma once

#include <QtCore/QPointer>

#include <memory>

#include "app/platform/drawing/color.h"
#include "app/platform/foundation/notification_center.h"
#include "app/viewkit/views/qv_view.h"
#include "app/viewkit/windows/dismiss_popover_controller.h"

class MyFlashLightView;
class QVBaseLabel;
class QVBaseView;
class QVStateButton;

namespace platform {
class RunLoop;
class Timer;
}  // namespace platform

class QVMeetingRecorderView : public QVView {
  Q_OBJECT
 public:
  using Color = platform::Color;

  ~QVMeetingRecorderView() override;
  void initWithFrame(const platform::Rect& frame) override;
  void initAllVariable();
  void installAllSubviews() override;
  void layoutAllSubviews() override;
  bool isFlipped() const override { return false; }

  // One round recording button aimed at recorderStateButtonDidPress.
  QVStateButton* stateButtonWithRect(const platform::Rect& frame);
  // Copies the state's recordingStatus and refreshes buttons, label and layout.
  void updateRecorderButtonShowState();
  // The host's message for the current status; "finished" also starts the 3.5 s hide.
  void updateRecorderButtonBySetRecordingStatus();
  // The action of the three buttons: sender is the pressed button (its tag tells them apart).
  Q_INVOKABLE void recorderStateButtonDidPress(const QVariant& sender);
  // Blue and red message popovers to the right of the body; an empty text does nothing.
  void showDismissPopoverAlertMessage(const QString& text);
  void showDismissPopoverWarningMessage(const QString& text);
  void closePopoverIfNeeded(const QVariant& unused = {});
  // Fade in (0.3 s) and out (0.5 s); neither tests the current state (callers test
  // isShowRecorderView).
  Q_INVOKABLE void showRecorderView(const QVariant& unused = {});
  Q_INVOKABLE void hideRecorderView(const QVariant& unused = {});
  void installHideTestTimer(double interval_s);
  void uninstallHideTestTimer();
  void testHideTestTimerFunc(platform::Timer& timer);

  void installNotification();
  void uninstallNotification();
  void didSetRecordingStatus(const platform::Notification& n);
  void receiveBroadcastJoinSuccess(const platform::Notification& n);
  void leaveBroadcastClearMySelf(const platform::Notification& n);

  qint64 mStaus() const { return m_staus_; }
  void setMStaus(qint64 status) { m_staus_ = status; }
  QVBaseView* backView() const { return back_view_; }
  Color broderColor() const { return broder_color_; }
  QVStateButton* startButton() const { return start_button_; }
  QVStateButton* pauseButton() const { return pause_button_; }
  QVStateButton* stopedButton() const { return stoped_button_; }
  QVBaseLabel* statusTextLabel() const { return status_text_label_; }
  MyFlashLightView* flashlightView() const { return flashlight_view_; }
  double leftMaxStateWidth() const { return left_max_state_width_; }
  double leftMinStateWidth() const { return left_min_state_width_; }
  bool isShowRecorderView() const { return is_show_recorder_view_; }
  std::shared_ptr<platform::Timer> recoderTestTimer() const { return recoder_test_timer_; }
  platform::RunLoop* recoderTestRunLoop() const { return recoder_test_run_loop_; }
  QVDismissPopoverController* popoverController() const { return popover_controller_.data(); }

 private:
  void showMessage(const QString& text, const Color& color);

  qint64 m_staus_ = 0;
  QVBaseView* back_view_ = nullptr;
  Color broder_color_;
  QVStateButton* start_button_ = nullptr;
  QVStateButton* pause_button_ = nullptr;
  QVStateButton* stoped_button_ = nullptr;
  QVBaseLabel* status_text_label_ = nullptr;
  MyFlashLightView* flashlight_view_ = nullptr;
  double left_max_state_width_ = 180;
  double left_min_state_width_ = 140;
  bool is_show_recorder_view_ = false;
  std::shared_ptr<platform::Timer> recoder_test_timer_;
  platform::RunLoop* recoder_test_run_loop_ = nullptr;
  QPointer<QVDismissPopoverController> popover_controller_;
};
