// platform::FakeWindowServer: a scripted window server for tests and the gallery: a screen
// picture, windows with their own pictures, a cursor, and counts of what was asked. Installs
// itself as the shared server while it lives. Main thread only.
#pragma once

#include <QtCore/QList>

#include "app/platform/windowserver/window_server.h"

namespace platform {

class FakeWindowServer final : public WindowServer {
 public:
  struct Window {
    WindowInfo info;
    QImage image;  // its own contents; null: it shows nothing
  };

  FakeWindowServer() { WindowServer::install(this); }
  ~FakeWindowServer() override { WindowServer::install(nullptr); }
  FakeWindowServer(const FakeWindowServer&) = delete;
  FakeWindowServer& operator=(const FakeWindowServer&) = delete;

  QImage captureScreen(const QRect& pixels) override;
  // The own windows are placed where the windows of the same numbers lie, when on screen: the
  // script is the server's truth, not what the program believes.
  ScreenCapture captureScreenAndCursor(const QRect& pixels, const QList<OwnWindow>& own) override;
  QImage captureWindow(uint32_t window) override;
  std::optional<QList<WindowInfo>> windowList() override;
  QRect windowRect(uint32_t window) override;
  std::optional<CursorImage> cursor() override { return cursor_; }
  bool isWaylandSession() override { return wayland; }

  // A window on top of the others (front of the list).
  Window& addWindow(uint32_t number, const QImage& image, const QRect& bounds, const QString& name = QString());
  Window* window(uint32_t number);
  void removeWindow(uint32_t number);

  QImage screen;                 // the root, in pixels
  QList<Window> windows;         // front to back
  std::optional<CursorImage> cursor_;
  bool wayland = false;
  bool listAvailable = true;
  int screenCaptures = 0;
  QList<OwnWindow> ownAsked;  // what the last screen capture was given
  int windowCaptures = 0;
};

}  // namespace platform
