// The new-message popover: QVDismissChatView shows a received message as a chat preview row
// (sender line and styled text, measured at 180 points) with a close button; it fades in over
// 0.1 s, stays for the duration, fades out and closes, as the view kit's message popovers do.
// QVDismissChatController::showDismissPopoverMessage shows one; presentAtToolBarItem is the tool
// bar chat item's message (colours 248/176, 3.0 s, one message per item, the item's frame blinks).
// Main thread only.
#pragma once

#include <QtCore/QPointer>

#include "app/chat/qv_meeting_chat_cell.h"
#include "app/viewkit/views/flash_light_view.h"
#include "app/viewkit/windows/dismiss_popover_controller.h"

class QVDismissChatView : public QVDismissPopoverView {
  Q_OBJECT
 public:
  static constexpr double kTextWidth = 180;
  // The preview's size for a message: 180 wide, text height + 36 high.
  static platform::Size chatViewHeightForMessageInfo(const YWChatMessageInfoPtr& info);
  static platform::Size textViewHeightForMessageInfo(const YWChatMessageInfoPtr& info, double width);

  // The view for a message, or nullptr for none.
  static QVDismissChatView* makeWithMessage(const YWChatMessageInfoPtr& info);
  void layoutAllSubviews() override;
  QVMeetingChatPreview* chatCellView() const { return cell_.data(); }
  // Double clicks on the preview open the chat window.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void installMessage(const YWChatMessageInfoPtr& info);
  QPointer<QVMeetingChatPreview> cell_;
};

class QVDismissChatController {
 public:
  static QVDismissPopoverController* showDismissPopoverMessage(const YWChatMessageInfoPtr& info,
                                                               const platform::Color& backColor,
                                                               const platform::Color& borderColor,
                                                               platform::View* positionView,
                                                               quint64 preferredArrowDirection, bool anchorsToPositionView,
                                                               bool closesResignsKey, bool closesBecomesInactive,
                                                               double duration);
  // The tool bar's chat item: host = the item, anchor = its main button, flash = its frame;
  // `current` is the item's present message, closed and replaced.
  static void presentAtToolBarItem(platform::View* host, platform::View* anchor, MyFlashLightView* flash,
                                   QVDismissPopoverController* current, const YWChatMessageInfoPtr& info, quint64 arrow,
                                   const std::function<void(QVDismissPopoverController*)>& keep);
};
