// What idle links cost the conference layer: 1,000 TP-over-TCP links, both ends on one network
// thread, beside 1,000 bare TCP transport links made the same way. The reported time is the
// network thread's CPU time over a 3-second idle stretch, per second of that stretch (so the
// time ratio is the CPU ratio); kib_per_link is the heap the links added, both ends included,
// divided by the number of links (the kernel's socket buffers are the same for both).
#include <arpa/inet.h>
#include <malloc.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "bench/loopback_port.h"
#include "engine/base/log_wrapper.h"
#include "engine/net/connector.h"
#include "engine/net/net_address.h"
#include "engine/net/transport.h"
#include "engine/thread/tests/thread_test_util.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"
#include "engine/tp/tp_mgr.h"

namespace {

using corvane_test::RunOn;

constexpr int kLinks = 1000;
constexpr int kIdleSeconds = 3;

CThreadWrapper* Network() {
  return CThreadManager::Instance()->GetDefaultNetworkThread();
}

// Heap bytes in use: exact however the allocator reuses what an earlier run freed.
double HeapKib() {
  struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd) / 1024.0;
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Keeps the transports the factory hands over; both ends of every link use one of these.
class Ends : public IAcceptorConnectorSink, public ITransportSink {
 public:
  void OnConnectIndication(int result, ITransport* transport, IAcceptorConnectorId*) override {
    if (result == 0) {
      transport->OpenWithSink(this);
      m_transports.emplace_back(transport);
    }
    m_indications.fetch_add(1, std::memory_order_release);
  }
  void OnReceive(CDataPackage&, ITransport*) override {}
  void OnSend(ITransport*) override {}
  void OnDisconnect(int, ITransport*) override {}

  std::vector<CSmartPointer<ITransport>> m_transports;
  std::atomic<int> m_indications{0};
};

class IdleLinks {
 public:
  explicit IdleLinks(unsigned type) : m_type(type) {
    const uint16_t port = FreePort();
    RunOn(Network(), [&] {
      CTPMgr::Instance()->Listen(type, m_acceptor, TS_USER_THREAD, LB_CURRENT_THREAD);
      CNetAddress address(nullptr, port);
      address.SetIpAddr(htonl(INADDR_LOOPBACK));
      m_acceptor->StartListen(&m_servers, address);
      m_address = address;
    });
  }
  ~IdleLinks() {
    RunOn(Network(), [&] {
      for (auto* ends : {&m_clients, &m_servers}) {
        for (auto& t : ends->m_transports) t->Disconnect(0);
        ends->m_transports.clear();
      }
      for (IConnector* c : m_connectors) c->ReleaseReference();
      m_connectors.clear();
      m_acceptor->StopListen(0);
      m_acceptor->ReleaseReference();
    });
    for (int i = 0; i < 4; ++i) RunOn(Network(), [] {});
  }
  // Opens count more links and waits until both ends of each are there.
  bool Open(int count) {
    const int target = m_clients.m_indications.load() + count;
    for (int opened = 0; opened < count;) {
      // In rounds, so the listen backlog is never the limit.
      const int round = std::min(64, count - opened);
      RunOn(Network(), [&] {
        for (int i = 0; i < round; ++i) {
          IConnector* connector = nullptr;
          CTPMgr::Instance()->Connect(m_type, connector, TS_USER_THREAD);
          connector->AsyncConnect(&m_clients, m_address, nullptr, "idle", nullptr);
          m_connectors.push_back(connector);
        }
      });
      opened += round;
      const int want = target - (count - opened);
      for (int spin = 0; spin < 100000 && (m_clients.m_indications.load() < want ||
                                           m_servers.m_indications.load() < want);
           ++spin)
        usleep(100);
    }
    int made = 0;
    RunOn(Network(), [&] {
      made = static_cast<int>(std::min(m_clients.m_transports.size(), m_servers.m_transports.size()));
    });
    return made >= target;
  }

 private:
  unsigned m_type;
  IAcceptor* m_acceptor = nullptr;
  CNetAddress m_address;
  std::vector<IConnector*> m_connectors;
  Ends m_clients;
  Ends m_servers;
};

void Idle(benchmark::State& state, unsigned type) {
  for (auto _ : state) {
    IdleLinks links(type);
    // A few links first, so one-time allocations of the thread and the factory are not counted.
    if (!links.Open(8)) return state.SkipWithError("links did not open");
    usleep(200000);
    const double before = HeapKib();
    if (!links.Open(kLinks)) return state.SkipWithError("links did not open");
    usleep(500000);  // the handshakes and first timers settle
    const double after = HeapKib();
    double cpuStart = 0, cpuEnd = 0;
    RunOn(Network(), [&] { cpuStart = ThreadCpuSeconds(); });
    sleep(kIdleSeconds);
    RunOn(Network(), [&] { cpuEnd = ThreadCpuSeconds(); });
    state.SetIterationTime((cpuEnd - cpuStart) / kIdleSeconds);
    state.counters["kib_per_link"] = (after - before) / kLinks;
    state.counters["cpu_pct"] = 100.0 * (cpuEnd - cpuStart) / kIdleSeconds;
  }
}

void BM_IdleLinks_Ours(benchmark::State& state) {
  Idle(state, 0x10001);
}
void BM_IdleLinks_Peer(benchmark::State& state) {
  Idle(state, 1);
}
BENCHMARK(BM_IdleLinks_Ours)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleLinks_Peer)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  CLogWrapper::Instance()->SetLogLevel(CLogWrapper::LEVEL_WARN);
  // Two descriptors a link: the soft limit goes up to the hard one.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  CThreadManager::SetNetThreadNum(1);
  CThreadManager::Instance();  // this thread becomes the engine main thread
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
