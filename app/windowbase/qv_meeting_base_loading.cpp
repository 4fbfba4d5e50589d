/*
 * Puts a translucent panel with a wheel, a state text and a stop button over a view. initWithFrame
 * leads into installAllSubviews, which builds the pieces once and ends in layoutAllSubviews, where
 * their frames are worked out again from the current bounds. The start and stop calls keep a flag
 * beside the wheel's own state, so repeated calls do no harm. Key presses reach the stop button
 * through triggerButton, which follows whatever target and action the button holds at that moment.
 */
#include "app/windowbase/qv_meeting_base_loading.h"

#include "app/platform/foundation/log.h"
#include "app/viewkit/resources/base_font.h"
#include "app/viewkit/resources/my_common_view.h"
#include "app/viewkit/views/state_button.h"

using platform::Color;
using platform::Rect;

// A null button is ignored, so callers may pass stopLoadingButton() even before the build. As
// built, the stop button has both a target and an action and takes the direct sendAction route;
// clearing either one sends it through performClick.
void triggerButton(platform::Button* button) {
  if (button == nullptr) return;
  if (button->target() != nullptr && !button->action().isEmpty()) {
    button->sendAction(button->action(), button->target());
  } else {
    button->performClick(nullptr);
  }
}

QVMeetingBaseLoading::~QVMeetingBaseLoading() {
  platform::log(QStringLiteral("%1 is dealloc").arg(className()));
}

void QVMeetingBaseLoading::initWithFrame(const Rect& frame) {
  QVBaseView::initWithFrame(frame);
  setIsMouseEnabled(true);
  setXRadius(1.0);
  setYRadius(1.0);
  setWantsLayer(true);
  installAllSubviews();
}

void QVMeetingBaseLoading::installAllSubviews() {
  // The flag goes up before any child is made, so a nested or later call returns here instead of
  // adding a second set of subviews.
  if (isInit()) return;
  QVBaseView::installAllSubviews();
  setIsInit(true);
  setXRadius(0);
  setYRadius(0);
  setIsDrawFill(true);
  setRectFill(Color::colorWithDeviceBytes(153, 153, 153, 127));

  auto* veil = platform::make<QVBaseView>(bounds());
  veil->setXRadius(0);
  veil->setYRadius(0);
  veil->setIsDrawFill(true);
  veil->setRectFill(Color::colorWithDeviceBytes(0, 0, 0, 127));
  addSubview(veil);
  background_view_ = veil;

  const Rect centred((bounds().size.width - kWheelSide) / 2, (bounds().size.height - kWheelSide) / 2, kWheelSide,
                     kWheelSide);
  progress_indicator_ = nsIndicatorView(centred);
  veil->addSubview(progress_indicator_);
  progress_indicator_->setHidden(true);

  progress_indicator2_ = spinningIndicatorView(centred);
  progress_indicator2_->setUsesThreadedAnimation(false);
  veil->addSubview(progress_indicator2_);
  // Replaces the grey that spinningIndicatorView gave the wheel.
  progress_indicator2_->setColor(Color::colorWithDeviceBytes(237, 237, 237, 255));

  auto* label = platform::make<QVBaseLabel>(Rect());
  label->setFont(QVBaseFont::systemFontOfSize(20));
  label->setTextColor(Color::colorWithDeviceBytes(254, 254, 254, 255));
  label->setTextAlignment(2);
  veil->addSubview(label);
  label->setText(QStringLiteral("正在连接网络会议..."));
  label_state_ = label;

  // Only the size matters here; layoutAllSubviews supplies the position.
  MyStateButton* stop = MyCommonView::cancelPhoneButtonWithRect(Rect(0, 0, kButtonWidth, kButtonHeight),
                                                                QStringLiteral("断开连接"));
  stop->setIsDrawStepSpace(false);
  stop->setFontColor(Color::colorWithDeviceBytes(238, 238, 238, 255));
  stop->setRectFill(Color::colorWithDeviceBytes(195, 42, 50, 255));
  stop->setRectStroke(Color::colorWithDeviceBytes(195, 42, 50, 255));
  veil->addSubview(stop);
  stop->setFont(platform::Font::systemFontOfSize(14));
  stop->setTarget(this);
  // The action is a name in a string, so it must be changed together with the Q_INVOKABLE method
  // it names.
  stop->setAction("stopLoadingButtonDidPress");
  stop_loading_button_ = stop;

  layoutAllSubviews();
}

void QVMeetingBaseLoading::layoutAllSubviews() {
  QVBaseView::layoutAllSubviews();
  if (background_view_.isNull()) return;  // before the build
  const double w = bounds().size.width;
  const double h = bounds().size.height;
  // The pieces are stacked from the wheel's lower edge, with y growing upwards. For bounds of 600
  // x 400 the wheel sits at (276, 176), the text fills y 112 to 176 and is 580 wide, and the
  // button fills y 79 to 107, which leaves a gap of 5 below the text.
  const double wheel_y = (h - kWheelSide) / 2;
  background_view_->setFrame(Rect(0, 0, w, h));
  const Rect wheel((w - kWheelSide) / 2, wheel_y, kWheelSide, kWheelSide);
  progress_indicator_->setFrame(wheel);
  progress_indicator2_->setFrame(wheel);
  label_state_->setFrame(Rect(10, wheel_y - kTextBandHeight, w - 20, kTextBandHeight));
  stop_loading_button_->setFrame(
      Rect((w - kButtonWidth) / 2, wheel_y - kTextBandHeight - 5 - kButtonHeight, kButtonWidth, kButtonHeight));
}

void QVMeetingBaseLoading::startAnimation(const QVariant&) {
  if (is_progress_animation_) return;
  is_progress_animation_ = true;
  if (progress_indicator2_) progress_indicator2_->startAnimation(nullptr);
}

void QVMeetingBaseLoading::stopAnimation(const QVariant&) {
  // The wheel is asked as well as the flag, because setIsProgressAnimation can clear the flag
  // while the wheel still turns; testing the flag alone would then leave it running.
  const bool turning = progress_indicator2_ && progress_indicator2_->isAnimating();
  if (!is_progress_animation_ && !turning) return;
  is_progress_animation_ = false;
  if (progress_indicator2_) progress_indicator2_->stopAnimation(nullptr);
}

void QVMeetingBaseLoading::stopLoadingButtonDidPress(const QVariant&) {}

platform::ProgressIndicator* QVMeetingBaseLoading::nsIndicatorView(const Rect& frame) {
  return QVStateButton::spinningIndicator(frame);
}

platform::ProgressIndicator* QVMeetingBaseLoading::spinningIndicatorView(const Rect& frame) {
  auto* indicator = platform::make<platform::ProgressIndicator>(frame);
  indicator->setStyle(platform::kProgressIndicatorSpinningStyle);
  indicator->setColor(Color::grayColor());
  indicator->setDrawsBackground(false);
  indicator->setBackgroundColor(Color::controlColor());
  // The wheel stays visible when stopped, so stopAnimation alone does not take it off the screen.
  indicator->setDisplayedWhenStopped(true);
  return indicator;
}

void QVMeetingJoiningView::keyDown(const platform::Event* e) {
  QVMeetingBaseLoading::keyDown(e);
  if (e != nullptr && e->keyCode == 53) triggerButton(stopLoadingButton());
}
