/*
 * Hands the meeting window a presenter that opens the message popover at a tool bar item and
 * records the popover's controller on that same item.
 */
#include "app/startup/chat_preview_wiring.h"

#include "app/chat/qv_dismiss_chat_view.h"
#include "app/meetingwindow/qv_meeting_window_view2.h"
#include "app/toolbar/qv_left_tool_bar_item_view.h"

void QVInstallChatPreviewPresenter() {
  QVMeetingWindowView2::setChatPreviewPresenter(
      [](QVLeftToolBarItemView* item, const std::shared_ptr<YWChatMessageInfo>& message, quint64 arrow) {
        if (item == nullptr) return;
        // The callback may run after the item is destroyed, so it captures a QPointer, which is
        // null by then, and not the raw pointer.
        QPointer<QVLeftToolBarItemView> held(item);
        QVDismissChatController::presentAtToolBarItem(item, item->leftBaseButton(), item->flashlightView(),
                                                      item->popoverController(), message, arrow,
                                                      [held](QVDismissPopoverController* shown) {
                                                        if (held) held->setPopoverController(shown);
                                                      });
      });
}
