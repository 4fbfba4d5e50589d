/*
 * Tests whether a target has a route and tells each watcher's listeners only when the answer
 * changes. Starting a watcher enters it in a process-wide registry, sets up one shared source of
 * network changes and queues a first check. Later changes pass through recheckAll and
 * scheduleCheck to check, on the serial queue. The registry and each watcher have a mutex of their
 * own; the two are not nested, and neither is held while a probe or a handler runs. A generation
 * number lets a check or a notification notice that its run has ended.
 */
#include "app/platform/services/reachability.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtNetwork/QNetworkInformation>
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "app/platform/foundation/notification_center.h"
#include "app/platform/foundation/run_loop.h"

namespace platform {

namespace {

constexpr double kPollInterval_s = 5.0;

// What every watcher shares: the started ones, the test probe, the network-change source.
struct Registry {
  // Guards the fields below except wifi, which is atomic because check reads it without this lock.
  std::mutex lock;
  // Weak, so that being started does not keep a watcher alive; recheckAll passes over expired
  // entries and stopNotifier erases them.
  std::vector<std::weak_ptr<Reachability>> started;
  std::function<bool(const Reachability&)> probe;
  bool monitoring = false;  // the network-change source is set up (or being set up)
  std::atomic<bool> wifi{false};
  std::shared_ptr<Timer> poll;
};

Registry& registry() {
  // Never deleted, so a callback that runs during static destruction still finds it.
  static auto* shared = new Registry();
  return *shared;
}

bool onMainThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

void readMedium(QNetworkInformation* info) {
  // This is the medium of the computer's connection as a whole, not of the route to one target, so
  // one value serves all watchers.
  registry().wifi = info->transportMedium() == QNetworkInformation::TransportMedium::WiFi;
}

// On the main thread: QNetworkInformation's changes when the platform's default back end loads
// (NetworkManager on Linux), else the slow poll. The fallback back ends are not taken: the glib
// one, for one, loads where no network service runs and then reports no change at all.
void setUpMonitoring() {
  QNetworkInformation* info = QNetworkInformation::instance();
  if (info == nullptr && QNetworkInformation::loadDefaultBackend()) info = QNetworkInformation::instance();
  if (info != nullptr) {
    // The signals tell only of later changes, so the current medium is read here first.
    readMedium(info);
    QObject::connect(info, &QNetworkInformation::reachabilityChanged, info, [] { Reachability::recheckAll(); });
    QObject::connect(info, &QNetworkInformation::transportMediumChanged, info, [info] {
      // Stored before the checks are queued, so that they already see the new medium.
      readMedium(info);
      Reachability::recheckAll();
    });
    return;
  }
  // Nothing on this path calls readMedium, so wifi stays false while polling.
  auto timer = Timer::timer(kPollInterval_s, true, [](Timer&) { Reachability::recheckAll(); });
  RunLoop::main()->addTimer(timer, QString::fromLatin1(kRunLoopCommonModes));
  std::lock_guard<std::mutex> hold(registry().lock);
  registry().poll = timer;
}

void ensureMonitoring() {
  {
    // The flag is set before the work begins, so two threads starting watchers at once set up one
    // source. The lock must be released before setUpMonitoring, which takes the same non-recursive
    // mutex to store the timer.
    std::lock_guard<std::mutex> hold(registry().lock);
    if (registry().monitoring) return;
    registry().monitoring = true;
  }
  if (onMainThread()) {
    setUpMonitoring();
  } else {
    RunLoop::main()->perform(setUpMonitoring, handOverModes());
  }
}

// Connecting a datagram socket makes the kernel look up a route and a source address. True
// therefore means that a route exists, not that a host answers; failing to get a socket counts as
// no route.
bool connectRoute(const sockaddr* address, socklen_t length) {
  const int fd = socket(address->sa_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool connected = ::connect(fd, address, length) == 0;
  close(fd);
  return connected;
}

}  // namespace

struct Reachability::State {
  std::mutex lock;
  Handler reachable;
  Handler unreachable;
  bool started = false;
  // Set while a check waits in the queue, so that a burst of network changes costs one check.
  bool checkQueued = false;
  uint64_t generation = 0;  // bumped by every start and stop
  // Tells "no answer yet" from "unreachable": without it a first answer of false would equal the
  // initial values and go unreported. It outlasts a stop, so a restarted watcher reports only an
  // answer that differs from its last one.
  bool answered = false;
  bool lastReachable = false;
  bool lastWiFi = false;
  std::atomic<bool> isReachable{false};
  std::atomic<bool> isWiFi{false};
};

Reachability::Ref Reachability::reachabilityWithHostName(const QString& host) {
  if (host.isEmpty()) return nullptr;
  // The constructor is private, so make_shared cannot call it. The object must be owned by a
  // shared_ptr for weak_from_this to work.
  Ref watcher(new Reachability());
  watcher->host_ = host;
  watcher->state_ = std::make_shared<State>();
  return watcher;
}

Reachability::Ref Reachability::reachabilityWithAddress(const sockaddr* address) {
  if (address == nullptr || (address->sa_family != AF_INET && address->sa_family != AF_INET6)) return nullptr;
  Ref watcher(new Reachability());
  sockaddr_storage copy{};
  // The family decides the length: copying a whole sockaddr_storage would read past a caller's
  // shorter sockaddr_in.
  std::memcpy(&copy, address, address->sa_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6));
  watcher->address_ = copy;
  watcher->state_ = std::make_shared<State>();
  return watcher;
}

Reachability::~Reachability() = default;

DispatchQueue::Ref Reachability::queue() {
  static auto* shared = new DispatchQueue::Ref(DispatchQueue::create(QStringLiteral("com.peltrix.reachability")));
  return *shared;
}

void Reachability::setReachableHandler(Handler handler) {
  std::lock_guard<std::mutex> hold(state_->lock);
  state_->reachable = std::move(handler);
}

void Reachability::setUnreachableHandler(Handler handler) {
  std::lock_guard<std::mutex> hold(state_->lock);
  state_->unreachable = std::move(handler);
}

bool Reachability::startNotifier() {
  {
    std::lock_guard<std::mutex> hold(state_->lock);
    if (state_->started) return true;
    state_->started = true;
    ++state_->generation;
  }
  {
    // Registered before the source is set up and the first check queued, so a network change in
    // between reaches this watcher too.
    std::lock_guard<std::mutex> hold(registry().lock);
    registry().started.push_back(weak_from_this());
  }
  ensureMonitoring();
  scheduleCheck();
  return true;
}

void Reachability::stopNotifier() {
  {
    std::lock_guard<std::mutex> hold(state_->lock);
    if (!state_->started) return;
    state_->started = false;
    ++state_->generation;
  }
  std::lock_guard<std::mutex> hold(registry().lock);
  auto& started = registry().started;
  for (auto it = started.begin(); it != started.end();) {
    // Erases this watcher and, in passing, those already destroyed; erase returns the next
    // position, so no entry is skipped.
    const Ref other = it->lock();
    it = (other == nullptr || other.get() == this) ? started.erase(it) : it + 1;
  }
}

bool Reachability::isReachable() const { return state_->isReachable.load(); }
bool Reachability::isReachableViaWiFi() const { return state_->isWiFi.load(); }

QString Reachability::currentReachabilityString() const {
  if (!isReachable()) return QStringLiteral("No Connection");
  return isReachableViaWiFi() ? QStringLiteral("Reachable via WiFi") : QStringLiteral("Reachable");
}

QString Reachability::targetDescription() const {
  if (!address_) return host_;
  char text[INET6_ADDRSTRLEN] = {};
  if (address_->ss_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&*address_);
    inet_ntop(AF_INET, &v4->sin_addr, text, sizeof(text));
    // The port is kept in network byte order: 8080 is stored as the bytes 1F 90, and ntohs turns
    // them back.
    return QStringLiteral("%1:%2").arg(QString::fromLatin1(text)).arg(ntohs(v4->sin_port));
  }
  const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&*address_);
  inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof(text));
  // The brackets keep the port apart from the address's own colons, as in [fe80::1]:443.
  return QStringLiteral("[%1]:%2").arg(QString::fromLatin1(text)).arg(ntohs(v6->sin6_port));
}

void Reachability::setRouteProbeForTests(std::function<bool(const Reachability&)> probe) {
  std::lock_guard<std::mutex> hold(registry().lock);
  registry().probe = std::move(probe);
}

void Reachability::recheckAll() {
  // Strong references are gathered first, so the watchers live through the loop below and are
  // scheduled without the registry's lock.
  std::vector<Ref> watchers;
  {
    std::lock_guard<std::mutex> hold(registry().lock);
    for (const auto& weak : registry().started) {
      if (Ref watcher = weak.lock()) watchers.push_back(std::move(watcher));
    }
  }
  for (const Ref& watcher : watchers) watcher->scheduleCheck();
}

bool Reachability::routeExists(const sockaddr* address) {
  if (address == nullptr) return false;
  if (address->sa_family == AF_INET) return connectRoute(address, sizeof(sockaddr_in));
  if (address->sa_family == AF_INET6) return connectRoute(address, sizeof(sockaddr_in6));
  return false;
}

bool Reachability::hostRouteExists(const QString& host) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  // Blocks until the resolver answers, which on the serial queue holds up the other watchers'
  // checks. A name that does not resolve counts as unreachable.
  if (getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &found) != 0) return false;
  bool any = false;
  for (addrinfo* each = found; each != nullptr && !any; each = each->ai_next) {
    any = connectRoute(each->ai_addr, each->ai_addrlen);
  }
  freeaddrinfo(found);
  return any;
}

void Reachability::scheduleCheck() {
  {
    std::lock_guard<std::mutex> hold(state_->lock);
    if (!state_->started || state_->checkQueued) return;
    state_->checkQueued = true;
  }
  // A queued check does not keep its watcher alive; if the watcher is gone by then, the block does
  // nothing.
  std::weak_ptr<Reachability> weak = weak_from_this();
  queue()->async([weak] {
    if (Ref watcher = weak.lock()) watcher->check();
  });
}

void Reachability::check() {
  uint64_t generation = 0;
  {
    std::lock_guard<std::mutex> hold(state_->lock);
    // Cleared before the probe, so a change that arrives while the probe runs queues another check
    // instead of being lost.
    state_->checkQueued = false;
    if (!state_->started) return;
    generation = state_->generation;
  }
  std::function<bool(const Reachability&)> probe;
  {
    std::lock_guard<std::mutex> hold(registry().lock);
    // Copied so that it runs without the lock and may itself call recheckAll.
    probe = registry().probe;
  }
  bool reachable = false;
  if (probe) {
    reachable = probe(*this);
  } else if (address_) {
    reachable = routeExists(reinterpret_cast<const sockaddr*>(&*address_));
  } else {
    reachable = hostRouteExists(host_);
  }
  const bool wifi = reachable && registry().wifi.load();
  Handler handler;
  {
    std::lock_guard<std::mutex> hold(state_->lock);
    // The started flag alone is not enough. If a check begins in generation 1 and the watcher is
    // stopped (2) and started again (3) during the probe, started is true but 1 differs from 3, so
    // the old result is dropped; the new start has queued a check of its own.
    if (!state_->started || state_->generation != generation) return;
    if (state_->answered && state_->lastReachable == reachable && state_->lastWiFi == wifi) return;
    state_->answered = true;
    state_->lastReachable = reachable;
    state_->lastWiFi = wifi;
    state_->isReachable = reachable;
    state_->isWiFi = wifi;
    // Copied under the lock and called after it is released, so a handler may stop the watcher or
    // replace handlers without a deadlock.
    handler = reachable ? state_->reachable : state_->unreachable;
  }
  const Ref self = shared_from_this();
  if (handler) handler(self);
  RunLoop::main()->perform(
      [self, generation] {
        {
          std::lock_guard<std::mutex> hold(self->state_->lock);
          // Tested again on the main thread, because the watcher may have been stopped since the
          // check handed this over.
          if (!self->state_->started || self->state_->generation != generation) return;
        }
        NotificationCenter::defaultCenter().postNotificationName(QString::fromLatin1(kReachabilityChangedNotification),
                                                                 QVariant::fromValue(self));
      },
      handOverModes());
}

}  // namespace platform
