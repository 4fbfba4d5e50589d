/*
 * Turns a granted portal share into pictures: openShare() asks portal_ and, on a ready answer,
 * opens stream_ from the descriptor and node it got. Captures read the stream through frame(),
 * which also reports a failed stream, so an end is told only when something captures. For a
 * monitor, each picture also carries the places of recently shown own windows.
 */
#include "app/platform/windowserver/portal_window_server.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include "app/platform/foundation/log.h"
#include "app/platform/windowserver/monitor_frame_places.h"

namespace platform {
namespace {

// How many captures back a window the program showed is still covered: at 6 to 10 captures a
// second, well beyond the stream's latency.
constexpr size_t kRecentCaptures = 6;

}  // namespace

// bus_ is declared before portal_, so it copies the connection before the move takes it; swapping
// the two members would break this.
PortalWindowServer::PortalWindowServer(QDBusConnection bus)
    : bus_(bus), portal_(std::make_unique<PortalScreenCast>(std::move(bus))) {}

PortalWindowServer::~PortalWindowServer() = default;

bool PortalWindowServer::isWaylandEnvironment() {
  return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
         qEnvironmentVariable("XDG_SESSION_TYPE").compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0;
}

bool PortalWindowServer::hasPortalService() const { return PortalScreenCast::serviceAvailable(bus_); }

void PortalWindowServer::openShare(PortalSource source, std::function<void(const ShareOpening&)> done) {
  // The portal object fails an open while another runs, so an earlier one is dropped first, and
  // its done never runs.
  closeShare();
  portal_->open(source, [this, done = std::move(done)](const PortalOpening& opening) {
    ShareOpening share;
    share.outcome = opening.outcome;
    share.reason = opening.reason;
    if (opening.outcome == PortalOpening::Outcome::kReady) {
      QString error;
      stream_ = PipeWireStream::open(opening.pipewire.fileDescriptor(), opening.node, &error);
      if (stream_) {
        node_ = opening.node;
        place_ = opening.place;
        recent_.clear();
        endReported_ = false;
        // Node 0 is handed out as 1, which leaves 0 for openings without a stream; captureWindow()
        // and windowRect() repeat the mapping.
        share.windowNumber = node_ == 0 ? 1 : node_;
        log(QStringLiteral("desktop sharing: the portal's stream %1 is open").arg(opening.node));
      } else {
        // The portal has already granted the share, so its session must be ended here although no
        // stream came of it.
        portal_->close();
        share.outcome = PortalOpening::Outcome::kFailed;
        share.reason = error;
      }
    }
    done(share);
  });
}

void PortalWindowServer::closeShare() {
  if (portal_->busy()) portal_->close();
  if (!stream_) return;
  stream_.reset();
  portal_->close();
  node_ = 0;
  log(QStringLiteral("desktop sharing: the portal's stream is closed"));
}

QImage PortalWindowServer::frame() {
  if (!stream_) return {};
  const QString failure = stream_->failure();
  if (failure.isEmpty()) return stream_->take();
  if (!endReported_) {
    // Set before the call, so a capture made inside ended_ does not report again. ended_ may also
    // call closeShare(): failure is a copy, and stream_ is not touched afterwards.
    endReported_ = true;
    log(QStringLiteral("desktop sharing: the portal's stream ended"));
    if (ended_) ended_(failure);
  }
  return {};
}

// The monitor the person picked is the screen, whatever rectangle the caller has for it.
QImage PortalWindowServer::captureScreen(const QRect&) { return frame(); }

ScreenCapture PortalWindowServer::captureScreenAndCursor(const QRect& pixels, const QList<OwnWindow>& own) {
  ScreenCapture capture;
  capture.picture.image = captureScreen(pixels);
  if (capture.picture.image.isNull() || place_.sourceType == static_cast<uint32_t>(PortalSource::kWindow))
    return capture;
  QList<QRect> shown;
  for (const OwnWindow& w : own)
    if (w.shown && !w.frame.isEmpty()) shown.append(w.frame);
  // An empty list is pushed too, as that ages old places out: a window last shown in capture 1 is
  // still covered in capture 6 and gone in capture 7.
  recent_.push_back(shown);
  while (recent_.size() > kRecentCaptures) recent_.pop_front();
  QList<QRect> all;
  for (const QList<QRect>& captured : recent_) all += captured;
  QList<QRect> screens;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRectF g = screen->geometry();
    const qreal ratio = screen->devicePixelRatio();
    screens.append(QRectF(g.topLeft() * ratio, g.size() * ratio).toAlignedRect());
  }
  const MonitorOfStream monitor{place_.position, place_.size};
  capture.ownWindows = monitorFramePlaces(all, monitor, capture.picture.image.size(), screens);
  return capture;
}

QImage PortalWindowServer::captureWindow(uint32_t window) {
  if (!stream_ || window != (node_ == 0 ? 1 : node_)) return {};
  return frame();
}

// The picked window's size at the origin while its stream lives; gone once the stream ends (the
// window was closed, or the compositor stopped the share).
QRect PortalWindowServer::windowRect(uint32_t window) {
  if (!stream_ || window != (node_ == 0 ? 1 : node_) || !stream_->failure().isEmpty()) return {};
  const QImage newest = stream_->take();
  // Before the first picture a live stream gives 1 by 1, because an empty rectangle means the
  // window is gone.
  return newest.isNull() ? QRect(0, 0, 1, 1) : newest.rect();
}

}  // namespace platform
