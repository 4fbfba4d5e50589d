// platform::PortalWindowServer: the window server of a Wayland session, where a program can
// neither list nor read other windows: what is shared is what the person picks in the desktop
// portal's dialog (portal_screen_cast.h), and its pictures come from the PipeWire stream the
// portal opens (pipewire_stream.h). Before a share begins, openShare() asks the portal; the
// screen and window captures then give the stream's newest frame (the monitor or window the
// person picked, whatever rectangle or number is asked), with the pointer already drawn in;
// closeShare() ends both. The program's own windows are covered in a monitor's frames where the
// program showed them (captureScreenAndCursor). The window list cannot be had; the picked window's number is a
// stand-in (the stream's node) that captureWindow and windowRect know while the stream lives.
// Main thread only.
#pragma once

#include <QtCore/QPointer>

#include <deque>
#include <functional>
#include <memory>

#include "app/platform/windowserver/pipewire_stream.h"
#include "app/platform/windowserver/portal_screen_cast.h"
#include "app/platform/windowserver/window_server.h"

namespace platform {

// What openShare() gives: ready (with the number a window share uses), cancelled in the
// portal's dialog (no message), or failed with a reason for the person.
struct ShareOpening {
  PortalOpening::Outcome outcome = PortalOpening::Outcome::kFailed;
  QString reason;
  uint32_t windowNumber = 0;
};

class PortalWindowServer final : public WindowServer {
 public:
  // The session bus, or a test's private one.
  explicit PortalWindowServer(QDBusConnection bus);
  ~PortalWindowServer() override;

  QImage captureScreen(const QRect& pixels) override;
  // A monitor's stream shows the program's own windows too: they are placed in its frame from
  // where the program showed them (monitor_frame_places.h), over the last few captures, as the
  // stream's frame may be older than what the program knows. A window's stream is that window
  // alone: nothing is placed.
  ScreenCapture captureScreenAndCursor(const QRect& pixels, const QList<OwnWindow>& own) override;
  QImage captureWindow(uint32_t window) override;
  std::optional<QList<WindowInfo>> windowList() override { return std::nullopt; }
  QRect windowRect(uint32_t window) override;
  std::optional<CursorImage> cursor() override { return std::nullopt; }
  // Captures come out empty until a share is open: the engine refuses to start without one.
  bool isWaylandSession() override { return !stream_; }
  PortalWindowServer* asPortal() override { return this; }

  void openShare(PortalSource source, std::function<void(const ShareOpening&)> done);
  void closeShare() override;
  bool sharing() const { return stream_ != nullptr; }
  // Whether a portal answers on the bus at all (the banner of a compositor without one).
  bool hasPortalService() const;
  PortalScreenCast& portal() { return *portal_; }
  // Called once per share, from a capture on the main thread, when its stream has ended (the
  // person stopped it in the compositor, or the source went away); the share should end too.
  void setStreamEnded(std::function<void(const QString& reason)> ended) { ended_ = std::move(ended); }

  // WAYLAND_DISPLAY set, or XDG_SESSION_TYPE=wayland.
  static bool isWaylandEnvironment();

 private:
  QImage frame();

  QDBusConnection bus_;
  std::unique_ptr<PortalScreenCast> portal_;
  std::unique_ptr<PipeWireStream> stream_;
  uint32_t node_ = 0;
  PortalStreamPlace place_;
  // The shown own windows of the last captures, newest last (root pixels).
  std::deque<QList<QRect>> recent_;
  bool endReported_ = false;
  std::function<void(const QString&)> ended_;
};

}  // namespace platform
