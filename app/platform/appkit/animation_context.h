// platform::AnimationContext and ViewAnimator: NSAnimationContext and the views' animator
// proxies. A change made through animator(view) inside a group takes effect on the model at once
// (the view's getters answer the target value), while what is drawn (the view's presentation
// alpha or frame) moves from its present look to the target over the group's duration, on the
// platform clock (a 60 Hz timer on the main run loop in the common modes). A group's completion
// runs once, after the last of its changes has been drawn at its end; a group of duration 0
// changes at once and runs its completion on the next turn of the main run loop. Outside any
// group the animator uses the implicit context (0.25 s, no completion). A newer change of the
// same property of a view takes over from an older one. A view destroyed while it moves drops
// out. Main thread only.
#pragma once

#include <QtCore/QPointer>

#include <functional>

#include "app/platform/appkit/view.h"
#include "app/platform/foundation/geometry.h"

namespace platform {

class AnimationContext {
 public:
  // The group being built (innermost), else the implicit context.
  static AnimationContext& currentContext();
  double duration() const { return duration_; }
  void setDuration(double seconds) { duration_ = seconds < 0 ? 0 : seconds; }

  // runAnimationGroup:completionHandler: — `changes` receives the new group's context.
  static void runAnimationGroup(const std::function<void(AnimationContext&)>& changes,
                                const std::function<void()>& completion);
  // The same with the duration set before the changes run.
  static void runAnimationGroup(double duration, const std::function<void()>& changes,
                                const std::function<void()>& completion);

  // Property animations still moving (tests and benchmarks).
  static int runningAnimationCount();
  // Groups whose completion has not run yet.
  static int pendingGroupCount();

 private:
  explicit AnimationContext(double duration) : duration_(duration) {}
  double duration_;
  friend struct AnimationDriver;
};

class ViewAnimator {
 public:
  explicit ViewAnimator(View* view) : view_(view) {}
  // The getters answer the model's (target) values at once.
  double alphaValue() const;
  Rect frame() const;
  void setAlphaValue(double alpha);
  void setFrame(const Rect& frame);
  void setFrameSize(const Size& size);
  void setFrameOrigin(const Point& origin);

 private:
  QPointer<View> view_;
};

inline ViewAnimator animator(View* view) { return ViewAnimator(view); }

}  // namespace platform
