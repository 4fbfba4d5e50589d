/*
 * Adds a centred spinning progress indicator to a button and blocks presses while it runs.
 * running_ is the shared state: startAnimation and stopAnimation switch it and forward to the
 * indicator, and mouseDown consults it. Image and title are drawn into the regions kept by the
 * base button.
 */
#include "app/viewkit/views/state_button.h"

using platform::Rect;

void QVStateButton::initWithFrame(const Rect& frame) {
  QVBaseButton::initWithFrame(frame);
  setIsAutoUpdateImageRegion(true);
  setIsAutoUpdateTitleRegion(true);
  platform::ProgressIndicator* indicator = indicatorView(Rect(0, 0, 20, 20));
  addSubview(indicator);
  setProgressIndicator(indicator);
  indicator->setHidden(true);
  setProgressIndicatorIsRunning(false);
  // Comes after setProgressIndicator because the setting is forwarded to the indicator held at
  // that moment.
  setProgressDisplayedWhenStopped(false);
}

QVStateButton::~QVStateButton() { setFontColor(platform::Color()); }

platform::ProgressIndicator* QVStateButton::indicatorView(const Rect& frame) { return spinningIndicator(frame); }

platform::ProgressIndicator* QVStateButton::spinningIndicator(const Rect& frame) {
  auto* indicator = platform::make<platform::ProgressIndicator>(frame);
  // An indeterminate indicator shows no amount, so the range and value below do not appear as
  // progress.
  indicator->setIndeterminate(true);
  indicator->setBezeled(true);
  indicator->setStyle(platform::kProgressIndicatorSpinningStyle);
  indicator->setControlTint(platform::kDefaultControlTint);
  indicator->setControlSize(platform::kRegularControlSize);
  indicator->setMinValue(0);
  indicator->setMaxValue(100);
  indicator->setDoubleValue(50);
  return indicator;
}

void QVStateButton::setProgressDisplayedWhenStopped(bool on) {
  progress_displayed_when_stopped_ = on;
  if (indicator_) indicator_->setDisplayedWhenStopped(on);
}

void QVStateButton::layoutAllSubviews() {
  if (platform::isEmptyRect(bounds())) return;
  QVBaseButton::layoutAllSubviews();
  if (!indicator_) return;
  const platform::Size s = indicator_->frame().size;
  // Keeps the indicator's own size: 20 by 20 in bounds of 100 by 40 lands at (40, 10).
  indicator_->setFrame(Rect((bounds().size.width - s.width) / 2, (bounds().size.height - s.height) / 2, s.width, s.height));
}

void QVStateButton::startAnimation(QObject* sender) {
  // Repeated starts are ignored, and running_ changes even without an indicator.
  if (running_) return;
  running_ = true;
  if (indicator_) indicator_->startAnimation(sender);
  setNeedsDisplay(true);
}

void QVStateButton::stopAnimation(QObject* sender) {
  if (!running_) return;
  running_ = false;
  if (indicator_) indicator_->stopAnimation(sender);
  setNeedsDisplay(true);
}

void QVStateButton::mouseDown(const platform::Event* e) {
  if (!isMouseEnabled()) {
    if (e != nullptr) {
      if (platform::Responder* next = nextResponder()) next->mouseDown(e);
    }
    return;
  }
  // While disabled or running, the press is swallowed, not passed on.
  if (isEnabled() && !running_) QVBaseButton::mouseDown(e);
}

void QVStateButton::drawRectInfo(const Rect&) {
  if (currentDrawImage() && !platform::isEmptyRect(imageRegion())) drawShowImageInRectangle(imageRegion());
  if (!currentShowTitle().isNull() && !platform::isEmptyRect(titleRegion())) drawShowTitleInRectangle(titleRegion());
}
