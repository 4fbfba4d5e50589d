/*
 * Lays child views along one axis and lets the user move the dividers between them. The subviews'
 * frames are the only record of the layout: divider rectangles, hit tests and cursor areas are
 * computed from them on demand, so a frame change moves the divider with it. A press stores the
 * divider's index and the grab offset, each drag turns the pointer into a position for
 * setPositionOfDividerAtIndex, and the release clears the index. A collapsed subview is hidden and
 * also listed in collapsed_, and both have to be changed together.
 */
#include "app/platform/appkit/split_view.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

#include "app/platform/drawing/graphics_context.h"

namespace platform {

SplitView::SplitView() = default;

// Only asks for a repaint. The subviews keep their frames until the next adjustSubviews lays them
// out along the new axis.
void SplitView::setVertical(bool vertical) {
  vertical_ = vertical;
  update();
}

void SplitView::setDividerStyle(int style) {
  divider_style_ = style;
  update();
}

double SplitView::dividerThickness() const {
  switch (divider_style_) {
    case kSplitViewDividerStyleThin: return 1.0;
    case kSplitViewDividerStylePaneSplitter: return 10.0;
    // The style is a plain int, so the thick style and any unknown value both end up here.
    default: return 9.0;
  }
}

QColor SplitView::dividerColor() const {
  return divider_style_ == kSplitViewDividerStyleThin ? QColor(199, 199, 199) : QColor(224, 224, 224);
}

// Turns a distance along the axis, counted from the start of the bounds, into a frame filling the
// cross size. Callers holding a frame coordinate must first subtract axisOrigin(bounds()), or a
// shifted bounds origin would count twice.
Rect SplitView::subviewFrame(double origin, double size) const {
  const Rect b = bounds();
  if (vertical_) return Rect(b.origin.x + origin, b.origin.y, size, b.size.height);
  return Rect(b.origin.x, b.origin.y + origin, b.size.width, size);
}

void SplitView::adjustSubviews() {
  const std::vector<View*> views = subviews();
  if (views.empty()) return;
  const double thickness = dividerThickness();
  // Dividers take their space first: bounds 118 wide with three subviews and thickness 9 leave 118
  // - 18 = 100 to share. The clamp keeps the total at zero when the dividers alone do not fit.
  const double total = std::max(0.0, axisSize(bounds()) - thickness * double(views.size() - 1));
  double sum = 0;
  int shown = 0;
  for (View* v : views) {
    if (isSubviewCollapsed(v)) continue;
    sum += std::max(0.0, axisSize(v->frame()));
    ++shown;
  }
  double pos = 0;
  double given = 0;
  int placed = 0;
  for (View* v : views) {
    double size = 0;
    if (!isSubviewCollapsed(v)) {
      ++placed;
      if (placed == shown) {
        size = total - given;  // the last one takes the rounding remainder
      } else {
        // Shares are rounded down to whole points: three equal subviews in 100 get 33, 33 and, for
        // the last shown one, 34. If all the sizes are zero there is no proportion to keep, so the
        // shown subviews share equally.
        const double share = sum > 0 ? std::max(0.0, axisSize(v->frame())) / sum : 1.0 / shown;
        size = std::floor(share * total);
      }
      given += size;
    }
    v->setFrame(subviewFrame(pos, std::max(0.0, size)));
    // The thickness is added after a collapsed subview too, so its divider keeps its place.
    pos += size + thickness;
  }
  invalidateCursorRects();
  update();
}

void SplitView::setPositionOfDividerAtIndex(double position, qint64 index) {
  const std::vector<View*> views = subviews();
  if (index < 0 || index + 1 >= qint64(views.size())) return;
  View* a = views[size_t(index)];
  View* b = views[size_t(index + 1)];
  const double thickness = dividerThickness();
  const double lo = axisOrigin(a->frame());
  const double far = axisOrigin(b->frame()) + axisSize(b->frame());
  // The divider stays between the start of the first neighbour and the end of the second, so other
  // subviews are not touched. With neighbours at 0 to 100 and 109 to 200 and thickness 9, a
  // position of 250 becomes 191 and the second neighbour shrinks to 0. The inner max keeps the
  // upper bound from falling below lo, which std::clamp requires.
  const double pos = std::clamp(position, lo, std::max(lo, far - thickness));
  postWillResize();
  a->setFrame(subviewFrame(lo - axisOrigin(bounds()), pos - lo));
  b->setFrame(subviewFrame(pos + thickness - axisOrigin(bounds()), far - pos - thickness));
  invalidateCursorRects();
  update();
  postDidResize();
}

// Being in collapsed_ is not enough: the view must also still be a child here and hidden. A view
// that was shown directly or moved elsewhere therefore stops counting as collapsed, even if its
// entry remains.
bool SplitView::isSubviewCollapsed(const View* subview) const {
  return subview != nullptr && collapsed_.count(subview) != 0 && subview->superview() == this && subview->isHidden();
}

void SplitView::setSubviewCollapsed(View* subview, bool collapsed) {
  const std::vector<View*> views = subviews();
  const auto it = std::find(views.begin(), views.end(), subview);
  if (it == views.end()) return;
  const qint64 i = it - views.begin();
  if (!collapsed) {
    collapsed_.erase(subview);
    subview->setHidden(false);
    postWillResize();
    adjustSubviews();
    postDidResize();
    return;
  }
  // A lone subview has no neighbour to take its space, so it is not collapsed.
  if (views.size() < 2) return;
  collapsed_.insert(subview);
  subview->setHidden(true);
  // The space goes to the neighbour across the nearer divider.
  if (i + 1 < qint64(views.size())) {
    // Moving the divider to the subview's own start gives it size 0 and lets the next one grow
    // back over it. The last subview has no divider after it, so the one before it is pushed to
    // the far end instead.
    setPositionOfDividerAtIndex(axisOrigin(subview->frame()), i);
  } else {
    setPositionOfDividerAtIndex(axisOrigin(subview->frame()) + axisSize(subview->frame()), i - 1);
  }
}

Rect SplitView::dividerRect(qint64 index) const {
  const std::vector<View*> views = subviews();
  if (index < 0 || index + 1 >= qint64(views.size())) return Rect();
  const Rect f = views[size_t(index)]->frame();
  // The divider begins where the subview before it ends: a first subview 100 wide puts a thick
  // divider at 100 to 109.
  const double at = axisOrigin(f) + axisSize(f) - axisOrigin(bounds());
  const Rect b = bounds();
  if (vertical_) return Rect(b.origin.x + at, b.origin.y, dividerThickness(), b.size.height);
  return Rect(b.origin.x, b.origin.y + at, b.size.width, dividerThickness());
}

qint64 SplitView::dividerIndexAtPoint(const Point& p) const {
  const qint64 dividers = qint64(subviews().size()) - 1;
  for (qint64 i = 0; i < dividers; ++i) {
    if (dividerHidden(i)) {
      continue;
    }
    Rect r = dividerRect(i);
    // A thin divider is hard to hit: it takes two points on each side.
    if (dividerThickness() < 5) r = vertical_ ? insetRect(r, -2, 0) : insetRect(r, 0, -2);
    // The first match wins, so where effective areas overlap the lower index is returned. The
    // delegate's extra rectangle is tried after the divider's own.
    if (pointInRect(p, r)) return i;
    if (delegate_ != nullptr) {
      if (auto extra = delegate_->splitViewAdditionalEffectiveRectOfDividerAtIndex(const_cast<SplitView*>(this), i)) {
        if (pointInRect(p, *extra)) return i;
      }
    }
  }
  return -1;
}

void SplitView::drawDividerInRect(const Rect& rect) {
  GraphicsContext* context = GraphicsContext::current();
  if (context == nullptr) return;
  QPainter& p = context->painter();
  const QRectF r(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
  p.fillRect(r, dividerColor());
  if (divider_style_ == kSplitViewDividerStyleThick) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 150, 150));
    p.drawEllipse(r.center(), 2.5, 2.5);
    p.restore();
  } else if (divider_style_ == kSplitViewDividerStylePaneSplitter) {
    p.save();
    p.setPen(QPen(QColor(170, 170, 170), 1));
    if (vertical_) {
      // A one-point pen is centred on its path, so the half-point offset keeps each edge line
      // inside the divider's rectangle.
      p.drawLine(QPointF(r.left() + 0.5, r.top()), QPointF(r.left() + 0.5, r.bottom()));
      p.drawLine(QPointF(r.right() - 0.5, r.top()), QPointF(r.right() - 0.5, r.bottom()));
    } else {
      p.drawLine(QPointF(r.left(), r.top() + 0.5), QPointF(r.right(), r.top() + 0.5));
      p.drawLine(QPointF(r.left(), r.bottom() - 0.5), QPointF(r.right(), r.bottom() - 0.5));
    }
    p.restore();
  }
}

void SplitView::drawRect(const Rect&) {
  const qint64 dividers = qint64(subviews().size()) - 1;
  for (qint64 i = 0; i < dividers; ++i) {
    if (dividerHidden(i)) continue;
    drawDividerInRect(dividerRect(i));
  }
}

bool SplitView::dividerHidden(qint64 index) const {
  // AppKit asks only about a divider beside a collapsed (or shut) subview.
  const std::vector<View*> views = subviews();
  if (delegate_ == nullptr || index < 0 || index + 1 >= qint64(views.size())) return false;
  // A subview dragged down to no size counts like a collapsed one, though it is not in collapsed_.
  auto shut = [&](const View* v) { return isSubviewCollapsed(v) || axisSize(v->frame()) <= 0; };
  if (!shut(views[size_t(index)]) && !shut(views[size_t(index + 1)])) return false;
  return delegate_->splitViewShouldHideDividerAtIndex(const_cast<SplitView*>(this), index).value_or(false);
}

// A true result implies that delegate_ is set; mouseDown relies on this when it calls the delegate
// without a check.
bool SplitView::canCollapse(View* subview) {
  return delegate_ != nullptr && delegate_->splitViewCanCollapseSubview(this, subview).value_or(false);
}

void SplitView::mouseDown(const Event* e) {
  if (e == nullptr) return;
  const Point p = convertPointFromView(e->locationInWindow, nullptr);
  const qint64 d = dividerIndexAtPoint(p);
  if (d < 0) {
    View::mouseDown(e);
    return;
  }
  const std::vector<View*> views = subviews();
  if (e->clickCount == 2) {
    // The subview before the divider is offered first and at most one collapses. A double click
    // does not start a drag, even when neither collapses.
    for (View* v : {views[size_t(d)], views[size_t(d + 1)]}) {
      if (!canCollapse(v)) continue;
      if (delegate_->splitViewShouldCollapseSubviewForDoubleClickOnDividerAtIndex(this, v, d).value_or(false)) {
        setSubviewCollapsed(v, true);
        return;
      }
    }
    return;
  }
  tracking_ = d;
  // Remembers where inside the divider the press landed, so it does not jump to the pointer: a
  // press at 104 on a divider at 100 stores 4, and a drag to 150 then proposes 146.
  grab_offset_ = (vertical_ ? p.x : p.y) - axisOrigin(dividerRect(d));
}

void SplitView::mouseDragged(const Event* e) {
  const std::vector<View*> views = subviews();
  if (e == nullptr || tracking_ < 0 || tracking_ + 1 >= qint64(views.size())) return;
  const qint64 d = tracking_;
  const Point p = convertPointFromView(e->locationInWindow, nullptr);
  View* a = views[size_t(d)];
  View* b = views[size_t(d + 1)];
  const double thickness = dividerThickness();
  const double base = axisOrigin(bounds());
  const double lo = axisOrigin(a->frame()) - base;
  const double hi = axisOrigin(b->frame()) + axisSize(b->frame()) - thickness - base;
  double min = lo;
  double max = hi;
  if (delegate_ != nullptr) {
    min = delegate_->splitViewConstrainMinCoordinate(this, lo, d).value_or(lo);
    max = delegate_->splitViewConstrainMaxCoordinate(this, hi, d).value_or(hi);
  }
  double target = (vertical_ ? p.x : p.y) - base - grab_offset_;
  bool collapse_a = false;
  bool collapse_b = false;
  if (target < min) {
    // With lo 0 and a delegate minimum of 100, a target of 40 is under the halfway mark of 50 and
    // collapses the subview, while 70 is held at 100. The far side mirrors this between max and
    // hi.
    collapse_a = canCollapse(a) && target < lo + (min - lo) / 2;
    target = collapse_a ? lo : min;
  } else if (target > max) {
    collapse_b = canCollapse(b) && target > max + (hi - max) / 2;
    target = collapse_b ? hi : max;
  }
  // The delegate adjusts the target after the collapse decision, so its answer moves the divider
  // but does not change which side collapses.
  if (delegate_ != nullptr) target = delegate_->splitViewConstrainSplitPosition(this, target, d).value_or(target);
  // The flags are worked out afresh on each drag event, so pulling back past the halfway mark
  // shows the subview again within the same drag. The state is set directly because
  // setSubviewCollapsed would resize and notify by itself, and the call below already does both
  // once.
  for (auto [view, shut] : {std::pair{a, collapse_a}, std::pair{b, collapse_b}}) {
    if (shut && !isSubviewCollapsed(view)) {
      collapsed_.insert(view);
      view->setHidden(true);
    } else if (!shut && isSubviewCollapsed(view)) {
      collapsed_.erase(view);
      view->setHidden(false);
    }
  }
  setPositionOfDividerAtIndex(target + base, d);
}

void SplitView::mouseUp(const Event* e) {
  if (tracking_ < 0) {
    View::mouseUp(e);
    return;
  }
  tracking_ = -1;
}

void SplitView::resizeSubviewsWithOldSize(const Size& old_size) {
  postWillResize();
  // The delegate's true means it has placed the subviews itself; laying them out again would
  // overwrite its frames. The two notifications enclose either path.
  if (delegate_ == nullptr || !delegate_->splitViewResizeSubviewsWithOldSize(this, old_size)) adjustSubviews();
  postDidResize();
}

void SplitView::postWillResize() {
  const Notification n{QString::fromLatin1(kSplitViewWillResizeSubviewsNotification), QVariant::fromValue<QObject*>(this), {}};
  // The delegate hears of the resize before the notification centre's observers do.
  if (delegate_ != nullptr) delegate_->splitViewWillResizeSubviews(n);
  NotificationCenter::defaultCenter().post(n);
}

void SplitView::postDidResize() {
  const Notification n{QString::fromLatin1(kSplitViewDidResizeSubviewsNotification), QVariant::fromValue<QObject*>(this), {}};
  if (delegate_ != nullptr) delegate_->splitViewDidResizeSubviews(n);
  NotificationCenter::defaultCenter().post(n);
}

void SplitView::resetCursorRects() {
  const qint64 dividers = qint64(subviews().size()) - 1;
  const QCursor cursor(vertical_ ? Qt::SplitHCursor : Qt::SplitVCursor);
  for (qint64 i = 0; i < dividers; ++i) {
    if (dividerHidden(i)) continue;
    Rect r = dividerRect(i);
    // The same widening as in dividerIndexAtPoint, so the cursor changes where a press on a thin
    // divider would take hold. The two must be changed together.
    if (dividerThickness() < 5) r = vertical_ ? insetRect(r, -2, 0) : insetRect(r, 0, -2);
    addCursorRect(r, cursor);
  }
}

}  // namespace platform
