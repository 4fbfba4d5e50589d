/*
 * Shows a content view in a borderless bubble window whose arrow points at a rectangle in another
 * window's view. presentPopoverFromRect builds the window once, positions it through place, starts
 * observing and fades it in. From then on, notifications and the event filter lead either to
 * place, which follows the anchor, or to requestClose, which lets the delegate refuse. Closing
 * runs through beginClose, an optional fade and finishClose, with state_ recording the stage.
 * Popover is a thin front that turns an edge and a behaviour into the controller's settings.
 */
#include "app/platform/appkit/popover.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainterPath>
#include <QtGui/QRegion>
#include <QtGui/QWindow>

#include <algorithm>
#include <cmath>

#include "app/platform/appkit/application.h"
#include "app/platform/appkit/screen.h"
#include "app/platform/drawing/graphics_context.h"
#include "app/platform/foundation/clock.h"
#include "app/platform/foundation/notification_center.h"

namespace platform {

namespace {
constexpr double kCornerRadius = 6;
constexpr double kOpenSeconds = 0.15;
constexpr double kCloseSeconds = 0.1;

QVariant objectOf(QObject* o) { return QVariant::fromValue<QObject*>(o); }

quint64 opposite(quint64 direction) {
  switch (direction) {
    case kPopoverArrowLeft: return kPopoverArrowRight;
    case kPopoverArrowRight: return kPopoverArrowLeft;
    case kPopoverArrowTop: return kPopoverArrowBottom;
    default: return kPopoverArrowTop;
  }
}

// True when the arrow is on the left or right side, where its depth adds to the window's width
// instead of its height.
bool horizontal(quint64 direction) { return direction == kPopoverArrowLeft || direction == kPopoverArrowRight; }
}  // namespace

void PopoverWindow::keyDown(const Event* e) {
  if (e != nullptr && e->keyCode == kVK_Escape && controller_ != nullptr && controller_->closesWhenEscapePressed()) {
    // The key is used up here even if the delegate then refuses to close.
    controller_->requestClose();
    return;
  }
  Panel::keyDown(e);
}

// Builds the bubble and its arrow as one path with y pointing up. drawRect fills and strokes it
// and place makes the window's mask from it, so the painted shape and the mask follow the same
// geometry.
QPainterPath PopoverFrameView::outline() const {
  QPainterPath path;
  if (controller_ == nullptr) return path;
  const Size size = bounds().size;
  const quint64 dir = controller_->arrowDirection();
  const double depth = controller_->arrowSize().height;
  const double half = controller_->arrowSize().width / 2;
  // A stroke is centred on its path, so the path runs half a border width inside the bounds: with
  // a border of 1 it lies 0.5 in and the stroke just reaches the window's edge.
  const double inset = controller_->borderWidth() / 2;
  // The bubble in Cocoa space (origin bottom left), the arrow outside it on its side.
  Rect bubble(0, 0, size.width, size.height);
  if (dir == kPopoverArrowLeft) bubble = Rect(depth, 0, size.width - depth, size.height);
  if (dir == kPopoverArrowRight) bubble = Rect(0, 0, size.width - depth, size.height);
  if (dir == kPopoverArrowTop) bubble = Rect(0, 0, size.width, size.height - depth);
  if (dir == kPopoverArrowBottom) bubble = Rect(0, depth, size.width, size.height - depth);
  bubble = insetRect(bubble, inset, inset);
  path.addRoundedRect(QRectF(bubble.origin.x, bubble.origin.y, bubble.size.width, bubble.size.height), kCornerRadius,
                      kCornerRadius);
  // Measured from the bottom for a left or right arrow, and from the left for a top or bottom one.
  const double t = controller_->arrowOffset();
  QPolygonF arrow;
  switch (dir) {
    case kPopoverArrowLeft:
      // The base lies 1 inside the bubble so that the two shapes overlap and unite without a seam.
      // With an arrow depth of 10 and a border of 1, the tip is at x 0.5, the bubble starts at
      // 10.5 and the base is at 11.5.
      arrow << QPointF(inset, t) << QPointF(minX(bubble) + 1, t - half) << QPointF(minX(bubble) + 1, t + half);
      break;
    case kPopoverArrowRight:
      arrow << QPointF(size.width - inset, t) << QPointF(maxX(bubble) - 1, t + half) << QPointF(maxX(bubble) - 1, t - half);
      break;
    case kPopoverArrowTop:
      arrow << QPointF(t, size.height - inset) << QPointF(t - half, maxY(bubble) - 1) << QPointF(t + half, maxY(bubble) - 1);
      break;
    default:
      arrow << QPointF(t, inset) << QPointF(t + half, minY(bubble) + 1) << QPointF(t - half, minY(bubble) + 1);
      break;
  }
  arrow << arrow.first();
  QPainterPath tip;
  tip.addPolygon(arrow);
  return path.united(tip).simplified();
}

void PopoverFrameView::drawRect(const Rect&) {
  GraphicsContext* context = GraphicsContext::current();
  if (context == nullptr || controller_ == nullptr) return;
  QPainter& painter = context->painter();
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QPainterPath path = outline();
  painter.fillPath(path, controller_->fillColor().toQColor());
  if (controller_->borderWidth() > 0 && !controller_->borderColor().isNull()) {
    painter.strokePath(path, QPen(controller_->borderColor().toQColor(), controller_->borderWidth()));
  }
}

PopoverController::PopoverController() = default;

PopoverController::~PopoverController() {
  unobserve();
  // The run loop was handed this timer as well, so it is invalidated, not merely released.
  if (fade_) fade_->invalidate();
  if (filtering_) qApp->removeEventFilter(this);
  // The content view belongs to its controller, not to the window.
  if (content_ && content_->view() != nullptr) content_->view()->setParent(nullptr);
}

void PopoverController::setContentViewController(std::unique_ptr<ViewController> controller) {
  // The old view leaves the window before the assignment below destroys its controller. The new
  // controller's view is not inserted here; the next presentPopoverFromRect does that.
  if (content_ && content_->view() != nullptr && window_) content_->view()->setParent(nullptr);
  content_ = std::move(controller);
}

// A size set explicitly wins over the view's own. Without one, place gives the view back the size
// read here, so placing it again does not change it.
Size PopoverController::contentSize() const {
  if (content_size_) return *content_size_;
  if (content_ && content_->view() != nullptr) return content_->view()->frame().size;
  return Size{};
}

void PopoverController::presentPopoverFromRect(const Rect& rect, View* view, quint64 preferredArrowDirection,
                                               bool anchorsToPositionView) {
  // A popover that is still fading out may be presented again: with animation on, startFade drops
  // the closing fade, and the finishClose it would have run does not happen.
  if (view == nullptr || view->window() == nullptr || state_ == State::kOpening || state_ == State::kShowing) return;
  position_view_ = view;
  position_rect_ = rect;
  preferred_direction_ = preferredArrowDirection >= 1 && preferredArrowDirection <= 4 ? preferredArrowDirection
                                                                                       : kPopoverArrowTop;
  anchors_ = anchorsToPositionView;
  if (!window_) {
    window_ = std::make_unique<PopoverWindow>();
    window_->controller_ = this;
    window_->setClassName(QStringLiteral("PopoverWindow"));
    // The 10 by 10 size is provisional; place sets the real frame before the window is ordered
    // front.
    window_->initWithContentRect(Rect(0, 0, 10, 10), kWindowStyleMaskBorderless);
    window_->setAttribute(Qt::WA_TranslucentBackground, true);
    frame_view_ = make<PopoverFrameView>(Rect(0, 0, 10, 10));
    frame_view_->controller_ = this;
    window_->setContentView(frame_view_);
  }
  if (content_ && content_->view() != nullptr && content_->view()->superview() != frame_view_) {
    frame_view_->addSubview(content_->view());
  }
  if (delegate_ != nullptr) delegate_->popoverWillShow(this);
  state_ = State::kOpening;
  place();
  // Kept above the window it points into, also when the window manager raises that window for
  // the click that opened the popover.
  if (QWindow* host = position_view_->window()->windowHandle()) {
    // Asking for winId makes Qt create the native window, without which windowHandle could still
    // be null on the first showing.
    window_->winId();
    if (window_->windowHandle() != nullptr) window_->windowHandle()->setTransientParent(host);
  }
  // Set before the window is ordered front, so that it does not flash at full opacity ahead of the
  // first fade step.
  window_->setWindowOpacity(animates_ ? 0.0 : 1.0);
  window_->makeKeyAndOrderFront();
  observe();
  if (animates_) {
    startFade(0, 1, [this] { state_ = State::kShowing; });
  } else {
    state_ = State::kShowing;
  }
}

// Works in screen coordinates with y pointing up: picks a side of the anchor, slides the frame
// along that side to stay on the screen, then aims the arrow. It runs at each presentation and,
// for an anchored popover, whenever the host window moves or resizes.
void PopoverController::place() {
  if (!window_ || !position_view_ || position_view_->window() == nullptr) return;
  Window* host = position_view_->window();
  const Rect anchor = host->convertRectToScreen(position_view_->convertRectToView(position_rect_, nullptr));
  const Size c = contentSize();
  const double depth = arrow_size_.height;
  auto frame_for = [&](quint64 dir) {
    const Size s = horizontal(dir) ? Size{c.width + depth, c.height} : Size{c.width, c.height + depth};
    switch (dir) {
      // The direction names the side of the bubble that carries the arrow, so a left arrow puts
      // the window to the right of the anchor. For an anchor ending at x 140 and centred on y 300,
      // content of 200 by 100 and a depth of 10 give a 210 by 100 frame at (140, 250).
      case kPopoverArrowLeft: return Rect(maxX(anchor), midY(anchor) - s.height / 2, s.width, s.height);
      case kPopoverArrowRight: return Rect(minX(anchor) - s.width, midY(anchor) - s.height / 2, s.width, s.height);
      case kPopoverArrowTop: return Rect(midX(anchor) - s.width / 2, minY(anchor) - s.height, s.width, s.height);
      default: return Rect(midX(anchor) - s.width / 2, maxY(anchor), s.width, s.height);
    }
  };
  std::optional<Rect> screen_frame;
  if (std::optional<Screen> screen = host->screen()) screen_frame = screen->visibleFrame();
  // Checks just the axis along which the popover extends away from its anchor; the slide below
  // deals with the other. With no screen known, everything fits.
  auto fits = [&](const Rect& r, quint64 dir) {
    if (!screen_frame) return true;
    const Rect& s = *screen_frame;
    return horizontal(dir) ? minX(r) >= minX(s) && maxX(r) <= maxX(s) : minY(r) >= minY(s) && maxY(r) <= maxY(s);
  };
  quint64 dir = preferred_direction_;
  Rect frame = frame_for(dir);
  // The opposite side is taken only if the popover fits there; when neither side has room, the
  // preferred one stays.
  if (!fits(frame, dir) && fits(frame_for(opposite(dir)), opposite(dir))) {
    dir = opposite(dir);
    frame = frame_for(dir);
  }
  // Slide along the anchor's side to stay on the screen.
  if (screen_frame) {
    const Rect& s = *screen_frame;
    if (horizontal(dir)) {
      // The inner max keeps the upper bound from dropping below the lower one, which std::clamp
      // does not allow. A popover taller than the screen is thus held at the screen's bottom edge.
      frame.origin.y = std::clamp(frame.origin.y, minY(s), std::max(minY(s), maxY(s) - frame.size.height));
    } else {
      frame.origin.x = std::clamp(frame.origin.x, minX(s), std::max(minX(s), maxX(s) - frame.size.width));
    }
  }
  arrow_direction_ = dir;
  const double half = arrow_size_.width / 2 + kCornerRadius;
  if (horizontal(dir)) {
    // The arrow aims at the anchor's middle even after a slide, but keeps clear of the rounded
    // corners. An arrow 20 wide gives half = 16, so in a frame 100 high the offset stays between
    // 16 and 84.
    arrow_offset_ = std::clamp(midY(anchor) - frame.origin.y, half, std::max(half, frame.size.height - half));
    arrow_tip_ = Point{dir == kPopoverArrowLeft ? minX(frame) : maxX(frame), frame.origin.y + arrow_offset_};
  } else {
    arrow_offset_ = std::clamp(midX(anchor) - frame.origin.x, half, std::max(half, frame.size.width - half));
    arrow_tip_ = Point{frame.origin.x + arrow_offset_, dir == kPopoverArrowTop ? maxY(frame) : minY(frame)};
  }
  window_->setContentRect(frame);
  frame_view_->setFrame(Rect(Point{}, frame.size));
  if (content_ && content_->view() != nullptr) {
    // A left or bottom arrow takes up the space at the origin, so the content moves past it; a
    // right or top arrow lies beyond the content.
    const double x = dir == kPopoverArrowLeft ? depth : 0;
    const double y = dir == kPopoverArrowBottom ? depth : 0;
    content_->view()->setFrame(Rect(x, y, c.width, c.height));
  }
  // Without a compositing manager the window's shape is its mask.
  const QTransform to_qt(1, 0, 0, -1, 0, frame.size.height);
  // The transform flips y, taking 0 at the bottom to the frame's height in Qt's downward space.
  // outline reads the frame view's bounds and the arrow members, so this must come after they are
  // set.
  window_->setMask(QRegion(to_qt.map(frame_view_->outline()).toFillPolygon().toPolygon()));
  frame_view_->update();
}

void PopoverController::observe() {
  if (observing_) return;
  observing_ = true;
  NotificationCenter& center = NotificationCenter::defaultCenter();
  // Key passing to another popover is no loss: several messages may be up at once.
  center.addObserver(this, QStringLiteral("NSWindowDidResignKeyNotification"), objectOf(window_.get()),
                     [this](const Notification&) {
                       if (qobject_cast<PopoverWindow*>(Application::shared()->keyWindow()) != nullptr) return;
                       if (closes_on_resign_key_ && isPopoverVisible()) requestClose();
                     });
  center.addObserver(this, QString::fromLatin1(kApplicationDidResignActiveNotification), {},
                     [this](const Notification&) {
                       if (closes_on_inactive_ && isPopoverVisible()) requestClose();
                     });
  // Without anchoring, the popover stays where it was first placed when the host window moves.
  if (anchors_ && position_view_ && position_view_->window() != nullptr) {
    for (const char* name : {"NSWindowDidMoveNotification", "NSWindowDidResizeNotification"}) {
      center.addObserver(this, QString::fromLatin1(name), objectOf(position_view_->window()),
                         [this](const Notification&) {
                           if (isPopoverVisible()) place();
                         });
    }
  }
  if (closes_on_click_outside_ && !filtering_) {
    // A filter on the application sees presses in this process's own windows; a click into another
    // program shows up as the resign-active notification instead.
    qApp->installEventFilter(this);
    filtering_ = true;
  }
}

// The flags are reset along with the registrations, so this can run again from the destructor
// after a close, and a later presentation registers afresh.
void PopoverController::unobserve() {
  if (observing_) NotificationCenter::defaultCenter().removeObserver(this);
  observing_ = false;
  if (filtering_) qApp->removeEventFilter(this);
  filtering_ = false;
}

bool PopoverController::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && isPopoverVisible() && window_) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Receivers that are not widgets, such as the QWindow a press passes through first, are
    // ignored. The press is not swallowed, so the click that closes the popover still acts where
    // it landed.
    if (widget != nullptr && widget->window() != window_.get()) requestClose();
  }
  return QObject::eventFilter(watched, event);
}

void PopoverController::requestClose() {
  if (!isPopoverVisible()) return;
  if (delegate_ != nullptr) {
    // A delegate that returns no value counts as agreeing.
    if (std::optional<bool> ok = delegate_->popoverShouldClose(this); ok && !*ok) return;
  }
  beginClose();
}

// Closes without asking popoverShouldClose, so the delegate cannot refuse; it is still told that
// the popover will close and did close.
void PopoverController::closePopover(const QVariant&) {
  if (!isPopoverVisible()) return;
  beginClose();
}

void PopoverController::beginClose() {
  state_ = State::kClosing;
  // Observing ends before the window is taken down, so that its loss of key status does not lead
  // to another close request.
  unobserve();
  if (delegate_ != nullptr) delegate_->popoverWillClose(this);
  if (animates_) {
    // Starts from the current opacity, so closing halfway through the opening does not jump: at
    // 0.4 it fades from 0.4 to 0.
    startFade(window_->windowOpacity(), 0, [this] { finishClose(); });
  } else {
    finishClose();
  }
}

void PopoverController::finishClose() {
  if (fade_) fade_->invalidate();
  fade_.reset();
  if (window_) window_->orderOut();
  state_ = State::kClosed;
  // Told last, with state_ already kClosed, so the delegate may present the popover again from
  // this call. The window is hidden, not destroyed, and is used again then.
  if (delegate_ != nullptr) delegate_->popoverDidClose(this);
}

// Progress comes from the steady clock, not from a count of ticks, so late ticks do not lengthen
// the fade. When opening, 0.075 s of the 0.15 s gives t = 0.5 and an opacity of 0.5.
void PopoverController::startFade(double from, double to, std::function<void()> done) {
  if (fade_) fade_->invalidate();
  const double start = Clock::steadySeconds();
  const double seconds = to > from ? kOpenSeconds : kCloseSeconds;
  QPointer<PopoverController> self(this);
  fade_ = Timer::timer(1.0 / 60, true, [self, start, seconds, from, to, done](Timer& timer) {
    if (!self || !self->window_) {
      timer.invalidate();
      return;
    }
    const double t = std::clamp((Clock::steadySeconds() - start) / seconds, 0.0, 1.0);
    self->window_->setWindowOpacity(from + (to - from) * t);
    if (t >= 1) {
      timer.invalidate();
      // Cleared before done runs; afterwards it would wipe out a new fade begun inside done, for
      // instance when the delegate presents the popover again.
      self->fade_.reset();
      done();
    }
  });
  RunLoop::main()->addTimer(fade_, QString::fromLatin1(kRunLoopCommonModes));
}

Popover::Popover() {
  controller_.setBorderWidth(1);
  controller_.setBorderColor(Color::colorWithDeviceWhite(0.8, 1));
}

Popover::~Popover() = default;

void Popover::setContentViewController(std::unique_ptr<ViewController> controller) {
  controller_.setContentViewController(std::move(controller));
}

void Popover::showRelativeToRect(const Rect& rect, View* view, quint64 preferredEdge) {
  // NSRectEdge: 0 min x, 1 min y, 2 max x, 3 max y of the rectangle, unflipped.
  static const quint64 kArrowForEdge[] = {kPopoverArrowRight, kPopoverArrowTop, kPopoverArrowLeft, kPopoverArrowBottom};
  // Size and behaviour are handed over at each showing, so this method's settings follow whatever
  // the popover holds at that moment.
  controller_.setContentSize(content_size_);
  controller_.setClosesOnClickOutside(behavior_ == kTransient || behavior_ == kSemitransient);
  controller_.setClosesWhenEscapePressed(true);
  // The arrow sits on the side facing the chosen edge: edge 2, the right one, gives a left arrow
  // and a popover to the right of the rectangle. A value above 3 is treated as 1, which puts the
  // popover below.
  controller_.presentPopoverFromRect(rect, view, kArrowForEdge[preferredEdge < 4 ? preferredEdge : 1], true);
}

}  // namespace platform
