// QVSplitView's sizes: the subviews' limits, the preferred proportions and sizes, and the
// resize that shares the free space by them.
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

namespace {

float roundFloat(double v) { return std::round(float(v)); }

}  // namespace

// ---- Limits ----

double QVSplitView::sharedSpace() const {
  const double n = double(subviews().size());
  return axisOf(frame().size) - dividerThickness() * (n - 1);
}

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
  if (u != min_units_.end() && u->second == 1) return roundFloat(v->second / 100.0 * sharedSpace());
  return v->second;
}

double QVSplitView::subviewMaximumSize(int index) const {
  const auto v = max_values_.find(index);
  if (v == max_values_.end()) return kNoMaximum;
  const auto u = max_units_.find(index);
  if (u != max_units_.end() && u->second == 1) return roundFloat(v->second / 100.0 * sharedSpace());
  return v->second;
}

// ---- Preferences ----

bool QVSplitView::subviewIsResizable(const View* subview) const {
  if (subview == nullptr) return false;
  const unsigned bit = isVertical() ? platform::kViewWidthSizable : platform::kViewHeightSizable;
  return (subview->autoresizingMask() & bit) != 0;
}

int QVSplitView::resizableSubviews() const {
  int count = 0;
  for (View* v : subviews()) count += subviewIsResizable(v) ? 1 : 0;
  return count;
}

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
  proportions_.reset();
  sizes_.reset();
}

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
      double& size = (*n)[k];
      if (!(size < lo || size > hi)) continue;
      size = size < lo ? lo : hi;
      keys.erase(keys.begin() + long(at));
      p -= share(k);
      *free -= size;
      double given = 0;
      for (size_t j = 0; j < keys.size(); ++j) {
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

void QVSplitView::resizeAndAdjustSubviews() {
  const std::vector<View*> views = subviews();
  const int ci = collapsibleSubviewIndex();
  View* collapsible = collapsibleSubview();
  // 1. The collapsible subview is held at its size during the pass.
  std::optional<float> pinned_min, pinned_max;
  bool pinned = false;
  if (hasCollapsibleSubview() && collapsible != nullptr && !is_animating_) {
    pinned = true;
    const double s = axisSize(collapsible->frame());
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
  if (collapsed && divider_can_collapse_) --dividers;
  const double d = dividerThickness() * dividers;
  const double r = total - f - d;
  std::map<int, double> n;
  if (collapsed) n[ci] = 0;
  for (const auto& [k, v] : sizes) n[k] = v;
  {
    double given = 0;
    size_t at = 0;
    for (const auto& [k, p] : proportions) {
      if (++at == proportions.size()) {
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
    if (!platform::isEmptyRect(r) && !QVCheckFloat::errorRect(r)) v->setFrame(r);
    pos += size;
    if (!(divider_can_collapse_ && subviewIsCollapsed(v))) pos += thickness;
  }
  invalidateCursorRects();
}
