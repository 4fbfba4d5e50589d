// QVSplitView's collapsible subview: which one it is, its divider, and collapsing and
// uncollapsing it, animated.
#include "app/viewkit/views/qv_split_view.h"

#include <algorithm>
#include <cmath>

#include "app/platform/appkit/animation_context.h"
#include "app/platform/appkit/application.h"
#include "app/platform/drawing/graphics_context.h"
#include "app/platform/foundation/run_loop.h"
#include "app/util/version_guards.h"

using platform::Rect;
using platform::Size;
using platform::View;

// ---- The collapsible subview ----

void QVSplitView::setCollapsiblePopupSelection(int selection) {
  if (selection == 0) {
    collapsible_popup_selection_ = 1;
  } else if (!subviews().empty()) {
    // The last subview, whatever the count: the count itself names no subview beyond two.
    collapsible_popup_selection_ = 2;
  }
}

int QVSplitView::collapsibleSubviewIndex() const {
  const int n = int(subviews().size());
  switch (collapsible_popup_selection_) {
    case 1: return n > 0 ? 0 : -1;
    case 2: return n > 0 ? n - 1 : -1;
    default: return -1;
  }
}

View* QVSplitView::collapsibleSubview() const {
  const int index = collapsibleSubviewIndex();
  return index < 0 ? nullptr : subviews()[size_t(index)];
}

bool QVSplitView::subviewIsCollapsible(const View* subview) const {
  const std::vector<View*> views = subviews();
  if (subview == nullptr || views.empty()) return false;
  return (collapsible_popup_selection_ == 1 && views.front() == subview) ||
         (collapsible_popup_selection_ == 2 && views.back() == subview);
}

bool QVSplitView::subviewIsCollapsed(const View* subview) const {
  if (subview == nullptr) return false;
  if (isSubviewCollapsed(subview)) return true;
  return subviewIsCollapsible(subview) && collapsible_subview_collapsed_;
}

bool QVSplitView::hasCollapsibleDivider() const {
  return hasCollapsibleSubview() && (divider_can_collapse_ || dividerThickness() < 1.01);
}

int QVSplitView::collapsibleDividerIndex() const {
  if (!hasCollapsibleDivider()) return -1;
  const int n = int(subviews().size());
  switch (collapsible_popup_selection_) {
    case 1: return 0;
    case 2: return n - 2;
    default: return -1;
  }
}

void QVSplitView::setCollapsibleSubviewCollapsed(bool collapsed) {
  collapsible_subview_collapsed_ = collapsed;
  if (toggle_button_) toggle_button_->setState(collapsed ? 0 : 1);
}

void QVSplitView::setCollapsibleSubviewCollapsedHelper(const QVariant& number) {
  setCollapsibleSubviewCollapsed(number.toBool());
}

void QVSplitView::setMinSizeForCollapsibleSubview(const QVariant& number) {
  if (!hasCollapsibleSubview() || collapsibleSubviewIndex() < 0) return;
  min_values_[collapsibleSubviewIndex()] = number.toFloat();
}

void QVSplitView::removeMinSizeForCollapsibleSubview() {
  if (!hasCollapsibleSubview()) return;
  min_values_.erase(collapsibleSubviewIndex());
}

void QVSplitView::restoreAutoresizesSubviews(const QVariant& number) {
  is_animating_ = false;
  if (View* v = collapsibleSubview()) v->setAutoresizesSubviews(number.toBool());
}

float QVSplitView::animationDuration() const {
  const platform::Event* e = platform::Application::shared()->currentEvent();
  return e != nullptr && (e->modifierFlags & platform::kShiftKeyMask) ? 2.0f : 0.2f;
}

Size QVSplitView::targetSize(double axis, double cross) const {
  return isVertical() ? Size{axis, cross} : Size{cross, axis};
}

void QVSplitView::toggleCollapse(QObject* sender) {
  View* sub = collapsibleSubview();
  if (!hasCollapsibleSubview() || sub == nullptr || is_animating_ || is_toggleing_) return;
  is_toggleing_ = true;
  const int ci = collapsibleSubviewIndex();
  std::optional<float> saved_min;
  if (const auto it = min_values_.find(ci); it != min_values_.end()) saved_min = it->second;
  if (!toggle_button_ && sender != nullptr) {
    if (auto* button = qobject_cast<platform::Button*>(sender)) {
      toggle_button_ = button;
      button->cell()->setHighlightsBy(platform::kPushInCellMask);
      button->cell()->setShowsStateBy(platform::kContentsCellMask);
    }
  }
  View* partner = nullptr;
  for (View* v : subviews()) {
    if (v != sub && subviewIsResizable(v)) partner = v;
  }
  if (partner == nullptr) {
    is_toggleing_ = false;
    return;
  }
  const bool saved_autoresizes = sub->autoresizesSubviews();
  sub->setAutoresizesSubviews(false);
  const float t = hasCollapsibleDivider() ? float(dividerThickness()) : 0.0f;
  sub->setHidden(false);
  const float c = float(isVertical() ? sub->frame().size.height : sub->frame().size.width);
  const float duration = animationDuration();
  const double max = subviewMaximumSize(ci);
  const bool has_max = max < kNoMaximum && max != 0;
  if (!collapsible_subview_collapsed_) {
    uncollapsed_size_ = float(axisSize(sub->frame()));
    if (saved_min) removeMinSizeForCollapsibleSubview();
    const Size sub_target = targetSize(0, c);
    const Size partner_target = targetSize(axisSize(partner->frame()) + uncollapsed_size_ + t, c);
    platform::AnimationContext::runAnimationGroup(duration, [&] {
      if (!QVCheckFloat::errorSize(sub_target) && !QVCheckFloat::errorSize(partner_target)) {
        platform::animator(sub).setFrameSize(sub_target);
        platform::animator(partner).setFrameSize(partner_target);
      }
    }, nullptr);
    if (has_max && std::floor(0.5 * max) >= uncollapsed_size_) uncollapsed_size_ = float(0.5 * max);
    if (saved_min) platform::performSelectorAfterDelay(this, "setMinSizeForCollapsibleSubview", QVariant(*saved_min), duration);
    platform::performSelectorAfterDelay(this, "setCollapsibleSubviewCollapsedHelper", QVariant(true), duration);
  } else {
    if (saved_min) removeMinSizeForCollapsibleSubview();
    platform::AnimationContext::runAnimationGroup(duration, [&] {
      const Size sub_target = targetSize(uncollapsed_size_, c);
      if (!QVCheckFloat::errorSize(sub_target)) platform::animator(sub).setFrameSize(sub_target);
      if (has_max) {
        if (uncollapsed_size_ == 0) uncollapsed_size_ = float(max);
        if (std::floor(0.5 * max) >= uncollapsed_size_) uncollapsed_size_ = float(0.5 * max);
      }
      const Size partner_target = targetSize(axisSize(partner->frame()) - uncollapsed_size_ - t, c);
      if (!QVCheckFloat::errorSize(sub_target) && !QVCheckFloat::errorSize(partner_target)) {
        platform::animator(partner).setFrameSize(partner_target);
      }
    }, nullptr);
    if (saved_min) platform::performSelectorAfterDelay(this, "setMinSizeForCollapsibleSubview", QVariant(*saved_min), duration);
    setCollapsibleSubviewCollapsed(false);
  }
  is_animating_ = true;
  const QStringList common{QString::fromLatin1(platform::kRunLoopCommonModes)};
  platform::performSelectorAfterDelay(this, "animationEnded", QVariant(), duration, common);
  platform::performSelectorAfterDelay(this, "restoreAutoresizesSubviews", QVariant(saved_autoresizes), duration, common);
  platform::performSelectorAfterDelay(this, "resizeAndAdjustSubviews", QVariant(), duration, common);
  is_toggleing_ = false;
}

void QVSplitView::mouseDown(const platform::Event* e) {
  View* sub = collapsibleSubview();
  if (hasCollapsibleSubview() && sub != nullptr && !is_animating_ && axisSize(sub->frame()) > 0) {
    uncollapsed_size_ = float(axisSize(sub->frame()));
  }
  platform::SplitView::mouseDown(e);
}
