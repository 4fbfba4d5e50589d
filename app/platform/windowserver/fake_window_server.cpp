/*
 * Answers the window server interface from public fields that a test fills in: the screen, the
 * windows, the cursor and two switches. Captures copy from those pictures and raise the counters.
 * Windows not on screen are left out of captures and of the list, yet windowRect() still reports
 * their bounds.
 */
#include "app/platform/windowserver/fake_window_server.h"

namespace platform {

QImage FakeWindowServer::captureScreen(const QRect& pixels) {
  ++screenCaptures;
  const QRect area = pixels.intersected(screen.rect());
  return area.isEmpty() ? QImage() : screen.copy(area);
}

ScreenCapture FakeWindowServer::captureScreenAndCursor(const QRect& pixels, const QList<OwnWindow>& own) {
  ownAsked = own;
  ScreenCapture capture;
  capture.picture.image = captureScreen(pixels);
  if (capture.picture.image.isNull()) return capture;
  capture.cursor = cursor_;
  const QRect area = pixels.intersected(screen.rect());
  for (const OwnWindow& o : own) {
    const Window* w = window(o.number);
    const QRect in = w != nullptr && w->info.onScreen ? w->info.bounds.intersected(area) : QRect();
    // Relative to the captured area: with its corner at (100, 50), a window at (120, 60) lands at
    // (20, 10).
    if (!in.isEmpty()) capture.ownWindows.append(in.translated(-area.topLeft()));
  }
  return capture;
}

QImage FakeWindowServer::captureWindow(uint32_t number) {
  ++windowCaptures;
  const Window* w = window(number);
  return w != nullptr && w->info.onScreen ? w->image : QImage();
}

std::optional<QList<WindowInfo>> FakeWindowServer::windowList() {
  // nullopt stands for no list at all, unlike an empty list, which says that no window is on
  // screen.
  if (!listAvailable) return std::nullopt;
  QList<WindowInfo> list;
  for (const Window& w : windows)
    if (w.info.onScreen) list.append(w.info);
  return list;
}

QRect FakeWindowServer::windowRect(uint32_t number) {
  const Window* w = window(number);
  return w != nullptr ? w->info.bounds : QRect();
}

FakeWindowServer::Window& FakeWindowServer::addWindow(uint32_t number, const QImage& image, const QRect& bounds,
                                                      const QString& name) {
  Window w;
  w.info.number = number;
  w.info.bounds = bounds;
  w.info.name = name;
  w.info.depth = image.hasAlphaChannel() ? 32 : 24;
  w.image = image;
  windows.prepend(w);
  // The reference points into windows, so a later add or removal can invalidate it.
  return windows.front();
}

FakeWindowServer::Window* FakeWindowServer::window(uint32_t number) {
  for (Window& w : windows)
    if (w.info.number == number) return &w;
  return nullptr;
}

void FakeWindowServer::removeWindow(uint32_t number) {
  windows.removeIf([number](const Window& w) { return w.info.number == number; });
}

}  // namespace platform
