/*
 * Chooses the process's window server and holds the default capture path that servers without a
 * combined request inherit. shared() prefers an installed server, then one built on first use and
 * kept. The default capture takes the picture before the cursor and gives up when there is no
 * picture. RawPicture::finished() fills in padding bytes afterwards, on the taker's thread.
 */
#include "app/platform/windowserver/window_server.h"

#include <QtGui/QGuiApplication>

#include <memory>

#include "app/platform/windowserver/bgr_rows.h"
#include "app/platform/windowserver/portal_window_server.h"
#include "app/platform/windowserver/x11_window_server.h"

namespace platform {
namespace {

// Outside X11 (the offscreen platform): no screen, no windows, no cursor.
class AbsentWindowServer final : public WindowServer {
 public:
  QImage captureScreen(const QRect&) override { return {}; }
  QImage captureWindow(uint32_t) override { return {}; }
  std::optional<QList<WindowInfo>> windowList() override { return std::nullopt; }
  QRect windowRect(uint32_t) override { return {}; }
  std::optional<CursorImage> cursor() override { return std::nullopt; }
  bool isWaylandSession() override { return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"); }
};

WindowServer*& installedServer() {
  static WindowServer* server = nullptr;
  return server;
}

}  // namespace

QImage RawPicture::finished() && {
  // Moving rather than copying keeps the pixels unshared; with a second holder, bits() would first
  // make a deep copy.
  QImage out = std::move(image);
  if (paddingUnset && out.format() == QImage::Format_RGB32 && !out.isNull()) {
    uchar* bits = out.bits();  // the picture's own memory: nothing else holds it
    for (int y = 0; y < out.height(); ++y) {
      uchar* row = bits + static_cast<qsizetype>(y) * out.bytesPerLine();
      opaqueRowOfPixels(row, out.width(), row);
    }
  }
  paddingUnset = false;
  return out;
}

ScreenCapture WindowServer::captureScreenAndCursor(const QRect& pixels, const QList<OwnWindow>& own) {
  ScreenCapture capture;
  capture.picture.image = captureScreen(pixels);
  if (capture.picture.image.isNull()) return capture;
  capture.cursor = cursor();
  // A capture clipped at the right or bottom comes back smaller than asked, so the area shrinks to
  // match it.
  const QRect area = pixels.intersected(QRect(pixels.topLeft(), capture.picture.image.size()));
  for (const OwnWindow& w : own) {
    const QRect in = w.frame.intersected(area);
    // With the area at (100, 50), a 40×30 window at (90, 60) is cut to 30×30 at (100, 60) and
    // lands at (0, 10) in the picture.
    if (w.shown && !in.isEmpty()) capture.ownWindows.append(in.translated(-area.topLeft()));
  }
  return capture;
}

WindowServer& WindowServer::shared() {
  if (WindowServer* server = installedServer()) return *server;
  // The choice is made once: outside Wayland, a first call before the application object exists
  // settles on AbsentWindowServer for good.
  static std::unique_ptr<WindowServer> own = [] () -> std::unique_ptr<WindowServer> {
    // XWayland's pictures of native windows are black: a Wayland session shares through its portal.
    if (PortalWindowServer::isWaylandEnvironment()) return std::make_unique<PortalWindowServer>(QDBusConnection::sessionBus());
    const bool xcb = QGuiApplication::instance() != nullptr && QGuiApplication::platformName() == "xcb";
    if (xcb) {
      // When open() gives null, control falls through to the absent server, so callers still get a
      // valid reference.
      if (std::unique_ptr<X11WindowServer> x11 = X11WindowServer::open()) return x11;
    }
    return std::make_unique<AbsentWindowServer>();
  }();
  return *own;
}

// Only the pointer is kept: the caller owns the server and must keep it alive until it is replaced
// or removed.
void WindowServer::install(WindowServer* server) { installedServer() = server; }

}  // namespace platform
