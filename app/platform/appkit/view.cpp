// View and its layer: geometry and autoresizing, the view tree, the conversions between views,
// the window and the screen, hit testing, visibility and opacity.
#include "app/platform/appkit/view.h"

#include <QtWidgets/QGraphicsOpacityEffect>

#include <algorithm>
#include <cmath>
#include <optional>

#include "app/platform/appkit/application.h"
#include "app/platform/appkit/window.h"
#include "app/platform/foundation/notification_center.h"

namespace platform {
namespace {

// Made at first use. Until hooks are installed the functions are empty, and the setters go
// straight to add_setFrame and add_setBounds.
GeometryHooks& hooks() {
  static GeometryHooks h;
  return h;
}

// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2. Shifting a view by whole
// pixels therefore never changes how its edges round.
int roundPixel(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// One axis of AppKit's rule: margins and size of a view along the axis.
void resizeAxis(double* origin, double* length, double old_super, double new_super, bool min_flex, bool size_flex,
                bool max_flex) {
  const double delta = new_super - old_super;
  if (delta == 0 || !(min_flex || size_flex || max_flex)) return;
  const double min_part = *origin;
  const double size_part = *length;
  const double max_part = old_super - (*origin + *length);
  double total = 0;
  int count = 0;
  if (min_flex) { total += min_part; ++count; }
  if (size_flex) { total += size_part; ++count; }
  if (max_flex) { total += max_part; ++count; }
  // With origin 20, length 50 and a superview going from 100 to 200, flexible margins of 20 and 30
  // share the 100: the origin gains 40 and becomes 60, and the far margin is left with 90. That
  // margin is never written, being whatever remains. The early return above guarantees that count
  // is at least 1.
  auto share = [&](double part) { return total > 0 ? delta * part / total : delta / count; };
  if (min_flex) *origin += share(min_part);
  if (size_flex) *length += share(size_part);
}

}  // namespace

Rect autoresizedFrame(const Rect& frame, unsigned mask, const Size& old_super, const Size& new_super) {
  Rect r = frame;
  resizeAxis(&r.origin.x, &r.size.width, old_super.width, new_super.width, mask & kViewMinXMargin,
             mask & kViewWidthSizable, mask & kViewMaxXMargin);
  resizeAxis(&r.origin.y, &r.size.height, old_super.height, new_super.height, mask & kViewMinYMargin,
             mask & kViewHeightSizable, mask & kViewMaxYMargin);
  return r;
}

void installGeometryHooks(GeometryHooks h) { hooks() = std::move(h); }

void Layer::setFrame(const Rect& r) {
  if (hooks().layerSetFrame) hooks().layerSetFrame(*this, r); else add_setFrame(r);
}
void Layer::setBounds(const Rect& r) {
  if (hooks().layerSetBounds) hooks().layerSetBounds(*this, r); else add_setBounds(r);
}
void Layer::setBackgroundColor(const QColor& c) { background_ = c; view_->update(); }
void Layer::setBorderColor(const QColor& c) { border_ = c; view_->update(); }
void Layer::setBorderWidth(double w) { border_width_ = w; view_->update(); }
void Layer::setCornerRadius(double r) { corner_radius_ = r; view_->update(); }

void Layer::setZPosition(double z) {
  z_position_ = z;
  View* super = view_->superview();
  if (super == nullptr) return;
  std::vector<View*> siblings = super->subviews();
  // Siblings without a layer count as z 0, and the stable sort keeps equal ones in their present
  // order.
  std::stable_sort(siblings.begin(), siblings.end(), [](View* a, View* b) {
    const double za = a->layer() != nullptr ? a->layer()->zPosition() : 0;
    const double zb = b->layer() != nullptr ? b->layer()->zPosition() : 0;
    return za < zb;
  });
  for (View* v : siblings) v->raise();  // the highest z ends on top
}

void Layer::setSublayerTransform(double scale_x, double scale_y) {
  sublayer_scale_x_ = scale_x;
  sublayer_scale_y_ = scale_y;
  for (View* v : view_->subviews()) v->updateQtGeometry();
}

View::View(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);  // moves reach tracking areas
  setFocusPolicy(Qt::ClickFocus);
}

View::~View() {
  if (Application* app = Application::existing()) app->viewGone(this);
}

void View::initWithFrame(const Rect& frame) {
  setFrame(frame);
  // A size change in setFrame already makes the bounds follow; this call also takes them through
  // the bounds hook and keeps their origin.
  setBounds(Rect(bounds_.origin, frame.size));
}

void View::setFrame(const Rect& frame) {
  if (hooks().viewSetFrame) hooks().viewSetFrame(*this, frame); else add_setFrame(frame);
}

void View::setBounds(const Rect& bounds) {
  if (hooks().viewSetBounds) hooks().viewSetBounds(*this, bounds); else add_setBounds(bounds);
}

void View::add_setFrame(const Rect& frame) {
  // The old values are read before they are overwritten below. The subviews are laid out in bounds
  // space, so the old bounds size, not the frame's, is what they need.
  const Size old_size = bounds_.size;
  const bool size_changed = frame.size != frame_.size;
  const bool changed = frame != frame_;
  frame_ = frame;
  cursor_rects_valid_ = false;
  if (size_changed) {
    bounds_.size = frame.size;  // the bounds follow the frame's size (no scaling)
    if (layer_) layer_->add_setBounds(Rect(Point{}, frame.size));
  }
  if (layer_) layer_->add_setFrame(frame);
  updateQtGeometry();
  // A mere move leaves the subviews alone: their Qt places depend on this view's bounds, which did
  // not change.
  if (size_changed) {
    resizeSubviewsWithOldSize(old_size);
    updateTrackingAreas();
  }
  // Posted last, so that observers see the new frame with the subviews already laid out.
  if (changed && posts_frame_changes_) {
    NotificationCenter::defaultCenter().postNotificationName(QString::fromLatin1(kViewFrameDidChangeNotification),
                                                             QVariant::fromValue<QObject*>(this));
  }
}

void View::add_setBounds(const Rect& bounds) {
  const Size old_size = bounds_.size;
  bounds_ = bounds;
  cursor_rects_valid_ = false;
  if (layer_) layer_->add_setBounds(bounds);
  // A new bounds origin moves the children in Qt while their frames stay: with origin (0, 50), a
  // child at y 50 stands at this view's edge. That is how scrolling works here.
  for (View* child : subviews()) child->updateQtGeometry();
  if (old_size != bounds.size) resizeSubviewsWithOldSize(old_size);
  update();
}

void View::resizeSubviewsWithOldSize(const Size& old_size) {
  for (View* child : subviews()) {
    if (autoresizes_subviews_) {
      child->resizeWithOldSuperviewSize(old_size);
    }
    // For example, when an unflipped parent grows from 100 to 150, a child at y 10 with height 20
    // keeps its frame, but its Qt top goes from 70 to 120.
    child->updateQtGeometry();  // unchanged frames keep their Cocoa place (bottom-anchored)
  }
}

void View::resizeWithOldSuperviewSize(const Size& old_size) {
  View* super = superview();
  if (super == nullptr || autoresizing_mask_ == 0) return;
  // The superview's bounds already hold the new size, which is why the old one is passed in. Going
  // through setFrame applies the hook and resizes this view's own subviews in turn.
  setFrame(autoresizedFrame(frame_, autoresizing_mask_, old_size, super->bounds().size));
}

// Derives the widget's place from the frame and the parent's height, direction, bounds origin and
// sublayer scale. Only a View parent has the last three; a Window or a plain widget counts as
// unflipped and unscaled. It must run again whenever one of these inputs changes.
void View::updateQtGeometry() {
  QWidget* parent = parentWidget();
  double parent_height = 0;
  bool parent_flipped = false;
  Point origin;
  double sx = 1, sy = 1;
  if (View* super = qobject_cast<View*>(parent)) {
    parent_height = super->bounds().size.height;
    parent_flipped = super->isFlipped();
    origin = super->bounds().origin;
    if (super->layer() != nullptr) {
      sx = super->layer()->sublayerScaleX();
      sy = super->layer()->sublayerScaleY();
    }
  } else if (Window* window = qobject_cast<Window*>(parent)) {
    parent_height = window->contentRect().size.height;
  } else if (parent != nullptr) {
    parent_height = parent->height();
  }
  const Rect drawn = presentation_frame_.value_or(frame_);
  const double x = drawn.origin.x - origin.x;
  const double y = drawn.origin.y - origin.y;
  // The sublayer transform scales about the parent's bottom-left (top-left when flipped).
  const double top = parent_flipped ? y * sy : parent_height - (y + drawn.size.height) * sy;
  // With an unflipped parent of height 100, a frame at y 30 with height 50 has its top at 20 and
  // its bottom at 70; at scale 0.5 they are 60 and 85.
  const int x0 = roundPixel(x * sx);
  const int y0 = roundPixel(top);
  // The far edge is rounded instead of the size, so neighbours stay in contact: widths of 10.5 at
  // x 0 and x 10.5 cover pixels 0 to 11 and 11 to 21.
  const int x1 = roundPixel((x + drawn.size.width) * sx);
  const int y1 = roundPixel(top + drawn.size.height * sy);
  if (parent == nullptr) {
    // Without a parent there is no height to measure y from, so only the size is applied and the
    // position stays as Qt has it.
    resize(std::max(0, x1 - x0), std::max(0, y1 - y0));
  } else {
    setGeometry(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
  }
}

View* View::superview() const { return qobject_cast<View*>(parentWidget()); }

// Direct children in Qt's stacking order, the backmost first, which hitTest relies on. The result
// is a copy, so callers may restack or reparent views while walking it.
std::vector<View*> View::subviews() const {
  std::vector<View*> views;
  for (QObject* child : children()) {
    if (auto* v = qobject_cast<View*>(child)) views.push_back(v);
  }
  return views;
}

void View::addSubview(View* view) {
  if (view == nullptr || view == this) return;
  // Read before setParent, because window() climbs the parents and could no longer find the old
  // window afterwards.
  Window* old_window = view->window();
  Window* new_window = window();
  if (View* old = view->superview()) {
    // Already a subview: nothing is restacked and no hook runs.
    if (old == this) return;
    old->willRemoveSubview(view);
  }
  view->viewWillMoveToSuperview(this);
  if (old_window != new_window) view->viewWillMoveToWindow(new_window);
  view->setParent(this);
  view->updateQtGeometry();
  // Qt hides a widget when its parent changes, so it is shown again unless the view's own flag,
  // which this isHidden reads, says otherwise.
  if (!view->isHidden()) view->show();
  view->viewDidMoveToSuperview();
  if (old_window != new_window) view->notifyWindowChange(old_window);
  didAddSubview(view);
}

// The parent was the owner, so after this the caller must delete the view or add it elsewhere.
void View::removeFromSuperview() {
  View* super = superview();
  if (super == nullptr) return;
  Window* old_window = window();
  super->willRemoveSubview(this);
  viewWillMoveToSuperview(nullptr);
  if (old_window != nullptr) viewWillMoveToWindow(nullptr);
  setParent(nullptr);  // Qt hides it; its own flag stays
  viewDidMoveToSuperview();
  if (old_window != nullptr) notifyWindowChange(old_window);
}

// Runs after the parent has changed, so window() already gives the new window, or nullptr. A view
// hears of it before its subviews do.
void View::notifyWindowChange(Window* old_window) {
  (void)old_window;
  last_window_ = window();
  viewDidMoveToWindow();
  updateTrackingAreas();
  for (View* child : subviews()) {
    child->notifyWindowChange(old_window);
  }
}

Window* View::window() const {
  // Climbs through plain widgets as well, so a view inside a page of widgets still finds its
  // window; superview() would stop at the page.
  for (const QWidget* w = this; w != nullptr; w = w->parentWidget()) {
    if (auto* window = qobject_cast<Window*>(const_cast<QWidget*>(w))) return window;
  }
  return nullptr;
}

// A view counts as its own descendant, and a null argument gives false.
bool View::isDescendantOf(const View* view) const {
  for (const View* v = this; v != nullptr; v = v->superview()) {
    if (v == view) return true;
  }
  return false;
}

// The superview's space (or the window's, for the content view) from this view's bounds space:
// the same direction adds, opposite directions mirror within the frame.
Point View::toSuperview(const Point& p) const {
  const View* super = superview();
  const bool super_flipped = super != nullptr && super->isFlipped();
  const double lx = p.x - bounds_.origin.x;
  const double ly = p.y - bounds_.origin.y;
  // For a flipped view at y 10 with height 50 in an unflipped superview, a point 5 below its top
  // maps to 10 + 50 - 5 = 55. fromSuperview undoes this: 10 + 50 - 55 = 5.
  const double y = isFlipped() == super_flipped ? frame_.origin.y + ly : frame_.origin.y + frame_.size.height - ly;
  return Point{frame_.origin.x + lx, y};
}

Point View::fromSuperview(const Point& p) const {
  const View* super = superview();
  const bool super_flipped = super != nullptr && super->isFlipped();
  const double lx = p.x - frame_.origin.x;
  const double ly = isFlipped() == super_flipped ? p.y - frame_.origin.y : frame_.origin.y + frame_.size.height - p.y;
  return Point{lx + bounds_.origin.x, ly + bounds_.origin.y};
}

namespace {

// The plain widget that holds a root view inside a window (a page of widgets in a window's
// content view), or nullptr when the root sits in the window itself or in no window.
const QWidget* hostOf(const View* root, const Window* window) {
  const QWidget* host = root->parentWidget();
  if (host == nullptr || window == nullptr || host == window) return nullptr;
  return host;
}

}  // namespace

Point View::toWindow(const Point& p) const {
  Point q = p;
  const View* root = this;
  for (const View* v = this; v != nullptr; v = v->superview()) {
    q = v->toSuperview(q);
    root = v;
  }
  // The host's own space (unflipped, of its height) to the window's, through Qt's placement.
  const Window* w = window();
  const QWidget* host = hostOf(root, w);
  if (host == nullptr) return q;
  // Both ends are turned over because Qt counts down from the top. In a host of height 100, y 30
  // is 70 down; if the host sits 20 below the top of a 400 high content, that is 90 down, so the
  // result is 310.
  const QPointF in_top = host->mapTo(w, QPointF(q.x, host->height() - q.y));
  return Point{in_top.x(), w->contentRect().size.height - in_top.y()};
}

Point View::fromWindow(const Point& p) const {
  // The conversion runs from the window inwards, so the chain is gathered going up and then walked
  // in reverse. It holds at least this view, so back() is valid.
  std::vector<const View*> chain;
  for (const View* v = this; v != nullptr; v = v->superview()) chain.push_back(v);
  Point q = p;
  const Window* w = window();
  if (const QWidget* host = hostOf(chain.back(), w)) {
    const QPointF in_host = host->mapFrom(w, QPointF(p.x, w->contentRect().size.height - p.y));
    q = Point{in_host.x(), host->height() - in_host.y()};
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) q = (*it)->fromSuperview(q);
  return q;
}

Point View::convertPointFromView(const Point& p, const View* from) const {
  if (from == nullptr) return fromWindow(p);
  // Two windows have only the screen in common, so the point goes through it. When either view is
  // in no window, the two root spaces are treated as one.
  if (from->window() != window() && from->window() != nullptr && window() != nullptr) {
    const Point screen = from->convertPointToScreen(p);
    return fromWindow(window()->convertPointFromScreen(screen));
  }
  return fromWindow(from->toWindow(p));
}

Point View::convertPointToView(const Point& p, const View* to) const {
  if (to == nullptr) return toWindow(p);
  return to->convertPointFromView(p, this);
}

Rect View::convertRectFromView(const Rect& r, const View* from) const {
  const Point a = convertPointFromView(r.origin, from);
  const Point b = convertPointFromView(Point{r.origin.x + r.size.width, r.origin.y + r.size.height}, from);
  // A flip between the views swaps the lower and the upper corner, hence the minimum and the
  // absolute difference: corners that land at y 55 and 45 give y 45 and height 10.
  return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

Rect View::convertRectToView(const Rect& r, const View* to) const {
  const Point a = convertPointToView(r.origin, to);
  const Point b = convertPointToView(Point{r.origin.x + r.size.width, r.origin.y + r.size.height}, to);
  return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

Point View::convertPointToScreen(const Point& p) const {
  const Point w = toWindow(p);
  if (Window* window = this->window()) return window->convertPointToScreen(w);
  return w;
}

Rect View::visibleRect() const {
  // What shows of the superview, brought into this view's space and cut by its bounds: one step
  // a view (each superview's bounds converted apart cost a walk of the whole chain each, and a
  // new row's buttons ask it as they enter the window). An empty cut stays empty down the chain.
  const View* super = superview();
  if (super == nullptr) return isEmptyRect(bounds_) ? Rect() : bounds_;
  const Rect above = super->visibleRect();
  const Point a = fromSuperview(above.origin);
  const Point b = fromSuperview(Point{above.origin.x + above.size.width, above.origin.y + above.size.height});
  const Rect visible = intersectionRect(bounds_, Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x),
                                                      std::fabs(b.y - a.y)));
  return isEmptyRect(visible) ? Rect() : visible;
}

View* View::hitTest(const Point& p) {
  if (isHidden()) return nullptr;
  // Tested before the children, so a part of a subview that sticks out of this frame is never hit.
  // The model frame counts, not the presentation frame.
  if (!pointInRect(p, frame_)) return nullptr;
  const Point local = fromSuperview(p);
  std::vector<View*> children = subviews();
  // From the last child to the first, so that the frontmost of overlapping views wins.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (View* hit = (*it)->hitTest(local)) return hit;
  }
  return this;
}

void View::setHidden(bool hidden) {
  const bool was = hidden_;
  hidden_ = hidden;
  // Showing a widget without a parent would open it as a window of its own, so only the flag is
  // kept and addSubview shows the view later.
  if (hidden || parentWidget() != nullptr) QWidget::setHidden(hidden);
  // Qt is told every time, but the hooks run only on a real change.
  if (was == hidden) return;
  if (hidden) viewDidHide(); else viewDidUnhide();
}

void View::setNeedsDisplayInRect(const Rect& r) {
  const double top = isFlipped() ? r.origin.y - bounds_.origin.y : height() - (r.origin.y - bounds_.origin.y) - r.size.height;
  // The extra pixel covers a far edge with a fraction: x 10.4 with width 5.4 ends at 15.8, and the
  // update runs from 10 to 16.
  update(QRect(roundPixel(r.origin.x - bounds_.origin.x), roundPixel(top), roundPixel(r.size.width) + 1,
               roundPixel(r.size.height) + 1));
}

void View::setWantsLayer(bool wants) {
  // Asking again keeps the present layer with its colours. Turning it off destroys the layer, so a
  // pointer taken from layer() must not be kept past that.
  if (wants && !layer_) {
    layer_ = std::make_unique<Layer>(this);
    layer_->add_setFrame(frame_);
    layer_->add_setBounds(Rect(Point{}, frame_.size));
  } else if (!wants) {
    layer_.reset();
  }
  update();
}

void View::setAlphaValue(double alpha) {
  alpha_ = std::clamp(alpha, 0.0, 1.0);
  applyOpacity();
}

void View::setPresentationAlpha(std::optional<double> alpha) {
  presentation_alpha_ = alpha ? std::optional<double>(std::clamp(*alpha, 0.0, 1.0)) : std::nullopt;
  applyOpacity();
}

void View::setPresentationFrame(std::optional<Rect> frame) {
  // The model frame and bounds stay as they are, so the subviews are not resized while the view is
  // drawn elsewhere.
  presentation_frame_ = frame;
  updateQtGeometry();
}

void View::applyOpacity() {
  // A presentation alpha of 0.4 over a model alpha of 1 creates the effect; clearing it brings 1
  // back and removes the effect.
  const double drawn = presentation_alpha_.value_or(alpha_);
  if (drawn < 1) {
    if (opacity_ == nullptr) {
      opacity_ = new QGraphicsOpacityEffect(this);
      setGraphicsEffect(opacity_);
    }
    opacity_->setOpacity(drawn);
  } else if (opacity_ != nullptr) {
    setGraphicsEffect(nullptr);  // deletes the effect
    // Cleared with the effect, since the pointer would dangle; a null value also lets drawnNow
    // allow drawing by the superview again.
    opacity_ = nullptr;
  }
}

}  // namespace platform
