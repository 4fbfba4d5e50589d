/*
 * Blinks a frame by flipping one light flag on a repeating timer, then either fading the whole
 * view or painting the frame only while lit. startAnimation installs the timer and lights the
 * frame; each tick goes through testLightTestTimerFunc to blinkStep, which flips the flag,
 * redisplays and ends the run once the count is exceeded. run_ ties each queued step to the run
 * that sent it, so installing and removing a timer both change it.
 */
#include "app/viewkit/views/flash_light_view.h"

#include <QtCore/QPointer>

#include <algorithm>

#include "app/platform/appkit/animation_context.h"
#include "app/viewkit/views/corner_arcs.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/viewkit/views/image_color_transform.h"

using platform::BezierPath;
using platform::Rect;

MyFlashLightView::~MyFlashLightView() {
  uninstallLightTestTimer();
  if (tracking_area_) removeTrackingArea(tracking_area_);
  tracking_area_.reset();
}

void MyFlashLightView::initWithFrame(const Rect& frame) {
  QVView::initWithFrame(frame);
  initVariable();
  setWantsLayer(true);  // initVariable switched it off with mouse handling
  // Lit, it lies over its owner's buttons: a press there is for the button, not the owner's body.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  installAllSubviews();
  setBounds(Rect(0, 0, frame.size.width, frame.size.height));
  setIsFadeOutMode(true);
  // Hidden at half opacity is also where hideFlashLightView ends, so the first fade starts from
  // the same state as later ones.
  setHidden(true);
  setAlphaValue(0.5);
}

void MyFlashLightView::initVariable() {
  QVView::initVariable();
  is_draw_rect_ = is_draw_enter_ = is_draw_down_ = is_draw_check_ = false;
  is_mouse_down_ = is_mouse_enter_ = false;
  tracking_area_.reset();
  enabled_ = true;
  state_ = 0;
  x_radius_ = y_radius_ = 1.0;
  x_inset_ = y_inset_ = 0.0;
  is_draw_fill_ = false;
  is_draw_stroke_ = true;
  rect_light_ = Color();
  rect_light_alpha_ = 1.0;
  stroke_light_ = Color::keyboardFocusIndicatorColor();
  stroke_light_width_ = 3.0;
  is_light_state_ = false;
  // With these defaults the light is on from the start and flips every third of a second; the
  // tenth tick exceeds 9 and ends the run after about 3.3 seconds, with five lit phases.
  light_max_count_ = 9;
  time_interval_ = 1.0 / 3.0;
  light_test_timer_count_ = 0;
  setIsMouseEnabled(false);
  setIsCallNextResponder(false);
  setCallNextResponder(nullptr);
}

void MyFlashLightView::installAllSubviews() {
  if (isInit()) return;
  QVView::installAllSubviews();
  setIsInit(true);
}

void MyFlashLightView::startAnimation(const QVariant&) {
  // Installing drops any running timer and zeroes the count, so starting again during a run gives
  // a full new run.
  installLightTestTimer(false);
  is_light_state_ = true;
  redisplay();
}

void MyFlashLightView::stopAnimation(const QVariant&) {
  // When idle this leaves the light flag as it is, even if setIsLightState turned it on.
  if (!light_test_timer_) return;
  uninstallLightTestTimer();
  is_light_state_ = false;
  redisplay();
}

void MyFlashLightView::installLightTestTimer(bool) {
  uninstallLightTestTimer();
  light_test_timer_count_ = 0;
  ++run_;
  QPointer<MyFlashLightView> self(this);
  light_test_timer_ = platform::Timer::timer(time_interval_, true, [self](platform::Timer& timer) {
    if (self) self->testLightTestTimerFunc(timer);
  });
  platform::RunLoop* loop = platform::RunLoop::current();
  // The extra modes keep the blinking alive while a modal panel or event tracking holds the run
  // loop outside its default mode.
  loop->addTimer(light_test_timer_, QString::fromLatin1(platform::kDefaultRunLoopMode));
  loop->addTimer(light_test_timer_, QString::fromLatin1(platform::kRunLoopCommonModes));
  loop->addTimer(light_test_timer_, QString::fromLatin1(platform::kModalPanelRunLoopMode));
  light_test_run_loop_ = loop;
}

void MyFlashLightView::uninstallLightTestTimer() {
  if (!light_test_timer_) return;
  light_test_run_loop_ = nullptr;
  light_test_timer_->invalidate();
  light_test_timer_.reset();
  ++run_;  // steps still queued for the run that ends here do nothing
}

void MyFlashLightView::testLightTestTimerFunc(platform::Timer&) {
  QPointer<MyFlashLightView> self(this);
  // The number is read at the tick, not when the step runs; otherwise a late step would match
  // whatever run is current by then.
  const quint64 run = run_;
  QVDispatchThreadHelp::callInMainThread([self, run] {
    if (self) self->blinkStep(run);
  });
}

void MyFlashLightView::blinkStep(quint64 run) {
  if (run != run_ || !light_test_timer_) return;
  ++light_test_timer_count_;
  is_light_state_ = !is_light_state_;
  redisplay();
  // The flip above may just have lit the frame, as on the tenth tick by default, so the flag is
  // forced dark and shown again.
  if (light_test_timer_count_ > light_max_count_) {
    uninstallLightTestTimer();
    is_light_state_ = false;
    redisplay();
  }
}

// Outside fade mode the hidden flag and opacity stay untouched, and the blinking comes from
// drawRect alone.
void MyFlashLightView::redisplay() {
  if (is_fade_out_mode_) {
    if (is_light_state_) {
      showFlashLightView();
    } else {
      hideFlashLightView();
    }
  }
  setNeedsDisplay(true);
}

void MyFlashLightView::showFlashLightView(const QVariant&) {
  QPointer<MyFlashLightView> self(this);
  QVCoreAnimation::animateWithDuration(
      time_interval_, [self] { if (self) platform::animator(self).setAlphaValue(1.0); },
      [self](bool) { if (self) self->setHidden(false); });
}

// Hiding waits for the completion block so that the fade stays visible. Both blocks check the weak
// pointer, as the view may be gone before they run.
void MyFlashLightView::hideFlashLightView(const QVariant&) {
  QPointer<MyFlashLightView> self(this);
  QVCoreAnimation::animateWithDuration(
      time_interval_, [self] { if (self) platform::animator(self).setAlphaValue(0.5); },
      [self](bool) { if (self) self->setHidden(true); });
}

void MyFlashLightView::drawRect(const Rect& dirty) {
  QVView::drawRect(dirty);
  if (superview() == nullptr || platform::isEmptyRect(bounds())) return;
  // In fade mode the frame is painted even when dark, because the opacity does the blinking;
  // skipping it would make the frame vanish before the fade-out.
  if (is_fade_out_mode_ || is_light_state_) drawRectStyle(dirty);
}

BezierPath MyFlashLightView::framePath() const {
  const Rect b = bounds();
  BezierPath path;
  path.setLineWidth(stroke_light_width_);
  const Rect r = platform::insetRect(b, x_inset_, y_inset_);
  if (b.size.width >= 2 && b.size.height >= 2 && (x_radius_ >= 2 || y_radius_ >= 2)) {
    // Half the shorter side caps the radii so that the arc centres cannot cross. For 100 by 40
    // without insets, radii of 30 become 20 and the centres lie at x 20 and 80 on y = 20, giving
    // semicircular ends.
    const double half = std::min(r.size.width, r.size.height) * 0.5;
    const double rx = std::min(half, x_radius_);
    const double ry = std::min(half, y_radius_);
    const Rect c = platform::insetRect(r, rx, ry);
    appendCornerArcs(path, c, rx);
  } else {
    path.appendBezierPathWithRoundedRect(r, x_radius_, y_radius_);
    path.closePath();
  }
  return path;
}

void MyFlashLightView::drawRectStyle(const Rect&) {
  if (superview() == nullptr || platform::isEmptyRect(bounds())) return;
  const BezierPath path = framePath();
  if (is_draw_fill_ && !rect_light_.isNull()) {
    rect_light_.set();
    path.fill();
  }
  // Stroked after the fill, which would otherwise cover the inner half of the line. The stroke is
  // centred on the path, so insets of 1.5 bring the default width of 3 wholly inside the bounds.
  if (is_draw_stroke_ && !stroke_light_.isNull()) {
    stroke_light_.set();
    path.stroke();
  }
}
