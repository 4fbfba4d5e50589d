// platform::Reachability: a watcher of whether a host name or a socket address can be reached
// from this computer. "Reachable" means a route exists: a UDP socket connects to the target (a
// host name is resolved first, any of its addresses will do) and nothing is sent. A started
// watcher checks at once and then again whenever QNetworkInformation reports a reachability
// change, or every 5 s when no QNetworkInformation back end is loaded. Whenever the answer
// (reachable, reachable over Wi-Fi) differs from the last one, including the first answer, the
// watcher calls its reachable or unreachable handler on the wrappers' serial queue and then posts
// kReachabilityChangedNotification (object: the watcher) on the main thread, through the main
// run loop in the common, modal-panel and event-tracking modes.
//
// "Reachable over Wi-Fi" is reachable and QNetworkInformation's transport medium being Wi-Fi (NO
// without a back end).
//
// Threads: any thread may create, start, stop and read a watcher. The checks and the handlers
// run on queue(), one at a time; the notification on the main thread. A stopped watcher calls
// no handler and posts nothing more, also for a check already running.
#pragma once

#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <sys/socket.h>

#include <functional>
#include <memory>
#include <optional>

#include "app/platform/foundation/dispatch_queue.h"

namespace platform {

inline constexpr char kReachabilityChangedNotification[] = "kNetworkReachabilityChangedNotification";

class Reachability : public std::enable_shared_from_this<Reachability> {
 public:
  using Ref = std::shared_ptr<Reachability>;
  using Handler = std::function<void(const Ref& watcher)>;

  // A watcher of a host name; nullptr for an empty name.
  static Ref reachabilityWithHostName(const QString& host);
  // A watcher of an IPv4 or IPv6 socket address, copied; nullptr for another family or none.
  static Ref reachabilityWithAddress(const sockaddr* address);

  ~Reachability();

  void setReachableHandler(Handler handler);
  void setUnreachableHandler(Handler handler);
  // YES when the watcher now notifies (also when it already did).
  bool startNotifier();
  void stopNotifier();

  // The last answer (NO until the first check has run).
  bool isReachable() const;
  bool isReachableViaWiFi() const;
  // "Reachable via WiFi", "Reachable" (any other medium) or "No Connection".
  QString currentReachabilityString() const;

  // The target: the host name, or the address (port included) as "a.b.c.d:port" / "[v6]:port".
  QString hostName() const { return host_; }
  std::optional<sockaddr_storage> address() const { return address_; }
  QString targetDescription() const;

  // The serial queue of every watcher's checks and handlers.
  static DispatchQueue::Ref queue();

  // Tests: answers `probe(watcher)` in place of the route test while set (nullptr restores it),
  // and re-checks every started watcher now (as a network change would).
  static void setRouteProbeForTests(std::function<bool(const Reachability&)> probe);
  static void recheckAll();
  // The route test itself, on the calling thread.
  static bool routeExists(const sockaddr* address);
  static bool hostRouteExists(const QString& host);

 private:
  Reachability() = default;
  void scheduleCheck();
  void check();

  QString host_;
  std::optional<sockaddr_storage> address_;
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace platform

Q_DECLARE_METATYPE(platform::Reachability::Ref)
