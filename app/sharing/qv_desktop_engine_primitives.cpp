// The screen and window primitives of QVDesktopEngine over the window server, and the
// conversions between the screen space (origin bottom left of the primary screen, y up) and the
// global display space (origin top left, y down), both in points.
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QScreen>

#include <cmath>

#include "app/sharing/qv_desktop_engine.h"

using platform::Point;
using platform::Rect;

namespace {

// The primary screen's height, and whether there is one.
std::optional<Rect> primaryFrame() {
  // The first screen listed is taken as the primary one; the conversions below all measure from
  // it.
  const QList<platform::Screen> screens = platform::Screen::screens();
  if (screens.isEmpty()) return std::nullopt;
  return screens.front().frame();
}

// Device pixels per point. It falls back to 1 with no screen or a ratio not above 0, so
// globalRectOfPixels never divides by zero.
double primaryRatio() {
  const QList<platform::Screen> screens = platform::Screen::screens();
  return screens.isEmpty() || screens.front().backingScaleFactor() <= 0 ? 1.0 : screens.front().backingScaleFactor();
}

// Where the primary screen starts in the root window, in pixels.
QPoint primaryRootOrigin() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return {};
  return (QPointF(screen->geometry().topLeft()) * screen->devicePixelRatio()).toPoint();
}

}  // namespace

// A point names a one-point cell, hence the extra 1: with a height of 1080, y = 0 becomes 1079,
// the lowest row, and 1079 becomes 0. With no screen the answer is (0, 0).
Point QVDesktopEngine::carbonPointForCocoaPoint(const Point& p) {
  const std::optional<Rect> frame = primaryFrame();
  if (!frame) return Point();
  return Point(p.x, frame->size.height - p.y - 1);
}

// Rectangles flip by their edges, so no 1 is taken off: on a primary screen 1080 high at origin 0,
// y = 100 with height 200 gives 1080 - 300 = 780. With no screen the rectangle comes back
// unflipped.
Rect QVDesktopEngine::flippedScreenBoundsToBounds(const Rect& r) {
  const std::optional<Rect> frame = primaryFrame();
  if (!frame) return r;
  return Rect(r.origin.x, (frame->origin.y + frame->size.height) - (r.origin.y + r.size.height), r.size.width,
              r.size.height);
}

QRect QVDesktopEngine::pixelsOfGlobalRect(const Rect& r) {
  const double ratio = primaryRatio();
  const QPoint origin = primaryRootOrigin();
  // Edges are rounded, not sizes, so rectangles that touch in points still touch in pixels. At
  // ratio 1.5, x = 1 to 2 becomes 2 to 3 and x = 2 to 3 becomes 3 to 5, with no gap or overlap.
  const int x = static_cast<int>(std::lround(r.origin.x * ratio)), y = static_cast<int>(std::lround(r.origin.y * ratio));
  const int right = static_cast<int>(std::lround((r.origin.x + r.size.width) * ratio));
  const int bottom = static_cast<int>(std::lround((r.origin.y + r.size.height) * ratio));
  return QRect(x + origin.x(), y + origin.y(), right - x, bottom - y);
}

Rect QVDesktopEngine::globalRectOfPixels(const QRect& pixels) {
  // Without this test a null rectangle would come back placed at minus the root origin instead of
  // equal to Rect().
  if (pixels.isNull()) return Rect();
  const double ratio = primaryRatio();
  const QPoint origin = primaryRootOrigin();
  return Rect((pixels.x() - origin.x()) / ratio, (pixels.y() - origin.y()) / ratio, pixels.width() / ratio,
              pixels.height() / ratio);
}

Point QVDesktopEngine::carbonPointOfMouseLocation(int* error) {
  const std::optional<platform::CursorImage> cursor = platform::WindowServer::shared().cursor();
  // The returned point is also (0, 0) on failure, so only this code tells a missing cursor from
  // one in the corner.
  if (error != nullptr) *error = cursor ? 0 : -1;
  if (!cursor) return Point();
  // The 1 x 1 size keeps the rectangle from being null, which would lose the location.
  const Rect r = globalRectOfPixels(QRect(cursor->location, QSize(1, 1)));
  return r.origin;
}

Point QVDesktopEngine::cocoaPointOfMouseLocation() {
  const Point global = carbonPointOfMouseLocation(nullptr);
  const std::optional<Rect> frame = primaryFrame();
  // The inverse of carbonPointForCocoaPoint.
  return frame ? Point(global.x, frame->size.height - global.y - 1) : global;
}

QImage QVDesktopEngine::captureImageOfWindow(uint32_t window) { return platform::WindowServer::shared().captureWindow(window); }

QImage QVDesktopEngine::captureImageOfWindow(uint32_t window, const Rect& regionOfScreen) {
  const QImage image = captureImageOfWindow(window);
  if (image.isNull()) return {};
  const QRect bounds = platform::WindowServer::shared().windowRect(window);
  // Both rectangles are in root pixels here. Clipping to the window matters because QImage::copy
  // pads whatever lies outside the image.
  const QRect part = pixelsOfGlobalRect(regionOfScreen).intersected(bounds);
  if (part.isEmpty()) return {};
  // From root to image coordinates: a part at (150, 80) of a window at (100, 50) is copied from
  // (50, 30).
  return image.copy(part.translated(-bounds.topLeft()));
}

QImage QVDesktopEngine::captureImageOfWindowRegionOfWindow(uint32_t window, const QRect& regionOfWindow) {
  const QImage image = captureImageOfWindow(window);
  const QRect part = regionOfWindow.intersected(image.rect());
  if (image.isNull() || part.isEmpty()) return {};
  return image.copy(part);
}

QImage QVDesktopEngine::captureImageOfScreen(const std::optional<platform::Screen>& given, const Rect& region) {
  const std::optional<platform::Screen> screen = given ? given : platform::Screen::mainScreen();
  if (!screen) return {};
  // The zero rectangle stands for the whole screen. Only the screen's frame needs flipping; a
  // given region is already in global display points.
  const Rect area = region == Rect() ? flippedScreenBoundsToBounds(screen->frame()) : region;
  return platform::WindowServer::shared().captureScreen(pixelsOfGlobalRect(area));
}

QImage QVDesktopEngine::captureImageOfScreen(const std::optional<platform::Screen>& given, const Rect& region,
                                             int32_t ignoredPid) {
  const std::optional<platform::Screen> screen = given ? given : platform::Screen::mainScreen();
  if (!screen) return {};
  platform::WindowServer& server = platform::WindowServer::shared();
  const std::optional<QList<platform::WindowInfo>> list = server.windowList();
  if (!list || list->isEmpty()) return {};
  const Rect area = region == Rect() ? flippedScreenBoundsToBounds(screen->frame()) : region;
  const QRect pixels = pixelsOfGlobalRect(area);
  if (pixels.isEmpty()) return {};
  // Every other window, back to front, as the screen would show them without that process.
  QImage composed(pixels.size(), QImage::Format_RGB32);
  // A new QImage holds uninitialised memory, so places no window covers must be filled.
  composed.fill(Qt::black);
  QPainter p(&composed);
  for (auto it = list->crbegin(); it != list->crend(); ++it) {
    if (it->ownerPID == ignoredPid) continue;
    const QImage image = server.captureWindow(it->number);
    // A window without a picture is left out. A window at (300, 200) in a region starting at (100,
    // 50) is drawn at (200, 150); the painter clips what falls outside.
    if (!image.isNull()) p.drawImage(it->bounds.topLeft() - pixels.topLeft(), image);
  }
  return composed;
}

QImage QVDesktopEngine::createScaleImageRefWithCGImage(const QImage& image, double ratio) {
  // Written as a negation so that a NaN ratio is refused too.
  if (image.isNull() || !(ratio > 0)) return {};
  const int w = static_cast<int>(std::floor(image.width() * ratio)), h = static_cast<int>(std::floor(image.height() * ratio));
  if (w <= 1 || h <= 1) return {};
  if (w == image.width() && h == image.height()) return image;
  return image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
