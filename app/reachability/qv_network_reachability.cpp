/*
 * Turns a host name or address text into one started watcher, and its answers into atomic flags
 * and a notification. A reset runs uninstall, then an install that stores the watcher and ends in
 * installReachability, which hooks up the handlers and starts it. Answers come back through the
 * two block selectors into blockPath, which updates the flags and decides whether postChange runs.
 * The wrapper's own notification takes a separate path, reachabilityChanged, that only refreshes
 * flags. The watcher references sit behind watchersLock_, since handlers and resets may be on
 * different threads.
 */
#include "app/reachability/qv_network_reachability.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

#include "app/platform/foundation/log.h"
#include "app/platform/foundation/user_defaults.h"
#include "app/util/qv_dispatch_thread_help.h"

namespace {

#ifndef PELTRIX_DEFAULT_SERVER_HOST
// Used only when the build does not define the macro itself.
#define PELTRIX_DEFAULT_SERVER_HOST "localhost"
#endif

bool onMainThread() {
  // Without an application object there is no main thread to compare with, so the answer is false.
  QCoreApplication* app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

}  // namespace

QVNetworkReachability* QVNetworkReachability::sharedInstance() {
  // Never deleted, so a call queued with a plain this pointer stays valid until it runs.
  static QVNetworkReachability* shared = new QVNetworkReachability();
  return shared;
}

QString QVNetworkReachability::defaultMeetingHost() {
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  // The first key with text wins; a value of blanks only is trimmed to empty and falls through to
  // the next.
  for (const char* key : {"DefaultMeetingHost", "ServerIP"}) {
    const QString stored = defaults.stringForKey(QString::fromLatin1(key)).trimmed();
    if (!stored.isEmpty()) return stored;
  }
  return QStringLiteral(PELTRIX_DEFAULT_SERVER_HOST);
}

std::optional<sockaddr_storage> QVNetworkReachability::serverAddress(const QString& address, const QVariant& port) {
  // The cast keeps the low 16 bits: 65979 - 65536 = 443. A missing or non-numeric port reads as 0.
  const uint16_t portBits = htons(static_cast<uint16_t>(port.toString().trimmed().toLongLong()));
  const bool dot = address.contains(QLatin1Char('.'));
  const bool colon = address.contains(QLatin1Char(':'));
  // Zeroed first, so the IPv6 flow and scope are 0, and text that inet_pton cannot convert leaves
  // the address as ::.
  sockaddr_storage storage{};
  if (dot && !colon) {
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    v4->sin_family = AF_INET;
    v4->sin_port = portBits;
    v4->sin_addr.s_addr = inet_addr(address.toUtf8().constData());
    return storage;
  }
  if (colon && !dot) {
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    v6->sin6_family = AF_INET6;
    v6->sin6_port = portBits;
    inet_pton(AF_INET6, address.toUtf8().constData(), &v6->sin6_addr);
    return storage;
  }
  return std::nullopt;
}

bool QVNetworkReachability::isHostNameText(const QString& address) {
  if (!address.contains(QLatin1Char('.')) || address.contains(QLatin1Char(':'))) return false;
  in_addr parsed{};
  // inet_pton takes only the full four-part form, while inet_addr also takes short ones: "10.1"
  // therefore counts as a host name here.
  return inet_pton(AF_INET, address.toUtf8().constData(), &parsed) != 1;
}

QVNetworkReachability::Watcher QVNetworkReachability::serverReach() const {
  std::lock_guard<std::mutex> hold(watchersLock_);
  return serverReach_;
}
void QVNetworkReachability::setServerReach(Watcher watcher) {
  std::lock_guard<std::mutex> hold(watchersLock_);
  serverReach_ = std::move(watcher);
}
QVNetworkReachability::Watcher QVNetworkReachability::localWiFiReach() const {
  std::lock_guard<std::mutex> hold(watchersLock_);
  return localWiFiReach_;
}
void QVNetworkReachability::setLocalWiFiReach(Watcher watcher) {
  std::lock_guard<std::mutex> hold(watchersLock_);
  localWiFiReach_ = std::move(watcher);
}
QVNetworkReachability::Watcher QVNetworkReachability::internetConnectionReach() const {
  std::lock_guard<std::mutex> hold(watchersLock_);
  return internetConnectionReach_;
}
void QVNetworkReachability::setInternetConnectionReach(Watcher watcher) {
  std::lock_guard<std::mutex> hold(watchersLock_);
  internetConnectionReach_ = std::move(watcher);
}

void QVNetworkReachability::resetReachability(const QString& host) {
  // Uninstalling first removes the old observer and stops the old watcher, so repeated resets do
  // not pile up observers.
  uninstallReachability();
  installReachabilityWithHost(host);
}

void QVNetworkReachability::resetReachabilityWithHostIP(const QString& address, const QVariant& port) {
  uninstallReachability();
  installReachabilityWithHostIP(address, port);
}

void QVNetworkReachability::installReachabilityWithHost(const QString& host) {
  setServerReach(platform::Reachability::reachabilityWithHostName(host.isEmpty() ? defaultMeetingHost() : host));
  installReachability();
}

void QVNetworkReachability::installReachabilityWithHostIP(const QString& address, const QVariant& port) {
  if (isHostNameText(address)) {
    setServerReach(platform::Reachability::reachabilityWithHostName(address));
  } else {
    const std::optional<sockaddr_storage> built = serverAddress(address, port);
    // With no address the stored watcher is null; installReachability still adds the observer,
    // then returns before starting anything.
    setServerReach(built ? platform::Reachability::reachabilityWithAddress(reinterpret_cast<const sockaddr*>(&*built))
                         : nullptr);
  }
  installReachability();
}

void QVNetworkReachability::installReachability(const QVariant&) {
  platform::NotificationCenter::defaultCenter().addObserver(
      this, &QVNetworkReachability::reachabilityChanged, QString::fromLatin1(platform::kReachabilityChangedNotification));
  const Watcher watcher = serverReach();
  if (!watcher) return;
  // Set before startNotifier, because the first answer arrives on the wrapper's queue and may come
  // before this method returns.
  firstAnswerPending_ = true;
  QPointer<QVNetworkReachability> weak(this);
  watcher->setReachableHandler([weak](const Watcher& changed) {
    platform::log(QStringLiteral("QV Block Says Reachable(%1)").arg(changed->currentReachabilityString()));
    if (QVNetworkReachability* monitor = weak.data()) monitor->reachableBlockSelector(changed);
  });
  watcher->setUnreachableHandler([weak](const Watcher& changed) {
    platform::log(QStringLiteral("QV Block Says Unreachable(%1)").arg(changed->currentReachabilityString()));
    if (QVNetworkReachability* monitor = weak.data()) monitor->unreachableBlockSelector(changed);
  });
  watcher->startNotifier();
}

void QVNetworkReachability::uninstallReachability() {
  platform::NotificationCenter::defaultCenter().removeObserver(
      this, QString::fromLatin1(platform::kReachabilityChangedNotification));
  // The watchers are moved out under the lock and stopped after it is released, so stopNotifier
  // never runs with watchersLock_ held, which the getters need.
  Watcher watchers[3];
  {
    std::lock_guard<std::mutex> hold(watchersLock_);
    watchers[0] = std::move(serverReach_);
    watchers[1] = std::move(localWiFiReach_);
    watchers[2] = std::move(internetConnectionReach_);
    serverReach_.reset();
    localWiFiReach_.reset();
    internetConnectionReach_.reset();
  }
  for (const Watcher& watcher : watchers) {
    if (watcher) watcher->stopNotifier();
  }
}

void QVNetworkReachability::reachabilityChanged(const platform::Notification&) {
  const Watcher watcher = serverReach();
  // With no watcher all three flags become false.
  const bool reachable = watcher && watcher->isReachable();
  setIsServerReach(reachable);
  setIsLocalWiFiReach(watcher && watcher->isReachableViaWiFi());
  setIsInternetConnectionReach(reachable);
}

void QVNetworkReachability::reachableBlockSelector(const Watcher& watcher) { blockPath(true, watcher); }
void QVNetworkReachability::unreachableBlockSelector(const Watcher& watcher) { blockPath(false, watcher); }

void QVNetworkReachability::blockPath(bool reachable, const Watcher& watcher) {
  // Reads and clears the mark in one step, so just one answer per start counts as the first.
  const bool first = firstAnswerPending_.exchange(false);
  // Both values must be read before setIsServerReach below, which marks the state known and
  // overwrites the old flag.
  const bool known = stateKnown_.load();
  const bool before = isServerReach();
  setIsServerReach(reachable);
  setIsLocalWiFiReach(watcher && watcher->isReachableViaWiFi());
  setIsInternetConnectionReach(watcher && watcher->isReachable());
  reachableBlockChangeFadeAlertView();
  // Known and true before, first answer true: nothing is posted. First answer false, or nothing
  // known: posted. Later answers are posted even if the flag is unchanged.
  if (first && known && before == reachable) return;
  if (onMainThread()) {
    postChange();
    return;
  }
  QVDispatchThreadHelp::callInMainThread([this] { postChange(); });
}

void QVNetworkReachability::postChange() {
  QVariantMap object;
  object.insert(QStringLiteral("Reachability"), QVariant::fromValue(static_cast<QObject*>(this)));
  // The flag is read when the post is made, so a change since the call was queued shows up here.
  object.insert(QStringLiteral("ReachabilityState"), QString::number(isServerReach() ? 1 : 0));
  QVDispatchThreadHelp::sharedInstance()->postNotificationWithName(
      QString::fromLatin1(QVNotif::applicationReachabilityDidChanged_), QThread::currentThread(), object, {}, false);
}

void QVNetworkReachability::forgetStateForTests() {
  // Written directly, since setIsServerReach would mark the state known. firstAnswerPending_ is
  // left as it is.
  isServerReach_ = false;
  isLocalWiFiReach_ = false;
  isInternetConnectionReach_ = false;
  stateKnown_ = false;
}

QString QVNetworkReachability::reachabilityStringInfo() const {
  return isServerReach() ? QStringLiteral("本机网络已连接") : QStringLiteral("本机网络连接已断开");
}
