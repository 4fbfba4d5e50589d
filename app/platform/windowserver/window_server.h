// platform::WindowServer: what the Core Graphics window services give desktop sharing: pictures
// of the screen (every on-screen window composed) and of one window alone, the on-screen window
// list front to back, a window's rectangle, and the system cursor with the mouse location.
// Everything is in the root window's pixels, origin at its top left (the global display space
// before points become pixels). Images are immutable QImages (CGImage): depth-24 windows are
// Format_RGB32 (opaque), depth-32 ones premultiplied ARGB.
//
// The shared server is the portal one in a Wayland session (portal_window_server.h), the X11 one
// under the xcb platform, else one that has nothing; tests install a fake. Main thread only, like the window server calls it stands for.
#pragma once

#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <cstdint>
#include <optional>

namespace platform {

class PortalWindowServer;

// Window levels, by CGWindowLevelForKey.
inline constexpr int32_t kDesktopWindowLevel = -2147483628;
inline constexpr int32_t kNormalLevel = 0;
inline constexpr int32_t kFloatingWindowLevel = 3;
inline constexpr int32_t kDockWindowLevel = 20;
inline constexpr int32_t kMainMenuWindowLevel = 24;
inline constexpr int32_t kStatusWindowLevel = 25;
inline constexpr int32_t kPopUpMenuWindowLevel = 101;

// One entry of the window list (CGWindowListCopyWindowInfo's dictionary).
struct WindowInfo {
  uint32_t number = 0;
  int32_t level = kNormalLevel;
  int32_t ownerPID = -1;   // -1: unknown
  QString name;            // null when the window has no title
  QString ownerName;       // null when unknown
  double alpha = 1;
  bool onScreen = true;
  QRect bounds;            // root pixels
  int depth = 24;
};

struct CursorImage {
  QImage image;      // premultiplied ARGB
  QPoint hotSpot;    // within the image
  QPoint location;   // the mouse, root pixels
};

// A picture that may still lie in the memory the server wrote it into, its padding bytes as the
// X server left them (0 at depth 24). finished() makes it what captureScreen gives, in place, on
// whichever thread takes the picture over, so that the capturing thread never passes over the
// pixels.
struct RawPicture {
  QImage image;
  bool paddingUnset = false;  // a Format_RGB32 picture whose padding bytes are not yet 0xFF
  QImage finished() &&;
};

// A window of this program that a screen capture leaves out: its number, and where the program
// last knew it (root pixels, the window manager's frame included) and whether it showed it.
struct OwnWindow {
  uint32_t number = 0;
  QRect frame;
  bool shown = false;
};

struct ScreenCapture {
  RawPicture picture;  // null image: nothing left within the rectangle
  std::optional<CursorImage> cursor;
  // Where the own windows asked about lie in the picture (its pixels, origin its top left),
  // their frames included, as they stood when it was taken.
  QList<QRect> ownWindows;
};

class WindowServer {
 public:
  virtual ~WindowServer() = default;
  // Everything on screen within the rectangle (clipped to the root); null when nothing is left.
  virtual QImage captureScreen(const QRect& pixels) = 0;
  // The window alone at its own bounds, without frame or shadow, as if nothing covered it; null
  // for a window that does not exist or shows nothing.
  virtual QImage captureWindow(uint32_t window) = 0;
  // The on-screen windows, front to back; nullopt when the list cannot be had.
  virtual std::optional<QList<WindowInfo>> windowList() = 0;
  // The window's rectangle, root pixels; empty when there is no such window.
  virtual QRect windowRect(uint32_t window) = 0;
  // The cursor's picture and the mouse; nullopt when the server gives none.
  virtual std::optional<CursorImage> cursor() = 0;
  // captureScreen and cursor as one step, the picture not yet finished, with the places in it of
  // the own windows given: the X11 server asks for all of it at once, the server held still
  // meanwhile, and hands out its shared memory. The default takes the two calls and places the
  // windows the program showed where it knew them.
  virtual ScreenCapture captureScreenAndCursor(const QRect& pixels, const QList<OwnWindow>& own);
  // captureWindow, not yet finished.
  virtual RawPicture captureWindowRaw(uint32_t window) { return RawPicture{captureWindow(window), false}; }
  // The session is Wayland (an XWayland server), whose captures of native windows are black.
  virtual bool isWaylandSession() = 0;
  // The Wayland server, whose shares begin in the desktop portal's dialog; nullptr elsewhere.
  virtual PortalWindowServer* asPortal() { return nullptr; }
  // The share ended: a server that opened something for it lets it go.
  virtual void closeShare() {}

  // The process's server (created on first use); installs replace it until removed (nullptr).
  static WindowServer& shared();
  static void install(WindowServer* server);
};

}  // namespace platform
