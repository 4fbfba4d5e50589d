/*
 * Answers the meeting state's requests to show something in the meeting window by looking the
 * target up afresh on each call: the coordinator's meeting view is searched for its recorder strip
 * or its tool bar, and the request goes to the view that was found. No view pointer is kept
 * between calls, so a window that comes or goes needs no bookkeeping here. A failed lookup ends
 * the call quietly, and the two queries then answer false.
 */
#include "app/meetingwindow/qv_meeting_window_hooks.h"

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/meetingwindow/qv_meeting_recorder_view.h"
#include "app/platform/appkit/view.h"
#include "app/toolbar/qv_left_tool_bar_item_view.h"
#include "app/toolbar/qv_left_tool_bar_view.h"
#include "app/viewkit/views/base_button.h"
#include "app/viewkit/windows/dismiss_popover_controller.h"

QVMeetingWindowHooks& QVMeetingWindowHooks::shared() {
  static QVMeetingWindowHooks hooks;
  return hooks;
}

void QVMeetingWindowHooks::install() { QVMeetingServices::setMeetingView(&shared()); }

QVMeetingRecorderView* QVMeetingWindowHooks::recorderView() {
  platform::View* meeting = QVMeetingDelegate::sharedInstance()->meetingView();
  // findChild walks the whole object tree below the meeting view, so the strip is found although
  // it hangs inside the multimedia area.
  return meeting != nullptr ? meeting->findChild<QVMeetingRecorderView*>() : nullptr;
}

namespace {

QVLeftToolBarItemView* toolItem(QVMeetingViewHooks::ToolItem item) {
  platform::View* meeting = QVMeetingDelegate::sharedInstance()->meetingView();
  auto* bar = meeting != nullptr ? meeting->findChild<QVLeftToolBarView*>() : nullptr;
  if (bar == nullptr) return nullptr;
  switch (item) {
    case QVMeetingViewHooks::ToolItem::Audio: return bar->toolAudio();
    case QVMeetingViewHooks::ToolItem::HandUp: return bar->toolHandUp();
    case QVMeetingViewHooks::ToolItem::Video: return bar->toolVideo();
    case QVMeetingViewHooks::ToolItem::Chat: return bar->toolChatInfo();
  }
  // Reached by a value that none of the cases names; callers treat it like a missing tool bar.
  return nullptr;
}

}  // namespace

// The state's and the coordinator's notices at a tool-bar item; nothing without a meeting window.
void QVMeetingWindowHooks::showToolItemMessage(ToolItem item, const QString& text, int arrowDirection) {
  if (QVLeftToolBarItemView* view = toolItem(item))
    view->showDismissPopoverNormalMessage(text, static_cast<quint64>(arrowDirection));
}

void QVMeetingWindowHooks::showHandDownPopover(const QString& text, uint32_t color, int arrowDirection,
                                               double duration_s) {
  QVLeftToolBarItemView* view = toolItem(ToolItem::HandUp);
  if (view == nullptr) return;
  // The colour is packed as alpha, red, green, blue from the top byte down: 0xFF336699 gives red
  // 0.2, green 0.4, blue 0.6 and alpha 1, while a zero top byte gives full transparency.
  const platform::Color colour = platform::Color::colorWithDeviceRed(
      ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, (color & 0xFF) / 255.0, (color >> 24) / 255.0);
  QVDismissPopoverController* shown = QVDismissPopoverController::showDismissPopoverMessage(
      text, colour, colour, view->leftBaseButton(), static_cast<quint64>(arrowDirection), true, duration_s);
  if (shown != nullptr) view->adoptPopoverController(shown, colour);
}

bool QVMeetingWindowHooks::hasRecorderView() { return recorderView() != nullptr; }

bool QVMeetingWindowHooks::isShowRecorderView() {
  QVMeetingRecorderView* strip = recorderView();
  return strip != nullptr && strip->isShowRecorderView();
}

void QVMeetingWindowHooks::showRecorderView() {
  if (QVMeetingRecorderView* strip = recorderView()) strip->showRecorderView();
}
