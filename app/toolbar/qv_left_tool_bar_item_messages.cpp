// corvane: own unit (its file-local names are also those of another unit in its library)
// The messages shown at a tool-bar item and their closing on the meeting window's events.
#include "app/platform/appkit/window.h"
#include "app/toolbar/qv_left_tool_bar_item_view.h"
#include "app/viewkit/views/base_button.h"
#include "app/viewkit/views/flash_light_view.h"

using platform::Color;

namespace {

constexpr double kMessageSeconds = 3.0;

// The reader is a function-local static, made at the first call, so it can be set or read without
// depending on the order in which globals are built. All items share it.
QVLeftToolBarItemView::FullScreenReader& fullScreenReader() {
  static QVLeftToolBarItemView::FullScreenReader reader;
  return reader;
}

}  // namespace

void QVLeftToolBarItemView::setFullScreenStateReader(FullScreenReader reader) {
  fullScreenReader() = std::move(reader);
}

// Without a reader the state counts as 0, which showMessage treats as an ordinary window.
int64_t QVLeftToolBarItemView::fullScreenState() { return fullScreenReader() ? fullScreenReader()() : 0; }

void QVLeftToolBarItemView::showDismissPopoverNormalMessage(const QString& text, quint64 arrowDirection) {
  const Color blue = Color::colorWithDeviceBytes(121, 147, 231, 239);
  showMessage(text, arrowDirection, blue, blue);
}

void QVLeftToolBarItemView::showDismissPopoverErrorsMessage(const QString& text, quint64 arrowDirection) {
  const Color red = Color::colorWithDeviceBytes(236, 43, 61, 239);
  showMessage(text, arrowDirection, red, red);
}

void QVLeftToolBarItemView::showDismissPopoverForciblyMessage(const QString& text, quint64 arrowDirection) {
  const Color black = Color::colorWithDeviceBytes(0, 0, 0, 166);
  showMessage(text, arrowDirection, black, black);
}

// Silently drops the message when the text is empty, the window is missing or not visible, the
// full-screen state is 2, or the item is hidden.
void QVLeftToolBarItemView::showMessage(const QString& text, quint64 arrowDirection, const Color& back,
                                        const Color& border) {
  if (text.isEmpty()) return;
  if (window() == nullptr || !window()->isVisible()) return;
  const int64_t full_screen = fullScreenState();
  if (full_screen == 2) return;
  // In state 1 the message is placed at the whole item, otherwise at its main button.
  platform::View* position = full_screen == 1 ? static_cast<platform::View*>(this) : left_base_button_;
  if (isHidden()) return;
  QVDismissPopoverController* shown = QVDismissPopoverController::showDismissPopoverMessage(
      text, QVBaseFontRef(), Color(), back, border, position, arrowDirection, true, true, true, kMessageSeconds);
  adoptPopoverController(shown, border);
}

void QVLeftToolBarItemView::adoptPopoverController(QVDismissPopoverController* shown, const Color& border) {
  // The old message closes after the new one is up; it must not stop the frame that now blinks
  // for the new one.
  if (QVDismissPopoverController* old = popover_controller_.data()) {
    // Taking the frame away from the old controller before closing it keeps the close from
    // reaching the shared frame. A controller with another frame keeps its own.
    if (old->flashlightView() == flashlight_view_) old->setFlashlightView(nullptr);
    closePopoverIfNeeded();
  }
  flashlight_view_->setStrokeLight(border);
  flashlight_view_->startAnimation();
  // The frame starts blinking even when no controller came back; with one, the controller also
  // gets the frame.
  if (shown != nullptr) shown->setFlashlightView(flashlight_view_);
  popover_controller_ = shown;
}

// Does nothing harmful when no message is up, so callers need not check first.
void QVLeftToolBarItemView::closePopoverIfNeeded(const QVariant&) {
  if (QVDismissPopoverController* old = popover_controller_.data()) old->closePopover();
  popover_controller_ = nullptr;
}

void QVLeftToolBarItemView::meetingWindowEventDidHappen(const platform::Notification& n) {
  if (window() == nullptr) return;
  // A missing or foreign object becomes null here and the event is ignored.
  auto* meeting_view = qobject_cast<platform::View*>(n.object.toMap().value(QStringLiteral("meetingView")).value<QObject*>());
  // Each item hears the events of any meeting window, so the windows are compared to close
  // messages in the affected one alone.
  if (meeting_view != nullptr && meeting_view->window() == window()) closePopoverIfNeeded();
}
