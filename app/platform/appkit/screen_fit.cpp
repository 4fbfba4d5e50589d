#include "app/platform/appkit/screen_fit.h"

#include <QtGui/QScreen>
#include <QtGui/QWindow>

#include <algorithm>
#include <cmath>

#include "app/platform/appkit/screen.h"
#include "app/platform/appkit/window.h"
#include "app/platform/foundation/run_loop.h"

namespace platform {
namespace {

// How far apart two rectangles are: 0 when they meet.
double distanceBetween(const Rect& a, const Rect& b) {
  const double dx = std::max({0.0, minX(b) - maxX(a), minX(a) - maxX(b)});
  const double dy = std::max({0.0, minY(b) - maxY(a), minY(a) - maxY(b)});
  return std::hypot(dx, dy);
}

// Where an origin goes for `length` to lie inside [low, low + room]: at `low` when it cannot.
double placedWithin(double origin, double length, double low, double room) {
  if (length >= room) return low;
  return std::clamp(origin, low, low + room - length);
}

}  // namespace

ScreenFit::ScreenFit(Window* window, const Size& least) : QObject(window), window_(window), least_(least) {}

bool ScreenFit::visible() const { return window_ != nullptr && window_->isVisible(); }

void ScreenFit::windowDidMove() {
  if (!visible()) return;
  // Framing shifts the window by its title bar and borders at most; a longer way is a user's (or
  // a pager's) move, which the show-time fit leaves alone.
  if (!fitting_ && !framed_on_screen_ && placed_at_) {
    if ((window_->geometry().topLeft() - *placed_at_).manhattanLength() > kFramingShift_px) framed_on_screen_ = true;
  }
  fitUntilFramed();
}

void ScreenFit::fitUntilFramed() {
  if (framed_on_screen_ || !visible()) return;
  Window* w = window_.data();
  fitFrameToScreen();
  placed_at_ = w->geometry().topLeft();
  // Done once the window manager's frame is known and lies inside the work area.
  const QScreen* on = w->windowHandle() != nullptr ? w->windowHandle()->screen() : nullptr;
  const bool inside = on != nullptr && on->availableGeometry().contains(w->frameGeometry());
  framed_on_screen_ = w->frameGeometry() != w->geometry() && inside;
  if (framed_on_screen_ || show_fit_looks_ >= kShowFitLooks) return;
  ++show_fit_looks_;
  QPointer<ScreenFit> self(this);
  RunLoop::main()->perform(
      [self] {
        if (self) self->fitUntilFramed();
      },
      handOverModes(), kShowFitLook_s, this, "fitUntilFramed");
}

void ScreenFit::fitFrameToScreen() {
  Window* w = window_.data();
  if (!visible() || w->inFullScreen() || fitting_) return;
  const std::optional<Screen> screen = fitScreen();
  if (!screen) return;
  const Rect area = screen->visibleFrame();
  if (isEmptyRect(area)) return;
  const Rect frame = w->frame();
  const Size size = clampedFrameSize(frame.size);
  const Rect fitted(placedWithin(frame.origin.x, size.width, area.origin.x, area.size.width),
                    placedWithin(frame.origin.y, size.height, area.origin.y, area.size.height), size.width,
                    size.height);
  if (fitted == frame) return;
  fitting_ = true;  // the move and resize this makes come back here
  w->setFrame(fitted, true);
  fitting_ = false;
}

Size ScreenFit::clampedFrameSize(const Size& proposed) const {
  Size minimum = least_;
  if (window_ != nullptr) minimum = window_->frameRectForContentRect(Rect(0, 0, least_.width, least_.height)).size;
  Size size = proposed;
  if (std::isnan(size.width) || size.width < minimum.width) size.width = minimum.width;
  if (std::isnan(size.height) || size.height < minimum.height) size.height = minimum.height;
  return withinScreen(size);  // the screen wins over the least size
}

std::optional<Screen> ScreenFit::fitScreen() const {
  if (window_ == nullptr) return std::nullopt;
  if (std::optional<Screen> on = window_->screen()) return on;
  // Off every screen: the nearest one, the primary (listed first) when several are as near.
  const Rect frame = window_->frame();
  std::optional<Screen> nearest;
  double least = 0;
  for (const Screen& s : Screen::screens()) {
    const double d = distanceBetween(frame, s.frame());
    if (!nearest || d < least) {
      nearest = s;
      least = d;
    }
  }
  return nearest;
}

Size ScreenFit::withinScreen(const Size& frame) const {
  const std::optional<Screen> screen = fitScreen();
  const Rect area = screen ? screen->visibleFrame() : Rect();
  if (isEmptyRect(area)) return frame;
  return Size(std::min(frame.width, area.size.width), std::min(frame.height, area.size.height));
}

}  // namespace platform
