#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <netinet/in.h>

#include <atomic>

#include "app/reachability/qv_network_reachability.h"
#include "app/platform/foundation/user_defaults.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/log_lines.h"

namespace {

// The address as the wrapper prints it, with the IPv6 record's flow and scope.
QString describe(const std::optional<sockaddr_storage>& address) {
  if (!address) return QStringLiteral("none");
  const QString text =
      platform::Reachability::reachabilityWithAddress(reinterpret_cast<const sockaddr*>(&*address))->targetDescription();
  if (address->ss_family == AF_INET) return text;
  const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&*address);
  return QStringLiteral("%1 flow %2 scope %3").arg(text).arg(v6->sin6_flowinfo).arg(v6->sin6_scope_id);
}

TEST(NetworkReachability, ServerAddressesFromTextAndPort) {
  struct Case {
    const char* address;
    QVariant port;
    const char* built;    // the socket address of the address rules
    const char* watched;  // what installReachabilityWithHostIP watches
  };
  const Case cases[] = {
      {"10.1.2.3", QStringLiteral("8080"), "10.1.2.3:8080", "10.1.2.3:8080"},
      {"10.1.2.3", 8080, "10.1.2.3:8080", "10.1.2.3:8080"},
      {"10.1.2.3", QVariant(), "10.1.2.3:0", "10.1.2.3:0"},        // a missing port reads 0
      {"10.1.2.3", QStringLiteral("65979"), "10.1.2.3:443", "10.1.2.3:443"},  // low 16 bits
      {"fe80::1", QStringLiteral("443"), "[fe80::1]:443 flow 0 scope 0", "[fe80::1]:443"},
      {"fe80::zz", 443, "[::]:443 flow 0 scope 0", "[::]:443"},     // unconverted: all zeros
      // A dotted host name is no IPv4 address: the rules give the all-ones address; the monitor
      // watches the name.
      {"meeting.example.com", 443, "255.255.255.255:443", "meeting.example.com"},
      {"::ffff:1.2.3.4", 443, "none", "(no watcher)"},
      {"localhost", 443, "none", "(no watcher)"},
      {"", 443, "none", "(no watcher)"},
  };
  QVNetworkReachability* monitor = QVNetworkReachability::sharedInstance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(describe(QVNetworkReachability::serverAddress(QString::fromLatin1(c.address), c.port)),
              QString::fromLatin1(c.built));
    monitor->resetReachabilityWithHostIP(QString::fromLatin1(c.address), c.port);
    const auto watcher = monitor->serverReach();
    EXPECT_EQ(watcher ? watcher->targetDescription() : QStringLiteral("(no watcher)"), QString::fromLatin1(c.watched));
  }
  monitor->uninstallReachability();
  EXPECT_EQ(monitor->serverReach(), nullptr);
}

// The default meeting host is the server the user meets on, so the launch watch reports the
// network the meeting will use rather than a host that may not exist.
TEST(NetworkReachability, AMissingHostWatchesTheDefaultMeetingHost) {
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  QVNetworkReachability* monitor = QVNetworkReachability::sharedInstance();
  const auto watched = [monitor](const QString& host) {
    monitor->resetReachability(host);
    return monitor->serverReach() ? monitor->serverReach()->hostName() : QStringLiteral("(no watcher)");
  };
  EXPECT_EQ(watched(QString()), QStringLiteral("localhost"));  // the built-in server host
  defaults.setObject(QStringLiteral("meet.example.org"), QStringLiteral("ServerIP"));
  EXPECT_EQ(watched(QString()), QStringLiteral("meet.example.org"));
  defaults.setObject(QStringLiteral("meet.test"), QStringLiteral("DefaultMeetingHost"));
  EXPECT_EQ(watched(QStringLiteral("")), QStringLiteral("meet.test"));
  EXPECT_EQ(watched(QStringLiteral("other.test")), QStringLiteral("other.test"));
  EXPECT_EQ(QVNetworkReachability::defaultMeetingHost(), QStringLiteral("meet.test"));
  defaults.removeObjectForKey(QStringLiteral("DefaultMeetingHost"));
  defaults.removeObjectForKey(QStringLiteral("ServerIP"));
  monitor->uninstallReachability();
}

// The monitor over watchers whose route test the test answers.
class MonitorFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Reachability::setRouteProbeForTests([this](const platform::Reachability&) { return answer.load(); });
    platform::NotificationCenter::defaultCenter().addObserver(
        &observer, QString::fromLatin1(QVNotif::applicationReachabilityDidChanged_), {},
        [this](const platform::Notification& n) {
          const QVariantMap object = n.object.toMap();
          const bool main = QThread::currentThread() == QCoreApplication::instance()->thread();
          const bool me = object.value(QStringLiteral("Reachability")).value<QObject*>() == monitor;
          posts << QStringLiteral("%1 %2%3%4")
                       .arg(object.value(QStringLiteral("ReachabilityState")).toString())
                       .arg(me && object.size() == 2 ? "" : "(object) ", main ? "" : "(off main) ",
                            n.userInfo.isEmpty() ? "" : "(userInfo)")
                       .trimmed();
        });
    monitor->setIsServerReach(false);
    monitor->setIsLocalWiFiReach(false);
    monitor->setIsInternetConnectionReach(false);
  }
  void TearDown() override {
    monitor->uninstallReachability();
    platform::Reachability::setRouteProbeForTests(nullptr);
  }
  static void settle() {
    platform::Reachability::queue()->sync([] {});
    peltrix_test::drainEvents();
  }
  QVNetworkReachability* monitor = QVNetworkReachability::sharedInstance();
  std::atomic<bool> answer{true};
  QObject observer;
  QStringList posts;
};

TEST_F(MonitorFlow, ChangesSetTheFlagsAndPostTheStateOnTheMainThread) {
  peltrix_test::LogLines log;
  monitor->resetReachabilityWithHostIP(QStringLiteral("10.1.2.3"), QStringLiteral("8080"));
  settle();
  EXPECT_EQ(posts, QStringList{"1"});
  EXPECT_TRUE(monitor->isServerReach());
  EXPECT_TRUE(monitor->isInternetConnectionReach());
  EXPECT_FALSE(monitor->isLocalWiFiReach());
  EXPECT_TRUE(monitor->checkIsInternetConnectionReachability());
  EXPECT_EQ(monitor->reachabilityStringInfo(), QStringLiteral("本机网络已连接"));
  EXPECT_EQ(log.lines().filter(QStringLiteral("QV Block")), QStringList{"QV Block Says Reachable(Reachable)"});

  answer = false;
  platform::Reachability::recheckAll();
  settle();
  EXPECT_EQ(posts, (QStringList{"1", "0"}));
  EXPECT_FALSE(monitor->isServerReach());
  EXPECT_FALSE(monitor->isInternetConnectionReach());
  EXPECT_FALSE(monitor->checkIsInternetConnectionReachability());
  EXPECT_EQ(monitor->reachabilityStringInfo(), QStringLiteral("本机网络连接已断开"));
  EXPECT_EQ(log.lines().filter(QStringLiteral("QV Block")).last(), QStringLiteral("QV Block Says Unreachable(No Connection)"));
}

TEST_F(MonitorFlow, TheWrappersNotificationReReadsTheWatcher) {
  monitor->resetReachabilityWithHostIP(QStringLiteral("10.1.2.3"), 80);
  settle();
  ASSERT_TRUE(monitor->isServerReach());
  monitor->setIsServerReach(false);
  monitor->setIsInternetConnectionReach(false);
  monitor->setIsLocalWiFiReach(true);
  platform::NotificationCenter::defaultCenter().postNotificationName(
      QString::fromLatin1(platform::kReachabilityChangedNotification), QVariant::fromValue(monitor->serverReach()));
  EXPECT_TRUE(monitor->isServerReach());
  EXPECT_TRUE(monitor->isInternetConnectionReach());
  EXPECT_FALSE(monitor->isLocalWiFiReach());
  EXPECT_EQ(posts, QStringList{"1"});  // it posts nothing itself
}

TEST_F(MonitorFlow, AResetSilencesTheOldWatcherAndObservesOnce) {
  monitor->resetReachabilityWithHostIP(QStringLiteral("10.1.2.3"), 80);
  settle();
  const auto old = monitor->serverReach();
  const int observers = platform::NotificationCenter::defaultCenter().observerCount();
  monitor->resetReachabilityWithHostIP(QStringLiteral("10.1.2.4"), 80);
  EXPECT_EQ(platform::NotificationCenter::defaultCenter().observerCount(), observers);
  EXPECT_EQ(posts, QStringList{"1"});  // a reset posts nothing
  settle();
  EXPECT_EQ(posts, QStringList{"1"});  // nor does the new watcher's first answer, which agrees
  EXPECT_TRUE(monitor->serverReach()->isReachable());
  answer = false;
  platform::Reachability::recheckAll();
  settle();
  EXPECT_EQ(posts, (QStringList{"1", "0"}));  // one change, one post: the old watcher is quiet
  EXPECT_TRUE(old->isReachable());
}

// A watcher's first answer is not announced when it repeats a known state: after a connect result
// only an unreachable server is news. At launch nothing is known, and the answer is announced.
TEST_F(MonitorFlow, AFirstAnswerThatRepeatsAKnownStateIsNotAnnounced) {
  struct Case {
    const char* name;
    bool launch;          // nothing known yet; else the connect result's YES
    bool firstAnswer;     // the new watcher's first answer
    const char* posted;   // the posts of the first answer and of one later change
  };
  const Case cases[] = {
      {"launch, reachable", true, true, "1 0"},
      {"launch, unreachable", true, false, "0 1"},
      {"after connect, reachable", false, true, "0"},
      {"after connect, unreachable", false, false, "0 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    monitor->uninstallReachability();
    posts.clear();
    monitor->forgetStateForTests();
    if (!c.launch) {
      monitor->setIsServerReach(true);
      monitor->setIsInternetConnectionReach(true);
    }
    answer = c.firstAnswer;
    monitor->resetReachabilityWithHostIP(QStringLiteral("10.1.2.3"), 80);
    settle();
    EXPECT_EQ(monitor->isServerReach(), c.firstAnswer);  // the flags follow the answer either way
    answer = !c.firstAnswer;
    platform::Reachability::recheckAll();
    settle();
    EXPECT_EQ(posts.join(QLatin1Char(' ')), QString::fromLatin1(c.posted));
  }
}

TEST_F(MonitorFlow, NoWatcherLeavesTheFlagsAndPostsNothing) {
  monitor->setIsServerReach(true);
  monitor->resetReachabilityWithHostIP(QStringLiteral("::ffff:10.1.2.3"), 80);
  settle();
  EXPECT_EQ(monitor->serverReach(), nullptr);
  EXPECT_TRUE(monitor->isServerReach());
  EXPECT_EQ(posts, QStringList());
}

}  // namespace
