/*
 * Keeps two indices, the hovered and the pressed segment, and paints from them. Events are turned
 * into a segment by hitOf, which tests the point against itemRectAtIndex; the handlers store the
 * result and ask for a redraw, and drawRect fills those segments' shapes. Hiding, showing and
 * changing window bring no pointer event of their own, so these hooks make one up and feed it to
 * the same handlers. Image drawing reads the live pointer position instead of the hover index. The
 * segment widths in itemRectAtIndex and drawRect come from the same arithmetic and must change
 * together.
 */
#include "app/viewkit/views/qv_segmented_control.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "app/platform/appkit/window.h"
#include "app/platform/drawing/graphics_context.h"
#include "app/platform/foundation/selector.h"
#include "app/util/qv_core_event_monitor.h"

using platform::Event;
using platform::Point;
using platform::Rect;
using platform::Size;

// The two fill colours get their values only here. The other fields repeat their defaults, so a
// second call also drops any hover or press.
void QVSegmentedControl::initWithFrame(const Rect& frame) {
  platform::SegmentedControl::initWithFrame(frame);
  image_space_ = 4.0;
  round_radius_ = 5.0;
  mouse_enter_color_ = platform::Color::controlLightHighlightColor();
  mouse_down_color_ = platform::Color::lightGrayColor();
  index_of_mouse_enter_ = -1;
  index_of_mouse_down_ = -1;
}

// mouseDown registers the control with the monitor and otherwise only mouseUp takes it out, so a
// control destroyed in mid-press has to leave here.
QVSegmentedControl::~QVSegmentedControl() { QVCoreEventMonitor::sharedInstance()->removeMonitorObject(this); }

std::unique_ptr<QVSegmentBitmap> QVSegmentedControl::createBitmapContextWithSize(const Size& size) {
  const int width = size.width > 0 ? int(std::floor(size.width)) : 0;
  const int height = size.height > 0 ? int(std::floor(size.height)) : 0;
  // Rounds the row up to a multiple of 16 bytes: a width of 5 needs 20 bytes and gets 32, a width
  // of 4 needs 16 and keeps 16.
  const int row = ((width * 4) + 15) / 16 * 16;
  auto bitmap = std::make_unique<QVSegmentBitmap>();
  const size_t bytes = size_t(row) * size_t(height);
  // An empty size still allocates one byte, so a null buffer can only mean that memory ran out.
  // The trailing parentheses zero the pixels, which makes the bitmap start transparent.
  bitmap->buffer.reset(new (std::nothrow) uchar[bytes > 0 ? bytes : 1]());
  if (!bitmap->buffer) {
    std::fputs("bitmapData memory not allocated!\n", stderr);
    return nullptr;
  }
  bitmap->context = std::make_unique<platform::BitmapContext>(width, height, row,
                                                              platform::BitmapLayout::kRgbPremultipliedLast,
                                                              bitmap->buffer.get());
  if (!bitmap->context->isValid()) {
    std::fputs("bitmapData context not created!\n", stderr);
    return nullptr;
  }
  return bitmap;
}

// The struct stays with the caller; a second call finds no context and answers -1.
int QVSegmentedControl::releaseBitmapContextData(QVSegmentBitmap* bitmap) {
  if (bitmap == nullptr || !bitmap->context) return -1;
  if (!bitmap->buffer) return -2;
  bitmap->context.reset();  // the context goes before its memory
  bitmap->buffer.reset();
  return 0;
}

platform::ImageRef QVSegmentedControl::imageFromCGImageRef(const QImage& image) {
  if (image.isNull()) return nullptr;
  return platform::Image::imageWithCGImage(image, QSizeF(image.width(), image.height()));
}

// ---- Pointer ----

std::optional<Point> QVSegmentedControl::pointerInControl() const {
  platform::Window* w = window();
  if (w == nullptr) return std::nullopt;
  // The pointer comes in screen coordinates and goes to window coordinates first; the null view in
  // the next step stands for the window.
  const Point in_window = w->convertRectFromScreen(Rect(Event::mouseLocation(), Size())).origin;
  return convertPointFromView(in_window, nullptr);
}

bool QVSegmentedControl::hitMouseInView() const {
  if (window() == nullptr || isHidden() || !isEnabled()) return false;
  const auto p = pointerInControl();
  return p && platform::pointInRect(*p, visibleRect());
}

// Without a window the event carries the point (0, 0) and a null window; mouseExited ignores its
// event, so that is enough to clear the hover.
Event QVSegmentedControl::testMouseEvent() const {
  Point at;
  if (platform::Window* w = window()) at = w->convertRectFromScreen(Rect(Event::mouseLocation(), Size())).origin;
  return Event::mouseEventWithType(platform::EventType::MouseMoved, at, 0, 1.0, window(), 1, 0, 0);
}

void QVSegmentedControl::viewDidHide() {
  platform::SegmentedControl::viewDidHide();
  const Event e = testMouseEvent();
  mouseExited(&e);
}

void QVSegmentedControl::viewDidUnhide() {
  platform::SegmentedControl::viewDidUnhide();
  if (hitMouseInView()) {
    const Event e = testMouseEvent();
    mouseEntered(&e);
  }
}

void QVSegmentedControl::viewDidMoveToWindow() {
  platform::SegmentedControl::viewDidMoveToWindow();
  const Event e = testMouseEvent();
  if (window() != nullptr && hitMouseInView()) {
    mouseEntered(&e);
  } else {
    mouseExited(&e);
  }
}

// ---- Tracking ----

qint64 QVSegmentedControl::hitOf(const Event* e) const {
  const Point at = e != nullptr ? e->locationInWindow : Point{};
  return hitTestMousePosition(convertPointFromView(at, nullptr));
}

void QVSegmentedControl::mouseEntered(const Event* e) {
  if (!isEnabled()) return;
  index_of_mouse_enter_ = hitOf(e);
  setNeedsDisplay(true);
}

void QVSegmentedControl::mouseExited(const Event*) {
  if (!isEnabled()) return;
  index_of_mouse_enter_ = -1;
  setNeedsDisplay(true);
}

void QVSegmentedControl::mouseMoved(const Event* e) {
  if (!isEnabled()) return;
  const qint64 hit = hitOf(e);
  // A disabled segment never shows as hovered here, so moving onto one clears the highlight.
  // Elsewhere a redraw is asked for only when the pointer changes segment.
  if (hit >= 0 && hit < segmentCount() && !isEnabledForSegment(hit)) {
    index_of_mouse_enter_ = -1;
    setNeedsDisplay(true);
  } else if (hit != index_of_mouse_enter_) {
    index_of_mouse_enter_ = hit;
    setNeedsDisplay(true);
  }
}

void QVSegmentedControl::mouseDown(const Event* e) {
  if (!isEnabled()) return;
  const qint64 hit = hitOf(e);
  const bool segment = hit >= 0 && hit < segmentCount();
  if (segment && !isEnabledForSegment(hit)) return;
  // Registered only for a hit on a segment, so that a release outside the control still ends the
  // press. A click that misses them all sets the pressed index to -1 and sends nothing.
  if (segment) QVCoreEventMonitor::sharedInstance()->addMonitorObject(this);
  if (hit != index_of_mouse_down_) {
    index_of_mouse_down_ = hit;
    setNeedsDisplay(true);
  }
  if (index_of_mouse_down_ >= 0 && index_of_mouse_down_ < segmentCount()) {
    // The selection is set before the action goes out, so the target can read the new segment from
    // the sender it is handed.
    setSelectedSegment(index_of_mouse_down_);
    if (!action().isEmpty() && target() != nullptr) {
      platform::performSelector(target(), action().constData(), QVariant::fromValue<QObject*>(this));
    }
  }
}

void QVSegmentedControl::mouseUp(const Event*) {
  if (!isEnabled()) return;
  QVCoreEventMonitor::sharedInstance()->removeMonitorObject(this);
  index_of_mouse_down_ = -1;
  setNeedsDisplay(true);
}

// ---- Geometry ----

Rect QVSegmentedControl::itemRectAtIndex(qint64 index) const {
  const qint64 n = segmentCount();
  if (index >= n) return Rect();
  const Rect r = platform::insetRect(bounds(), 1, 1);
  if (n <= 1) return r;
  // Whole-point widths keep the segments equal and leave the remainder unused at the right. Bounds
  // 100 wide inset to 98; three segments get 32 each, starting at 1, 33 and 65, and the last 2
  // points belong to no segment, so a hit there gives -1.
  const double w = std::floor(r.size.width / double(n));
  return Rect(r.origin.x + w * double(index), std::floor(r.origin.y), std::floor(w), std::floor(r.size.height));
}

qint64 QVSegmentedControl::hitTestMousePosition(const Point& p) const {
  for (qint64 i = 0; i < segmentCount(); ++i) {
    if (platform::pointInRect(p, itemRectAtIndex(i))) return i;
  }
  return -1;
}

// The largest scale at which the image fits the box with its proportions kept. A 32 by 16 image in
// a 20 by 20 box gives min(0.625, 1.25) = 0.625, so 20 by 10. A zero side counts as 1 to avoid
// dividing by zero.
double QVSegmentedControl::radioOfSize(const Size& image, const Size& box) {
  const double w = image.width == 0 ? 1 : image.width;
  const double h = image.height == 0 ? 1 : image.height;
  return std::min(box.width / w, box.height / h);
}

platform::ImageRef QVSegmentedControl::itemImageAtIndex(qint64 index) const {
  platform::ImageRef image = imageForSegment(index);
  // Any active press counts, not just one on this segment; callers choose the segment.
  if (!image || index_of_mouse_down_ < 0) return image;
  const Size size{image->size().width(), image->size().height()};
  std::unique_ptr<QVSegmentBitmap> bitmap = createBitmapContextWithSize(size);
  if (!bitmap) return image;
  QRectF proposed(0, 0, size.width, size.height);
  const QImage picture = image->CGImageForProposedRect(&proposed);
  const QRectF whole(0, 0, size.width, size.height);
  // The passes build on one another in the same bitmap, so their order affects the result.
  for (platform::BlendMode mode :
       {platform::BlendMode::kHardLight, platform::BlendMode::kColorDodge, platform::BlendMode::kSaturation}) {
    bitmap->context->setBlendMode(mode);
    bitmap->context->drawImage(whole, picture);
  }
  const QImage made = bitmap->context->makeImage();
  releaseBitmapContextData(bitmap.get());
  return imageFromCGImageRef(made);
}

std::optional<platform::BezierPath> QVSegmentedControl::itemBezierPathAtIndex(qint64 index) const {
  const qint64 n = segmentCount();
  if (n == 0 || index >= n) return std::nullopt;
  platform::BezierPath path;
  path.setLineWidth(0.1);
  path.setLineJoinStyle(platform::LineJoinStyle::kRound);
  const double radius = round_radius_;
  const Rect o = platform::insetRect(itemRectAtIndex(index), 0.5, 0.5);
  // The corners of this inner rectangle are the arc centres. With radius 5, a segment at (1, 1)
  // gives an outer corner of (1.5, 1.5) and a centre of (6.5, 6.5), so the arcs end exactly on the
  // outer edges.
  const Rect i = platform::insetRect(o, radius, radius);
  using platform::maxX;
  using platform::maxY;
  using platform::minX;
  using platform::minY;
  if (n == 1) {
    // Uses the same rectangle and radius as the outline in drawRect, so the fill matches the
    // border.
    path.appendBezierPathWithRoundedRect(platform::insetRect(bounds(), 1, 1), radius, radius);
  } else if (index == 0) {
    // The first segment is rounded only on its left side; its right corners stay square against
    // the neighbour. Each line ends where the next arc begins. The last segment below mirrors
    // this.
    path.moveToPoint(Point{maxX(o), maxY(o)});
    path.lineToPoint(Point{minX(i), maxY(o)});
    path.appendBezierPathWithArcWithCenter(Point{minX(i), maxY(i)}, radius, 90, 180);
    path.lineToPoint(Point{minX(o), minY(i)});
    path.appendBezierPathWithArcWithCenter(Point{minX(i), minY(i)}, radius, 180, 270);
    path.lineToPoint(Point{maxX(o), minY(o)});
    path.closePath();
  } else if (index == n - 1) {
    path.moveToPoint(Point{minX(o), minY(o)});
    path.lineToPoint(Point{maxX(i), minY(o)});
    path.appendBezierPathWithArcWithCenter(Point{maxX(i), minY(i)}, radius, 270, 0);
    path.lineToPoint(Point{maxX(o), maxY(i)});
    path.appendBezierPathWithArcWithCenter(Point{maxX(i), maxY(i)}, radius, 0, 90);
    path.lineToPoint(Point{minX(o), maxY(o)});
    path.closePath();
  } else if (index > 0) {
    path.appendBezierPathWithRoundedRect(o, 0.5, 0.5);
  }
  return path;
}

void QVSegmentedControl::drawImage(const Rect&) {
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (context == nullptr) return;
  const auto pointer = pointerInControl();
  const qint64 under = pointer ? hitTestMousePosition(*pointer) : -1;
  for (qint64 i = 0; i < segmentCount(); ++i) {
    const Rect box = platform::insetRect(itemRectAtIndex(i), image_space_, image_space_);
    platform::ImageRef image = under == i ? itemImageAtIndex(i) : imageForSegment(i);
    if (!image) continue;
    const double s = std::min(box.size.width, box.size.height);
    const Size size{image->size().width(), image->size().height()};
    // Fits the image into a square of the box's shorter side, enlarging small images too. A 32 by
    // 22 segment at (1, 1) with spacing 4 leaves a 24 by 14 box at (5, 5); a 28 by 28 image scales
    // by 0.5 to 14 by 14 and lands at (10, 5).
    const double scale = radioOfSize(size, Size{s, s});
    const double dw = std::floor(size.width * scale);
    const double dh = std::floor(size.height * scale);
    const QRectF r(std::floor(box.origin.x + 0.5 * box.size.width - 0.5 * dw),
                   std::floor(box.origin.y + 0.5 * box.size.height - 0.5 * dh), dw, dh);
    context->saveGraphicsState();
    image->drawInRect(r, QRectF(0, 0, size.width, size.height), platform::CompositingOperation::kSourceOver, 1.0, false);
    context->restoreGraphicsState();
  }
}

void QVSegmentedControl::drawRect(const Rect&) {
  if (platform::isEmptyRect(bounds())) return;
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (context == nullptr) return;
  const qint64 n = segmentCount();
  Rect r = platform::insetRect(bounds(), 1, 1);
  platform::BezierPath outline;
  outline.setLineWidth(0.5);
  outline.setLineJoinStyle(platform::LineJoinStyle::kRound);
  if (n > 1) {
    const double w = std::floor(r.size.width / double(n));
    // Trims the outline to the segments' total width, 96 rather than 98 for three segments of 32,
    // so the border ends with the last one.
    r.size.width = std::floor(w * double(n));
    outline.appendBezierPathWithRoundedRect(r, round_radius_, round_radius_);
    for (qint64 i = 1; i < n; ++i) {
      outline.moveToPoint(Point{r.origin.x + w * double(i), std::floor(r.size.height)});
      outline.lineToPoint(Point{r.origin.x + w * double(i), std::floor(r.origin.y)});
    }
  } else {
    outline.appendBezierPathWithRoundedRect(r, round_radius_, round_radius_);
  }
  context->setFillColor(platform::Color::controlColor().toQColor());
  outline.fill();
  // An index beyond the current segment count yields no shape and is skipped. The pressed fill
  // follows, so it covers the hover fill on the same segment.
  if (index_of_mouse_enter_ >= 0) {
    if (auto shape = itemBezierPathAtIndex(index_of_mouse_enter_)) {
      context->setFillColor(mouse_enter_color_.toQColor());
      shape->fill();
    }
  }
  if (index_of_mouse_down_ >= 0) {
    if (auto shape = itemBezierPathAtIndex(index_of_mouse_down_)) {
      context->setFillColor(mouse_down_color_.toQColor());
      shape->fill();
    }
  }
  drawImage(bounds());
  context->setStrokeColor(platform::Color::blackColor().toQColor());
  context->setFillColor(platform::Color::blackColor().toQColor());
  // Stroked last so that the fills and images cannot cover the border and the separators.
  outline.stroke();
}
