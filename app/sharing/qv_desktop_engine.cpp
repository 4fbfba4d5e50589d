#include "app/sharing/qv_desktop_engine.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>

#include <algorithm>

#include "app/bridge/qv_meeting_manager.h"
#include "app/meeting/coordinator/coordinator_notifications.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/meeting/state/state_notifications.h"
#include "app/platform/foundation/clock.h"
#include "app/platform/foundation/log.h"
#include "app/platform/foundation/run_loop.h"
#include "app/reachability/qv_network_reachability.h"
#include "app/util/qv_dispatch_thread_help.h"

using platform::Rect;

namespace {

// Pulls further apart than a second are no steady stream to time a capture by.
constexpr int64_t kSecondNs = 1000LL * 1000 * 1000;
// What a capture may come late by, beyond its own time (the main thread's other work).
constexpr int64_t kCaptureMarginNs = 15LL * 1000 * 1000;

}  // namespace

// ---- The meeting's own links ---------------------------------------------------------------

int64_t QVDesktopEngineLinks::myUserID() { return QVMeetingCenter::sharedInstance()->myUserID(); }
bool QVDesktopEngineLinks::hasBroadcastManager() { return QVMeetingCenter::sharedInstance()->broadcastManager() != nullptr; }
bool QVDesktopEngineLinks::AsBegin() {
  QVMeetingManager* manager = QVMeetingCenter::sharedInstance()->broadcastManager();
  return manager != nullptr && manager->AsBegin();
}
bool QVDesktopEngineLinks::AsEnd() {
  QVMeetingManager* manager = QVMeetingCenter::sharedInstance()->broadcastManager();
  return manager != nullptr && manager->AsEnd();
}
void QVDesktopEngineLinks::RoomGetToken(int type) { QVMeetingManager::sharedInstance()->RoomGetToken(type); }
void QVDesktopEngineLinks::RoomReleaseToken() { QVMeetingManager::sharedInstance()->RoomReleaseToken(); }
bool QVDesktopEngineLinks::isServerReach() { return QVNetworkReachability::sharedInstance()->isServerReach(); }
bool QVDesktopEngineLinks::isWaylandSession() { return platform::WindowServer::shared().isWaylandSession(); }

QList<platform::OwnWindow> QVDesktopEngineLinks::ownWindows() {
  QList<platform::OwnWindow> own;
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    // A window without a platform window has nothing on any screen (and asking its number would
    // make one). Hidden ones are asked all the same: the server may not have heard yet.
    if (window->handle() == nullptr) continue;
    platform::OwnWindow w;
    w.number = static_cast<uint32_t>(window->winId());
    const qreal ratio = window->devicePixelRatio();
    const QRectF frame = window->frameGeometry();
    w.frame = QRectF(frame.topLeft() * ratio, frame.size() * ratio).toAlignedRect();
    w.shown = window->isVisible() && (window->windowStates() & Qt::WindowMinimized) == 0;
    own.append(w);
  }
  return own;
}

// ---- The engine ----------------------------------------------------------------------------

QVDesktopEngine::QVDesktopEngine() : worker_(platform::DispatchQueue::create(QStringLiteral("com.peltrix.desktopCapture"))) {
  installNotificationCenter();
}

QVDesktopEngine::~QVDesktopEngine() {
  setPreviewDelegate(nullptr);
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  // Work still queued holds the queue, not the engine: wait for it before the engine goes.
  worker_->sync([] {});
}

QVDesktopEngine* QVDesktopEngine::sharedInstance() {
  static QVDesktopEngine* engine = new QVDesktopEngine();
  return engine;
}

void QVDesktopEngine::install() {
  meetingCollaborators().desktopEngine = sharedInstance();
  QVMeetingServices::setDesktopEngine(sharedInstance());
}

void QVDesktopEngine::setLinks(QVDesktopEngineLinks* links) { links_ = links; }

QVDesktopEngineLinks& QVDesktopEngine::links() {
  static QVDesktopEngineLinks meeting;
  return links_ != nullptr ? *links_ : meeting;
}

void QVDesktopEngine::queueOnMain(std::function<void()> block) {
  QPointer<QVDesktopEngine> self(this);
  QVDispatchThreadHelp::callInMainThread([self, block = std::move(block)] {
    if (!self.isNull()) block();
  });
}

// ---- Starting and stopping -----------------------------------------------------------------

bool QVDesktopEngine::startCaptureASStreamDesktop() {
  if ((myStatus.load() & kStarted) != 0) return true;
  mWindowID = 0;
  return startCaptureASStreamWithScreen(platform::Screen::mainScreen());
}

bool QVDesktopEngine::startCaptureASStreamWithScreen(const std::optional<platform::Screen>& screen) {
  if ((myStatus.load() & kStarted) != 0) return true;
  mWindowID = 0;
  myModeState = kScreen;
  return startCaptureASStreamWithScreen(screen ? screen : platform::Screen::mainScreen(), Rect());
}

bool QVDesktopEngine::startCaptureASStreamWithScreen(const std::optional<platform::Screen>& screen, const Rect& region) {
  if (links().myUserID() == 0 || !links().hasBroadcastManager()) return false;
  if (links().isWaylandSession()) {
    platform::log(QStringLiteral("desktop sharing: refused in a Wayland session"));
    return false;
  }
  return startScreen(screen ? screen : platform::Screen::mainScreen(), region);
}

bool QVDesktopEngine::startScreen(const std::optional<platform::Screen>& screen, const Rect& region) {
  mWindowID = 0;
  if (region == Rect()) {
    myModeState = kScreen;
  } else {
    const bool whole = screen && flippedScreenBoundsToBounds(region) == screen->frame();
    myModeState = whole ? kScreen : kScreenRegion;
  }
  if ((myStatus.load() & kStarted) != 0) return true;
  {
    std::lock_guard<std::recursive_mutex> hold(lock());
    cacheSize = platform::Size();
    screenRegion_ = region;
  }
  const bool begun = links().AsBegin();
  if (begun) myStatus.fetch_or(kStarted);
  return begun;
}

bool QVDesktopEngine::startCaptureASStreamWithWindow(uint32_t windowNumber) {
  if (windowNumber == 0) return false;
  if ((myStatus.load() & kStarted) != 0) return true;
  mWindowID = windowNumber;
  myModeState = kWindow;
  mCaptureWindowRegion = Rect();
  return startCaptureASStreamWithWindow(windowNumber, Rect());
}

bool QVDesktopEngine::startCaptureASStreamWithWindow(uint32_t windowNumber, const Rect& region) {
  if (windowNumber == 0) return false;
  if (links().myUserID() == 0 || !links().hasBroadcastManager()) return false;
  if (links().isWaylandSession()) {
    platform::log(QStringLiteral("desktop sharing: refused in a Wayland session"));
    return false;
  }
  if ((myStatus.load() & kStarted) != 0) return true;
  mWindowID = windowNumber;
  {
    std::lock_guard<std::recursive_mutex> hold(lock());
    cacheSize = platform::Size();
  }
  myModeState = kWindow;
  mCaptureWindowRegion = region;
  const bool begun = links().AsBegin();
  if (begun) myStatus.fetch_or(kStarted);
  return begun;
}

bool QVDesktopEngine::stopCaptureASStream() {
  if (!links().hasBroadcastManager()) return false;
  if ((myStatus.load() & kStarted) == 0) return true;
  const bool ended = links().AsEnd();
  if (ended) myStatus.fetch_and(~kStarted);
  return ended;
}

// ---- Engine events -------------------------------------------------------------------------

void QVDesktopEngine::OnAsBegin(int64_t) {
  myStatus.fetch_or(kBegun);
  links().RoomGetToken(1);
}

void QVDesktopEngine::OnAsEnd() {
  // Also for another attendee's share: one share runs per meeting.
  myStatus.fetch_and(~kBegun);
  links().RoomReleaseToken();
  cleanCacheBuffers();
  // A Wayland share's portal session and stream end with it.
  platform::WindowServer::shared().closeShare();
}

int QVDesktopEngine::OnAsQueryFps() { return myModeState.load() == kWindow ? 6 : mFps.load(); }

void QVDesktopEngine::cleanCacheBuffers() {
  std::lock_guard<std::recursive_mutex> hold(lock());
  previewImage_.reset();
  cacheSize = platform::Size();
  cacheBuffer.resize(0);
}

void QVDesktopEngine::OnAsCaptureDataPerformFromThreadMode() {
  const int64_t now = platform::Clock::steadyNs();
  const int64_t last = lastPullNs_.exchange(now);
  const int64_t mode = myModeState.load();
  if (mode != kScreen && mode != kScreenRegion && mode != kWindow) return;
  // One capture at a time: a pull that finds one pending copies what the buffer holds.
  if (capturePending_.exchange(true)) return;
  const Rect region = mode == kScreenRegion ? mCaptureScreenRegion() : Rect();
  const uint32_t window = static_cast<uint32_t>(mWindowID.load());
  // The pull copies what the last capture left, and the engine pulls once a period: a capture
  // made at once would wait the whole period in the buffer. It starts instead so that it ends,
  // by the recent captures' longest time and a margin, just before the next pull is due: after
  // the last gap between pulls, or the period of the rate this engine answers when that is
  // shorter (a pull that came late is no reason to expect the next one late). The first pull,
  // and one after a pause of more than a second, capture at once.
  const int64_t gap = last > 0 ? now - last : 0;
  const int fps = OnAsQueryFps();
  const int64_t period = fps >= 1 ? std::min(gap, kSecondNs / fps) : gap;
  const int64_t delay = gap > 0 && gap <= kSecondNs ? period - captureCostNs_.load() - kCaptureMarginNs : 0;
  queueOnMain([this, mode, region, window, delay] {
    if (delay <= 0) return startCapture(mode, region, window);
    QPointer<QVDesktopEngine> self(this);
    platform::Timer::scheduledTimer(static_cast<double>(delay) / 1e9, false, [self, mode, region, window](platform::Timer&) {
      if (!self.isNull()) self->startCapture(mode, region, window);
    });
  });
}

void QVDesktopEngine::startCapture(int64_t mode, const Rect& region, uint32_t window) {
  captureStartNs_.store(platform::Clock::steadyNs());
  if (mode == kWindow)
    cacheDesktopImageFromWindow1(window, Rect());
  else
    cachedDesktopImageFromScreen2(platform::Screen::mainScreen(), region);
}

void QVDesktopEngine::captureDone() {
  const int64_t cost = platform::Clock::steadyNs() - captureStartNs_.load();
  const int64_t peak = captureCostNs_.load();
  captureCostNs_.store(std::max(cost, peak - peak / 8));
  capturePending_.store(false);
}

// ---- State ---------------------------------------------------------------------------------

Rect QVDesktopEngine::mCaptureScreenRegion() const {
  std::lock_guard<std::recursive_mutex> hold(const_cast<QVDesktopEngine*>(this)->lock());
  return screenRegion_;
}

platform::ImageRef QVDesktopEngine::previewImage() const {
  std::lock_guard<std::recursive_mutex> hold(const_cast<QVDesktopEngine*>(this)->lock());
  return previewImage_;
}

void QVDesktopEngine::setPreviewImage(const platform::ImageRef& image) {
  std::lock_guard<std::recursive_mutex> hold(lock());
  previewImage_ = image;
}

void QVDesktopEngine::setPreviewDelegate(QVDesktopPreviewDelegate* delegate) {
  std::lock_guard<std::mutex> hold(delegateLock_);
  previewDelegate_ = delegate;
}

QVDesktopPreviewDelegate* QVDesktopEngine::previewDelegate() const {
  std::lock_guard<std::mutex> hold(delegateLock_);
  return previewDelegate_;
}

void QVDesktopEngine::callPreview(const platform::ImageRef& image) {
  if (!image) return;
  std::lock_guard<std::mutex> hold(delegateLock_);
  if (previewDelegate_ != nullptr) previewDelegate_->previewOutputDidOutputSampleBufferNSImage(this, image);
}

// ---- Leave, rejoin, reachability -------------------------------------------------------------

void QVDesktopEngine::installNotificationCenter() {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(this, QString::fromLatin1(QVNotif::notification_clearmyself_broadcast_leave), {},
                     [this](const platform::Notification&) {
                       if ((myStatus.load() & kStarted) == 0) return;
                       queueOnMain([] {
                         QVDispatchThreadHelp::sharedInstance()->postNotificationName(
                             QString::fromLatin1(QVDesktopEngine_closeShareASStreamWhenClearMySelf_), QVariantMap(), {});
                       });
                     });
  center.addObserver(this, QString::fromLatin1(QVNotif::notification_joinsuccess_broadcast_receive), {},
                     [this](const platform::Notification&) { resendBeginWhenStarted(); });
  center.addObserver(this, QString::fromLatin1(QVNotif::applicationReachabilityDidChanged_), {},
                     [this](const platform::Notification&) {
                       if ((myStatus.load() & kStarted) != 0) resendBeginWhenStarted();
                     });
  // A reconnect changes nothing: sharing resumes through the join that follows.
  center.addObserver(this, QString::fromLatin1(QVNotif::broadcastManagerWillStartReconnect_), {},
                     [](const platform::Notification&) {});
}

void QVDesktopEngine::resendBeginWhenStarted() {
  queueOnMain([this] {
    if (links().myUserID() == 0 || !links().hasBroadcastManager()) return;
    if (links().isServerReach() && (myStatus.load() & kStarted) != 0) links().AsBegin();
  });
}
