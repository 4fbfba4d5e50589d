// platform::PopoverController and Popover: a bubble window with an arrow pointing at a
// rectangle of a view. One window class serves both: a frameless tool window (PopoverWindow)
// whose frame view draws the arrow, border and fill with one painter path and whose shape is the
// same path as a mask (no compositing manager needed). The content view controller's view sits
// inside the bubble.
//
// Arrow directions: 1 arrow on the left edge (opens to the right of the anchor), 2 on the right
// (opens to the left), 3 on top (opens below), 4 at the bottom (opens above); a side that does
// not fit on the anchor's screen flips to the opposite one. With anchoring the popover follows
// the anchor's window when it moves or resizes. Opening and closing fade the window's alpha on
// the platform clock when animated. It closes on Escape, on losing key status and when the
// application becomes inactive, each when asked; the delegate hears should-close (only for
// those), will-show, will-close and did-close (after the fade). Main thread only; the
// controller owns its window and its content view controller.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <memory>
#include <optional>

#include "app/platform/appkit/view.h"
#include "app/platform/appkit/view_controller.h"
#include "app/platform/appkit/window.h"
#include "app/platform/drawing/color.h"
#include "app/platform/foundation/run_loop.h"

namespace platform {

class PopoverController;

enum PopoverArrowDirection : quint64 {
  kPopoverArrowLeft = 1,
  kPopoverArrowRight = 2,
  kPopoverArrowTop = 3,
  kPopoverArrowBottom = 4,
};

// Every message is optional.
class PopoverControllerDelegate {
 public:
  virtual ~PopoverControllerDelegate() = default;
  virtual std::optional<bool> popoverShouldClose(PopoverController*) { return std::nullopt; }
  virtual void popoverWillShow(PopoverController*) {}
  virtual void popoverWillClose(PopoverController*) {}
  virtual void popoverDidClose(PopoverController*) {}
};

// The bubble's frame: arrow, border and fill.
class PopoverFrameView : public View {
  Q_OBJECT
 public:
  void drawRect(const Rect& dirty) override;
  // The bubble's outline for the present size, arrow side and arrow offset (Qt's top-down space).
  QPainterPath outline() const;
  PopoverController* controller() const { return controller_; }

 private:
  friend class PopoverController;
  PopoverController* controller_ = nullptr;
};

class PopoverWindow : public Panel {
  Q_OBJECT
 public:
  bool canBecomeKeyWindow() const override { return true; }
  void keyDown(const Event* e) override;
  PopoverController* controller() const { return controller_; }

 private:
  friend class PopoverController;
  PopoverController* controller_ = nullptr;
};

class PopoverController : public QObject {
  Q_OBJECT
 public:
  PopoverController();
  ~PopoverController() override;

  // Takes ownership of the view controller (its view is shown in the bubble).
  void setContentViewController(std::unique_ptr<ViewController> controller);
  ViewController* contentViewController() const { return content_.get(); }
  // The content size; by default the content view's frame size.
  Size contentSize() const;
  void setContentSize(const Size& size) { content_size_ = size; }

  double borderWidth() const { return border_width_; }
  void setBorderWidth(double w) { border_width_ = w < 0 ? 0 : w; }
  Color borderColor() const { return border_color_; }
  void setBorderColor(const Color& c) { border_color_ = c; }
  Color fillColor() const { return fill_color_; }
  void setFillColor(const Color& c) { fill_color_ = c; }
  Size arrowSize() const { return arrow_size_; }  // width along the edge, height out of it
  void setArrowSize(const Size& s) { arrow_size_ = s; }
  bool animates() const { return animates_; }
  void setAnimates(bool on) { animates_ = on; }
  bool closesWhenEscapePressed() const { return closes_on_escape_; }
  void setClosesWhenEscapePressed(bool on) { closes_on_escape_ = on; }
  bool closesWhenPopoverResignsKey() const { return closes_on_resign_key_; }
  void setClosesWhenPopoverResignsKey(bool on) { closes_on_resign_key_ = on; }
  bool closesWhenApplicationBecomesInactive() const { return closes_on_inactive_; }
  void setClosesWhenApplicationBecomesInactive(bool on) { closes_on_inactive_ = on; }
  // Closes on a press outside the bubble (the plain popover's transient behaviour).
  bool closesOnClickOutside() const { return closes_on_click_outside_; }
  void setClosesOnClickOutside(bool on) { closes_on_click_outside_ = on; }

  PopoverControllerDelegate* delegate() const { return delegate_; }
  void setDelegate(PopoverControllerDelegate* delegate) { delegate_ = delegate; }  // not owned

  // Shows the bubble pointing at `rect` (in `view`'s bounds space) and makes it key.
  void presentPopoverFromRect(const Rect& rect, View* view, quint64 preferredArrowDirection, bool anchorsToPositionView);
  bool isPopoverVisible() const { return state_ == State::kShowing || state_ == State::kOpening; }
  // Closes it (fading when animated); nothing when it is not showing.
  void closePopover(const QVariant& sender = {});
  // A close the user asked for (Escape, key loss, deactivation, a click outside): asks the
  // delegate's should-close first.
  void requestClose();

  // The side the arrow is on after flipping, and the window (tests).
  quint64 arrowDirection() const { return arrow_direction_; }
  PopoverWindow* window() const { return window_.get(); }
  View* positionView() const { return position_view_; }
  // Where the arrow's tip lies, in Cocoa screen space.
  Point arrowTip() const { return arrow_tip_; }
  double arrowOffset() const { return arrow_offset_; }  // the tip's distance along its edge

 private:
  enum class State { kClosed, kOpening, kShowing, kClosing };
  bool eventFilter(QObject* watched, QEvent* event) override;
  void place();
  void beginClose();
  void finishClose();
  void startFade(double from, double to, std::function<void()> done);
  void observe();
  void unobserve();

  std::unique_ptr<ViewController> content_;
  std::optional<Size> content_size_;
  double border_width_ = 1;
  Color border_color_;
  Color fill_color_ = Color::whiteColor();
  Size arrow_size_{15, 12};
  bool animates_ = true;
  bool closes_on_escape_ = true;
  bool closes_on_resign_key_ = false;
  bool closes_on_inactive_ = false;
  bool closes_on_click_outside_ = false;
  PopoverControllerDelegate* delegate_ = nullptr;
  std::unique_ptr<PopoverWindow> window_;
  PopoverFrameView* frame_view_ = nullptr;
  QPointer<View> position_view_;
  Rect position_rect_;
  quint64 preferred_direction_ = kPopoverArrowTop;
  quint64 arrow_direction_ = kPopoverArrowTop;
  bool anchors_ = true;
  Point arrow_tip_;
  double arrow_offset_ = 0;
  State state_ = State::kClosed;
  std::shared_ptr<Timer> fade_;
  bool observing_ = false;
  bool filtering_ = false;
};

// NSPopover: a content size, a content view controller and a behaviour; transient (1) closes on
// a press outside the bubble. It uses the popover controller's window.
class Popover : public QObject {
  Q_OBJECT
 public:
  enum Behavior : qint64 { kApplicationDefined = 0, kTransient = 1, kSemitransient = 2 };
  Popover();
  ~Popover() override;
  Size contentSize() const { return content_size_; }
  void setContentSize(const Size& s) { content_size_ = s; }
  void setContentViewController(std::unique_ptr<ViewController> controller);
  ViewController* contentViewController() const { return controller_.contentViewController(); }
  qint64 behavior() const { return behavior_; }
  void setBehavior(qint64 b) { behavior_ = b; }
  bool animates() const { return controller_.animates(); }
  void setAnimates(bool on) { controller_.setAnimates(on); }
  void showRelativeToRect(const Rect& rect, View* view, quint64 preferredEdge);
  void performClose(const QVariant& sender = {}) { controller_.closePopover(sender); }
  void close() { controller_.closePopover(); }
  bool isShown() const { return controller_.isPopoverVisible(); }
  PopoverController& controller() { return controller_; }

 private:
  PopoverController controller_;
  Size content_size_;
  qint64 behavior_ = kApplicationDefined;
};

}  // namespace platform
