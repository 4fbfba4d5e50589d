// QVStateButton: the owner-drawn button with a spinning progress indicator inside it, centred at
// every layout and hidden until its user shows it. While the indicator runs, presses are ignored;
// its image and title step draws a title only when the current state has one. The progress
// colour and background setters are accepted and change nothing (the indicator keeps its own
// look); their getters answer what was set last. Owns its indicator (a subview). Main thread.
#pragma once

#include <QtCore/QPointer>

#include "app/platform/appkit/progress_indicator.h"
#include "app/viewkit/views/base_button.h"

class QVStateButton : public QVBaseButton {
  Q_OBJECT
 public:
  void initWithFrame(const platform::Rect& frame) override;
  ~QVStateButton() override;

  // A new indicator, spinning style, for `frame`; the initialiser asks the button itself.
  virtual platform::ProgressIndicator* indicatorView(const platform::Rect& frame);
  // The kit's spinning indicator: indeterminate, bezeled, default tint, regular size, 0 to 100 at 50.
  static platform::ProgressIndicator* spinningIndicator(const platform::Rect& frame);

  platform::Color progressColor() const { return progress_color_; }
  void setProgressColor(const platform::Color& c) { progress_color_ = c; }
  bool progressDrawsBackground() const { return progress_draws_background_; }
  void setProgressDrawsBackground(bool on) { progress_draws_background_ = on; }
  platform::Color progressbackgroundColor() const { return progress_background_; }
  void setProgressbackgroundColor(const platform::Color& c) { progress_background_ = c; }
  bool progressDisplayedWhenStopped() const { return progress_displayed_when_stopped_; }
  void setProgressDisplayedWhenStopped(bool on);
  bool progressIndicatorIsRunning() const { return running_; }
  void setProgressIndicatorIsRunning(bool on) { running_ = on; }
  platform::ProgressIndicator* progressIndicator() const { return indicator_.data(); }
  void setProgressIndicator(platform::ProgressIndicator* indicator) { indicator_ = indicator; }

  void layoutAllSubviews() override;
  void startAnimation(QObject* sender = nullptr);
  void stopAnimation(QObject* sender = nullptr);
  void mouseDown(const platform::Event* e) override;
  void drawRectInfo(const platform::Rect& dirty) override;

 private:
  platform::Color progress_color_;
  bool progress_draws_background_ = false;
  platform::Color progress_background_;
  bool progress_displayed_when_stopped_ = false;
  bool running_ = false;
  QPointer<platform::ProgressIndicator> indicator_;
};
