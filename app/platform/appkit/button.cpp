/*
 * Forwards a button's settings to its cell and turns mouse presses, matching keys and programmatic
 * clicks into a state change followed by an action message. The setters here change the cell first
 * and then call update(), because the view has to ask for its own repaint. mouseDown starts
 * tracking, mouseDragged follows the pointer and mouseUp ends it; the later two do nothing unless
 * tracking_ was set.
 */
#include "app/platform/appkit/button.h"

#include "app/platform/appkit/window.h"
#include "app/platform/drawing/graphics_context.h"
#include "app/platform/foundation/selector.h"

namespace platform {

Button::Button() : cell_(std::make_unique<ButtonCell>()) {}

Button::~Button() = default;

void Button::setTitle(const QString& title) {
  cell_->setTitle(title);
  update();
}

void Button::setAttributedTitle(const AttributedString& title) {
  cell_->setAttributedTitle(title);
  update();
}

void Button::setFont(const Font& font) {
  cell_->setFont(font);
  update();
}

void Button::setImage(const ImageRef& image) {
  cell_->setImage(image);
  update();
}

void Button::setAlternateImage(const ImageRef& image) {
  cell_->setAlternateImage(image);
  update();
}

void Button::setImagePosition(int position) {
  cell_->setImagePosition(position);
  update();
}

void Button::setBordered(bool bordered) {
  cell_->setBordered(bordered);
  update();
}

void Button::setBezelStyle(int style) {
  cell_->setBezelStyle(style);
  update();
}

void Button::setButtonType(int type) {
  cell_->setButtonType(type);
  update();
}

void Button::setState(qint64 state) {
  cell_->setState(state);
  update();
}

void Button::setEnabled(bool enabled) {
  cell_->setEnabled(enabled);
  update();
}

void Button::highlight(bool on) {
  // Repeated drag events that leave the highlight as it is stop here and ask for no repaint.
  if (cell_->isHighlighted() == on) return;
  cell_->setHighlighted(on);
  update();
}

bool Button::sendAction(const QByteArray& action, QObject* to) {
  if (action.isEmpty()) return false;
  const QVariant sender = QVariant::fromValue<QObject*>(this);
  // An explicit target is the sole candidate: if it does not answer, the responder chain is not
  // tried.
  if (to != nullptr) {
    return respondsToSelector(to, action.constData()) && performSelector(to, action.constData(), sender);
  }
  Window* w = window();
  Responder* responder = w != nullptr ? w->firstResponder() : nullptr;
  for (; responder != nullptr; responder = responder->nextResponder()) {
    auto* object = dynamic_cast<QObject*>(responder);
    if (object != nullptr && respondsToSelector(object, action.constData())) {
      return performSelector(object, action.constData(), sender);
    }
  }
  return false;
}

void Button::performClick(QObject*) {
  if (!isEnabled()) return;
  cell_->setNextState();
  update();
  // target_ is a QPointer, so a destroyed target reads as null and the action goes to the
  // responder chain. The state has already moved, so the receiver reads the new one.
  sendAction(action_, target_.data());
}

bool Button::performKeyEquivalent(const Event* e) {
  if (e == nullptr || !isEnabled() || cell_->keyEquivalent().isEmpty()) return false;
  constexpr quint64 kDeviceIndependent = kShiftKeyMask | kControlKeyMask | kAlternateKeyMask | kCommandKeyMask;
  const quint64 wanted = cell_->keyEquivalentModifierMask() & kDeviceIndependent;
  // The modifiers must match exactly: with Command wanted, Command+Shift is refused, while flags
  // outside these four, such as the keypad one, are ignored.
  if ((e->modifierFlags & kDeviceIndependent) != wanted) return false;
  if (e->charactersIgnoringModifiers != cell_->keyEquivalent() && e->characters != cell_->keyEquivalent()) return false;
  performClick(this);
  return true;
}

bool Button::insideBounds(const Event* e) const {
  if (e == nullptr) return false;
  return pointInRect(convertPointFromView(e->locationInWindow, nullptr), bounds());
}

void Button::mouseDown(const Event* e) {
  if (!isEnabled()) return;
  tracking_ = true;
  highlight(true);
  (void)e;
}

void Button::mouseDragged(const Event* e) {
  if (!tracking_) return;
  highlight(insideBounds(e));
}

void Button::mouseUp(const Event* e) {
  if (!tracking_) return;
  tracking_ = false;
  highlight(false);
  // Enabled is asked again because it can change between press and release. A release outside ends
  // tracking and leaves the state alone.
  if (!insideBounds(e) || !isEnabled()) return;
  cell_->setNextState();
  update();
  sendAction(action_, target_.data());
}

void Button::drawRect(const Rect&) {
  if (GraphicsContext* context = GraphicsContext::current()) cell_->drawWithFrame(bounds(), *context);
}

}  // namespace platform
