// platform::SplitView: NSSplitView. Its subviews lie along the axis (side by side when
// isVertical, stacked otherwise) with a divider between neighbours; adjustSubviews shares the
// axis among them in proportion to their present sizes. A press on a divider tracks the drag:
// the proposed limits go through the delegate's constrain calls, a drag past half of a
// collapsible neighbour's limit collapses it, and a double click asks the delegate whether to
// collapse; the delegate may hide a divider beside a collapsed subview. Every resize is announced with splitViewWillResizeSubviews / DidResizeSubviews. The
// resize cursor shows over dividers. Main thread.
#pragma once

#include <QtGui/QColor>

#include <optional>
#include <set>

#include "app/platform/appkit/view.h"
#include "app/platform/foundation/notification_center.h"

namespace platform {

class SplitView;

// NSSplitViewDividerStyle.
enum SplitViewDividerStyle : int { kSplitViewDividerStyleThick = 1, kSplitViewDividerStyleThin = 2,
                                   kSplitViewDividerStylePaneSplitter = 3 };

inline constexpr char kSplitViewWillResizeSubviewsNotification[] = "NSSplitViewWillResizeSubviewsNotification";
inline constexpr char kSplitViewDidResizeSubviewsNotification[] = "NSSplitViewDidResizeSubviewsNotification";

// NSSplitViewDelegate. Every message is optional: nullopt (or false for the messages without a
// result) says "not implemented", and the split view then does what AppKit does without it.
class SplitViewDelegate {
 public:
  virtual ~SplitViewDelegate() = default;
  virtual std::optional<bool> splitViewCanCollapseSubview(SplitView*, View*) { return std::nullopt; }
  virtual std::optional<bool> splitViewShouldCollapseSubviewForDoubleClickOnDividerAtIndex(SplitView*, View*, qint64) {
    return std::nullopt;
  }
  virtual std::optional<double> splitViewConstrainMinCoordinate(SplitView*, double, qint64) { return std::nullopt; }
  virtual std::optional<double> splitViewConstrainMaxCoordinate(SplitView*, double, qint64) { return std::nullopt; }
  virtual std::optional<double> splitViewConstrainSplitPosition(SplitView*, double, qint64) { return std::nullopt; }
  // True when implemented (it then placed the subviews itself).
  virtual bool splitViewResizeSubviewsWithOldSize(SplitView*, const Size&) { return false; }
  virtual std::optional<bool> splitViewShouldHideDividerAtIndex(SplitView*, qint64) { return std::nullopt; }
  virtual std::optional<Rect> splitViewAdditionalEffectiveRectOfDividerAtIndex(SplitView*, qint64) {
    return std::nullopt;
  }
  // True when implemented. The notification's object is the split view.
  virtual bool splitViewWillResizeSubviews(const Notification&) { return false; }
  virtual bool splitViewDidResizeSubviews(const Notification&) { return false; }
};

class SplitView : public View {
  Q_OBJECT
 public:
  SplitView();
  bool isFlipped() const override { return true; }  // as NSSplitView: the first subview on top

  bool isVertical() const { return vertical_; }
  void setVertical(bool vertical);
  int dividerStyle() const { return divider_style_; }
  virtual void setDividerStyle(int style);
  // Thick 9, thin 1, pane splitter 10.
  virtual double dividerThickness() const;
  virtual QColor dividerColor() const;
  SplitViewDelegate* delegate() const { return delegate_; }
  void setDelegate(SplitViewDelegate* delegate) { delegate_ = delegate; }  // not owned

  // Shares the axis among the subviews in proportion to their sizes (collapsed ones get 0), each
  // filling the cross size, with a divider between neighbours.
  virtual void adjustSubviews();
  // Moves divider `index` to `position` along the axis, resizing its two neighbours.
  void setPositionOfDividerAtIndex(double position, qint64 index);
  bool isSubviewCollapsed(const View* subview) const;
  // Collapses a subview (hidden, no size) or shows it again; then adjustSubviews.
  void setSubviewCollapsed(View* subview, bool collapsed);

  // The divider's rectangle in bounds space; the zero rectangle for no such divider.
  Rect dividerRect(qint64 index) const;
  // The divider under a point of bounds space (its effective rectangles included), -1 for none.
  qint64 dividerIndexAtPoint(const Point& p) const;
  virtual void drawDividerInRect(const Rect& rect);

  void drawRect(const Rect& dirty) override;
  void mouseDown(const Event* e) override;
  void mouseDragged(const Event* e) override;
  void mouseUp(const Event* e) override;
  void resizeSubviewsWithOldSize(const Size& old_size) override;
  // The resize cursor over every divider that shows.
  void resetCursorRects() override;

  // Axis helpers: the size and origin of a frame along the axis.
  double axisSize(const Rect& r) const { return vertical_ ? r.size.width : r.size.height; }
  double axisOrigin(const Rect& r) const { return vertical_ ? r.origin.x : r.origin.y; }

 protected:
  void postWillResize();
  void postDidResize();

 private:
  Rect subviewFrame(double origin, double size) const;
  bool canCollapse(View* subview);
  bool dividerHidden(qint64 index) const;

  bool vertical_ = false;
  int divider_style_ = kSplitViewDividerStyleThick;
  SplitViewDelegate* delegate_ = nullptr;
  std::set<const View*> collapsed_;
  qint64 tracking_ = -1;
  double grab_offset_ = 0;
};

}  // namespace platform
