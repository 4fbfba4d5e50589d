/*
 * Animates a view's alpha and frame by giving the view its final value at once and laying a
 * temporary presentation value over it. That value starts at what was showing, is moved along by a
 * 60 Hz timer on the main run loop, and is removed at the end so that the real value shows.
 * Changes made inside runAnimationGroup share one start, duration and completion; others get a
 * group of their own with the implicit duration. One shared driver holds the state, and its timer
 * stops once no animation or completion is left.
 */
#include "app/platform/appkit/animation_context.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "app/platform/appkit/view.h"
#include "app/platform/foundation/clock.h"
#include "app/platform/foundation/run_loop.h"

namespace platform {

struct AnimationDriver {
  struct Group {
    double start = 0;
    double duration = 0;
    std::function<void()> completion;
  };
  struct Building {
    std::unique_ptr<AnimationContext> context;
    std::shared_ptr<Group> group;
  };
  enum class Kind { kAlpha, kFrame };
  struct Animation {
    // Goes null when the view is destroyed, and tick then drops the animation.
    QPointer<View> view;
    Kind kind;
    double from_alpha = 0, to_alpha = 0;
    Rect from_frame, to_frame;
    std::shared_ptr<Group> group;
  };

  static AnimationDriver& shared() {
    static AnimationDriver driver;
    return driver;
  }

  // Serves changes made outside a group. currentContext hands out a reference to it, so a duration
  // set there stays for later ungrouped changes.
  AnimationContext implicit_context{0.25};
  // A stack: a group started inside another's changes goes on top, and changes belong to the
  // innermost until it is popped.
  std::vector<Building> building;
  std::vector<std::shared_ptr<Group>> pending;
  std::vector<Animation> running;
  std::shared_ptr<Timer> timer;

  // The group a change belongs to: the one being built, or a fresh implicit one.
  std::shared_ptr<Group> groupForChange() {
    // An implicit group never enters pending and has no completion, so it lives only as long as
    // its animation.
    if (!building.empty()) return building.back().group;
    auto group = std::make_shared<Group>();
    group->start = Clock::steadySeconds();
    group->duration = implicit_context.duration();
    return group;
  }

  // A new change replaces the running one of the same kind on that view, while alpha and frame run
  // side by side.
  void add(Animation animation) {
    running.erase(std::remove_if(running.begin(), running.end(),
                                 [&](const Animation& a) { return a.view == animation.view && a.kind == animation.kind; }),
                  running.end());
    running.push_back(std::move(animation));
    ensureTimer();
  }

  void ensureTimer() {
    if (timer && timer->isValid()) return;
    timer = Timer::timer(1.0 / 60.0, true, [](Timer&) { AnimationDriver::shared().tick(); });
    RunLoop::main()->addTimer(timer, QString::fromLatin1(kRunLoopCommonModes));
  }

  static double mix(double a, double b, double t) { return a + (b - a) * t; }

  void tick() {
    const double now = Clock::steadySeconds();
    std::vector<Animation> still;
    // The list is moved out first, so an animation started while views are being updated joins the
    // emptied list and does not disturb this loop.
    std::vector<Animation> moving = std::move(running);
    running.clear();
    for (Animation& a : moving) {
      if (!a.view) continue;
      const double d = a.group->duration;
      // Progress from 0 to 1: a start of 10.0 s, a duration of 0.25 s and a time of 10.1 s give
      // 0.4. A duration of zero or less counts as finished.
      const double t = d <= 0 ? 1.0 : std::clamp((now - a.group->start) / d, 0.0, 1.0);
      if (a.kind == Kind::kAlpha) {
        a.view->setPresentationAlpha(t >= 1 ? std::nullopt : std::optional<double>(mix(a.from_alpha, a.to_alpha, t)));
      } else {
        const Rect f(mix(a.from_frame.origin.x, a.to_frame.origin.x, t), mix(a.from_frame.origin.y, a.to_frame.origin.y, t),
                     mix(a.from_frame.size.width, a.to_frame.size.width, t),
                     mix(a.from_frame.size.height, a.to_frame.size.height, t));
        a.view->setPresentationFrame(t >= 1 ? std::nullopt : std::optional<Rect>(f));
      }
      if (t < 1) still.push_back(std::move(a));
    }
    // Changes made by the callbacks below join the running list after these.
    still.insert(still.end(), std::make_move_iterator(running.begin()), std::make_move_iterator(running.end()));
    running = std::move(still);
    // Ended groups leave pending before any completion runs, because a completion may start a
    // group and so change that list.
    std::vector<std::shared_ptr<Group>> due;
    for (auto it = pending.begin(); it != pending.end();) {
      if (now >= (*it)->start + (*it)->duration) {
        due.push_back(*it);
        it = pending.erase(it);
      } else {
        ++it;
      }
    }
    for (const auto& group : due) {
      if (group->completion) group->completion();
    }
    // Checked after the completions, so that an animation one of them started keeps the timer.
    if (running.empty() && pending.empty() && timer) {
      timer->invalidate();
      timer.reset();
    }
  }
};

AnimationContext& AnimationContext::currentContext() {
  AnimationDriver& d = AnimationDriver::shared();
  return d.building.empty() ? d.implicit_context : *d.building.back().context;
}

void AnimationContext::runAnimationGroup(const std::function<void(AnimationContext&)>& changes,
                                         const std::function<void()>& completion) {
  AnimationDriver& d = AnimationDriver::shared();
  auto group = std::make_shared<AnimationDriver::Group>();
  group->start = Clock::steadySeconds();
  AnimationDriver::Building frame{std::unique_ptr<AnimationContext>(new AnimationContext(0.25)), group};
  // Taken before the move and valid throughout: the context is on the heap, so a nested group that
  // makes the stack reallocate does not move it.
  AnimationContext* context = frame.context.get();
  d.building.push_back(std::move(frame));
  // The duration is read as each change is made; the group ends with the last one set.
  if (changes) changes(*context);
  // The group's animations share this object, so the last duration set holds for them all: one
  // change at 0.25 s, then setDuration(0.1), runs for 0.1 s.
  group->duration = context->duration();
  d.building.pop_back();
  group->completion = completion;
  if (group->duration <= 0) {
    if (completion) {
      // Handed to the main run loop and not called here, as no tick will come for this group.
      RunLoop::main()->perform(completion, handOverModes());
    }
    return;
  }
  // The completion goes by time alone, so it runs even if nothing was animated or the views have
  // died.
  d.pending.push_back(group);
  d.ensureTimer();
}

void AnimationContext::runAnimationGroup(double duration, const std::function<void()>& changes,
                                         const std::function<void()>& completion) {
  runAnimationGroup(
      [&](AnimationContext& context) {
        context.setDuration(duration);
        if (changes) changes();
      },
      completion);
}

int AnimationContext::runningAnimationCount() { return static_cast<int>(AnimationDriver::shared().running.size()); }

int AnimationContext::pendingGroupCount() { return static_cast<int>(AnimationDriver::shared().pending.size()); }

double ViewAnimator::alphaValue() const { return view_ ? view_->alphaValue() : 0.0; }

Rect ViewAnimator::frame() const { return view_ ? view_->frame() : Rect{}; }

void ViewAnimator::setAlphaValue(double alpha) {
  if (!view_) return;
  AnimationDriver& d = AnimationDriver::shared();
  // Starts from what is showing: a fade from 0 to 1 turned back at 0.4 goes down from 0.4, without
  // a jump.
  const double from = view_->presentationAlpha().value_or(view_->alphaValue());
  view_->setAlphaValue(alpha);
  const double duration = AnimationContext::currentContext().duration();
  if (duration <= 0) {
    view_->setPresentationAlpha(std::nullopt);
    return;
  }
  AnimationDriver::Animation a{view_, AnimationDriver::Kind::kAlpha, from, view_->alphaValue(), {}, {}, d.groupForChange()};
  // A group still being built has duration 0 until its end, which a tick in the meantime would
  // take as finished.
  a.group->duration = std::max(a.group->duration, duration);
  // Holds the old look until the first tick; otherwise the final value would flash up.
  view_->setPresentationAlpha(from);
  d.add(std::move(a));
}

void ViewAnimator::setFrame(const Rect& frame) {
  if (!view_) return;
  AnimationDriver& d = AnimationDriver::shared();
  const Rect from = view_->presentationFrame().value_or(view_->frame());
  view_->setFrame(frame);
  const double duration = AnimationContext::currentContext().duration();
  // The view is tested again because it may be gone once its frame has been set.
  if (duration <= 0 || !view_) {
    if (view_) view_->setPresentationFrame(std::nullopt);
    return;
  }
  AnimationDriver::Animation a{view_, AnimationDriver::Kind::kFrame, 0, 0, from, view_->frame(), d.groupForChange()};
  a.group->duration = std::max(a.group->duration, duration);
  view_->setPresentationFrame(from);
  d.add(std::move(a));
}

void ViewAnimator::setFrameSize(const Size& size) {
  // Keeps the final origin, not the one showing: during a move to x = 100 the view still ends at
  // 100.
  if (view_) setFrame(Rect(view_->frame().origin, size));
}

void ViewAnimator::setFrameOrigin(const Point& origin) {
  if (view_) setFrame(Rect(origin, view_->frame().size));
}

}  // namespace platform
