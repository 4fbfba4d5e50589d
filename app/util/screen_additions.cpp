#include "app/util/screen_additions.h"

#include <QtCore/QSizeF>

#include <algorithm>
#include <cmath>

#include "app/platform/appkit/application.h"
#include "app/platform/appkit/event.h"
#include "app/platform/appkit/view.h"
#include "app/platform/appkit/window.h"

using platform::Point;
using platform::Rect;
using platform::Screen;
using platform::Size;

quint32 NSScreenAdditions::displayID(const Screen& screen) {
  return screen.deviceDescription().value(QString::fromLatin1(platform::kScreenNumberKey)).toUInt();
}

bool NSScreenAdditions::hasMenuBar(const Screen& screen) {
  const QList<Screen> all = Screen::screens();
  return !all.isEmpty() && displayID(screen) == displayID(all.first());
}

bool NSScreenAdditions::hasDockBar(const Screen& screen) {
  const Rect frame = screen.frame();
  const Rect visible = screen.visibleFrame();
  const double menu_bar = hasMenuBar(screen) ? platform::StatusBar::systemStatusBarThickness() : 0;
  if (visible.size.width < frame.size.width) return true;
  return frame.size.height > visible.size.height + menu_bar;
}

bool NSScreenAdditions::isRetinaDisplay(const Screen& screen) { return isRetinaDisplayOfScreen(&screen) != 0; }

Rect NSScreenAdditions::unionAllScreensFrame() {
  const QList<Screen> all = Screen::screens();
  if (all.isEmpty()) return Rect();
  Rect united = all.first().frame();
  for (const Screen& s : all) united = platform::unionRect(united, s.frame());
  return united;
}

std::optional<Screen> NSScreenAdditions::screenFromPoint(const Point& p) {
  for (const Screen& s : Screen::screens()) {
    if (platform::pointInRect(p, s.frame())) return s;
  }
  return std::nullopt;
}

std::optional<Screen> NSScreenAdditions::screenFromRect(const Rect& r) {
  const double x0 = r.origin.x, y0 = r.origin.y;
  const double x1 = r.origin.x + r.size.width, y1 = r.origin.y + r.size.height;
  const double mx = platform::midX(r), my = platform::midY(r);
  const Point probes[] = {{mx, my}, {x0, y1}, {mx, y1}, {x1, y1}, {x0, my}, {x0, y0}, {mx, y0}, {x1, my}, {x1, y0}};
  for (const Point& p : probes) {
    if (auto s = screenFromPoint(p)) return s;
  }
  return std::nullopt;
}

Size NSScreenAdditions::deviceSizeOfScreen(const Screen* screen) {
  if (screen == nullptr) return Size();
  const QSizeF s = screen->deviceDescription().value(QString::fromLatin1(platform::kDeviceSizeKey)).toSizeF();
  return Size{s.width(), s.height()};
}

Size NSScreenAdditions::deviceResolutionOfScreen(const Screen* screen) {
  if (screen == nullptr) return Size();
  const QSizeF s = screen->deviceDescription().value(QString::fromLatin1(platform::kDeviceResolutionKey)).toSizeF();
  return Size{s.width(), s.height()};
}

qint32 NSScreenAdditions::isRetinaDisplayOfScreen(const Screen* screen) {
  if (screen == nullptr) return -1;
  const Size resolution = deviceResolutionOfScreen(screen);
  if (resolution == Size()) return -1;
  return resolution.width >= 144 || resolution.height >= 144 ? 1 : 0;
}

Point NSScreenAdditions::convertFromPoint(const Point& p, const Screen* screen) {
  if (screen == nullptr) return Point();
  Point q{std::floor(p.x), std::floor(p.y)};
  const Rect f = screen->frame();
  if (q.x <= f.origin.x) q.x = f.origin.x;
  if (q.x >= f.origin.x + f.size.width) q.x = f.origin.x + f.size.width;
  if (q.y <= f.origin.y) q.y = f.origin.y;
  if (q.y >= f.origin.y + f.size.height) q.y = f.origin.y + f.size.height;
  return q;
}

bool QVSessivo_Additions::isWindowActive(const platform::Window* window) {
  if (window == nullptr) return false;
  if (window->isKeyWindow()) return true;
  return window->isPanel() && platform::Application::shared()->isActive();
}

bool QVSessivo_Additions::isWindowActive(const platform::View* view) {
  return view != nullptr && view->window() != nullptr && isWindowActive(view->window());
}

bool QVSessivo_Additions::isRetinaDisplay(const platform::Window* window) {
  if (window == nullptr) return true;
  const auto screen = window->screen();
  return !screen || NSScreenAdditions::isRetinaDisplay(*screen);
}

bool QVSessivo_Additions::isRetinaDisplay(const platform::View* view) {
  return view == nullptr || isRetinaDisplay(view->window());
}

namespace {

bool windowPointInView(const platform::View* view, const Point& in_window) {
  return platform::pointInRect(view->convertPointFromView(in_window, nullptr), view->visibleRect());
}

}  // namespace

bool QVSessivo_Additions::hitMouseLocationInView(const platform::View* view) {
  if (view == nullptr || view->window() == nullptr || view->isHidden()) return false;
  const Point screen = platform::Event::mouseLocation();
  return windowPointInView(view, view->window()->convertRectFromScreen(Rect(screen, Size())).origin);
}

bool QVSessivo_Additions::hitEventLocationInView(const platform::View* view, const platform::Event& event) {
  if (view == nullptr || view->isHidden()) return false;
  if (event.window != view->window()) return false;  // its position is in another window's space
  // Outside any window (a menu's custom view, the open menu holding the input) the position is
  // in the top-level widget's space.
  if (view->window() == nullptr && event.hitView != nullptr && event.hitView->QWidget::window() != view->QWidget::window()) {
    return false;
  }
  return windowPointInView(view, event.locationInWindow);
}

platform::View* YWCustomEvent::viewWithIdentifier(const QString& identifier, const platform::View* view) {
  if (view == nullptr) return nullptr;
  for (platform::View* child : view->subviews()) {
    if (child->identifier() == identifier) return child;
  }
  return nullptr;
}

Size YWSizeScale::getImageScaleFromRect(const Size& area, const Size& image) {
  const double w = image.width == 0 ? 1 : image.width;
  const double h = image.height == 0 ? 1 : image.height;
  const float width_ratio = static_cast<float>(area.width / w);
  const float height_ratio = static_cast<float>(area.height / h);
  const float scale = height_ratio < width_ratio ? height_ratio : width_ratio;
  return Size{image.width * scale, image.height * scale};
}

float QVScaleUtility::ScaleOfScaleWidth(double width, double height, double frameWidth, double frameHeight) {
  const double w = width == 0 ? 1 : width;
  const double h = height == 0 ? 1 : height;
  const float width_ratio = static_cast<float>(frameWidth / w);
  const float height_ratio = static_cast<float>(frameHeight / h);
  return std::min(width_ratio, height_ratio);
}

float QVScaleUtility::CGScaleOfSize(const Size& size, const Size& frame) {
  return ScaleOfScaleWidth(size.width, size.height, frame.width, frame.height);
}

float QVScaleUtility::NSScaleOfSize(const Size& size, const Size& frame) { return CGScaleOfSize(size, frame); }

Rect QVScaleUtility::NSCentredRectOfSize(const Size& size, const Size& frame) {
  const float s = NSScaleOfSize(size, frame);
  const double w = size.width * s, h = size.height * s;
  return Rect((frame.width - w) * 0.5, (frame.height - h) * 0.5, w, h);
}

unsigned char* YWImageHelper::convertImageToBitmapRGB(const QImage& image, unsigned char* mapData, std::size_t length) {
  if (mapData == nullptr || image.isNull()) return nullptr;
  const std::size_t width = static_cast<std::size_t>(image.width());
  const std::size_t height = static_cast<std::size_t>(image.height());
  if (length / 3 / width < height) return nullptr;  // shorter than width × height × 3
  // The bitmap context: RGBA, premultiplied, alpha last; the picture drawn over transparency.
  const QImage context = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
  unsigned char* out = mapData;
  for (std::size_t row = height; row-- > 0;) {
    const uchar* in = context.constScanLine(static_cast<int>(row));
    for (std::size_t x = 0; x < width; ++x, in += 4) {
      *out++ = in[2] != 0 ? in[2] : 1;
      *out++ = in[1] != 0 ? in[1] : 1;
      *out++ = in[0] != 0 ? in[0] : 1;
    }
  }
  return mapData;
}
