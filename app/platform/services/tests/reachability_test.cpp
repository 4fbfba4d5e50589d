#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QThread>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "app/platform/foundation/notification_center.h"
#include "app/platform/services/reachability.h"
#include "tests/support/qt/event_helpers.h"

namespace {

// The second run of this program that the namespace case starts enters a network namespace of
// its own before any thread exists, so that every thread (the wrapper's queue too) lives in it.
const bool g_inNamespace = [] {
  return qEnvironmentVariableIsSet("PELTRIX_REACHABILITY_NETNS") && unshare(CLONE_NEWNET) == 0;
}();

sockaddr_in ipv4(const char* text, uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  inet_pton(AF_INET, text, &address.sin_addr);
  return address;
}

// What reached the test, in order: handler calls (and whether they ran on the wrapper's queue)
// and change notifications (and whether they came on the main thread with the watcher).
class Journal {
 public:
  explicit Journal(const platform::Reachability::Ref& watcher) : watcher_(watcher) {
    watcher->setReachableHandler([this](const platform::Reachability::Ref& w) { handler("reachable", w); });
    watcher->setUnreachableHandler([this](const platform::Reachability::Ref& w) { handler("unreachable", w); });
    platform::NotificationCenter::defaultCenter().addObserver(
        &observer_, QString::fromLatin1(platform::kReachabilityChangedNotification), {},
        [this](const platform::Notification& n) {
          const bool main = QThread::currentThread() == QCoreApplication::instance()->thread();
          const bool same = n.object.value<platform::Reachability::Ref>() == watcher_;
          add(QStringLiteral("notification%1%2").arg(main ? "" : " off main", same ? "" : " other object"));
        });
  }
  QStringList take() {
    std::lock_guard<std::mutex> hold(lock_);
    return std::exchange(lines_, {});
  }
  QStringList peek() const {
    std::lock_guard<std::mutex> hold(lock_);
    return lines_;
  }
  int size() const {
    std::lock_guard<std::mutex> hold(lock_);
    return lines_.size();
  }
  // Waits for the queued checks and the notifications they posted.
  static void settle() {
    platform::Reachability::queue()->sync([] {});
    peltrix_test::drainEvents();
  }

 private:
  void handler(const char* kind, const platform::Reachability::Ref& w) {
    const bool onQueue = platform::DispatchQueue::current() == platform::Reachability::queue();
    add(QStringLiteral("%1%2%3").arg(QLatin1String(kind), onQueue ? "" : " off queue",
                                     w == watcher_ ? "" : " other watcher"));
  }
  void add(const QString& line) {
    std::lock_guard<std::mutex> hold(lock_);
    lines_ << line;
  }
  platform::Reachability::Ref watcher_;
  QObject observer_;
  mutable std::mutex lock_;
  QStringList lines_;
};

class ProbeSeam {
 public:
  ProbeSeam() {
    platform::Reachability::setRouteProbeForTests([this](const platform::Reachability&) { return answer.load(); });
  }
  ~ProbeSeam() { platform::Reachability::setRouteProbeForTests(nullptr); }
  std::atomic<bool> answer{true};
};

TEST(Reachability, WatchersOfNamesAndAddresses) {
  EXPECT_EQ(platform::Reachability::reachabilityWithHostName(QString()), nullptr);
  EXPECT_EQ(platform::Reachability::reachabilityWithAddress(nullptr), nullptr);
  sockaddr unix_address{};
  unix_address.sa_family = AF_UNIX;
  EXPECT_EQ(platform::Reachability::reachabilityWithAddress(&unix_address), nullptr);

  sockaddr_in v4 = ipv4("10.1.2.3", 8080);
  const auto byAddress = platform::Reachability::reachabilityWithAddress(reinterpret_cast<sockaddr*>(&v4));
  v4.sin_port = 0;  // the watcher keeps its own copy
  ASSERT_NE(byAddress, nullptr);
  EXPECT_EQ(byAddress->targetDescription(), QStringLiteral("10.1.2.3:8080"));
  sockaddr_in6 v6{};
  v6.sin6_family = AF_INET6;
  v6.sin6_port = htons(443);
  inet_pton(AF_INET6, "fe80::1", &v6.sin6_addr);
  EXPECT_EQ(platform::Reachability::reachabilityWithAddress(reinterpret_cast<sockaddr*>(&v6))->targetDescription(),
            QStringLiteral("[fe80::1]:443"));
  const auto byName = platform::Reachability::reachabilityWithHostName(QStringLiteral("meeting.example"));
  EXPECT_EQ(byName->targetDescription(), QStringLiteral("meeting.example"));
  EXPECT_FALSE(byName->isReachable());
  EXPECT_EQ(byName->currentReachabilityString(), QStringLiteral("No Connection"));
}

TEST(Reachability, TheRouteTestConnectsAndSendsNothing) {
  sockaddr_in loopback = ipv4("127.0.0.1", 0);
  EXPECT_TRUE(platform::Reachability::routeExists(reinterpret_cast<sockaddr*>(&loopback)));
  // A datagram socket may not be connected to the broadcast address without asking for it.
  sockaddr_in broadcast = ipv4("255.255.255.255", 443);
  EXPECT_FALSE(platform::Reachability::routeExists(reinterpret_cast<sockaddr*>(&broadcast)));
  EXPECT_TRUE(platform::Reachability::hostRouteExists(QStringLiteral("localhost")));
  EXPECT_FALSE(platform::Reachability::routeExists(nullptr));
}

TEST(Reachability, EachChangeCallsOneHandlerOnTheQueueThenNotifiesOnTheMainThread) {
  ProbeSeam seam;
  const auto watcher = platform::Reachability::reachabilityWithHostName(QStringLiteral("meeting.example"));
  Journal journal(watcher);
  ASSERT_TRUE(watcher->startNotifier());
  Journal::settle();
  // The first answer is reported once.
  EXPECT_EQ(journal.take(), (QStringList{"reachable", "notification"}));
  EXPECT_TRUE(watcher->isReachable());
  EXPECT_EQ(watcher->currentReachabilityString().startsWith(QStringLiteral("Reachable")), true);
  ASSERT_TRUE(watcher->startNotifier());  // already started: no second first answer

  platform::Reachability::recheckAll();
  Journal::settle();
  EXPECT_EQ(journal.take(), QStringList());  // no change, nothing said

  seam.answer = false;
  platform::Reachability::recheckAll();
  Journal::settle();
  EXPECT_EQ(journal.take(), (QStringList{"unreachable", "notification"}));
  EXPECT_FALSE(watcher->isReachable());
  EXPECT_FALSE(watcher->isReachableViaWiFi());
  EXPECT_EQ(watcher->currentReachabilityString(), QStringLiteral("No Connection"));

  watcher->stopNotifier();
  seam.answer = true;
  platform::Reachability::recheckAll();
  Journal::settle();
  EXPECT_EQ(journal.take(), QStringList());
}

TEST(Reachability, AStopBeforeTheCheckRunsSilencesIt) {
  ProbeSeam seam;
  const auto watcher = platform::Reachability::reachabilityWithHostName(QStringLiteral("meeting.example"));
  Journal journal(watcher);
  // Hold the queue so that the check is still waiting when the watcher stops.
  std::mutex gate;
  gate.lock();
  platform::Reachability::queue()->async([&gate] { std::lock_guard<std::mutex> wait(gate); });
  watcher->startNotifier();
  watcher->stopNotifier();
  gate.unlock();
  Journal::settle();
  EXPECT_EQ(journal.take(), QStringList());
  // Started again, it answers afresh.
  watcher->startNotifier();
  Journal::settle();
  EXPECT_EQ(journal.take(), (QStringList{"reachable", "notification"}));
  watcher->stopNotifier();
}

bool shell(const std::string& commands) {
  return std::system(("set -e; " + commands + " >/dev/null 2>&1").c_str()) == 0;
}

// A real watcher in a network namespace of its own: without a default route the address cannot
// be reached, with one it can, and each change is announced. The case runs again in a second
// run of this program, which enters the namespace before any thread exists.
TEST(Reachability, ARealWatcherFollowsTheDefaultRoute) {
  if (!qEnvironmentVariableIsSet("PELTRIX_REACHABILITY_NETNS")) {
    if (geteuid() != 0) GTEST_SKIP() << "network namespaces need root";
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PELTRIX_REACHABILITY_NETNS"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=Reachability.ARealWatcherFollowsTheDefaultRoute")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    return;
  }
  ASSERT_TRUE(g_inNamespace) << "unshare failed";
  ASSERT_TRUE(shell("ip link set lo up; ip link add eth5 type veth peer name eth5p;"
                    "ip link set eth5 addrgenmode none; ip link set eth5p addrgenmode none;"
                    "ip link set eth5p up; ip link set eth5 up; ip addr add 10.9.0.1/24 dev eth5"));
  sockaddr_in server = ipv4("198.51.100.7", 443);
  const auto watcher = platform::Reachability::reachabilityWithAddress(reinterpret_cast<sockaddr*>(&server));
  Journal journal(watcher);
  watcher->startNotifier();
  // Without a network service the watcher looks again every 5 s.
  const auto next = [&] {
    EXPECT_TRUE(peltrix_test::spinUntil([&] { return journal.size() == 2; }))
        << journal.peek().join(QLatin1Char(',')).toStdString();
    return journal.take();
  };
  EXPECT_EQ(next(), (QStringList{"unreachable", "notification"}));
  ASSERT_TRUE(shell("ip route add default via 10.9.0.2 dev eth5"));
  EXPECT_EQ(next(), (QStringList{"reachable", "notification"}));
  EXPECT_TRUE(watcher->isReachable());
  ASSERT_TRUE(shell("ip route del default"));
  EXPECT_EQ(next(), (QStringList{"unreachable", "notification"}));
  watcher->stopNotifier();
}

}  // namespace
