// QVSplitView: set-up, the divider's look and the delegate answers (the limits and the
// proportions: qv_split_view_layout.cpp; the collapsible subview: qv_split_view_collapse.cpp).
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

void QVSplitView::initWithFrame(const Rect& frame) {
  platform::SplitView::initWithFrame(frame);
  min_values_.clear();
  max_values_.clear();
  min_units_.clear();
  max_units_.clear();
  update_min_values_.clear();
  update_max_values_.clear();
  proportions_.emplace();
  sizes_.emplace();
  setDelegate(this);
}

QVSplitView::~QVSplitView() {
  // A toggle's delayed steps must not run into a view that is gone.
  platform::cancelPreviousPerformRequests(this);
  // The view is its own delegate. By the time the platform destructor runs, this class's answers
  // no longer exist, so the link is cut here.
  setDelegate(nullptr);
}

double QVSplitView::dividerThickness() const {
  if (dividerStyle() == platform::kSplitViewDividerStylePaneSplitter) return 24.0;
  // The floor of 1 keeps a divider visible and is the thickness the limits below subtract.
  return std::max(1.0, platform::SplitView::dividerThickness());
}

void QVSplitView::setDividerStyle(int style) {
  platform::SplitView::setDividerStyle(style);
  // The style decides the divider's thickness, so the subviews have to be laid out again.
  adjustSubviews();
}

void QVSplitView::adjustSubviews() {
  platform::SplitView::adjustSubviews();
  invalidateCursorRects();
}

// ---- Divider look ----

platform::Color QVSplitView::color() {
  // Reading the colour stores black when none was set. drawDividerInRect tests the stored colour
  // for null, so after this call an enabled colour is painted even without a setColor.
  if (color_.isNull()) color_ = platform::Color::blackColor();
  return color_;
}

void QVSplitView::setColor(const platform::Color& color) {
  color_ = color;
  setNeedsDisplay(true);
}

void QVSplitView::setColorIsEnabled(bool on) {
  color_is_enabled_ = on;
  setNeedsDisplay(true);
}

bool QVSplitView::checkboxIsEnabled() const {
  return isVertical() || platform::SplitView::dividerThickness() <= 1.01;
}

void QVSplitView::setCheckboxIsEnabled(bool on) {
  checkbox_is_enabled_ = on;
  setNeedsDisplay(true);
}

void QVSplitView::setImageWithName(const QString& name) { image_ = platform::Image::imageNamed(name); }

void QVSplitView::drawDividerInRect(const Rect& rect) {
  if (dividerStyle() == platform::kSplitViewDividerStylePaneSplitter) {
    if (frame().size.width > 1 && frame().size.height > 1 && image_) {
      const QSizeF s = image_->size();
      // Cuts a piece of the divider's size from the middle of the image, so nothing is scaled. For
      // a 100 by 40 image and a 60 by 24 divider the piece starts at (20, 8). The platform's own
      // divider is then drawn over it.
      const QRectF from((s.width() - rect.size.width) / 2, (s.height() - rect.size.height) / 2, rect.size.width,
                        rect.size.height);
      image_->drawInRect(QRectF(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height), from,
                         platform::CompositingOperation::kSourceOver, 1.0);
    }
    platform::SplitView::drawDividerInRect(rect);
    return;
  }
  // Only a thin divider takes the custom colour; dividerThickness never answers less than 1, and
  // the extra 0.01 absorbs rounding.
  if (dividerThickness() < 1.01 && color_is_enabled_ && !color_.isNull()) {
    if (platform::GraphicsContext* context = platform::GraphicsContext::current()) context->fillRect(rect, color_.toQColor());
    return;
  }
  platform::SplitView::drawDividerInRect(rect);
}

// ---- Delegate answers ----

std::optional<double> QVSplitView::splitViewConstrainSplitPosition(platform::SplitView* s, double proposed, qint64 d) {
  // Done before the secondary delegate is asked, so it happens whoever answers.
  clearPreferredProportionsAndSizes();
  // The pattern for the answers below: a value from the secondary delegate wins, and nullopt falls
  // through to this view's own rule.
  if (secondary_ != nullptr) {
    if (auto answer = secondary_->splitViewConstrainSplitPosition(s, proposed, d)) return answer;
  }
  return proposed;
}

// The lowest position for divider d, which lies between subviews d and d + 1. Subview d must keep
// its minimum and d + 1 must not exceed its maximum; the larger bound wins. With d starting at 0
// with minimum 100, d + 1 ending at 500 with maximum 350 and a divider of 1, the bounds are 100
// and 500 - 350 - 1 = 149, so 149 unless the proposal is higher.
std::optional<double> QVSplitView::splitViewConstrainMinCoordinate(platform::SplitView* s, double proposed, qint64 d) {
  if (secondary_ != nullptr) {
    if (auto answer = secondary_->splitViewConstrainMinCoordinate(s, proposed, d)) return answer;
  }
  const std::vector<View*> views = subviews();
  if (d < 0 || d >= qint64(views.size())) return proposed;
  // Both bounds start at the proposal, so a limit that is not set leaves the result alone.
  float a = float(proposed), b = float(proposed);
  const double min = subviewMinimumSize(int(d));
  if (min != 0) a = float(axisOrigin(views[size_t(d)]->frame()) + min);
  if (d + 1 < qint64(views.size())) {
    const double max = subviewMaximumSize(int(d + 1));
    const Rect f = views[size_t(d + 1)]->frame();
    if (max != double(kNoMaximum)) b = float(axisOrigin(f) + axisSize(f) - max - dividerThickness());
  }
  return std::max({proposed, double(a), double(b)});
}

// The mirror of the minimum: the smaller bound wins. If d starts at 0 with maximum 300, and d + 1
// ends at 500 with minimum 250 and a divider of 1, the bounds are 300 and 249, so the divider
// stops at 249 or at a lower proposal.
std::optional<double> QVSplitView::splitViewConstrainMaxCoordinate(platform::SplitView* s, double proposed, qint64 d) {
  if (secondary_ != nullptr) {
    if (auto answer = secondary_->splitViewConstrainMaxCoordinate(s, proposed, d)) return answer;
  }
  const std::vector<View*> views = subviews();
  if (d < 0 || d >= qint64(views.size())) return proposed;
  float a = float(proposed), b = float(proposed);
  const double max = subviewMaximumSize(int(d));
  if (max != double(kNoMaximum)) a = float(axisOrigin(views[size_t(d)]->frame()) + max);
  if (d + 1 < qint64(views.size())) {
    const double min = subviewMinimumSize(int(d + 1));
    const Rect f = views[size_t(d + 1)]->frame();
    if (min != 0) b = float(axisOrigin(f) + axisSize(f) - min - dividerThickness());
  }
  return std::min({proposed, double(a), double(b)});
}

bool QVSplitView::splitViewResizeSubviewsWithOldSize(platform::SplitView* s, const Size& old_size) {
  if (secondary_ != nullptr && secondary_->splitViewResizeSubviewsWithOldSize(s, old_size)) return true;
  // The limits and proportions belong to this view alone; another split view that uses it as
  // delegate gets the platform's standard layout.
  if (s == this) {
    resizeAndAdjustSubviews();
  } else if (s != nullptr) {
    s->adjustSubviews();
  }
  return true;
}

std::optional<Rect> QVSplitView::splitViewAdditionalEffectiveRectOfDividerAtIndex(platform::SplitView* s, qint64 d) {
  if (secondary_ != nullptr) {
    if (auto answer = secondary_->splitViewAdditionalEffectiveRectOfDividerAtIndex(s, d)) return answer;
  }
  return Rect();
}

bool QVSplitView::splitViewWillResizeSubviews(const platform::Notification& n) {
  if (secondary_ != nullptr) secondary_->splitViewWillResizeSubviews(n);
  return true;
}

std::optional<bool> QVSplitView::splitViewShouldHideDividerAtIndex(platform::SplitView* s, qint64 d) {
  if (secondary_ != nullptr) {
    if (auto answer = secondary_->splitViewShouldHideDividerAtIndex(s, d)) return answer;
  }
  if (hasCollapsibleDivider() && d == collapsibleDividerIndex()) {
    // Answering the question also records that the divider can collapse. The flag stays untouched
    // when the secondary delegate has answered.
    divider_can_collapse_ = true;
    return true;
  }
  return false;
}

std::optional<bool> QVSplitView::splitViewCanCollapseSubview(platform::SplitView* s, View* v) {
  if (secondary_ != nullptr) {
    if (auto answer = secondary_->splitViewCanCollapseSubview(s, v)) return answer;
  }
  return subviewIsCollapsible(v);
}

std::optional<bool> QVSplitView::splitViewShouldCollapseSubviewForDoubleClickOnDividerAtIndex(platform::SplitView* s,
                                                                                           View* v, qint64 d) {
  if (secondary_ != nullptr) {
    if (auto answer = secondary_->splitViewShouldCollapseSubviewForDoubleClickOnDividerAtIndex(s, v, d)) return answer;
  }
  const std::vector<View*> views = subviews();
  const qint64 n = qint64(views.size());
  const bool first = collapsible_popup_selection_ == 1 && n > 0 && views.front() == v && d == 0;
  // A view with n subviews has n - 1 dividers counted from 0, so the last is n - 2: with three
  // subviews, divider 1.
  const bool last = collapsible_popup_selection_ == 2 && n > 0 && views.back() == v && d == n - 2;
  if (first || last) {
    // The size is saved before the collapse, while the frame still has it.
    uncollapsed_size_ = float(axisSize(collapsibleSubview()->frame()));
    setCollapsibleSubviewCollapsed(true);
    resizeAndAdjustSubviews();
    setNeedsDisplay(true);
  }
  // The collapse has already been done above, so the platform is told not to perform its own.
  return false;
}

bool QVSplitView::splitViewDidResizeSubviews(const platform::Notification& n) {
  // Brings the collapsed flag in line with the size the subview really has, however the resize
  // came about: dragged down to 0 it becomes collapsed, dragged back out to 80 it becomes open
  // again.
  if (View* sub = collapsibleSubview()) {
    const double s = axisSize(sub->frame());
    if (collapsible_subview_collapsed_ && s > 0) {
      setCollapsibleSubviewCollapsed(false);
    } else if (!collapsible_subview_collapsed_ && s < 0.1) {
      setCollapsibleSubviewCollapsed(true);
    }
  }
  resizeAndAdjustSubviews();
  setNeedsDisplay(true);
  // The secondary delegate hears last, when the flag and the layout are up to date.
  if (secondary_ != nullptr) secondary_->splitViewDidResizeSubviews(n);
  return true;
}
