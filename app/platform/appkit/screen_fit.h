// platform::ScreenFit: keeps one window's whole frame, the window manager's title bar and borders
// included, inside the visible frame (the work area) of the screen it is on, so its title bar,
// close button and lowest controls can be reached: the size is clamped (the screen wins over the
// window's least size), then the origin moved in. A window that meets no screen is fitted to the
// nearest one, the primary when several are as near. The window runs it while it shows (until the
// window manager has framed the window and the frame lies inside; the frame's margins can reach
// Qt after the last event, so a few looks a tenth of a second apart follow), when it is resized
// (a maximise too) and when it changes screen; never in full screen, and a user's move after
// the framing is left alone. Made and owned by its window (Window::keepInsideScreen). Main
// thread only.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QPointer>

#include <optional>

#include "app/platform/appkit/screen.h"
#include "app/platform/foundation/geometry.h"

namespace platform {

class Window;

class ScreenFit : public QObject {
  Q_OBJECT
 public:
  static constexpr int kFramingShift_px = 64;
  static constexpr int kShowFitLooks = 30;
  static constexpr double kShowFitLook_s = 0.1;

  // `least`: the content size below which the window is not made unless its screen is smaller.
  ScreenFit(Window* window, const Size& least);
  Size leastContentSize() const { return least_; }
  void setLeastContentSize(const Size& least) { least_ = least; }

  // The frame size a resize may take: at least the frame of the least content, at most the
  // screen's visible frame, which wins; a value that is not a number becomes the least.
  Size clampedFrameSize(const Size& proposed) const;
  // The screen the window is fitted to: the one it is on, else the nearest; none without screens.
  std::optional<Screen> fitScreen() const;
  // The frame size no larger than that screen's visible frame (unchanged without a screen).
  Size withinScreen(const Size& frame) const;
  // The size clamped as above, then the origin moved inside the visible frame.
  void fitFrameToScreen();
  // While showing, until the window manager has framed the window inside the work area.
  void fitUntilFramed();
  // Whether the show-time fit is over (framed inside, or moved by the user).
  bool isFramedOnScreen() const { return framed_on_screen_; }

  // What the window tells it.
  void windowDidMove();
  void windowDidResize() { fitFrameToScreen(); }
  void windowDidExpose() { fitUntilFramed(); }
  void windowDidBecomeKey() { fitUntilFramed(); }
  void windowDidChangeScreen() { fitFrameToScreen(); }

 private:
  bool visible() const;

  QPointer<Window> window_;
  Size least_;
  bool fitting_ = false;
  bool framed_on_screen_ = false;
  std::optional<QPoint> placed_at_;  // where the show-time fit last saw the window (Qt coordinates)
  int show_fit_looks_ = 0;
};

}  // namespace platform
