// corvane: own unit (its file-local names are also those of another unit in its library)
#include "app/viewkit/views/base_view.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "app/platform/drawing/gradient.h"
#include "app/viewkit/views/corner_arcs.h"
#include "app/util/qv_core_event_monitor.h"
#include "app/util/screen_additions.h"

using platform::BezierPath;
using platform::Event;
using platform::Point;
using platform::Rect;
using platform::Size;

// The area was created with this view as its owner, so it is taken off the view before the last
// reference held here is dropped.
QVBaseView::~QVBaseView() {
  if (tracking_area_) {
    removeTrackingArea(tracking_area_);
    tracking_area_.reset();
  }
  // A view destroyed while pressed drops out of the monitor's list by its QPointer.
}

// Set-up order matters: the base view is initialised first, then initVariable resets every style
// it covers. Values assigned before this call are therefore lost; assign them afterwards.
void QVBaseView::initWithFrame(const Rect& frame) {
  QVView::initWithFrame(frame);
  initVariable();
  setWantsLayer(true);
  // The bounds start at the origin whatever the frame's position: a frame of (20, 30, 100, 40)
  // gives bounds of (0, 0, 100, 40).
  setBounds(Rect(0, 0, frame.size.width, frame.size.height));
}

// Writes the style fields directly rather than through their setters, so the reset does not
// request a redraw for each one. A subclass that overrides this should call it first and then
// apply its own defaults.
void QVBaseView::initVariable() {
  QVView::initVariable();
  state_ = 0;
  enabled_ = true;
  inset_image_x_ = 0;
  inset_image_y_ = 0;
  x_radius_ = 1.0;
  y_radius_ = 1.0;
  is_draw_fill_ = is_draw_stroke_ = is_image_scale_ = is_mouse_down_ = is_mouse_enter_ = false;
  setIsMouseEnabled(true);
  line_stroke_ = Color();
  is_draw_rect_ = is_draw_enter_ = is_draw_down_ = is_draw_check_ = true;
  rect_fill_ = Color();
  rect_alpha_ = 1.0;
  rect_stroke_ = Color();
  rect_stroke_width_ = 1.0;
  over_fill_ = Color();
  over_alpha_ = 1.0;
  over_stroke_ = Color();
  over_stroke_width_ = 1.0;
  down_fill_ = Color();
  down_alpha_ = 1.0;
  down_stroke_ = Color();
  down_stroke_width_ = 1.0;
  check_fill_ = Color();
  check_alpha_ = 1.0;
  check_stroke_ = Color();
  check_stroke_width_ = 1.0;
  disable_fill_ = Color::controlColor();
  disable_alpha_ = 1.0;
  disable_stroke_ = Color::disabledControlTextColor();
  disable_stroke_width_ = 1.0;
  gradient_angle_ = 0;
  gradient_start_ = Color();
  gradient_stop_ = Color();
  is_image_scale_ = false;
  is_fix_image_scale_max_ = false;
  image_normal_ = image_enter_ = image_press_ = image_disable_ = image_state_on_ = nullptr;
  setCallNextResponder(nullptr);
  setIsCallNextResponder(false);
  is_draw_background_image_ = true;
  is_background_scale_to_fit_ = true;
  background_image_ = nullptr;
  // Zero is a real mode for both fields: scaling 0 shrinks a large image but never enlarges a
  // small one, and alignment 0 centres it.
  background_scaling_ = 0;
  background_alignment_ = 0;
}

// Runs its body once per view. The flag is set here, so a subclass override has to test isInit()
// before calling up; afterwards it is already true.
void QVBaseView::installAllSubviews() {
  if (isInit()) return;
  QVView::installAllSubviews();
  setIsInit(true);
}

// Setters that redisplay.
void QVBaseView::setState(qint64 state) { state_ = state; redisplay(); }
// Stored unclamped; bodyPath limits the radius to what fits when it builds the rounded outline.
void QVBaseView::setXRadius(double r) { x_radius_ = r; redisplay(); }
void QVBaseView::setYRadius(double r) { y_radius_ = r; redisplay(); }
void QVBaseView::setIsDrawFill(bool on) { is_draw_fill_ = on; redisplay(); }
void QVBaseView::setIsDrawStroke(bool on) { is_draw_stroke_ = on; redisplay(); }
void QVBaseView::setRectFill(const Color& c) { rect_fill_ = c; redisplay(); }
void QVBaseView::setRectStroke(const Color& c) { rect_stroke_ = c; redisplay(); }
void QVBaseView::setOverFill(const Color& c) { over_fill_ = c; redisplay(); }
void QVBaseView::setOverStroke(const Color& c) { over_stroke_ = c; redisplay(); }
void QVBaseView::setDownFill(const Color& c) { down_fill_ = c; redisplay(); }
void QVBaseView::setDownStroke(const Color& c) { down_stroke_ = c; redisplay(); }
void QVBaseView::setCheckFill(const Color& c) { check_fill_ = c; redisplay(); }
void QVBaseView::setCheckStroke(const Color& c) { check_stroke_ = c; redisplay(); }
// Redraws in any state, since currentDrawImage falls back to this image whenever the state's own
// one is null.
void QVBaseView::setImageNormal(const QVImageDataRef& image) { image_normal_ = image; redisplay(); }

void QVBaseView::setImageEnter(const QVImageDataRef& image) {
  image_enter_ = image;
  // Without the hover this image is not in use, so storing it is enough; entering the view redraws
  // later.
  if (is_mouse_enter_) redisplay();
}

void QVBaseView::setImagePress(const QVImageDataRef& image) {
  image_press_ = image;
  if (is_mouse_down_) redisplay();
}

void QVBaseView::setImageStateOn(const QVImageDataRef& image) {
  image_state_on_ = image;
  if (state_ == 1) redisplay();
}

void QVBaseView::setRectStrokeWidth(double w) {
  rect_stroke_width_ = w;
  // With strokes off the redraw is skipped. Turning them on through setIsDrawStroke redraws, so a
  // width stored earlier takes effect then.
  if (is_draw_stroke_) redisplay();
}

void QVBaseView::setOverStrokeWidth(double w) {
  over_stroke_width_ = w;
  if (is_draw_stroke_) redisplay();
}

void QVBaseView::setDownStrokeWidth(double w) {
  down_stroke_width_ = w;
  if (is_draw_stroke_) redisplay();
}

void QVBaseView::setCheckStrokeWidth(double w) {
  check_stroke_width_ = w;
  if (is_draw_stroke_) redisplay();
}

// Style resolution.
namespace {
// Returns a reference to one of its arguments, so the result must not outlive them. The callers
// here pass members and return by value, which makes the copy in time.
const platform::Color& orNormal(const platform::Color& c, const platform::Color& normal) {
  return c.isNull() ? normal : c;
}
// Exactly 0 means "not set", so a state cannot ask for a zero width of its own: with normal 3, a
// state width of 0 gives 3, while 0.5 stays 0.5.
double widthOrNormal(double w, double normal) { return w == 0 ? normal : w; }
}  // namespace

// The first matching state decides, and its fallback is the normal fill, not the next state's. A
// pressed view in state 1 whose check_fill_ is null gets rect_fill_, even if down_fill_ is set.
// The stroke colour and width follow the same order.
platform::Color QVBaseView::currentFillColor() const {
  if (state_ == 1) return orNormal(check_fill_, rect_fill_);
  if (is_mouse_down_) return orNormal(down_fill_, rect_fill_);
  if (is_mouse_enter_) return orNormal(over_fill_, rect_fill_);
  return rect_fill_;
}

platform::Color QVBaseView::currentStrokeColor() const {
  if (state_ == 1) return orNormal(check_stroke_, rect_stroke_);
  if (is_mouse_down_) return orNormal(down_stroke_, rect_stroke_);
  if (is_mouse_enter_) return orNormal(over_stroke_, rect_stroke_);
  return rect_stroke_;
}

// Used for more than the line itself: bodyPath also derives its inset from this value, so a state
// with another width can change the outline's size.
double QVBaseView::currentStrokeWidth() const {
  if (state_ == 1) return widthOrNormal(check_stroke_width_, rect_stroke_width_);
  if (is_mouse_down_) return widthOrNormal(down_stroke_width_, rect_stroke_width_);
  if (is_mouse_enter_) return widthOrNormal(over_stroke_width_, rect_stroke_width_);
  return rect_stroke_width_;
}

QVImageDataRef QVBaseView::currentDrawImage() const {
  // Falls back one step only. If the normal image is null too, the result is null, and callers
  // have to test for it.
  auto orNormalImage = [this](const QVImageDataRef& image) { return image ? image : image_normal_; };
  if (!enabled_) return orNormalImage(image_disable_);
  if (state_ == 1) return orNormalImage(image_state_on_);
  if (is_mouse_down_) return orNormalImage(image_press_);
  if (is_mouse_enter_) return orNormalImage(image_enter_);
  return image_normal_;
}

bool QVBaseView::hitMouseInView() const { return QVSessivo_Additions::hitMouseLocationInView(this); }

// The point must already be in this view's own coordinates, as it is compared with bounds().
bool QVBaseView::hitTestMousePosition(const Point& p) const { return platform::pointInRect(p, bounds()); }

// Painting.
void QVBaseView::drawRect(const Rect& dirty) {
  QVView::drawRect(dirty);
  if (superview() == nullptr || platform::isEmptyRect(bounds())) return;
  drawRectStyle(dirty);
}

// Builds the outline with the line width already set on it, so the caller only chooses a colour.
// Large enough views with a radius of at least 2 on some axis take the inset corner arcs; the
// others, including the default radius of 1, take a plain rounded rectangle on the bounds.
BezierPath QVBaseView::bodyPath() const {
  const Rect b = bounds();
  const double w = currentStrokeWidth();
  BezierPath path;
  path.setLineWidth(w);
  if (b.size.width >= 2 && b.size.height >= 2 && (x_radius_ >= 2 || y_radius_ >= 2)) {
    // Up to width 1, an inset of 0.5 centres a 1-wide line on the outermost unit, so none of it is
    // cut off at the bounds. Above 1 the inset is the full width: for 4, the line's outer side
    // lies 2 inside the edge.
    const double inset = w > 1 ? w : 0.5;
    const Rect r = platform::insetRect(b, inset, inset);
    // Half the shorter side caps both radii, or the arc centres would cross over. With bounds of
    // 100 by 20 and width 1, the inset rectangle is 99 by 19 and half is 9.5, so a radius of 12
    // becomes 9.5 and the rectangle of centres is 80 by 0.
    const double half = std::min(r.size.width, r.size.height) / 2;
    const double rx = std::min(x_radius_, half);
    const double ry = std::min(y_radius_, half);
    const Rect c = platform::insetRect(r, rx, ry);
    appendCornerArcs(path, c, rx);
  } else {
    path.appendBezierPathWithRoundedRect(b, x_radius_, y_radius_);
    path.closePath();
  }
  return path;
}

void QVBaseView::drawRectStyle(const Rect& dirty) {
  // Repeats the test of drawRect so that a direct call is covered as well.
  if (superview() == nullptr || platform::isEmptyRect(bounds())) return;
  // Gives the context a known current colour before anything below picks its own.
  Color::controlColor().set();
  // Made only for a fill or a stroke: a view that draws neither is redrawn often (over video).
  std::optional<BezierPath> body;
  // Builds the path on first use and keeps it for this pass, so fill, gradient and stroke share
  // one outline. The reference points into the local optional and is valid only inside this
  // method.
  const auto path = [&]() -> const BezierPath& {
    if (!body) body = bodyPath();
    return *body;
  };
  if (is_draw_fill_) {
    const Color fill = currentFillColor();
    if (!fill.isNull()) {
      fill.set();
      path().fill();
      // The gradient is painted over the solid fill and needs both end colours. It sits inside the
      // fill test, so without a non-null fill colour no gradient appears.
      if (!gradient_start_.isNull() && !gradient_stop_.isNull()) {
        platform::Gradient(gradient_start_, gradient_stop_).drawInBezierPath(path(), gradient_angle_);
      }
    }
  }
  if (is_draw_stroke_) {
    const Color stroke = currentStrokeColor();
    if (!stroke.isNull()) {
      stroke.set();
      path().stroke();
    }
  } else if (line_top_ || line_left_ || line_right_ || line_bottom_) {
    // Edge lines are an alternative to the full stroke, not an addition. With is_draw_stroke_ on
    // and a null stroke colour, neither is drawn.
    drawRectLine(dirty);
  }
  // Images come last so that they lie over the fill and the border.
  drawRectInfo(dirty);
}

// Each edge is its own subpath, so any combination of flags works. Coordinates sit half a unit
// inside the edge, which makes a 1-wide line fill whole units: for bounds of (0, 0, 100, 40) the
// top line runs from (-0.5, 39.5) to (100.5, 39.5) and covers heights 39 to 40. Top is y + h,
// since y grows upwards here.
BezierPath QVBaseView::edgeLinePath() const {
  const Rect b = bounds();
  const double x = b.origin.x, y = b.origin.y, w = b.size.width, h = b.size.height;
  BezierPath path;
  path.setLineWidth(1);
  if (line_top_) {
    path.moveToPoint({x - 0.5, y + h - 0.5});
    path.lineToPoint({x + w + 0.5, y + h - 0.5});
  }
  if (line_left_) {
    path.moveToPoint({x + 0.5, y + h + 0.5});
    path.lineToPoint({x + 0.5, y + 0.5});
  }
  if (line_right_) {
    path.moveToPoint({x + w - 0.5, y + h + 0.5});
    path.lineToPoint({x + w - 0.5, y + 0.5});
  }
  if (line_bottom_) {
    path.moveToPoint({x - 0.5, y + 0.5});
    path.lineToPoint({x + w + 0.5, y + 0.5});
  }
  return path;
}

void QVBaseView::drawRectLine(const Rect&) {
  if (platform::isEmptyRect(bounds())) return;
  const BezierPath path = edgeLinePath();
  if (!line_stroke_.isNull()) {
    line_stroke_.set();
  } else {
    Color::colorWithCalibratedWhite(0.666, 1.0).set();
  }
  const Color stroke = currentStrokeColor();
  // The last colour set wins: a non-null state stroke replaces line_stroke_, which in turn is
  // preferred to the grey. So a hover stroke recolours the edge lines too.
  if (!stroke.isNull()) stroke.set();
  path.stroke();
}

// The insets apply on both sides, hence the factor 2: bounds of 100 by 40 with insets 10 and 5
// give (10, 5, 80, 30).
Rect QVBaseView::imageArea() const {
  const Rect b = bounds();
  return Rect(b.origin.x + inset_image_x_, b.origin.y + inset_image_y_, b.size.width - 2 * inset_image_x_,
              b.size.height - 2 * inset_image_y_);
}

void QVBaseView::drawRectInfo(const Rect&) {
  const Rect area = imageArea();
  // The background goes first, under the state image, and is drawn even when there is no state
  // image.
  if (is_draw_background_image_) drawBackgroundImageInRectangle(area);
  if (!currentDrawImage()) return;
  drawShowImageInRectangle(area);
}

Rect QVBaseView::getShowImageRectangle() const {
  const QVImageDataRef image = currentDrawImage();
  return image ? Rect(0, 0, image->scaleWidth, image->scaleHeight) : Rect{};
}

// Returns nullopt when there is nothing to place. Only the size of getShowImageRectangle is used;
// its origin is ignored, as the image is centred in the area.
std::optional<Rect> QVBaseView::showImageRectInRectangle(const Rect& area) const {
  const QVImageDataRef image = currentDrawImage();
  if (platform::isEmptyRect(area) || !image) return std::nullopt;
  const Rect shown = getShowImageRectangle();
  double w = shown.size.width;
  double h = shown.size.height;
  if (is_image_scale_) {
    float s = QVScaleUtility::NSScaleOfSize(Size{w, h}, area.size);
    // The cap lets images shrink but not grow: a factor of 2.0 becomes 1.0 and 0.5 stays. A NaN
    // factor is replaced by 1, because it would otherwise spread into the size and position.
    if (is_fix_image_scale_max_) s = std::isnan(s) ? 1.0f : std::min(s, 1.0f);
    w *= s;
    h *= s;
  }
  // Adding 0.5 before floor rounds the origin to a whole unit, halves going up: an area 101 wide
  // and an image 20 wide give 40.5, which becomes 41. The size is not rounded.
  const double x = std::floor(area.origin.x + area.size.width / 2 - w / 2 + 0.5);
  const double y = std::floor(area.origin.y + area.size.height / 2 - h / 2 + 0.5);
  return Rect(x, y, w, h);
}

void QVBaseView::drawShowImageInRectangle(const Rect& area) {
  const std::optional<Rect> r = showImageRectInRectangle(area);
  const QVImageDataRef image = currentDrawImage();
  // The image record can exist without pixel data, so both are tested before drawing.
  if (!r || !image || !image->imageData) return;
  image->imageData->drawInRect(QRectF(r->origin.x, r->origin.y, r->size.width, r->size.height), QRectF(),
                               platform::CompositingOperation::kSourceOver, 1.0, true);
}

std::optional<Rect> QVBaseView::backgroundImageRectInRectangle(const Rect& area) const {
  if (superview() == nullptr || platform::isEmptyRect(area)) return std::nullopt;
  if (!background_image_ || !background_image_->imageData) return std::nullopt;
  const double iw = background_image_->width;
  const double ih = background_image_->height;
  const double X = area.origin.x, Y = area.origin.y, W = area.size.width, H = area.size.height;
  // An image of exactly the area's size fills it, so neither scale nor alignment has to be worked
  // out.
  if (is_background_scale_to_fit_ && iw == W && ih == H) return area;
  double s = QVScaleUtility::NSScaleOfSize(Size{iw, ih}, area.size);
  // Mode 2 keeps the natural size, mode 0 only shrinks, and any other value uses the factor as it
  // is. A factor of 2.5 gives 1 in modes 0 and 2 but 2.5 in mode 1; a factor of 0.5 gives 0.5, 0.5
  // and 1 for modes 0, 1 and 2.
  if (background_scaling_ == 2) {
    s = 1;
  } else if (background_scaling_ == 0) {
    s = std::min(s, 1.0);
  }
  const double w = iw * s;
  const double h = ih * s;
  double x = 0, y = 0;
  // Y + H - h is the top edge and Y the bottom one. An image scaled to 50 by 20 in an area of (0,
  // 0, 200, 100) lands at (75, 80) for case 1, (0, 80) for case 2 and (75, 0) for case 5. Unlike
  // the state image, the origin is not rounded.
  switch (background_alignment_) {
    case 0: x = X + W / 2 - w / 2; y = Y + H / 2 - h / 2; break;
    case 1: x = X + W / 2 - w / 2; y = Y + H - h; break;
    case 2: x = X; y = Y + H - h; break;
    case 3: x = X + W - w; y = Y + H - h; break;
    case 4: x = X; y = Y + H / 2 - h / 2; break;
    case 5: x = X + W / 2 - w / 2; y = Y; break;
    case 6: x = X; y = Y; break;
    case 7: x = X + W - w; y = Y; break;
    case 8: x = X + W - w; y = Y + H / 2 - h / 2; break;
    default: break;  // the view's origin
  }
  return Rect(x, y, w, h);
}

void QVBaseView::drawBackgroundImageInRectangle(const Rect& area) {
  const std::optional<Rect> r = backgroundImageRectInRectangle(area);
  if (!r) return;
  // The pointers need no test here: a rectangle is returned only if both the image and its data
  // exist.
  background_image_->imageData->drawInRect(QRectF(r->origin.x, r->origin.y, r->size.width, r->size.height), QRectF(),
                                           platform::CompositingOperation::kSourceOver, 1.0, true);
}

// Tracking and mouse handling.
void QVBaseView::updateTrackingAreas() {
  QVView::updateTrackingAreas();
  // An area keeps the rectangle it was created with, so it is replaced rather than adjusted. The
  // old one has to go first, or both would report the pointer.
  if (tracking_area_) removeTrackingArea(tracking_area_);
  tracking_area_ = std::make_shared<platform::TrackingArea>(
      bounds(), platform::kTrackingMouseEnteredAndExited | platform::kTrackingActiveAlways, this);
  addTrackingArea(tracking_area_);
}

void QVBaseView::viewDidHide() {
  QVView::viewDidHide();
  // A view hidden under the pointer should not keep its hover look, so the exit is played by hand.
  // The event is null here, so overrides and the responders it is passed to must accept a null
  // event.
  mouseExited(nullptr);
}

void QVBaseView::viewDidUnhide() {
  QVView::viewDidUnhide();
  // The pointer may have moved while the view was hidden, so hover is decided afresh from where it
  // is now.
  if (hitMouseInView()) {
    mouseEntered(nullptr);
  } else {
    mouseExited(nullptr);
  }
}

void QVBaseView::viewDidMoveToWindow() {
  QVView::viewDidMoveToWindow();
  // The window test comes first: a view just taken out of its window is treated as left.
  if (window() != nullptr && hitMouseInView()) {
    mouseEntered(nullptr);
  } else {
    mouseExited(nullptr);
  }
}

void QVBaseView::mouseEntered(const Event* e) {
  // A refused event is dropped altogether, without being forwarded to any responder.
  if (!canActionMouseEvents()) return;
  if (isMouseEnabled()) {
    passToCallNextResponder(e, &platform::Responder::mouseEntered);
    // With this flag off the event is still forwarded, but the hover state is not recorded.
    if (is_draw_enter_) {
      is_mouse_enter_ = true;
      redisplay();
    }
    return;
  }
  passToNextResponder(e, &platform::Responder::mouseEntered);
}

// Has no canActionMouseEvents test, unlike the entry, so a hover can still be cleared when new
// events would be refused.
void QVBaseView::mouseExited(const Event* e) {
  if (isMouseEnabled()) {
    passToCallNextResponder(e, &platform::Responder::mouseExited);
    // Tests the recorded hover, not is_draw_enter_, so it is cleared even if that flag was turned
    // off meanwhile, and a repeated exit causes no redraw.
    if (is_mouse_enter_) {
      is_mouse_enter_ = false;
      redisplay();
    }
    return;
  }
  passToNextResponder(e, &platform::Responder::mouseExited);
}

void QVBaseView::mouseDown(const Event* e) {
  if (!isMouseEnabled()) {
    passToNextResponder(e, &platform::Responder::mouseDown);
    return;
  }
  // A press can arrive without an entry before it; the hover is caught up first so that it is in
  // place once the button is released. With is_draw_enter_ off the hover is never recorded, so
  // this runs on each press.
  if (!is_mouse_enter_) mouseEntered(e);
  passToCallNextResponder(e, &platform::Responder::mouseDown);
  if (is_draw_down_) {
    is_mouse_down_ = true;
    redisplay();
    // Joins the event monitor's list for the length of the press; mouseUp takes the view off
    // again.
    QVCoreEventMonitor::sharedInstance()->addMonitorObject(this);
  }
}

void QVBaseView::mouseUp(const Event* e) {
  if (isMouseEnabled()) {
    passToCallNextResponder(e, &platform::Responder::mouseUp);
    QVCoreEventMonitor::sharedInstance()->removeMonitorObject(this);
  } else {
    passToNextResponder(e, &platform::Responder::mouseUp);
  }
  // Stands outside the enabled test on purpose of state: a view whose mouse handling is switched
  // off during a press still loses its pressed look on release.
  if (is_mouse_down_) {
    is_mouse_down_ = false;
    redisplay();
  }
}

void QVBaseView::rightMouseDown(const Event* e) {
  if (!isMouseEnabled()) {
    passToNextResponder(e, &platform::Responder::rightMouseDown);
    return;
  }
  // A right press brings the hover up to date but sets no pressed state and does not join the
  // monitor.
  if (!is_mouse_enter_) mouseEntered(e);
  // The inherited handling runs only if the event was not passed on, so one press is not handled
  // twice. The right release below works the same way.
  if (!passToCallNextResponder(e, &platform::Responder::rightMouseDown)) QVView::rightMouseDown(e);
}

void QVBaseView::rightMouseUp(const Event* e) {
  if (!isMouseEnabled()) {
    passToNextResponder(e, &platform::Responder::rightMouseUp);
    return;
  }
  if (!passToCallNextResponder(e, &platform::Responder::rightMouseUp)) QVView::rightMouseUp(e);
}
