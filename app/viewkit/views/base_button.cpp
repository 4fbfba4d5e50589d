#include "app/viewkit/views/base_button.h"

#include <algorithm>
#include <cmath>

#include "app/platform/appkit/window.h"
#include "app/platform/drawing/gradient.h"
#include "app/platform/drawing/graphics_context.h"
#include "app/platform/foundation/selector.h"
#include "app/util/qv_core_event_monitor.h"
#include "app/util/screen_additions.h"
#include "app/viewkit/resources/contorl_utility.h"
#include "app/viewkit/resources/text_string_drawing.h"
#include "app/viewkit/views/corner_arcs.h"

using platform::Color;
using platform::Event;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

double atLeast0(double v) { return v < 0 ? 0 : v; }
QRectF qt(const Rect& r) { return QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height); }
Color orNormal(const Color& value, const Color& normal) { return value.isNull() ? normal : value; }

}  // namespace

void QVBaseButton::initWithFrame(const Rect& frame) {
  QVButton::initWithFrame(frame);
  platform::Button::setTitle(QString());  // the framework draws no title
  initVariable();
  setWantsLayer(true);
  setBounds(Rect(0, 0, frame.size.width, frame.size.height));
  setBordered(false);
  setButtonType(platform::kToggleButton);
  setBezelStyle(platform::kRoundRectBezelStyle);
  setImagePosition(platform::kImageOnly);
  setIsInvokeUp(1);
  setState(0);
  setIsAutoUpdateImageRegion(true);
  setIsAutoUpdateTitleRegion(true);
  setImageRegion(bounds());
  setTitleRegion(bounds());
}

void QVBaseButton::initVariable() {
  setState(0);
  inset_image_x_ = inset_image_y_ = 0;
  is_hit_mouse_ = true;
  x_radius_ = y_radius_ = 4.0;
  is_draw_fill_ = is_draw_stroke_ = is_image_scale_ = false;
  setIsMouseDown(false);
  setIsMouseEnter(false);
  setIsMouseEnabled(true);
  is_draw_rect_ = is_draw_enter_ = is_draw_down_ = is_draw_check_ = true;
  normal_ = over_ = down_ = check_ = StateStyle{};
  disable_ = StateStyle{Color::controlColor(), 1.0, Color::disabledControlTextColor(), 1.0};
  text_font_ = platform::Font();
  font_size_ = 12;
  font_color_ = Color::blackColor();
  over_color_ = down_color_ = check_color_ = Color();
  disable_color_ = Color::disabledControlTextColor();
  gradient_angle_ = 0;
  gradient_start_ = gradient_stop_ = Color();
  image_region_ = title_region_ = Rect();
  is_invoke_up_ = 0;
  is_action_check_ = false;
  setCallNextResponder(nullptr);
  setIsCallNextResponder(false);
  is_test_window_active_ = true;
  is_fix_image_scale_max_ = false;
  image_normal_ = image_enter_ = image_press_ = image_disable_ = image_state_on_ = nullptr;
}

QVBaseButton::~QVBaseButton() {
  if (tracking_area_) removeTrackingArea(tracking_area_);
  tracking_area_.reset();
  QVCoreEventMonitor::sharedInstance()->removeMonitorObject(this);
}

void QVBaseButton::setTitle(const QString& title) {
  platform::Button::setTitle(QString());
  base_title_ = title;
  if (auto_image_region_ || auto_title_region_) updateDrawRegionWhenSetImagePosition();
  setNeedsDisplay(true);
}

void QVBaseButton::setTextFont(const platform::Font& font) {
  text_font_ = font;
  platform::Button::setFont(font);
}

void QVBaseButton::setState(qint64 state) {
  platform::Button::setState(state);
  setNeedsDisplay(true);
}

void QVBaseButton::setImagePosition(int position) {
  platform::Button::setImagePosition(position);
  updateDrawRegionWhenSetImagePosition();
  setNeedsDisplay(true);
}

void QVBaseButton::setBordered(bool bordered) {
  platform::Button::setBordered(bordered);
  setIsDrawStroke(bordered);
}

void QVBaseButton::setEnableTrackingAreas(bool on) {
  QVButton::setEnableTrackingAreas(on);
  updateTrackingAreas();
}

// ---- State resolution ----

QVBaseButton::Visual QVBaseButton::visual() const {
  if (!isEnabled()) return Visual::kDisabled;
  if (state() == 1) return Visual::kChecked;
  if (isMouseDown()) return Visual::kDown;
  if (isMouseEnter()) return Visual::kOver;
  return Visual::kNormal;
}

Color QVBaseButton::currentFillColor() const {
  switch (visual()) {
    case Visual::kDisabled: return disable_.fill;
    case Visual::kChecked: return orNormal(check_.fill, normal_.fill);
    case Visual::kDown: return orNormal(down_.fill, normal_.fill);
    case Visual::kOver: return orNormal(over_.fill, normal_.fill);
    case Visual::kNormal: break;
  }
  return normal_.fill;
}

Color QVBaseButton::currentStrokeColor() const {
  switch (visual()) {
    case Visual::kDisabled: return disable_.stroke;
    case Visual::kChecked: return orNormal(check_.stroke, normal_.stroke);
    case Visual::kDown: return orNormal(down_.stroke, normal_.stroke);
    case Visual::kOver: return orNormal(over_.stroke, normal_.stroke);
    case Visual::kNormal: break;
  }
  return normal_.stroke;
}

double QVBaseButton::currentStrokeWidth() const {
  auto pick = [&](double w) { return w != 0 ? w : normal_.strokeWidth; };
  switch (visual()) {
    case Visual::kChecked: return pick(check_.strokeWidth);
    case Visual::kDown: return pick(down_.strokeWidth);
    case Visual::kOver: return pick(over_.strokeWidth);
    default: break;
  }
  return normal_.strokeWidth;
}

Color QVBaseButton::currentTitleColor() const {
  switch (visual()) {
    case Visual::kDisabled: return disable_color_;
    case Visual::kChecked: return orNormal(check_color_, font_color_);
    case Visual::kDown: return orNormal(down_color_, font_color_);
    case Visual::kOver: return orNormal(over_color_, font_color_);
    case Visual::kNormal: break;
  }
  return font_color_;
}

QString QVBaseButton::currentShowTitle() const {
  auto pick = [&](const QString& t) { return t.isNull() ? base_title_ : t; };
  if (state() == 1) return pick(check_title_);
  if (isMouseDown()) return pick(down_title_);
  if (isMouseEnter()) return pick(over_title_);
  return base_title_;
}

QVImageDataRef QVBaseButton::currentDrawImage() const {
  if (imagePosition() == platform::kNoImage) return nullptr;
  auto pick = [&](const QVImageDataRef& i) { return i ? i : image_normal_; };
  switch (visual()) {
    case Visual::kDisabled: return pick(image_disable_);
    case Visual::kChecked: return pick(image_state_on_);
    case Visual::kDown: return pick(image_press_);
    case Visual::kOver: return pick(image_enter_);
    case Visual::kNormal: break;
  }
  return image_normal_;
}

// ---- Responder and pointer ----

bool QVBaseButton::isFirstResponder() const {
  platform::Window* w = window();
  return w != nullptr && w->firstResponder() == static_cast<const platform::Responder*>(this);
}

bool QVBaseButton::becomeFirstResponder() {
  if (!canBecomeFirstResponder()) return false;
  return platform::Button::becomeFirstResponder();
}

void QVBaseButton::resetCursorRects() {
  QVButton::resetCursorRects();
  addCursorRect(bounds(), QCursor(Qt::ArrowCursor));
}

bool QVBaseButton::hitTestMousePosition(const Point& p) const { return platform::pointInRect(p, bounds()); }

bool QVBaseButton::hitMouseInView() const { return QVSessivo_Additions::hitMouseLocationInView(this); }

bool QVBaseButton::canActionMouseEvents() const {
  if (!is_test_window_active_) return true;
  return superview() != nullptr && window() != nullptr && QVSessivo_Additions::isWindowActive(window());
}

// ---- Mouse handling ----

void QVBaseButton::updateTrackingAreas() {
  QVButton::updateTrackingAreas();
  if (tracking_area_) removeTrackingArea(tracking_area_);
  if (!enableTrackingAreas()) return;
  tracking_area_ = std::make_shared<platform::TrackingArea>(
      bounds(), platform::kTrackingMouseEnteredAndExited | platform::kTrackingActiveAlways, this);
  addTrackingArea(tracking_area_);
}

void QVBaseButton::mouseEntered(const Event* e) {
  if (!canActionMouseEvents()) return;
  if (passedOnWhileDeaf(&platform::Responder::mouseEntered, e)) return;
  if (!isEnabled()) return;
  if (is_draw_enter_) {
    setIsMouseEnter(true);
    setNeedsDisplay(true);
  }
  if (redirects()) callNextResponder()->mouseEntered(e);
}

void QVBaseButton::mouseExited(const Event* e) {
  if (!isMouseEnabled() && e != nullptr) {
    if (platform::Responder* next = nextResponder()) next->mouseExited(e);
  }
  if (isMouseEnter()) {
    setIsMouseEnter(false);
    setNeedsDisplay(true);
  }
  if (isEnabled() && redirects()) callNextResponder()->mouseExited(e);
}

void QVBaseButton::mouseDown(const Event* e) {
  if (passedOnWhileDeaf(&platform::Responder::mouseDown, e)) return;
  if (!isEnabled()) return;
  if (!isMouseEnter()) mouseEntered(e);
  const bool has_action = target() != nullptr && !action().isEmpty();
  if (!is_action_check_ || has_action) {
    if (is_draw_down_) {
      setIsMouseDown(true);
      setNeedsDisplay(true);
    }
    QVCoreEventMonitor::sharedInstance()->addMonitorObject(this);
    if (has_action && is_invoke_up_ == 0) callInvokeAction(e);
  }
  if (isEnabled() && redirects()) callNextResponder()->mouseDown(e);
}

void QVBaseButton::mouseUp(const Event* e) {
  if (!isMouseEnabled()) {
    if (e != nullptr) {
      if (platform::Responder* next = nextResponder()) next->mouseUp(e);
    }
    if (isMouseDown()) {
      setIsMouseDown(false);
      setNeedsDisplay(true);
    }
    return;
  }
  QVCoreEventMonitor::sharedInstance()->removeMonitorObject(this);
  // Where the release happened, not where the pointer is now.
  const bool inside = e != nullptr && QVSessivo_Additions::hitEventLocationInView(this, *e);
  if (isMouseDown()) {
    setIsMouseDown(false);
    setNeedsDisplay(true);
    if (inside && isEnabled() && target() != nullptr && !action().isEmpty() && is_invoke_up_ != 0) {
      callInvokeAction(e);
    }
  }
  if (isEnabled() && redirects()) callNextResponder()->mouseUp(e);
}

void QVBaseButton::rightMouseDown(const Event* e) {
  if (passedOnWhileDeaf(&platform::Responder::rightMouseDown, e)) return;
  if (!isMouseEnter()) mouseEntered(e);
  if (redirects()) callNextResponder()->rightMouseDown(e);
}

void QVBaseButton::rightMouseUp(const Event* e) {
  if (passedOnWhileDeaf(&platform::Responder::rightMouseUp, e)) return;
  if (redirects()) callNextResponder()->rightMouseUp(e);
}

void QVBaseButton::callInvokeAction(const Event*) {
  if (!isMouseEnabled() || target() == nullptr || action().isEmpty()) return;
  if (!platform::respondsToSelector(target(), action().constData())) return;
  platform::performSelector(target(), action().constData(), QVariant::fromValue<QObject*>(this));
}

void QVBaseButton::viewDidHide() {
  QVButton::viewDidHide();
  mouseExited(nullptr);
}

void QVBaseButton::viewDidUnhide() {
  QVButton::viewDidUnhide();
  if (is_hit_mouse_ && hitMouseInView()) mouseEntered(nullptr);
}

void QVBaseButton::viewDidMoveToWindow() {
  QVButton::viewDidMoveToWindow();
  if (!is_hit_mouse_) return;
  if (window() != nullptr && hitMouseInView()) {
    mouseEntered(nullptr);
  } else {
    mouseExited(nullptr);
  }
}

// ---- Painting ----

void QVBaseButton::drawRect(const Rect& dirty) {
  platform::Button::drawRect(dirty);
  if (superview() != nullptr && !platform::isEmptyRect(bounds())) drawRectStyle(dirty);
}

platform::BezierPath QVBaseButton::outlinePath() const {
  const Rect b = bounds();
  const double w = currentStrokeWidth();
  platform::BezierPath path;
  path.setLineWidth(w);
  if (b.size.width >= 2.0 && b.size.height >= 2.0 && (x_radius_ >= 2.0 || y_radius_ >= 2.0)) {
    const double inset = w > 1.0 ? w : 0.5;
    const Rect r = platform::insetRect(b, inset, inset);
    const double half = std::min(r.size.width, r.size.height) / 2;
    const double rx = std::isnan(x_radius_) ? half : std::min(x_radius_, half);
    const double ry = std::isnan(y_radius_) ? half : std::min(y_radius_, half);
    const Rect i = platform::insetRect(r, rx, ry);
    appendCornerArcs(path, i, rx);
  } else {
    path.appendBezierPathWithRoundedRect(b, x_radius_, y_radius_);
    path.closePath();
  }
  return path;
}

void QVBaseButton::drawRectStyle(const Rect& dirty) {
  if (superview() == nullptr || platform::isEmptyRect(bounds())) return;
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (context == nullptr) return;
  const Color fill = is_draw_fill_ ? currentFillColor() : Color();
  const Color stroke = isBordered() || is_draw_stroke_ ? currentStrokeColor() : Color();
  // Most buttons of a list row show only their picture: their outline, made of arcs, is made
  // only for a button that fills or strokes it.
  if (!fill.isNull() || !stroke.isNull()) {
    const platform::BezierPath path = outlinePath();
    if (!fill.isNull()) {
      context->setFillColor(fill.toQColor());
      path.fill();
      if (!gradient_start_.isNull() && !gradient_stop_.isNull()) {
        platform::Gradient(gradient_start_, gradient_stop_).drawInBezierPath(path, gradient_angle_);
      }
    }
    if (!stroke.isNull()) {
      context->setStrokeColor(stroke.toQColor());
      path.stroke();
    }
  }
  drawRectInfo(dirty);
}

void QVBaseButton::drawRectInfo(const Rect&) {
  if (currentDrawImage() && !platform::isEmptyRect(image_region_)) drawShowImageInRectangle(image_region_);
  if (!platform::isEmptyRect(title_region_)) drawShowTitleInRectangle(title_region_);
}

Rect QVBaseButton::getShowImageRectangle() const {
  const QVImageDataRef image = currentDrawImage();
  if (!image) return Rect();
  return Rect(0, 0, image->scaleWidth, image->scaleHeight);
}

void QVBaseButton::drawShowImageInRectangle(const Rect& g) {
  const QVImageDataRef image = currentDrawImage();
  if (platform::isEmptyRect(g) || !image || !image->imageData) return;
  const Size s = getShowImageRectangle().size;
  Size drawn = s;
  if (is_image_scale_) {
    double f = QVScaleUtility::NSScaleOfSize(s, g.size);
    if (is_fix_image_scale_max_) f = std::isnan(f) ? 1.0 : std::min(f, 1.0);
    drawn = Size{s.width * f, s.height * f};
  }
  const Rect r(std::floor(g.origin.x + g.size.width / 2 - drawn.width / 2 + 0.5),
               std::floor(g.origin.y + g.size.height / 2 - drawn.height / 2 + 0.5), drawn.width, drawn.height);
  image->imageData->drawInRect(qt(r), QRectF(), platform::CompositingOperation::kSourceOver, 1.0, true);
}

Rect QVBaseButton::getShowTitleRectangle() const {
  const QString title = currentShowTitle();
  if (title.isEmpty()) return Rect();
  QSizeF size;
  if (text_font_.isNull()) {
    size = Trim::sizeWithFontSize(title, static_cast<int>(font_size_));
  } else {
    size = platform::sizeWithAttributes(title, NSContorlUtility::attributeStringInfo(font_color_, text_font_));
  }
  return Rect(0, 0, size.width(), size.height());
}

platform::TextAttributes QVBaseButton::attributeStringInfo() const {
  Color color = currentTitleColor();
  if (!isEnabled() && color.isNull()) color = Color::disabledControlTextColor();
  if (!text_font_.isNull()) return NSContorlUtility::attributeStringInfo(color, text_font_);
  return NSContorlUtility::attributeStringInfo(color, static_cast<int>(font_size_));
}

void QVBaseButton::drawShowTitleInRectangle(const Rect& g) {
  const QString title = currentShowTitle();
  if (platform::isEmptyRect(g) || title.isEmpty()) return;
  const Size t = getShowTitleRectangle().size;
  const double w = std::min(t.width, g.size.width);
  const double h = std::min(t.height, g.size.height);
  const QRectF r(g.origin.x + g.size.width / 2 - w / 2, g.origin.y + g.size.height / 2 - h / 2, w, h);
  platform::AttributedString(title, attributeStringInfo())
      .drawWithRect(r, platform::kStringDrawingUsesLineFragmentOrigin | platform::kStringDrawingTruncatesLastVisibleLine);
}

// ---- Label placement ----

void QVBaseButton::updateDrawRegionWhenSetImagePosition(QObject*) {
  if (platform::isEmptyRect(bounds())) return;
  switch (imagePosition()) {
    case platform::kNoImage: resizeLabelPlacementOnly(); break;
    case platform::kImageOnly: resizeLabelPlacementNone(); break;
    case platform::kImageLeft: resizeLabelPlacementLeft(); break;
    case platform::kImageRight: resizeLabelPlacementRight(); break;
    case platform::kImageBelow: resizeLabelPlacementBottom(); break;
    case platform::kImageAbove: resizeLabelPlacementTop(); break;
    case platform::kImageOverlaps: resizeLabelPlacementOverlaps(); break;
    default: break;
  }
}

void QVBaseButton::resizeLabelPlacementOnly() {
  updateImageRegionByEvent(Rect());
  updateTitleRegionByEvent(Rect(Point{}, bounds().size));
}

void QVBaseButton::resizeLabelPlacementNone() {
  updateImageRegionByEvent(Rect(Point{}, bounds().size));
  updateTitleRegionByEvent(Rect());
}

void QVBaseButton::resizeLabelPlacementOverlaps() {
  updateImageRegionByEvent(Rect(Point{}, bounds().size));
  updateTitleRegionByEvent(Rect(Point{}, bounds().size));
}

void QVBaseButton::resizeLabelPlacementTop() {
  const Size b = bounds().size;
  const Size t = getShowTitleRectangle().size;
  const Size i = getShowImageRectangle().size;
  const double th = atLeast0(t.height), ih = atLeast0(i.height), w = atLeast0(b.width - 8);
  const double top = atLeast0((b.height - (t.height + i.height) - 4) / 2);
  updateImageRegionByEvent(Rect(4, top + th, w, ih));
  updateTitleRegionByEvent(Rect(4, top, w, th));
}

void QVBaseButton::resizeLabelPlacementBottom() {
  const Size b = bounds().size;
  const Size t = getShowTitleRectangle().size;
  const Size i = getShowImageRectangle().size;
  const double th = atLeast0(t.height), ih = atLeast0(i.height), w = atLeast0(b.width - 8);
  const double top = atLeast0((b.height - (t.height + i.height) - 4) / 2);
  updateImageRegionByEvent(Rect(4, top, w, ih));
  updateTitleRegionByEvent(Rect(4, top + ih, w, th));
}

void QVBaseButton::resizeLabelPlacementLeft() {
  const Size b = bounds().size;
  const Size i = getShowImageRectangle().size;
  const double h = atLeast0(b.height - 8);
  const double iw = atLeast0(std::min(i.width, b.width - 10));
  updateImageRegionByEvent(Rect(5, 4, iw, h));
  updateTitleRegionByEvent(Rect(5 + iw, 4, atLeast0(b.width - (5 + iw) - 5), h));
}

void QVBaseButton::resizeLabelPlacementRight() {
  const Size b = bounds().size;
  const Size t = getShowTitleRectangle().size;
  const Size i = getShowImageRectangle().size;
  const double h = atLeast0(b.height - 8);
  const double m = std::clamp((b.width - (t.width + i.width) - 5) / 2, 0.0, 4.0);
  const double iw = atLeast0(std::min(i.width, b.width - 2 * m));
  const double ix = atLeast0(b.width - iw - 5);
  updateImageRegionByEvent(Rect(ix, 4, iw, h));
  updateTitleRegionByEvent(Rect(5, 4, atLeast0(ix - 5), h));
}

void QVBaseButton::updateImageRegionByEvent(const Rect& r) {
  if (auto_image_region_) image_region_ = platform::insetRect(r, inset_image_x_, inset_image_y_);
}

void QVBaseButton::updateTitleRegionByEvent(const Rect& r) {
  if (auto_title_region_) title_region_ = r;
}

void QVBaseButton::setFrameSize(const Size& size) {
  updateImageRegionByEvent(Rect(Point{}, size));
  updateTitleRegionByEvent(Rect(Point{}, size));
  QVButton::setFrameSize(size);
  if (auto_image_region_ || auto_title_region_) updateDrawRegionWhenSetImagePosition();
  setNeedsDisplay(true);
}
