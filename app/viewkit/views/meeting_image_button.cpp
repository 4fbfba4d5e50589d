/*
 * Builds a fixed-size container holding a background button and a label, and keeps the
 * background's pictures in step with the current form. Name setters and the form switch both end
 * in resetBackgroundImage, which picks the wide or the mini name and refills the state slots.
 * Names set before the tree exists are only stored. A press travels from the background through
 * stateButtonDidPress to the delegate.
 */
#include "app/viewkit/views/meeting_image_button.h"

#include "app/platform/drawing/color.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/resources/base_font.h"
#include "app/viewkit/resources/image_data_factory.h"

using platform::Rect;
using platform::Size;

void QVMeetingImageButton::initWithFrame(const Rect& frame) {
  QVView::initWithFrame(frame);
  installAllSubviews();
}

void QVMeetingImageButton::installAllSubviews() {
  // A second call would otherwise build another tree over the first and leave the pointers on the
  // new one.
  if (isInit()) return;
  QVView::installAllSubviews();
  setIsInit(true);
  base_container_ = platform::make<platform::View>(Rect(0, 0, kWidth, kHeight), this);
  text_background_ = platform::make<QVBaseButton>(Rect(0, 0, kWidth, kHeight), base_container_);
  text_background_->setIsImageScale(true);
  text_background_->setTarget(this);
  // The action is a method name held as text, so renaming stateButtonDidPress means changing this
  // string and the Q_INVOKABLE declaration together.
  text_background_->setAction("stateButtonDidPress");
  text_background_->setCallNextResponder(nullptr);
  text_button_ = platform::make<QVBaseLabel>(Rect(70, 0, 108, kHeight), text_background_);
  text_button_->setTextColor(platform::Color::whiteColor());
  text_button_->setFont(QVBaseFont::systemFontOfSize(16));
  text_button_->setNumberOfLines(1);
  text_button_->setText(QLatin1String(""));
  layoutAllSubviews(bounds().size);
}

Size QVMeetingImageButton::containerSize() const {
  return Size{is_mini_state_ ? kMiniWidth : kWidth, kHeight};
}

void QVMeetingImageButton::layoutAllSubviews(const Size&) {
  QVView::layoutAllSubviews();
  const Rect b = bounds();
  if (platform::isEmptyRect(b) || base_container_ == nullptr) return;
  const Size c = containerSize();
  // Bounds of 200 × 60 put the wide container at x 11 and y 10: 100 - 89 and 30 - 20.
  base_container_->setFrame(
      Rect(b.origin.x + b.size.width / 2 - c.width / 2, b.origin.y + b.size.height / 2 - c.height / 2, c.width, c.height));
  // The background lives in the container's coordinates, so it takes the container's bounds and
  // not its frame.
  text_background_->setFrame(base_container_->bounds());
}

bool QVMeetingImageButton::isEnabled() const { return text_background_ != nullptr && text_background_->isEnabled(); }

void QVMeetingImageButton::setEnabled(bool enabled) {
  // Before the tree is built the value is dropped, and isEnabled answers false.
  if (text_background_ != nullptr) text_background_->setEnabled(enabled);
}

void QVMeetingImageButton::setImageName(const QString& name) {
  image_name_ = name;
  resetBackgroundImage(false);
}

void QVMeetingImageButton::setImageMiniName(const QString& name) {
  image_mini_name_ = name;
  resetBackgroundImage(false);
}

void QVMeetingImageButton::setIsMiniState(bool mini) {
  is_mini_state_ = mini;
  if (text_button_ != nullptr) text_button_->setHidden(mini);
  // The label keeps its frame; in the mini form it lies beyond the background, hidden.
  setFrameSize(containerSize());
  // The form flag must already be changed here, since it selects which of the two names is loaded.
  resetBackgroundImage(false);
  // Comes after the resize because the centring reads the current bounds.
  layoutAllSubviews(bounds().size);
}

void QVMeetingImageButton::resetBackgroundImage(bool) {
  if (text_background_ == nullptr) return;
  const QString name = is_mini_state_ ? image_mini_name_ : image_name_;
  if (name.isEmpty()) {
    // Clearing each slot keeps the other form's picture from staying on when the current form has
    // no name.
    text_background_->setImageNormal(nullptr);
    text_background_->setImageEnter(nullptr);
    text_background_->setImagePress(nullptr);
    text_background_->setImageDisable(nullptr);
    text_background_->setImageStateOn(nullptr);
    return;
  }
  // A name the factory cannot load leaves every slot empty.
  const QVImageSourceRef source = QVImageDataFactory::sharedInstance().imageSourceWithName(name, QStringLiteral("png"));
  const auto cell = [&](int index) { return source ? source->imageDataWithIndex(index) : nullptr; };
  text_background_->setImageNormal(cell(0));
  text_background_->setImageEnter(cell(1));
  text_background_->setImagePress(cell(2));
  text_background_->setImageDisable(cell(3));
  // The checked state shows the pressed cell.
  text_background_->setImageStateOn(cell(2));
  text_background_->setImagePosition(platform::kImageOnly);
}

void QVMeetingImageButton::stateButtonDidPress(QObject* sender) {
  if (delegate_ == nullptr) return;
  // The cast gives the delegate a null pressed button when the sender is not a QVBaseButton.
  delegate_->imageButton(this, qobject_cast<QVBaseButton*>(sender));
}
