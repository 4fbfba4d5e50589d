// platform::X11WindowServer: the window server over an xcb connection of its own.
//  - Screen: MIT-SHM GetImage of the root into reused segments (plain GetImage, logged once,
//    when the server has no SHM). The unfinished forms hand the segment itself out with the
//    picture, which gives it back when the last copy of the picture goes (on any thread).
//  - One window: XComposite keeps the client window's contents off screen (automatic redirect),
//    so its pixmap holds the window alone at its own size, whatever covers it, without the
//    window manager's frame.
//  - List: _NET_CLIENT_LIST_STACKING reversed (front to back), the viewable windows that are not
//    _NET_WM_STATE_HIDDEN and lie on the current desktop; title _NET_WM_NAME else WM_NAME, owner
//    the WM_CLASS class, PID _NET_WM_PID, level from the window type (window_properties.h).
//  - Cursor: XFixes GetCursorImage.
//  - The program's own windows, placed for a screen capture: asked with the picture, the server
//    grabbed meanwhile (x11_own_windows.h).
// Main thread only; a picture handed out over a segment may be read and dropped on any thread.
#pragma once

#include <memory>

#include "app/platform/windowserver/window_server.h"

namespace platform {

class X11WindowServer final : public WindowServer {
 public:
  // nullptr when no X server answers on the display (nullptr: $DISPLAY), or it lacks XFixes or
  // Composite.
  static std::unique_ptr<X11WindowServer> open(const char* display = nullptr);
  ~X11WindowServer() override;

  QImage captureScreen(const QRect& pixels) override;
  QImage captureWindow(uint32_t window) override;
  ScreenCapture captureScreenAndCursor(const QRect& pixels, const QList<OwnWindow>& own) override;
  RawPicture captureWindowRaw(uint32_t window) override;
  std::optional<QList<WindowInfo>> windowList() override;
  QRect windowRect(uint32_t window) override;
  std::optional<CursorImage> cursor() override;
  bool isWaylandSession() override;

  bool usesSharedMemory() const;

  struct State;

 private:
  explicit X11WindowServer(std::unique_ptr<State> state);
  RawPicture captureWindowAs(uint32_t window, bool raw);
  std::unique_ptr<State> d_;
};

}  // namespace platform
