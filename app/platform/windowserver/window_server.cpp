#include "app/platform/windowserver/window_server.h"

#include <QtGui/QGuiApplication>

#include <memory>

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

WindowServer& WindowServer::shared() {
  if (WindowServer* server = installedServer()) return *server;
  static std::unique_ptr<WindowServer> own = [] () -> std::unique_ptr<WindowServer> {
    const bool xcb = QGuiApplication::instance() != nullptr && QGuiApplication::platformName() == "xcb";
    if (xcb) {
      if (std::unique_ptr<X11WindowServer> x11 = X11WindowServer::open()) return x11;
    }
    return std::make_unique<AbsentWindowServer>();
  }();
  return *own;
}

void WindowServer::install(WindowServer* server) { installedServer() = server; }

}  // namespace platform
