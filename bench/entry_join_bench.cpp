// A launch link to a joined meeting on the engine's in-process local server, against the site
// stub (portal, quick login over HTTPS, launch INI, load balancer). Ours: the application's own
// time — decoding the link, its requests, starting the engine, following the notifications to
// the entry's success — that is the whole entry less the engine's time from Init to OnRoomJoin
// and less the stub's own latency. Peer: the engine's time from Init to OnRoomJoin in the same
// joins. Medians of kJoins joins, with the spread, printed and handed to ./bench.sh's ratios.
//
// The stub's latency is taken by a loopback relay in front of it: on each connection, the time
// from the client's bytes to the stub's last bytes before the client speaks again is the stub's
// (it answers the quick login after two openssl runs). The part inside the engine's window is
// the engine's and stays in its figure. The engine logs errors only and the application's log
// lines are dropped, so neither side's figure holds its logging.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "app/bridge/engine_entry.h"
#include "app/bridge/meeting_delegates.h"
#include "app/bridge/qv_meeting_manager.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/entry/qv_base_launcher_helper.h"
#include "app/entry/qv_meeting_utility.h"
#include "app/platform/foundation/log.h"
#include "app/platform/foundation/user_defaults.h"
#include "app/platform/services/credential_store.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "bench/run_medians.h"

namespace {

using run_medians::median;
using run_medians::print;
using run_medians::report;

constexpr int kJoins = 7;
using Clock = std::chrono::steady_clock;

int64_t nowNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

// A TCP relay on a free loopback port to one target port, recording the target's turnarounds.
class Relay {
 public:
  struct Interval {
    int64_t start_ns, end_ns;
  };

  bool start(uint16_t target) {
    target_ = target;
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      return false;
    }
    port_ = ntohs(a.sin_port);
    if (::pipe2(wake_, O_CLOEXEC) != 0) return false;
    thread_ = std::thread([this] { run(); });
    return true;
  }
  ~Relay() {
    if (thread_.joinable()) {
      (void)!::write(wake_[1], "x", 1);
      thread_.join();
    }
    for (Pair& p : pairs_) {
      ::close(p.client);
      ::close(p.server);
    }
    if (listener_ >= 0) ::close(listener_);
    for (int fd : wake_) if (fd >= 0) ::close(fd);
  }
  uint16_t port() const { return port_; }

  // The target's busy intervals so far, open ones included as they stand.
  std::vector<Interval> intervals() {
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<Interval> out = done_;
    for (const Pair& p : pairs_) {
      if (p.stubSpoke) out.push_back({p.start_ns, p.last_stub_ns});
    }
    return out;
  }
  void clear() {
    std::lock_guard<std::mutex> hold(lock_);
    done_.clear();
    for (Pair& p : pairs_) p.stubSpoke = p.clientSpoke = false;
  }

 private:
  struct Pair {
    int client, server;
    bool clientSpoke = false, stubSpoke = false;
    int64_t start_ns = 0, last_stub_ns = 0;
  };

  int connectTarget() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(target_);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
  }

  static bool sendAll(int fd, const char* data, ssize_t size) {
    while (size > 0) {
      const ssize_t n = ::send(fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
      if (n <= 0) return false;
      data += n;
      size -= n;
    }
    return true;
  }

  void run() {
    char buffer[65536];
    for (;;) {
      std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
      for (const Pair& p : pairs_) {
        fds.push_back({p.client, POLLIN, 0});
        fds.push_back({p.server, POLLIN, 0});
      }
      if (::poll(fds.data(), fds.size(), -1) < 0) continue;
      if (fds[0].revents != 0) return;
      if (fds[1].revents & POLLIN) {
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        const int server = client >= 0 ? connectTarget() : -1;
        if (server >= 0) {
          std::lock_guard<std::mutex> hold(lock_);
          pairs_.push_back({client, server});
        } else if (client >= 0) {
          ::close(client);
        }
      }
      std::vector<size_t> closed;
      for (size_t k = 0; k < (fds.size() - 2) / 2 && k < pairs_.size(); ++k) {
        Pair& p = pairs_[k];
        bool gone = false;
        if (fds[2 + 2 * k].revents != 0) {
          const ssize_t n = ::recv(p.client, buffer, sizeof buffer, 0);
          std::lock_guard<std::mutex> hold(lock_);
          if (n <= 0 || !sendAll(p.server, buffer, n)) {
            gone = true;
          } else if (!p.clientSpoke || p.stubSpoke) {
            // The client speaks after the stub did: the stub's last turn is over.
            if (p.stubSpoke) done_.push_back({p.start_ns, p.last_stub_ns});
            p.start_ns = nowNs();
            p.clientSpoke = true;
            p.stubSpoke = false;
          }
        }
        if (!gone && fds[3 + 2 * k].revents != 0) {
          const ssize_t n = ::recv(p.server, buffer, sizeof buffer, 0);
          std::lock_guard<std::mutex> hold(lock_);
          if (n <= 0 || !sendAll(p.client, buffer, n)) {
            gone = true;
          } else if (p.clientSpoke) {
            p.last_stub_ns = nowNs();
            p.stubSpoke = true;
          }
        }
        if (gone) closed.push_back(k);
      }
      std::lock_guard<std::mutex> hold(lock_);
      for (auto it = closed.rbegin(); it != closed.rend(); ++it) {
        Pair& p = pairs_[*it];
        if (p.stubSpoke) done_.push_back({p.start_ns, p.last_stub_ns});
        ::close(p.client);
        ::close(p.server);
        pairs_.erase(pairs_.begin() + static_cast<std::ptrdiff_t>(*it));
      }
    }
  }

  uint16_t target_ = 0, port_ = 0;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  std::thread thread_;
  std::mutex lock_;
  std::vector<Pair> pairs_;
  std::vector<Interval> done_;
};

// The site stub, started with its own certificates in a folder of this run.
class SiteStub {
 public:
  bool start(const QString& folder) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral("python3"),
                   {"-u", QStringLiteral(PELTRIX_SOURCE_DIR "/tools/site_stub/site_stub.py"), "--dir", folder});
    if (!process_.waitForStarted(20000)) return false;
    httpPort = line().toUShort();
    const QString tls = line();
    const QString ca = line();
    if (!tls.startsWith(QLatin1String("tls=")) || !ca.startsWith(QLatin1String("ca="))) return false;
    tlsPort = tls.mid(4).toUShort();
    caFile = ca.mid(3);
    return httpPort != 0 && tlsPort != 0;
  }
  ~SiteStub() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(5000)) process_.kill();
    process_.waitForFinished(5000);
  }
  uint16_t httpPort = 0, tlsPort = 0;
  QString caFile;

 private:
  QString line() {
    while (!process_.canReadLine()) {
      if (!process_.waitForReadyRead(20000)) return {};
    }
    return QString::fromUtf8(process_.readLine()).trimmed();
  }
  QProcess process_;
};

// Times of one join, in ns of the steady clock.
struct JoinTimes {
  std::atomic<int64_t> init_ns{0}, joined_ns{0}, success_ns{0};
  std::atomic<bool> failed{false};
};

class JoinWatch : public QObject, public QVLoginEventViewDelegate, public RoomDelegate {
 public:
  explicit JoinWatch(JoinTimes& times) : times_(times) {}
  std::optional<bool> loginEventViewSuccessHideJoinMeetingView(QVBaseLoginEvent*, const QVariant&) override {
    if (times_.success_ns == 0) times_.success_ns = nowNs();
    return true;
  }
  std::optional<bool> loginEventViewFailedHideJoinMeetingView(QVBaseLoginEvent*, const QVariant&) override {
    times_.failed = true;
    return true;
  }
  void OnRoomJoin(QVMeetingManager*, int, int64_t, bool) override {
    if (times_.joined_ns == 0) times_.joined_ns = nowNs();
  }

 private:
  JoinTimes& times_;
};

QString hexText(const QString& text) { return QString::fromLatin1(text.toUtf8().toHex()); }

// The stub's busy time inside [from, to] and outside [skip_from, skip_to].
int64_t stubTime(const std::vector<Relay::Interval>& intervals, int64_t from, int64_t to, int64_t skip_from,
                 int64_t skip_to) {
  int64_t total = 0;
  for (Relay::Interval i : intervals) {
    const int64_t a = std::max(i.start_ns, from), b = std::min(i.end_ns, to);
    if (b <= a) continue;
    const int64_t overlap = std::max<int64_t>(0, std::min(b, skip_to) - std::max(a, skip_from));
    total += (b - a) - overlap;
  }
  return total;
}

struct Figures {
  std::vector<double> app_ms, engine_ms, stub_ms, before_ms, after_ms;
  bool ok = false;
};

bool runEvents(const std::function<bool()>& done, int timeout_ms) {
  const auto until = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (Clock::now() > until) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

void leaveMeeting() {
  QVMeetingDelegate::sharedInstance()->installBroadcastManagerEventDelegate(nullptr);
  QVMeetingCenter::sharedInstance()->uninstallLeaveTestTimer();
  QVMeetingManager::sharedMeetingManager()->roomController.reset();
  QVMeetingManager::sharedMeetingManager()->invalidate();
  runEvents([] { return false; }, 200);
}

const Figures& joins() {
  static const Figures figures = [] {
    Figures f;
    // A home of this run's own: the entry keeps its server settings in the user defaults.
    static QTemporaryDir home(QDir::tempPath() + "/peltrix-bench-home-XXXXXX");
    QDir().mkpath(home.path() + "/.config");
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    platform::setLogSink([](const QString&) {});
    SiteStub stub;
    if (!stub.start(home.path())) {
      std::fprintf(stderr, "the site stub did not start\n");
      return f;
    }
    qputenv("PELTRIX_EXTRA_CA_FILE", stub.caFile.toUtf8());
    Relay portal, service;
    if (!portal.start(stub.httpPort) || !service.start(stub.tlsPort)) return f;
    platform::CredentialStore::setShared(std::make_shared<platform::MemoryCredentialStore>());
    bindEngineEntry(&corvaneEngineEntry());
    // Both sides log nothing but errors: the application's lines go to an empty sink.
    QVMeetingManager::sharedMeetingManager()->setLogLevel(0);
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    const QString link =
        hexText(QStringLiteral("api=http://127.0.0.1:%1/portal/ok\nevtID=8830021\nuserID=5000000031\n"
                               "siteID=42\nupdateRoot=\nproductName=meet\nproductLang=zh_CN\n")
                    .arg(portal.port())) +
        "-" + hexText("8899");
    for (int run = 0; run < kJoins + 1; ++run) {  // the first join warms the libraries up
      QVMeetingDelegate::resetSharedInstanceForTests();
      QVMeetingCenter::resetSharedInstanceForTests();
      QVMeetingDelegate::sharedInstance()->setTerminateHandler([](const QVariant&) {});
      QVMeetingUtility::installServices();
      defaults.setObject(QStringLiteral("127.0.0.1"), QStringLiteral("ServerIP"));
      defaults.setObject(QString::number(service.port()), QStringLiteral("ServerPort"));
      defaults.removeObjectForKey(QStringLiteral("testLoginUserName"));
      JoinTimes times;
      JoinWatch watch(times);
      auto watchRoom = std::shared_ptr<RoomDelegate>(&watch, [](RoomDelegate*) {});
      QVMeetingManager::sharedMeetingManager()->roomController = watchRoom;
      // The bridge logs its "connect" line just before the engine's Init.
      platform::setLogSink([&times](const QString& line) {
        if (times.init_ns == 0 && line.contains(QLatin1String("::connect [Line"))) times.init_ns = nowNs();
      });
      portal.clear();
      service.clear();
      auto launcher = QVBaseLoginEvent::create<QVBaseLauncherHelper>();
      launcher->setLoginDelegate(&watch);
      const int64_t start_ns = nowNs();
      const bool started = launcher->fastLoginWithURLLauncherCode(link);
      const bool joined = started && runEvents([&] { return times.success_ns != 0 || times.failed; }, 60000);
      launcher->setLoginDelegate(nullptr);
      launcher.reset();
      platform::setLogSink([](const QString&) {});
      if (!joined || times.failed || times.init_ns == 0 || times.joined_ns == 0) {
        std::fprintf(stderr, "join %d did not complete (init %d, room join %d)\n", run, times.init_ns != 0,
                     times.joined_ns != 0);
        leaveMeeting();
        return f;
      }
      std::vector<Relay::Interval> busy = portal.intervals();
      const std::vector<Relay::Interval> more = service.intervals();
      busy.insert(busy.end(), more.begin(), more.end());
      const int64_t engine = times.joined_ns - times.init_ns;
      const int64_t stub_ns = stubTime(busy, start_ns, times.success_ns, times.init_ns, times.joined_ns);
      const int64_t app = (times.success_ns - start_ns) - engine - stub_ns;
      // The application's share before Init (link, requests, engine start) and after the join
      // (notifications, the join's re-login check).
      const int64_t before = (times.init_ns - start_ns) - stubTime(busy, start_ns, times.init_ns, 0, 0);
      if (run > 0) {
        f.before_ms.push_back(before / 1e6);
        f.after_ms.push_back((app - before) / 1e6);
        f.app_ms.push_back(app / 1e6);
        f.engine_ms.push_back(engine / 1e6);
        f.stub_ms.push_back(stub_ns / 1e6);
      }
      leaveMeeting();
    }
    bindEngineEntry(nullptr);
    platform::CredentialStore::setShared(nullptr);
    f.ok = true;
    std::printf("Launch link to joined, local server, site stub's latency removed:\n");
    print("application's own time", f.app_ms);
    print("  of it before the engine's Init", f.before_ms);
    print("  of it after OnRoomJoin", f.after_ms);
    print("engine, Init to OnRoomJoin", f.engine_ms);
    print("(stub latency removed)", f.stub_ms);
    std::printf("  ratio application / engine (medians): %.3f\n", median(f.app_ms) / median(f.engine_ms));
    std::fflush(stdout);
    return f;
  }();
  return figures;
}

void BM_EntryJoin_Ours(benchmark::State& state) {
  const Figures& f = joins();
  if (!f.ok) return state.SkipWithError("the joins did not complete");
  report(state, f.app_ms);
}

void BM_EntryJoin_Peer(benchmark::State& state) {
  const Figures& f = joins();
  if (!f.ok) return state.SkipWithError("the joins did not complete");
  report(state, f.engine_ms);
}

}  // namespace

// The figures are medians of the joins above; each case reports its median once.
BENCHMARK(BM_EntryJoin_Ours)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntryJoin_Peer)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
