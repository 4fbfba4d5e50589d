// QVLeftBytesStateView: the send and receive rates of the conference data, an icon and a text
// such as "146.48Kbps" for each direction. It follows the coordinator's rate reports and shows
// "0.00Kbps" while the meeting server cannot be reached; with canHideLabelState it fades in
// and out with the pointer over the network-state item.
//
// QVLeftBytesStatePopover: one rate view in a popover to the right of the network-state item,
// open while the pointer rests on that item; a press on the item opens it too. The click on the
// item takes the keyboard from the popover, so losing it does not close the rates (the pointer
// leaving the item does). Escape closes it, and so do the meeting window's moves,
// resizes, zooms, miniaturising and full-screen changes, so it never floats away from its item.
// The popover owns its rate view; each opening makes a new popover controller.
// Main thread only.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <memory>

#include "app/platform/appkit/popover.h"
#include "app/platform/foundation/notification_center.h"
#include "app/viewkit/views/qv_view.h"

class QVBaseButton;
class QVBaseLabel;

class QVLeftBytesStateView : public QVView {
  Q_OBJECT
 public:
  ~QVLeftBytesStateView() override;
  void initWithFrame(const platform::Rect& frame) override;
  void initVariable() override;
  void installAllSubviews() override;
  void layoutAllSubviews() override;
  bool isFlipped() const override { return false; }

  bool canHideLabelState() const { return can_hide_label_state_; }
  void setCanHideLabelState(bool on) { can_hide_label_state_ = on; }
  bool isShowLineBytesMode() const { return is_show_line_bytes_mode_; }
  void setIsShowLineBytesMode(bool on) { is_show_line_bytes_mode_ = on; }
  double leftSpaceX() const { return left_space_x_; }
  void setLeftSpaceX(double x) { left_space_x_ = x; }
  QVBaseButton* bytesSendState() const { return bytes_send_state_; }
  QVBaseLabel* bytesSendLabel() const { return bytes_send_label_; }
  QVBaseButton* bytesRecvState() const { return bytes_recv_state_; }
  QVBaseLabel* bytesRecvLabel() const { return bytes_recv_label_; }

  // "%.2fKbps" of the rate (bits per second) divided by 1024.
  static QString rateText(uint32_t bps);
  void bytesSend(uint32_t send_bps, uint32_t recv_bps);
  void showBytesStateView(const QVariant& unused = {});
  void hideBytesStateView(const QVariant& unused = {});

  void installNotification();
  void uninstallNotification();
  void reachabilityChanged(const platform::Notification& n);
  void bytesSendBytesRecvChanged(const platform::Notification& n);
  void toolbarItemNetStateIsMouseEntered(const platform::Notification& n);
  void toolbarItemNetStateIsMouseExited(const platform::Notification& n);

 private:
  QVBaseButton* iconButton(const QString& title, int cell);
  QVBaseLabel* rateLabel();
  void fadeTo(double alpha, double duration_s);

  bool can_hide_label_state_ = true;
  bool is_show_line_bytes_mode_ = false;
  double left_space_x_ = 8;
  QVBaseButton* bytes_send_state_ = nullptr;
  QVBaseLabel* bytes_send_label_ = nullptr;
  QVBaseButton* bytes_recv_state_ = nullptr;
  QVBaseLabel* bytes_recv_label_ = nullptr;
};

class QVLeftBytesStatePopover : public QObject, public platform::PopoverControllerDelegate {
  Q_OBJECT
 public:
  QVLeftBytesStatePopover();
  ~QVLeftBytesStatePopover() override;

  void installBytesStatePopover();
  platform::View* positionView() const { return position_view_.data(); }
  void resetPositionView(platform::View* view);
  QVLeftBytesStateView* leftBytesState() const { return left_bytes_state_; }
  // The open popover's controller; null while closed.
  platform::PopoverController* popoverController() const { return popover_controller_.get(); }
  std::unique_ptr<platform::PopoverController> getPopoverController();

  void showPopover(const QVariant& sender = {});
  void normalPopover(const QVariant& sender = {});
  void closePopover(const QVariant& sender = {});
  void closePopoverIfNeeded(const QVariant& sender = {});
  void togglePopover(const QVariant& sender);
  void togglePopover();
  bool isPopoverVisible() const;

  std::optional<bool> popoverShouldClose(platform::PopoverController*) override { return true; }
  void popoverWillShow(platform::PopoverController*) override;
  void popoverDidClose(platform::PopoverController*) override;

  void installNotification();
  void uninstallNotification();
  void toolbarItemNetStateIsMouseEntered(const platform::Notification& n);
  void toolbarItemNetStateIsMouseExited(const platform::Notification& n);
  void toolbarItemNetStateDidPressed(const platform::Notification& n);
  void meetingWindowEventDidHappen(const platform::Notification& n);

 private:
  // Takes the rate view back from the popover's content and lets the controller go later (it
  // may be reporting to us right now).
  void dropController();

  QPointer<platform::View> position_view_;
  QVLeftBytesStateView* left_bytes_state_ = nullptr;
  std::unique_ptr<QWidget> holder_;  // keeps the rate view between openings
  std::unique_ptr<platform::PopoverController> popover_controller_;
};
