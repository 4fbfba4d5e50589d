#include "app/shell/qv_screen_saver_helper.h"

#include <QtCore/QPointer>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>

#include "app/platform/appkit/application.h"
#include "app/platform/appkit/event.h"
#include "app/platform/appkit/user_notification_center.h"
#include "app/platform/appkit/x11_input.h"
#include "app/platform/foundation/log.h"
#include "app/platform/foundation/run_loop.h"
#include "app/util/qv_dispatch_thread_help.h"

namespace {

QDBusMessage inhibitCall(const char* method) {
  return platform::desktopServiceCall("org.freedesktop.ScreenSaver", method);
}

}  // namespace

QVScreenSaverHelper* QVScreenSaverHelper::sharedInstance() {
  static QVScreenSaverHelper* helper = new QVScreenSaverHelper;
  return helper;
}

QVScreenSaverHelper::QVScreenSaverHelper() = default;

QVScreenSaverHelper::~QVScreenSaverHelper() {
  removeMonitorForMouseEvent();
  uninstallDisabledIdleTimer();
  uninhibit();
}

void QVScreenSaverHelper::setIdleTimerDisabled(bool disabled) {
  idle_timer_disabled_ = disabled;
  uninstallDisabledIdleTimer();
  removeMonitorForMouseEvent();
  if (disabled) {
    installDisabledIdleTimer(false);
    insertMonitorForMouseEvent();
    if (!inhibit_cookie_) inhibit();
  } else {
    uninhibit();
  }
}

void QVScreenSaverHelper::installDisabledIdleTimer(bool /*ignored*/) {
  uninstallDisabledIdleTimer();
  idle_timer_count_ = 0;
  QPointer<QVScreenSaverHelper> self(this);
  idle_timer_ = platform::Timer::timer(kIdleTimerInterval, true, [self](platform::Timer&) {
    if (self) self->testIdleTimerDisabledFunc();
  });
  idle_timer_run_loop_ = platform::RunLoop::current();
  // Common modes and the modal-panel mode: the count goes on while a modal panel runs.
  idle_timer_run_loop_->addTimer(idle_timer_, QString::fromLatin1(platform::kRunLoopCommonModes));
  idle_timer_run_loop_->addTimer(idle_timer_, QString::fromLatin1(platform::kModalPanelRunLoopMode));
}

void QVScreenSaverHelper::uninstallDisabledIdleTimer() {
  if (!idle_timer_) return;
  idle_timer_run_loop_ = nullptr;
  idle_timer_->invalidate();
  idle_timer_.reset();
}

void QVScreenSaverHelper::testIdleTimerDisabledFunc() {
  QPointer<QVScreenSaverHelper> self(this);
  QVDispatchThreadHelp::callInMainThread([self] {
    if (!self) return;
    ++self->idle_timer_count_;
    if (self->idle_timer_count_ >= kIdleTimerThreshold) {
      self->idle_timer_count_ = 0;
      dismissScreenSaverAppIfActive();
    }
  });
}

void QVScreenSaverHelper::insertMonitorForMouseEvent() {
  QPointer<QVScreenSaverHelper> self(this);
  monitors_.install(kWatchedInputMask, [self](const platform::Event* e) {
    if (self) self->monitorForEventsMatching(e);
  });
}

void QVScreenSaverHelper::removeMonitorForMouseEvent() { monitors_.remove(); }

void QVScreenSaverHelper::monitorForEventsMatching(const platform::Event* event) {
  if (event == nullptr) return;
  using platform::EventType;
  if (event->type != EventType::MouseMoved && event->type != EventType::LeftMouseDragged &&
      event->type != EventType::KeyDown) {
    return;
  }
  QPointer<QVScreenSaverHelper> self(this);
  QVDispatchThreadHelp::callInMainThread([self] {
    if (self) self->idle_timer_count_ = 0;
  });
}

std::optional<QString> QVScreenSaverHelper::activeAppBundleIdentifier() {
  if (!platform::SessionEventTap::shared().screenSaverIsActive()) return std::nullopt;
  return QString::fromLatin1(kScreenSaverBundleIdentifier);
}

bool QVScreenSaverHelper::activeAppIsScreenSaverEngine() {
  const std::optional<QString> active = activeAppBundleIdentifier();
  return active && *active == QLatin1String(kScreenSaverBundleIdentifier);
}

platform::Point QVScreenSaverHelper::nudgedPoint(const platform::Point& from) {
  return platform::Point{from.x >= 4 ? from.x - 4 : from.x + 4, from.y >= 1 ? from.y - 1 : from.y + 1};
}

void QVScreenSaverHelper::dismissScreenSaverAppIfActive() {
  platform::SessionEventTap& tap = platform::SessionEventTap::shared();
  if (activeAppIsScreenSaverEngine()) {
    tap.postKey(platform::kVK_Escape, true);
    tap.postKey(platform::kVK_Escape, false);
    return;
  }
  const std::optional<platform::Point> at = tap.pointerLocation();
  if (!at) return;
  tap.postMouseMoved(nudgedPoint(*at));
  tap.postMouseMoved(*at);
}

void QVScreenSaverHelper::moveMouseToPoint(const platform::Point& point) {
  platform::SessionEventTap::shared().postMouseMoved(point);
}

void QVScreenSaverHelper::inhibit() {
  QDBusConnection bus = platform::desktopSessionBus();
  if (!bus.isConnected()) return;
  QDBusMessage message = inhibitCall("Inhibit");
  message << QStringLiteral("Peltrix") << QStringLiteral("in a meeting");
  const quint64 generation = ++inhibit_generation_;
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, generation](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    QDBusPendingReply<uint> reply = *w;
    if (reply.isError()) {
      platform::log(QStringLiteral("screen saver: no inhibition service (%1)").arg(reply.error().name()));
      return;
    }
    if (generation != inhibit_generation_ || !idle_timer_disabled_) {
      // Switched off (or on again) while the service answered: this cookie is nobody's.
      QDBusMessage release = inhibitCall("UnInhibit");
      release << reply.value();
      platform::desktopSessionBus().asyncCall(release);
      return;
    }
    inhibit_cookie_ = reply.value();
  });
}

void QVScreenSaverHelper::uninhibit() {
  ++inhibit_generation_;
  if (!inhibit_cookie_) return;
  QDBusMessage release = inhibitCall("UnInhibit");
  release << *inhibit_cookie_;
  inhibit_cookie_.reset();
  platform::desktopSessionBus().asyncCall(release);
}
