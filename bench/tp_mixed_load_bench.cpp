// A mixed load such as a meeting puts on its links: 50 TP-over-TCP links, each keeping one
// message of 64 B to 64 KiB (sizes spread evenly on a log scale) in flight to an echo end, for
// 30 seconds, beside the same on 50 bare TCP transport links. The clients share one network
// thread and the echo ends another. Reported: bytes per second echoed back over all links, and
// the round trip's p50 and p99 in microseconds (from the send to the last byte of the echo). Records are logged
// at ERROR only.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/loopback_port.h"
#include "engine/base/data_package.h"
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
using Clock = std::chrono::steady_clock;

// MixedLoad goes on only when all 50 client links have opened, so a partly opened set is never
// measured.
constexpr int kLinks = 50;
constexpr int kSeconds = 30;
constexpr unsigned kMinSize = 64;
constexpr unsigned kMaxSize = 65536;

// StartEngine sets both before a benchmark runs. Work on the client ends goes to the first and
// work on the echo ends to the second.
CThreadWrapper* g_clientThread = nullptr;
CThreadWrapper* g_serverThread = nullptr;

void StartEngine() {
  CThreadManager::SetNetThreadNum(2);
  std::vector<CThreadWrapper*> threads;
  CThreadManager::Instance()->GetNetworkThreadList(threads);
  g_serverThread = CThreadManager::Instance()->GetDefaultNetworkThread();
  // Takes whichever of the two threads is not the default one, so that the two sides never share a
  // thread. The list must hold two entries, hence the thread count set above.
  g_clientThread = threads[0] == g_serverThread ? threads[1] : threads[0];
}

// Sends packages in order; one the transport could not take whole waits for OnSend. The TCP
// transport keeps the unsent rest in the package, TP takes all or nothing: either way the
// package goes again.
class Sender {
 public:
  ~Sender() { Clear(); }
  // Takes ownership of the package. It joins the back of the queue even when the link is free, so
  // it cannot overtake an older one.
  void Send(CDataPackage* package) {
    m_queue.push_back(package);
    Flush();
  }
  void Flush() {
    // The null check makes a late OnSend harmless once teardown has dropped the transport. On a
    // refusal the front package stays where it is, and the next OnSend resumes with it.
    while (m_transport && !m_queue.empty()) {
      if (m_transport->SendData(*m_queue.front()) != 0) return;
      m_queue.front()->DestroyPackage();
      m_queue.pop_front();
    }
  }
  // Destroys what was never sent. The destructor may call it again after teardown, as the queue is
  // empty by then and nothing is destroyed twice.
  void Clear() {
    for (CDataPackage* p : m_queue) p->DestroyPackage();
    m_queue.clear();
  }
  CSmartPointer<ITransport> m_transport;

 private:
  std::deque<CDataPackage*> m_queue;
};

class EchoEnd : public ITransportSink {
 public:
  explicit EchoEnd(ITransport* transport) { m_sender.m_transport = transport; }
  // Send destroys the package it is given, so it gets a duplicate and not the caller's data. Each
  // piece is echoed as it arrives, without waiting for a whole message.
  void OnReceive(CDataPackage& data, ITransport*) override { m_sender.Send(data.DuplicatePackage()); }
  void OnSend(ITransport*) override { m_sender.Flush(); }
  void OnDisconnect(int, ITransport*) override {}
  Sender m_sender;
};

class ClientEnd : public ITransportSink {
 public:
  ClientEnd(ITransport* transport, unsigned seed) : m_random(seed) { m_sender.m_transport = transport; }
  void OnReceive(CDataPackage& data, ITransport*) override {
    // Counts bytes and not calls, because TCP may split an echo. For a message of 1000 bytes,
    // pieces of 600 and 400 give one sample, at the second piece.
    m_got += data.GetPackageLength();
    if (m_got < m_size) return;
    m_samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - m_start).count());
    m_bytes += m_size;
    // An echo that lands after the stop is still counted, but it starts no new message.
    if (m_running.load(std::memory_order_acquire)) SendNext();
  }
  void OnSend(ITransport*) override { m_sender.Flush(); }
  void OnDisconnect(int, ITransport*) override {}

  void SendNext() {
    // The exponent runs from 6 to 16, so each doubling of size is equally likely. A draw of 10.5
    // gives 1448 bytes, and half the messages are below 2048. No size exceeds kMaxSize, the length
    // of the shared source string.
    std::uniform_real_distribution<double> exponent(std::log2(kMinSize), std::log2(kMaxSize));
    m_size = static_cast<unsigned>(std::exp2(exponent(m_random)));
    m_got = 0;
    static const std::string bytes(kMaxSize, 'x');
    CDataPackage* package = new CDataPackage(m_size, nullptr, CDataPackage::DUPLICATED);
    package->Write(bytes.data(), m_size);
    // The clock starts after the package is filled, so the copy is left out, but before Send, so
    // any wait in the queue is part of the round trip.
    m_start = Clock::now();
    m_sender.Send(package);
  }

  Sender m_sender;
  std::atomic<bool> m_running{false};
  std::vector<double> m_samples;
  uint64_t m_bytes = 0;

 private:
  std::mt19937 m_random;
  unsigned m_size = 0;
  unsigned m_got = 0;
  Clock::time_point m_start;
};

// Hands every new transport an end of its own.
template <class EndType>
class Ends : public IAcceptorConnectorSink {
 public:
  void OnConnectIndication(int result, ITransport* transport, IAcceptorConnectorId*) override {
    if (result == 0) {
      // The seed is the link's position plus one, so the n-th link draws the same series of sizes
      // in both benchmarks.
      m_ends.emplace_back(new EndType(transport, static_cast<unsigned>(m_ends.size() + 1)));
      transport->OpenWithSink(m_ends.back().get());
    }
    // Failures count too, so that the wait in MixedLoad can end without every link open. The count
    // rises after the end is stored.
    m_indications.fetch_add(1, std::memory_order_release);
  }
  // Holds pointers because the transports keep the address given to OpenWithSink: growth of the
  // vector moves the pointers and leaves the ends in place.
  std::vector<std::unique_ptr<EndType>> m_ends;
  std::atomic<int> m_indications{0};
};

// Gives EchoEnd the two-argument constructor that Ends calls; the seed is not used.
struct ServerEnd : EchoEnd {
  ServerEnd(ITransport* transport, unsigned) : EchoEnd(transport) {}
};

void MixedLoad(benchmark::State& state, unsigned type) {
  std::vector<double> all;
  uint64_t bytes = 0;
  double seconds = 0;
  for (auto _ : state) {
    Ends<ServerEnd> servers;
    Ends<ClientEnd> clients;
    IAcceptor* acceptor = nullptr;
    std::vector<IConnector*> connectors;
    CNetAddress address(nullptr, FreePort());
    address.SetIpAddr(htonl(INADDR_LOOPBACK));
    // The listener is up before the first connect starts.
    RunOn(g_serverThread, [&] {
      CTPMgr::Instance()->Listen(type, acceptor, TS_USER_THREAD, LB_CURRENT_THREAD);
      acceptor->StartListen(&servers, address);
    });
    RunOn(g_clientThread, [&] {
      for (int i = 0; i < kLinks; ++i) {
        IConnector* connector = nullptr;
        CTPMgr::Instance()->Connect(type, connector, TS_USER_THREAD);
        connector->AsyncConnect(&clients, address, nullptr, "mixed", nullptr);
        connectors.push_back(connector);
      }
    });
    // Waits for both sides, for at least 100000 x 100 microseconds, or 10 seconds, before giving
    // up.
    for (int spin = 0; spin < 100000 && (clients.m_indications.load() < kLinks || servers.m_indications.load() < kLinks);
         ++spin)
      usleep(100);
    size_t made = 0;
    // The client thread fills m_ends, so its size is read there.
    RunOn(g_clientThread, [&] { made = clients.m_ends.size(); });
    if (made < static_cast<size_t>(kLinks)) return state.SkipWithError("links did not open");

    const Clock::time_point start = Clock::now();
    RunOn(g_clientThread, [&] {
      for (auto& end : clients.m_ends) {
        end->m_running = true;
        end->SendNext();
      }
    });
    sleep(kSeconds);
    RunOn(g_clientThread, [&] {
      for (auto& end : clients.m_ends) end->m_running = false;
    });
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    RunOn(g_clientThread, [&] {
      for (auto& end : clients.m_ends) {
        all.insert(all.end(), end->m_samples.begin(), end->m_samples.end());
        bytes += end->m_bytes;
        end->m_sender.Clear();
        // Samples are taken and the queue is emptied before the link goes down. The end itself
        // stays alive, since it is still the transport's sink.
        end->m_sender.m_transport->Disconnect(0);
        end->m_sender.m_transport = nullptr;
      }
      for (IConnector* c : connectors) c->ReleaseReference();
    });
    RunOn(g_serverThread, [&] {
      for (auto& end : servers.m_ends) {
        end->m_sender.Clear();
        end->m_sender.m_transport->Disconnect(0);
        end->m_sender.m_transport = nullptr;
      }
      acceptor->StopListen(0);
      acceptor->ReleaseReference();
    });
    // Gives work that the disconnects left queued on either thread a turn before servers and
    // clients, the sinks, are destroyed at the end of the loop body.
    for (int i = 0; i < 4; ++i) {
      RunOn(g_clientThread, [] {});
      RunOn(g_serverThread, [] {});
    }
    state.SetIterationTime(static_cast<double>(kSeconds));
  }
  if (all.empty()) return;
  std::sort(all.begin(), all.end());
  state.counters["p50_us"] = all[all.size() / 2];
  // For 1000 samples these are the sorted entries 500 and 990. The index stays below the size,
  // even for one sample.
  state.counters["p99_us"] = all[all.size() * 99 / 100];
  // The library divides by the 30 seconds reported above, while the run took slightly longer.
  // Scaling by 30 / seconds makes the result bytes over real time. This holds for the single
  // iteration registered below.
  state.SetBytesProcessed(static_cast<int64_t>(static_cast<double>(bytes) * kSeconds / seconds));
}

void BM_MixedLoad_Ours(benchmark::State& state) {
  MixedLoad(state, 0x10001);
}
void BM_MixedLoad_Peer(benchmark::State& state) {
  MixedLoad(state, 1);
}
BENCHMARK(BM_MixedLoad_Ours)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_MixedLoad_Peer)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  CLogWrapper::Instance()->SetLogLevel(CLogWrapper::LEVEL_ERROR);
  StartEngine();  // this thread becomes the engine main thread
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
