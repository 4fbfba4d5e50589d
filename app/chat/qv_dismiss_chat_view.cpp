/*
 * Turns a chat message into a small preview and shows it in a popover. The message is measured
 * first, the view is made from that size, and a preview cell with a read-only text view is placed
 * inside. Measuring and display take their text from the same helper, so the size fits what is
 * drawn. The controller checks its input, opens the new popover, then closes the one it replaces
 * and hands the result to the caller.
 */
#include "app/chat/qv_dismiss_chat_view.h"

#include <QtGui/QMouseEvent>

#include <algorithm>
#include <cmath>

#include "app/chat/qv_meeting_chat_view.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/platform/appkit/window.h"
#include "app/platform/foundation/log.h"
#include "app/viewkit/controls/text_views.h"

using platform::Color;
using platform::Rect;
using platform::Size;

namespace {

// The open chat panel styles the text when there is one; otherwise the static function does it, so
// a message can be shown before a panel exists.
platform::AttributedString styledText(const YWChatMessageInfoPtr& info) {
  if (auto* panel = qobject_cast<QVMeetingChatView*>(QVMeetingDelegate::sharedInstance()->chatView())) {
    return panel->getChatAttributeString(info->chatContent, &info->contentStyle);
  }
  return QVMeetingChatView::styledTextOfRuns(info->chatContent, &info->contentStyle);
}

}  // namespace

Size QVDismissChatView::textViewHeightForMessageInfo(const YWChatMessageInfoPtr& info, double width) {
  double used = 0;
  // The width is rounded down but never goes below kTextWidth: 200.7 gives 200, and 120 gives 180.
  const double w = std::max(std::floor(width), kTextWidth);
  const double height = QVMeetingChatView::textHeightOf(styledText(info), w, &used);
  // Returns the width the text really took, not the width allowed, with both values rounded up so
  // that no part of a glyph is cut. A text 14.2 high gives 15 + 4 = 19.
  return Size(std::ceil(used), std::ceil(height) + 4);
}

Size QVDismissChatView::chatViewHeightForMessageInfo(const YWChatMessageInfoPtr& info) {
  const double text = textViewHeightForMessageInfo(info, kTextWidth).height;
  return Size(kTextWidth, QVMeetingChatCell::titleHeight() + QVMeetingChatCell::lineSpace() + text +
                              QVMeetingChatCell::lineSpace() + QVMeetingChatCell::bottomSpace());
}

QVDismissChatView* QVDismissChatView::makeWithMessage(const YWChatMessageInfoPtr& info) {
  if (!info) return nullptr;
  const Size preview = chatViewHeightForMessageInfo(info);
  // The view is larger than the preview by 60 and 16, and the cell inside takes the view's size
  // less 40 and 8. A preview of 180 by 55 gives a view of 240 by 71 and a cell of 200 by 63.
  auto* view = platform::make<QVDismissChatView>(Rect(0, 0, preview.width + 60, preview.height + 16));
  view->installMessage(info);
  return view;
}

// Expects a message that is not null and a frame already sized by makeWithMessage, because the
// cell's size is derived from it.
void QVDismissChatView::installMessage(const YWChatMessageInfoPtr& info) {
  if (QVDismissTextView* label = textLabel()) label->setHidden(true);
  const Size size = frame().size;
  auto* cell = platform::make<QVMeetingChatPreview>(Rect(0, 0, size.width - 40, size.height - 8));
  cell->setIsOnlyPreview(true);
  cell->resetMessageInfo(info);
  // Clears any text view the cell holds before the popover's own is put in; setMessageContent
  // swaps the pointer without removing the old view.
  cell->removeAllTextViews();
  const Size text = textViewHeightForMessageInfo(info, kTextWidth);
  auto* content = platform::make<QVCellTextView>(
      Rect(QVMeetingChatCell::leftSpace(), QVMeetingChatCell::titleHeight() + QVMeetingChatCell::lineSpace(),
           text.width + 10, text.height));
  content->setEditable(false);
  content->setSelectable(false);
  content->setDrawsBackground(false);
  content->setVerticallyResizable(false);
  // A Qt text document has a margin of its own by default, which would shift the text inside the
  // measured frame.
  content->textEdit()->document()->setDocumentMargin(0);
  content->setAttributedString(styledText(info));
  // Mouse events over a Qt scroll area go to its viewport, so the filter on the cell alone would
  // miss double clicks on the text.
  content->textEdit()->viewport()->installEventFilter(this);
  cell->addSubview(content);
  cell->setMessageContent(content);
  cell->installEventFilter(this);
  addSubview(cell);
  cell_ = cell;
  // The cell was added later and would lie above the close button, covering it where they overlap.
  if (closeButton() != nullptr) closeButton()->raise();
  layoutAllSubviews();
}

void QVDismissChatView::layoutAllSubviews() {
  QVDismissPopoverView::layoutAllSubviews();
  if (cell_.isNull()) return;
  const Size size = frame().size;
  // Uses the same 40 and 8 as installMessage; the two must change together or the cell jumps at
  // the first layout.
  cell_->setFrame(Rect(0, 0, size.width - 40, size.height - 8));
}

bool QVDismissChatView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick) {
    QVMeetingDelegate::sharedInstance()->showChatWindowViewController(true);
    closeButtonDidPress();
    // The event is consumed, so neither the text view nor the cell handles the double click as
    // well.
    return true;
  }
  return QVDismissPopoverView::eventFilter(watched, event);
}

QVDismissPopoverController* QVDismissChatController::showDismissPopoverMessage(
    const YWChatMessageInfoPtr& info, const Color& backColor, const Color& borderColor, platform::View* positionView,
    quint64 preferredArrowDirection, bool anchorsToPositionView, bool closesResignsKey, bool closesBecomesInactive,
    double duration) {
  // Null tells the caller that nothing was shown. The message is checked before makeWithMessage,
  // so the view passed on is not null.
  if (positionView == nullptr || !info || !info->chatMessage) return nullptr;
  return QVDismissPopoverController::showDismissPopoverView(QVDismissChatView::makeWithMessage(info), backColor,
                                                            borderColor, positionView, preferredArrowDirection,
                                                            anchorsToPositionView, closesResignsKey,
                                                            closesBecomesInactive, duration);
}

void QVDismissChatController::presentAtToolBarItem(platform::View* host, platform::View* anchor,
                                                   MyFlashLightView* flash, QVDismissPopoverController* current,
                                                   const YWChatMessageInfoPtr& info, quint64 arrow,
                                                   const std::function<void(QVDismissPopoverController*)>& keep) {
  // On these early returns keep is not called and the current popover stays open, so the caller's
  // pointer remains right.
  if (!info || !info->chatMessage || host == nullptr || host->isHidden()) return;
  if (host->window() == nullptr || !host->window()->isVisible()) return;
  const Color border = Color::colorWithDeviceBytes(176, 176, 176, 254);
  QVDismissPopoverController* shown = showDismissPopoverMessage(
      info, Color::colorWithDeviceBytes(248, 248, 248, 254), border, anchor != nullptr ? anchor : host, arrow, true, true,
      true, 3.0);
  // The old popover gives up the shared flash view before it closes, so that the view can pass to
  // the new one. A different flash view is left with its owner.
  if (current != nullptr) {
    if (current->flashlightView() == flash) current->setFlashlightView(nullptr);
    current->closePopover();
  }
  if (flash != nullptr) {
    flash->setStrokeLight(border);
    flash->startAnimation();
  }
  if (shown != nullptr) {
    shown->setFlashlightView(flash);
    platform::log(QStringLiteral("chat: a message shows in the popover at the chat item"));
  }
  // Called last, and also with null when no popover came up, so the caller drops its pointer to
  // the one just closed.
  keep(shown);
}
