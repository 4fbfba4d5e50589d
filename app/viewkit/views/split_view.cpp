/*
 * Lays out a split view in which the stretching subviews share the space by stored proportions and
 * the others keep stored sizes, all within minimum and maximum limits. The view is its own
 * platform delegate and lets secondary_ override its constraint answers. Resize callbacks, a
 * divider double-click and the end of a toggle all lead to resizeAndAdjustSubviews, which
 * refreshes the preferences, applies the limits and sets the frames. The first or last subview can
 * be chosen as collapsible; its animated toggle finishes in delayed calls and holds is_animating_
 * meanwhile. A divider drag drops the preferences, so the next pass measures the frames again.
 */
#include "app/viewkit/views/split_view.h"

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

namespace {

// Rounds to a whole number at float precision, halves away from zero: 462.5 gives 463.
float roundFloat(double v) { return std::round(float(v)); }

}  // namespace

// Both preference maps start present but empty. Until recalculatePreferredProportionsAndSizes has
// filled last_states_, validation fails, so the first layout pass measures the real frames.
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
  // The delegate slot is taken by the view itself; another object takes part through secondary_.
  setDelegate(this);
}

QVSplitView::~QVSplitView() {
  // A toggle's delayed steps must not run into a view that is gone.
  platform::cancelPreviousPerformRequests(this);
  // The delegate is this object, so it is detached before the base class destructor runs, when the
  // overrides here no longer exist.
  setDelegate(nullptr);
}

// A pane splitter is 24 thick and any other style at least 1. Layout, limits and toggling all
// subtract this value, so they must read it here and not from the base class.
double QVSplitView::dividerThickness() const {
  if (dividerStyle() == platform::kSplitViewDividerStylePaneSplitter) return 24.0;
  return std::max(1.0, platform::SplitView::dividerThickness());
}

void QVSplitView::setDividerStyle(int style) {
  platform::SplitView::setDividerStyle(style);
  // The new style can change the thickness, for example from 1 to 24, which changes the space left
  // for the subviews.
  adjustSubviews();
}

void QVSplitView::adjustSubviews() {
  platform::SplitView::adjustSubviews();
  // The dividers may have moved, and their resize cursor areas must follow them.
  invalidateCursorRects();
}

// ---- Divider look ----

platform::Color QVSplitView::color() {
  // Black is stored on the first read. drawDividerInRect tests color_ itself, so its colour fill
  // needs an earlier call of this getter or of setColor.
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
  // Asks the base class for the thickness, so the floor of 1 and the pane splitter's 24 do not
  // affect the answer.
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
      // Takes the middle of the image at the divider's size, without scaling: a 100 by 24 image in
      // a 60 by 24 divider is read from x = 20, y = 0.
      const QSizeF s = image_->size();
      const QRectF from((s.width() - rect.size.width) / 2, (s.height() - rect.size.height) / 2, rect.size.width,
                        rect.size.height);
      image_->drawInRect(QRectF(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height), from,
                         platform::CompositingOperation::kSourceOver, 1.0);
    }
    // Runs after the image, so the platform's own divider drawing lands on top of it.
    platform::SplitView::drawDividerInRect(rect);
    return;
  }
  // The colour applies to hairline dividers only; 1.01 leaves room for rounding around a thickness
  // of 1.
  if (dividerThickness() < 1.01 && color_is_enabled_ && !color_.isNull()) {
    if (platform::GraphicsContext* context = platform::GraphicsContext::current()) context->fillRect(rect, color_.toQColor());
    return;
  }
  platform::SplitView::drawDividerInRect(rect);
}

// ---- Limits ----

double QVSplitView::sharedSpace() const {
  // n subviews have n - 1 dividers between them. Percentage limits refer to this space, not to the
  // whole frame.
  const double n = double(subviews().size());
  return axisOf(frame().size) - dividerThickness() * (n - 1);
}

// Records the limit twice: the working value, which a layout pass may replace for a while, and the
// copy in update_min_values_ from which that pass restores it.
void QVSplitView::setUpdateMinValues(double value, int index) {
  update_min_values_[index] = float(value);
  setMinValues(value, index);
}

void QVSplitView::setUpdateMaxValues(double value, int index) {
  update_max_values_[index] = float(value);
  setMaxValues(value, index);
}

double QVSplitView::subviewMinimumSize(int index) const {
  const auto v = min_values_.find(index);
  if (v == min_values_.end()) return 0;
  const auto u = min_units_.find(index);
  // Unit 1 means percent of the shared space: 25 in a frame of 1001 with one divider of 1 gives
  // 250. Without a unit entry the value is used as it is.
  if (u != min_units_.end() && u->second == 1) return roundFloat(v->second / 100.0 * sharedSpace());
  return v->second;
}

double QVSplitView::subviewMaximumSize(int index) const {
  const auto v = max_values_.find(index);
  // kNoMaximum marks a missing limit. The coordinate constraints and toggleCollapse compare
  // against it, so it must stay distinct from a real limit.
  if (v == max_values_.end()) return kNoMaximum;
  const auto u = max_units_.find(index);
  if (u != max_units_.end() && u->second == 1) return roundFloat(v->second / 100.0 * sharedSpace());
  return v->second;
}

// ---- Preferences ----

bool QVSplitView::subviewIsResizable(const View* subview) const {
  if (subview == nullptr) return false;
  // Only the sizing flag along the split direction counts: width for side-by-side subviews, height
  // for stacked ones.
  const unsigned bit = isVertical() ? platform::kViewWidthSizable : platform::kViewHeightSizable;
  return (subview->autoresizingMask() & bit) != 0;
}

int QVSplitView::resizableSubviews() const {
  int count = 0;
  for (View* v : subviews()) count += subviewIsResizable(v) ? 1 : 0;
  return count;
}

// Measures the current frames and files each subview index in exactly one map. Widths of 200 (not
// stretching), 300 and 500 give sizes {0: 200} and proportions {1: 0.375, 2: 0.625}. last_states_
// keeps the stretch flags so that a later change can be noticed.
void QVSplitView::recalculatePreferredProportionsAndSizes() {
  const std::vector<View*> views = subviews();
  double total = 0;
  for (View* v : views) {
    if (subviewIsResizable(v)) total += axisSize(v->frame());
  }
  std::map<int, float> proportions;
  std::map<int, float> sizes;
  std::vector<bool> states;
  for (size_t i = 0; i < views.size(); ++i) {
    const double axis = axisSize(views[i]->frame());
    if (subviewIsResizable(views[i])) {
      // When all stretching subviews have size zero, their shares become 0 instead of the result
      // of a division by zero.
      proportions[int(i)] = total > 0 ? float(axis / total) : 0.0f;
      states.push_back(true);
    } else {
      sizes[int(i)] = float(axis);
      states.push_back(false);
    }
  }
  proportions_ = std::move(proportions);
  sizes_ = std::move(sizes);
  last_states_ = std::move(states);
}

// Checks structure only: the maps exist, and the number of subviews and their stretch flags are
// unchanged. Changed frame sizes do not make the preferences invalid.
bool QVSplitView::validatePreferredProportionsAndSizes() const {
  if (!proportions_ || !sizes_ || !last_states_) return false;
  const std::vector<View*> views = subviews();
  if (last_states_->size() != views.size()) return false;
  for (size_t i = 0; i < views.size(); ++i) {
    if (subviewIsResizable(views[i]) != (*last_states_)[i]) return false;
  }
  return true;
}

void QVSplitView::correctCollapsiblePreferredProportionOrSize() {
  View* collapsible = collapsibleSubview();
  if (!hasCollapsibleSubview() || collapsible == nullptr) return;
  // While the collapsible subview is open, its current frame is the truth, so the preferences are
  // measured afresh on each pass.
  if (!subviewIsCollapsed(collapsible)) {
    clearPreferredProportionsAndSizes();
    recalculatePreferredProportionsAndSizes();
    return;
  }
  const int index = collapsibleSubviewIndex();
  if (subviewIsResizable(collapsible)) {
    std::map<int, float> copy = proportions_.value_or(std::map<int, float>{});
    const auto it = copy.find(index);
    const float p = it != copy.end() ? it->second : 0.0f;
    if (it != copy.end()) copy.erase(it);
    // The collapsed subview's share is spread over the rest so that they add up to 1 again: 0.2,
    // 0.3 and 0.5 without the first become 0.375 and 0.625. On a repeated call the entry is
    // already gone, p is 0 and nothing changes. A share of 1 leaves nothing to divide.
    if (1 - p > 0) {
      for (auto& [k, v] : copy) v = v / (1 - p);
    }
    proportions_ = std::move(copy);
  } else {
    std::map<int, float> copy = sizes_.value_or(std::map<int, float>{});
    copy.erase(index);
    sizes_ = std::move(copy);
  }
}

void QVSplitView::validateAndCalculatePreferredProportionsAndSizes() {
  if (!validatePreferredProportionsAndSizes()) recalculatePreferredProportionsAndSizes();
  correctCollapsiblePreferredProportionOrSize();
}

void QVSplitView::clearPreferredProportionsAndSizes() {
  // last_states_ stays, but validation fails as soon as either map is absent.
  proportions_.reset();
  sizes_.reset();
}

// Clamps one subview at a time, takes its size out of *free and its share out of p, then divides
// the rest anew. With 1000 free, shares 0.5, 0.3 and 0.2 and a minimum of 280 for the third, that
// one gets 280 and the others 450 and 270 of the remaining 720. Returns the indices that met no
// limit; *free ends as the space belonging to them, or as the surplus or shortage when none is
// left.
std::vector<int> QVSplitView::applyLimits(std::vector<int> keys, const std::map<int, float>& shares, double* free,
                              std::map<int, double>* n) const {
  double p = 1.0;
  auto share = [&](int k) {
    const auto it = shares.find(k);
    return it != shares.end() ? double(it->second) : 0.0;
  };
  bool changed = true;
  while (changed && !keys.empty()) {
    changed = false;
    for (size_t at = 0; at < keys.size(); ++at) {
      const int k = keys[at];
      const double lo = subviewMinimumSize(k);
      const double hi = subviewMaximumSize(k);
      // Inserting into a std::map leaves references valid, so size survives the writes to other
      // entries below.
      double& size = (*n)[k];
      if (!(size < lo || size > hi)) continue;
      size = size < lo ? lo : hi;
      // Each restart follows a removal, so the loop ends after at most as many rounds as there are
      // keys.
      keys.erase(keys.begin() + long(at));
      p -= share(k);
      *free -= size;
      double given = 0;
      for (size_t j = 0; j < keys.size(); ++j) {
        // The last key takes the remainder rather than a rounded share, so the sizes add up to
        // *free exactly.
        if (j + 1 == keys.size()) {
          (*n)[keys[j]] = *free - given;
        } else {
          const double s = p > 0 ? share(keys[j]) / p : 1.0 / double(keys.size());
          (*n)[keys[j]] = roundFloat(s * *free);
          given += (*n)[keys[j]];
        }
      }
      changed = true;
      break;  // the scan starts again
    }
  }
  return keys;
}

// Computes a size for each index in n, in the numbered steps, and only then touches frames. The
// preferences, limits and divider count must describe the same collapse state, or the frames will
// not fill the view.
void QVSplitView::resizeAndAdjustSubviews() {
  const std::vector<View*> views = subviews();
  const int ci = collapsibleSubviewIndex();
  View* collapsible = collapsibleSubview();
  // 1. The collapsible subview is held at its size during the pass.
  std::optional<float> pinned_min, pinned_max;
  bool pinned = false;
  // During a toggle the subview's size is being animated, so it must not be pinned.
  if (hasCollapsibleSubview() && collapsible != nullptr && !is_animating_) {
    pinned = true;
    const double s = axisSize(collapsible->frame());
    // Only limits recorded in the update maps are pinned, because step 6 needs their saved value
    // to undo the pin. A size below 0.01 is treated as closed and is not turned into a limit.
    if (const auto it = update_min_values_.find(ci); it != update_min_values_.end()) {
      pinned_min = it->second;
      if (s >= 0.01) setMinValues(s, ci);
    }
    if (const auto it = update_max_values_.find(ci); it != update_max_values_.end()) {
      pinned_max = it->second;
      if (s >= 0.01) setMaxValues(s, ci);
    }
  }
  // 2.
  validateAndCalculatePreferredProportionsAndSizes();
  const std::map<int, float> proportions = proportions_.value_or(std::map<int, float>{});
  const std::map<int, float> sizes = sizes_.value_or(std::map<int, float>{});
  // 3. Sizes.
  const double total = axisSize(frame());
  double f = 0;
  for (const auto& [k, v] : sizes) f += v;
  int dividers = int(views.size()) - 1;
  const bool collapsed = collapsibleSubviewIsCollapsed();
  // A divider that hides along with the collapsed subview takes no space. Step 7 skips the same
  // thickness, and the two conditions have to agree.
  if (collapsed && divider_can_collapse_) --dividers;
  const double d = dividerThickness() * dividers;
  const double r = total - f - d;
  std::map<int, double> n;
  // The corrected preferences leave out a collapsed subview, so it gets its zero here.
  if (collapsed) n[ci] = 0;
  for (const auto& [k, v] : sizes) n[k] = v;
  {
    double given = 0;
    size_t at = 0;
    for (const auto& [k, p] : proportions) {
      if (++at == proportions.size()) {
        // The last stretching subview absorbs the rounding differences of the others.
        n[k] = r - given;
      } else {
        n[k] = roundFloat(double(p) * r);
        given += n[k];
      }
    }
  }
  // 4. Limits of the stretching subviews.
  std::vector<int> keys;
  for (const auto& [k, p] : proportions) keys.push_back(k);
  double s = r;
  const std::vector<int> left = applyLimits(keys, proportions, &s, &n);
  // 5. The space the limits left over (or took) goes to the subviews that do not stretch.
  if (left.empty() && s != 0 && !sizes.empty()) {
    // Reached when every stretching subview hit a limit, or when there is none. A negative s
    // shrinks the fixed subviews. Fixed sizes 100 and 300 with s = 80 have shares 0.25 and 0.75 of
    // 480 and become 120 and 360.
    std::map<int, float> shares;
    for (const auto& [k, v] : sizes) shares[k] = f > 0 ? float(v / f) : float(1.0 / double(sizes.size()));
    double g = f + s;
    double given = 0;
    size_t at = 0;
    std::vector<int> fixed;
    for (const auto& [k, sh] : shares) {
      fixed.push_back(k);
      if (++at == shares.size()) {
        n[k] = g - given;
      } else {
        n[k] = roundFloat(double(sh) * g);
        given += n[k];
      }
    }
    applyLimits(fixed, shares, &g, &n);
    // g also stays nonzero when some fixed subviews met no limit; the sizes then already fill the
    // space and the scaling factor is 1. If all of them were clamped, filling the view wins over
    // the limits: 100 and 300 scaled into 600 become 150 and 450.
    if (g != 0) {
      double sum = 0;
      for (const auto& [k, v] : n) sum += v;
      if (sum > 0) {
        double scaled_given = 0;
        const int highest = n.rbegin()->first;
        for (auto& [k, v] : n) {
          if (k == highest) {
            v = (total - d) - scaled_given;
          } else {
            v = roundFloat(v / sum * (total - d));
            scaled_given += v;
          }
        }
      }
    }
  }
  // 6. Unpinning.
  if (pinned) {
    // The limits return to the recorded values; otherwise the current size would remain as a
    // permanent limit.
    if (pinned_min) setMinValues(*pinned_min, ci);
    if (pinned_max) setMaxValues(*pinned_max, ci);
  }
  // 7. Frames.
  double pos = 0;
  const double thickness = dividerThickness();
  for (size_t i = 0; i < views.size(); ++i) {
    View* v = views[i];
    const auto it = n.find(int(i));
    const double size = it != n.end() ? it->second : 0;
    const Rect r = isVertical() ? Rect(pos, v->frame().origin.y, size, frame().size.height)
                                : Rect(v->frame().origin.x, pos, frame().size.width, size);
    // An empty rectangle is not applied, so a subview given size 0 keeps the frame it had. pos
    // advances either way, and the following subviews are placed by the computed sizes.
    if (!platform::isEmptyRect(r) && !QVCheckFloat::errorRect(r)) v->setFrame(r);
    pos += size;
    if (!(divider_can_collapse_ && subviewIsCollapsed(v))) pos += thickness;
  }
  invalidateCursorRects();
}

// ---- The collapsible subview ----

void QVSplitView::setCollapsiblePopupSelection(int selection) {
  // Stored values differ from the argument: 1 stands for the first subview, 2 for the last. With
  // no subviews, a nonzero argument changes nothing.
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
  // Either the platform reports the collapse or the view's own flag does; the flag covers only the
  // chosen collapsible subview.
  if (isSubviewCollapsed(subview)) return true;
  return subviewIsCollapsible(subview) && collapsible_subview_collapsed_;
}

bool QVSplitView::hasCollapsibleDivider() const {
  // A thick divider counts only once divider_can_collapse_ is set; a hairline counts at once.
  return hasCollapsibleSubview() && (divider_can_collapse_ || dividerThickness() < 1.01);
}

int QVSplitView::collapsibleDividerIndex() const {
  if (!hasCollapsibleDivider()) return -1;
  const int n = int(subviews().size());
  switch (collapsible_popup_selection_) {
    case 1: return 0;
    // The last divider lies before the last subview: three subviews have dividers 0 and 1, so the
    // answer is 1.
    case 2: return n - 2;
    default: return -1;
  }
}

void QVSplitView::setCollapsibleSubviewCollapsed(bool collapsed) {
  collapsible_subview_collapsed_ = collapsed;
  // The button is on while the subview is open, the reverse of the flag.
  if (toggle_button_) toggle_button_->setState(collapsed ? 0 : 1);
}

// Called by name from a delayed request, which carries its argument as a QVariant. The name must
// match the string in toggleCollapse.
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

// Ends the period that toggleCollapse opened: clears is_animating_, which lets layout pin again
// and the next toggle start.
void QVSplitView::restoreAutoresizesSubviews(const QVariant& number) {
  is_animating_ = false;
  if (View* v = collapsibleSubview()) v->setAutoresizesSubviews(number.toBool());
}

float QVSplitView::animationDuration() const {
  const platform::Event* e = platform::Application::shared()->currentEvent();
  // Seconds: 0.2 normally, 2 while Shift is held in the current event.
  return e != nullptr && (e->modifierFlags & platform::kShiftKeyMask) ? 2.0f : 0.2f;
}

Size QVSplitView::targetSize(double axis, double cross) const {
  return isVertical() ? Size{axis, cross} : Size{cross, axis};
}

// Animates the collapsible subview and one stretching partner in opposite directions, then leaves
// the bookkeeping to delayed calls. is_toggleing_ guards only this call, while is_animating_ stays
// set until restoreAutoresizesSubviews runs.
void QVSplitView::toggleCollapse(QObject* sender) {
  View* sub = collapsibleSubview();
  if (!hasCollapsibleSubview() || sub == nullptr || is_animating_ || is_toggleing_) return;
  is_toggleing_ = true;
  const int ci = collapsibleSubviewIndex();
  std::optional<float> saved_min;
  // Keeps the raw stored number, not the computed minimum, so a percentage goes back as a
  // percentage.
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
    // The last stretching subview other than the collapsible one gives or takes the space. Without
    // one there is nothing to trade with, and the toggle stops.
    if (v != sub && subviewIsResizable(v)) partner = v;
  }
  if (partner == nullptr) {
    is_toggleing_ = false;
    return;
  }
  const bool saved_autoresizes = sub->autoresizesSubviews();
  // Keeps the contents from being squeezed to nothing while the subview shrinks to 0.
  sub->setAutoresizesSubviews(false);
  // A divider that goes away with the subview passes its thickness to the partner.
  const float t = hasCollapsibleDivider() ? float(dividerThickness()) : 0.0f;
  sub->setHidden(false);
  const float c = float(isVertical() ? sub->frame().size.height : sub->frame().size.width);
  const float duration = animationDuration();
  const double max = subviewMaximumSize(ci);
  const bool has_max = max < kNoMaximum && max != 0;
  if (!collapsible_subview_collapsed_) {
    uncollapsed_size_ = float(axisSize(sub->frame()));
    // With the minimum still stored, a layout pass during the animation would push the shrinking
    // subview back open.
    if (saved_min) removeMinSizeForCollapsibleSubview();
    const Size sub_target = targetSize(0, c);
    // The partner takes the freed size and the divider: 500 beside a closing 200 with a divider of
    // 1 grows to 701.
    const Size partner_target = targetSize(axisSize(partner->frame()) + uncollapsed_size_ + t, c);
    platform::AnimationContext::runAnimationGroup(duration, [&] {
      if (!QVCheckFloat::errorSize(sub_target) && !QVCheckFloat::errorSize(partner_target)) {
        platform::animator(sub).setFrameSize(sub_target);
        platform::animator(partner).setFrameSize(partner_target);
      }
    }, nullptr);
    // Runs after the targets are fixed, so it affects only a later opening. With a maximum of 400,
    // a subview closed at 120 is remembered as 200.
    if (has_max && std::floor(0.5 * max) >= uncollapsed_size_) uncollapsed_size_ = float(0.5 * max);
    if (saved_min) platform::performSelectorAfterDelay(this, "setMinSizeForCollapsibleSubview", QVariant(*saved_min), duration);
    // The collapsed flag is set only when the closing animation is over; opening clears it at
    // once.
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
  // Common modes let these calls run while the run loop is tracking the mouse. is_animating_ is
  // cleared ahead of the final layout request, so that pass can pin the subview.
  const QStringList common{QString::fromLatin1(platform::kRunLoopCommonModes)};
  platform::performSelectorAfterDelay(this, "animationEnded", QVariant(), duration, common);
  platform::performSelectorAfterDelay(this, "restoreAutoresizesSubviews", QVariant(saved_autoresizes), duration, common);
  platform::performSelectorAfterDelay(this, "resizeAndAdjustSubviews", QVariant(), duration, common);
  is_toggleing_ = false;
}

void QVSplitView::mouseDown(const platform::Event* e) {
  View* sub = collapsibleSubview();
  if (hasCollapsibleSubview() && sub != nullptr && !is_animating_ && axisSize(sub->frame()) > 0) {
    // Taken before the base class handles the press, since the drag that follows may close the
    // subview and lose its size.
    uncollapsed_size_ = float(axisSize(sub->frame()));
  }
  platform::SplitView::mouseDown(e);
}

// ---- Delegate answers ----

std::optional<double> QVSplitView::splitViewConstrainSplitPosition(platform::SplitView* s, double proposed, qint64 d) {
  // Dropped even when secondary_ answers, because the drag changes the frames from which the
  // proportions came.
  clearPreferredProportionsAndSizes();
  if (secondary_ != nullptr) {
    if (auto answer = secondary_->splitViewConstrainSplitPosition(s, proposed, d)) return answer;
  }
  return proposed;
}

std::optional<double> QVSplitView::splitViewConstrainMinCoordinate(platform::SplitView* s, double proposed, qint64 d) {
  if (secondary_ != nullptr) {
    if (auto answer = secondary_->splitViewConstrainMinCoordinate(s, proposed, d)) return answer;
  }
  const std::vector<View*> views = subviews();
  if (d < 0 || d >= qint64(views.size())) return proposed;
  float a = float(proposed), b = float(proposed);
  const double min = subviewMinimumSize(int(d));
  // The divider must leave the subview before it at least its minimum; a minimum of 0 sets no
  // bound.
  if (min != 0) a = float(axisOrigin(views[size_t(d)]->frame()) + min);
  if (d + 1 < qint64(views.size())) {
    const double max = subviewMaximumSize(int(d + 1));
    const Rect f = views[size_t(d + 1)]->frame();
    if (max != double(kNoMaximum)) b = float(axisOrigin(f) + axisSize(f) - max - dividerThickness());
  }
  // The strictest bound wins. A first subview at 0 with minimum 100 gives 100; a second one ending
  // at 801 with maximum 600 and a divider of 1 gives 200, so a proposed 0 becomes 200.
  return std::max({proposed, double(a), double(b)});
}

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
  // The mirror case takes the smallest: maximum 500 before the divider and minimum 150 after it,
  // ending at 801, give 500 and 650, so a proposed 800 becomes 500.
  return std::min({proposed, double(a), double(b)});
}

bool QVSplitView::splitViewResizeSubviewsWithOldSize(platform::SplitView* s, const Size& old_size) {
  if (secondary_ != nullptr && secondary_->splitViewResizeSubviewsWithOldSize(s, old_size)) return true;
  if (s == this) {
    // The limit-aware layout works on this view's own subviews; any other split view using this
    // delegate gets its own adjustSubviews.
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
    // Answering also has a side effect: from now on the layout leaves this divider out while the
    // subview is collapsed.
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
  const bool last = collapsible_popup_selection_ == 2 && n > 0 && views.back() == v && d == n - 2;
  if (first || last) {
    // collapsibleSubview() is not null here, since both conditions require a selection and at
    // least one subview.
    uncollapsed_size_ = float(axisSize(collapsibleSubview()->frame()));
    setCollapsibleSubviewCollapsed(true);
    resizeAndAdjustSubviews();
    setNeedsDisplay(true);
  }
  // The collapse has been carried out above, so the platform is told not to do it itself.
  return false;
}

bool QVSplitView::splitViewDidResizeSubviews(const platform::Notification& n) {
  if (View* sub = collapsibleSubview()) {
    const double s = axisSize(sub->frame());
    // Brings the flag in line with the real size, since a divider drag can open or close the
    // subview without a toggle.
    if (collapsible_subview_collapsed_ && s > 0) {
      setCollapsibleSubviewCollapsed(false);
    } else if (!collapsible_subview_collapsed_ && s < 0.1) {
      setCollapsibleSubviewCollapsed(true);
    }
  }
  resizeAndAdjustSubviews();
  setNeedsDisplay(true);
  // Told last, so secondary_ sees the flag and frames after the layout pass.
  if (secondary_ != nullptr) secondary_->splitViewDidResizeSubviews(n);
  return true;
}
