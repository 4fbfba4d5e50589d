/*
 * Stacks two button-on-background pairs in a fixed container and sends presses of both inner
 * buttons through one action to the delegate. The loop in installAllSubviews wires the pairs
 * alike, so a change to the event chain belongs there.
 */
#include "app/viewkit/views/meeting_mutable_button.h"

using platform::Rect;

void QVMeetingMutableButton::initWithFrame(const Rect& frame) {
  QVView::initWithFrame(frame);
  installAllSubviews();
}

void QVMeetingMutableButton::installAllSubviews() {
  if (isInit()) return;
  QVView::installAllSubviews();
  setIsInit(true);
  base_container_ = platform::make<platform::View>(Rect(0, 0, kWidth, kHeight), this);
  // The strip takes y 0 to 33 and the large part 33 to 213, so they meet without a gap and fill
  // kHeight.
  top_background_ = platform::make<QVBaseButton>(Rect(0, kBottomHeight, kWidth, kWidth), base_container_);
  top_button_ = platform::make<QVBaseButton>(Rect(0, 0, kWidth, kWidth), top_background_);
  bottom_background_ = platform::make<QVBaseButton>(Rect(0, 0, kWidth, kBottomHeight), base_container_);
  bottom_button_ = platform::make<QVBaseButton>(Rect(0, 0, kWidth, kBottomHeight), bottom_background_);
  for (auto [button, background] : {std::pair{top_button_, top_background_}, std::pair{bottom_button_, bottom_background_}}) {
    button->setTarget(this);
    button->setAction("stateButtonDidPress");
    // The background lights up with the button lying on it.
    button->setIsCallNextResponder(true);
    button->setCallNextResponder(background);
    // A null next responder ends the chain at the background, so a pair forwards nothing beyond
    // itself.
    background->setCallNextResponder(nullptr);
  }
  layoutAllSubviews(bounds().size);
}

void QVMeetingMutableButton::layoutAllSubviews(const platform::Size&) {
  QVView::layoutAllSubviews();
  const Rect b = bounds();
  // Empty bounds leave the container at the frame it was created with.
  if (platform::isEmptyRect(b) || base_container_ == nullptr) return;
  base_container_->setFrame(Rect(b.origin.x + b.size.width / 2 - kWidth / 2,
                                 b.origin.y + b.size.height / 2 - kHeight / 2, kWidth, kHeight));
}

bool QVMeetingMutableButton::isEnabled() const {
  return (top_button_ != nullptr && top_button_->isEnabled()) ||
         (bottom_button_ != nullptr && bottom_button_->isEnabled());
}

void QVMeetingMutableButton::setEnabled(bool enabled) {
  // The backgrounds are set too, so that neither stays enabled beneath a disabled button.
  for (QVBaseButton* b : {top_button_, top_background_, bottom_button_, bottom_background_}) {
    if (b != nullptr) b->setEnabled(enabled);
  }
}

void QVMeetingMutableButton::stateButtonDidPress(QObject* sender) {
  if (delegate_ == nullptr) return;
  // Only the inner buttons have this view as target, so a background is not reported as the
  // pressed one by this wiring.
  delegate_->homeMutableButton(this, qobject_cast<QVBaseButton*>(sender));
}
