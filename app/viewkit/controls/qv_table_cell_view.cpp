/*
 * Routes a table cell's mouse events and ties the cell to its flashing overlay and message
 * popover. The overlay exists only after installAllSubviews or setFlashlightView has run, so the
 * layout code tests it for null. The three public message methods differ only in colour and meet
 * in showMessage, which passes the overlay and the popover pointer on to
 * QVDismissPopoverController. One macro generates the mouse handlers, and they read the mouse
 * switches and the weakly held targets afresh at each event.
 */
#include "app/viewkit/controls/qv_table_cell_view.h"

#include "app/viewkit/views/flash_light_view.h"
#include "app/viewkit/windows/dismiss_popover_controller.h"

using platform::Color;
using platform::Event;
using platform::Rect;
using platform::Responder;

QVTableCellView::~QVTableCellView() = default;

void QVTableCellView::initWithFrame(const Rect& frame) {
  platform::TableCellView::initWithFrame(frame);
  // The member starts out false, so a cell that has not come through here sends its mouse events
  // straight to the next responder.
  is_mouse_enabled_ = true;
  setWantsLayer(true);
}

void QVTableCellView::installAllSubviews() {
  // Makes a repeated call harmless: a second run would make another overlay and lose the pointer
  // to the first.
  if (is_init_) return;
  is_init_ = true;
  flashlight_view_ = QVDismissPopoverController::makeHostFlashlight(this);
}

void QVTableCellView::layoutAllSubviews() {
  // An empty cell leaves the overlay at its last frame; the next layout or setFrame with a real
  // size fits it again.
  if (isEmptyRect(bounds())) return;
  if (flashlight_view_ != nullptr) flashlight_view_->setFrame(bounds());
}

void QVTableCellView::setFrame(const Rect& frame) {
  // The base goes first because the overlay is fitted to bounds(), which must already reflect the
  // new frame.
  platform::TableCellView::setFrame(frame);
  // The highlight frame always covers the cell.
  if (flashlight_view_ != nullptr && !isEmptyRect(bounds())) flashlight_view_->setFrame(bounds());
}

Responder* QVTableCellView::callNextResponder() const {
  // A null QPointer alone is ambiguous: the target may never have been a QObject, or it may have
  // been destroyed. The flag tells the two apart, so a destroyed QObject gives nullptr and the
  // stale raw pointer is not handed out, while a plain responder is still returned.
  if (call_next_is_object_ && call_next_object_.isNull()) return nullptr;
  return call_next_;
}

void QVTableCellView::setCallNextResponder(Responder* responder) {
  call_next_ = responder;
  call_next_object_ = dynamic_cast<QObject*>(responder);
  // Must be worked out now, while the responder is alive, since the QPointer clears itself later.
  // Passing nullptr gives a false flag and a null raw pointer, so the getter answers nullptr.
  call_next_is_object_ = !call_next_object_.isNull();
}

QVTableCellViewEventDelegate* QVTableCellView::eventDelegate() const {
  if (event_delegate_is_object_ && event_delegate_object_.isNull()) return nullptr;
  return event_delegate_;
}

void QVTableCellView::setEventDelegate(QVTableCellViewEventDelegate* delegate) {
  event_delegate_ = delegate;
  // The delegate interface is not itself a QObject, so the cast looks for a QObject base elsewhere
  // in the delegate's class. Without one the flag stays false and the raw pointer is used as it
  // is.
  event_delegate_object_ = dynamic_cast<QObject*>(delegate);
  event_delegate_is_object_ = !event_delegate_object_.isNull();
}

void QVTableCellView::setBackgroundColor(const Color& c) {
  background_color_ = c;
  // The stored colour stays null when the fallback is shown, so backgroundColor() reports what was
  // set, not what is seen. The fallback is read only here: setDefualtBackColor takes effect at the
  // next call of this method. With both null the layer gets an invalid QColor.
  const Color shown = !c.isNull() ? c : defualt_back_color_;
  layer()->setBackgroundColor(shown.isNull() ? QColor() : shown.toQColor());
}

QVDismissPopoverController* QVTableCellView::popoverController() const { return popover_controller_.data(); }
void QVTableCellView::setPopoverController(QVDismissPopoverController* c) { popover_controller_ = c; }

Color QVTableCellView::normalMessageColor() {
  // Dividing by 255.0 keeps the arithmetic in floating point: 121 / 255.0 is about 0.475, where
  // 121 / 255 would be 0.
  return Color::colorWithDeviceRed(121 / 255.0, 147 / 255.0, 231 / 255.0, 239 / 255.0);
}
Color QVTableCellView::errorsMessageColor() {
  return Color::colorWithDeviceRed(236 / 255.0, 43 / 255.0, 61 / 255.0, 239 / 255.0);
}
Color QVTableCellView::forciblyMessageColor() { return Color::colorWithDeviceRed(0, 0, 0, 166 / 255.0); }

void QVTableCellView::showDismissPopoverNormalMessage(const QString& text, quint64 arrowDirection) {
  showMessage(text, arrowDirection, normalMessageColor());
}
void QVTableCellView::showDismissPopoverErrorsMessage(const QString& text, quint64 arrowDirection) {
  showMessage(text, arrowDirection, errorsMessageColor());
}
void QVTableCellView::showDismissPopoverForciblyMessage(const QString& text, quint64 arrowDirection) {
  showMessage(text, arrowDirection, forciblyMessageColor());
}

void QVTableCellView::showMessage(const QString& text, quint64 arrowDirection, const Color& color) {
  // An empty text or a subclass's refusal returns before the controller is involved, so a message
  // already showing is left alone.
  if (text.isEmpty() || !isCanShowDismissPopoverMessage()) return;
  QVDismissPopoverController::showHostMessage(this, flashlight_view_, popover_controller_, text, arrowDirection, color);
}

void QVTableCellView::closePopoverIfNeeded(const QVariant&) {
  // The popover may already be gone, in which case the QPointer reads null and only the reset
  // remains. The sender is ignored.
  if (QVDismissPopoverController* c = popover_controller_.data()) c->closePopover();
  popover_controller_ = nullptr;
}

// The superclass's handlers are the platform's (Responder's) defaults; calling through the base
// pointer would dispatch back here, so each names the base explicitly.
#define QV_CELL_EVENT(name, call)                                                          \
  void QVTableCellView::name(const Event* e) {                                             \
    if (!is_mouse_enabled_) {                                                              \
      if (e != nullptr) {                                                                  \
        if (Responder* next = nextResponder()) next->name(e);                              \
      }                                                                                    \
      return;                                                                              \
    }                                                                                      \
    if (is_call_next_responder_) {                                                         \
      if (Responder* to = callNextResponder()) {                                           \
        to->name(e);                                                                       \
        return;                                                                            \
      }                                                                                    \
    }                                                                                      \
    platform::TableCellView::name(e);                                                      \
    DelegateCall c = call;                                                                 \
    if (c != nullptr) {                                                                    \
      if (QVTableCellViewEventDelegate* d = eventDelegate()) (d->*c)(this, e);             \
    }                                                                                      \
  }

// With redirection on but no live target, an event falls through to the base handler and then the
// delegate, as if redirection were off. The delegate is looked up after the base handler returns,
// so one cleared during that call is not used. Events given nullptr here never reach the delegate,
// and an event passed on to another responder does not either.
QV_CELL_EVENT(mouseDown, &QVTableCellViewEventDelegate::tableCellMouseDown)
QV_CELL_EVENT(rightMouseDown, &QVTableCellViewEventDelegate::tableCellRightMouseDown)
QV_CELL_EVENT(otherMouseDown, nullptr)
QV_CELL_EVENT(mouseUp, &QVTableCellViewEventDelegate::tableCellMouseUp)
QV_CELL_EVENT(rightMouseUp, &QVTableCellViewEventDelegate::tableCellRightMouseUp)
QV_CELL_EVENT(otherMouseUp, nullptr)
QV_CELL_EVENT(mouseMoved, nullptr)
QV_CELL_EVENT(mouseDragged, nullptr)
QV_CELL_EVENT(scrollWheel, nullptr)
QV_CELL_EVENT(rightMouseDragged, nullptr)
QV_CELL_EVENT(otherMouseDragged, nullptr)
QV_CELL_EVENT(mouseEntered, nullptr)
QV_CELL_EVENT(mouseExited, nullptr)
#undef QV_CELL_EVENT
