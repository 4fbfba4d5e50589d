// QVNetworkReachability: the process-wide monitor of whether the meeting server can be reached.
// It keeps one watcher of the reachability wrapper (app/platform/services/reachability.h) on
// the current meeting server, three flags, and announces each change of the watched target with
// "applicationReachabilityDidChanged:" on the main thread (object: a new dictionary with
// "Reachability", the monitor, and "ReachabilityState", "1" or "0"; no userInfo).
//
// The wrapper also answers once when a watcher starts. That first answer always sets the flags,
// but it is not announced when it only repeats a state already known (the connect result's, or an
// earlier watcher's): a server that can still be reached after a connect is no news. At launch
// nothing is known, so the first answer is announced, and the tool bar's network mark starts
// from it.
//
// A server given as address text is watched as a socket address when it is a numeric IPv4 text
// (dots, no colon) or an IPv6 text (colons, no dot); any other text holding a dot and no colon
// (a host name) is watched by name; any other text, or none, gives no watcher.
//
// Threads: the flags are atomic and may be read and written anywhere. The handlers' paths run on
// the wrapper's queue; resets, the wrapper's change notification and the posting run on the
// main thread. The handlers hold the monitor weakly.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <sys/socket.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

#include "app/platform/foundation/notification_center.h"
#include "app/platform/services/reachability.h"

namespace QVNotif {
inline constexpr char applicationReachabilityDidChanged_[] = "applicationReachabilityDidChanged:";
}

class QVNetworkReachability : public QObject {
  Q_OBJECT
 public:
  using Watcher = platform::Reachability::Ref;

  // Made on first use (thread-safe), all flags NO and no watcher; never released.
  static QVNetworkReachability* sharedInstance();
  // The default meeting host: the user-defaults value "DefaultMeetingHost", else the meeting
  // server the user logs in to ("ServerIP"), else the built-in server host. The shell passes it at
  // launch.
  static QString defaultMeetingHost();
  // The socket address the Part's rules build from address text and port (read as an integer,
  // low 16 bits): IPv4 for dots without a colon, IPv6 for colons without a dot, else none. A dotted
  // text that is no IPv4 address gives 255.255.255.255 here; installReachabilityWithHostIP
  // watches such a text by name instead.
  static std::optional<sockaddr_storage> serverAddress(const QString& address, const QVariant& port);
  // Whether the text is one installReachabilityWithHostIP watches by host name.
  static bool isHostNameText(const QString& address);

  bool isServerReach() const { return isServerReach_.load(); }
  void setIsServerReach(bool reach) {
    isServerReach_ = reach;
    stateKnown_ = true;
  }
  bool isLocalWiFiReach() const { return isLocalWiFiReach_.load(); }
  void setIsLocalWiFiReach(bool reach) { isLocalWiFiReach_ = reach; }
  bool isInternetConnectionReach() const { return isInternetConnectionReach_.load(); }
  void setIsInternetConnectionReach(bool reach) { isInternetConnectionReach_ = reach; }
  Watcher serverReach() const;
  void setServerReach(Watcher watcher);
  Watcher localWiFiReach() const;
  void setLocalWiFiReach(Watcher watcher);
  Watcher internetConnectionReach() const;
  void setInternetConnectionReach(Watcher watcher);
  int64_t memoryWarningLevel() const { return memoryWarningLevel_; }
  void setMemoryWarningLevel(int64_t level) { memoryWarningLevel_ = level; }

  void resetReachability(const QString& host);
  void resetReachabilityWithHostIP(const QString& address, const QVariant& port);
  void installReachabilityWithHost(const QString& host);
  void installReachabilityWithHostIP(const QString& address, const QVariant& port);
  void installReachability() { installReachability(QVariant()); }
  Q_INVOKABLE void installReachability(const QVariant& unused);
  void uninstallReachability();

  // The wrapper's change notification: re-reads the flags from serverReach; posts nothing.
  void reachabilityChanged(const platform::Notification& notification);
  void reachableBlockSelector(const Watcher& watcher);
  void unreachableBlockSelector(const Watcher& watcher);
  void reachableBlockChangeFadeAlertView() {}

  // "本机网络已连接" when the server is reachable, else "本机网络连接已断开".
  QString reachabilityStringInfo() const;
  bool checkIsInternetConnectionReachability() const { return isServerReach(); }

  // Tests: back to the launch state (flags NO, nothing known); the watchers stay.
  void forgetStateForTests();

 private:
  QVNetworkReachability() = default;
  void blockPath(bool reachable, const Watcher& watcher);
  void postChange();

  std::atomic<bool> isServerReach_{false};
  std::atomic<bool> isLocalWiFiReach_{false};
  std::atomic<bool> isInternetConnectionReach_{false};
  std::atomic<bool> stateKnown_{false};         // a flag was set by an answer or by a caller
  std::atomic<bool> firstAnswerPending_{false};  // the current watcher has not answered yet
  mutable std::mutex watchersLock_;
  Watcher serverReach_;
  Watcher localWiFiReach_;
  Watcher internetConnectionReach_;
  int64_t memoryWarningLevel_ = 0;
};
