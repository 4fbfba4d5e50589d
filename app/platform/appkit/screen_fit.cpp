#include "app/platform/appkit/screen_fit.h"

#include <QtGui/QScreen>
#include <QtGui/QWindow>

#include <algorithm>
#include <cmath>

#include "app/platform/appkit/screen.h"
#include "app/platform/appkit/window.h"
#include "app/platform/foundation/run_loop.h"

namespace platform {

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
  std::optional<Screen> screen = w->screen();
  if (!screen) screen = Screen::mainScreen();
  if (!screen) return;
  const Rect area = screen->visibleFrame();
  if (isEmptyRect(area)) return;
  const Rect frame = w->frame();
  const Size size = clampedFrameSize(frame.size);
  const double x = std::clamp(frame.origin.x, area.origin.x, area.origin.x + area.size.width - size.width);
  const double y = std::clamp(frame.origin.y, area.origin.y, area.origin.y + area.size.height - size.height);
  const Rect fitted(x, y, size.width, size.height);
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

Size ScreenFit::withinScreen(const Size& frame) const {
  const std::optional<Screen> screen = window_ != nullptr ? window_->screen() : std::nullopt;
  const Rect area = screen ? screen->visibleFrame() : Rect();
  if (isEmptyRect(area)) return frame;
  return Size(std::min(frame.width, area.size.width), std::min(frame.height, area.size.height));
}

}  // namespace platform
