// QVMeetingBaseLoading: the overlay over a window's content while a meeting connection is made or
// broken: a grey veil holding a dark veil, a painted wheel in the middle, a state text under it
// and a red stop button under the text. The stop button's own action does nothing; owners point
// it at their handler. The wheel turns on the platform clock (platform::ProgressIndicator).
// QVMeetingJoiningView, the login window's joining pane, adds Escape pressing the stop button.
// The overlay owns its subviews. Main thread only.
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QVariant>

#include "app/platform/appkit/progress_indicator.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/views/base_view.h"
#include "app/viewkit/views/my_state_button.h"

class QVMeetingBaseLoading : public QVBaseView {
  Q_OBJECT
 public:
  // The wheel's side and the stop button's size (the width is the double just below 252).
  static constexpr double kWheelSide = 48;
  static constexpr double kTextBandHeight = 64;
  static constexpr double kButtonWidth = 251.99999999999997;
  static constexpr double kButtonHeight = 28;

  ~QVMeetingBaseLoading() override;
  void initWithFrame(const platform::Rect& frame) override;
  void installAllSubviews() override;
  void layoutAllSubviews() override;

  // Arguments ignored. A second start while turning, or a stop while stopped, changes nothing;
  // stop also stops a wheel started by other means.
  Q_INVOKABLE void startAnimation(const QVariant& sender = {});
  Q_INVOKABLE void stopAnimation(const QVariant& sender = {});
  // The stop button's default action: nothing.
  Q_INVOKABLE void stopLoadingButtonDidPress(const QVariant& sender = {});

  // New indicators with the overlay's settings: the hidden system one and the visible wheel.
  platform::ProgressIndicator* nsIndicatorView(const platform::Rect& frame);
  platform::ProgressIndicator* spinningIndicatorView(const platform::Rect& frame);

  QVBaseView* backgroundView() const { return background_view_.data(); }
  QVBaseLabel* labelState() const { return label_state_.data(); }
  bool isProgressAnimation() const { return is_progress_animation_; }
  void setIsProgressAnimation(bool on) { is_progress_animation_ = on; }
  platform::ProgressIndicator* progressIndicator() const { return progress_indicator_.data(); }
  platform::ProgressIndicator* progressIndicator2() const { return progress_indicator2_.data(); }
  MyStateButton* stopLoadingButton() const { return stop_loading_button_.data(); }

 private:
  QPointer<QVBaseView> background_view_;
  QPointer<QVBaseLabel> label_state_;
  bool is_progress_animation_ = false;
  QPointer<platform::ProgressIndicator> progress_indicator_;
  QPointer<platform::ProgressIndicator> progress_indicator2_;
  QPointer<MyStateButton> stop_loading_button_;
};

class QVMeetingJoiningView : public QVMeetingBaseLoading {
  Q_OBJECT
 public:
  bool acceptsFirstResponder() const override { return true; }
  bool isFlipped() const override { return false; }
  // The inherited handling first; then Escape (key code 53) triggers the stop button: its action
  // to its target when it has both, else a click.
  void keyDown(const platform::Event* e) override;
};

// Triggers a button as a key would: its action to its target when it has both, else a click.
void triggerButton(platform::Button* button);
