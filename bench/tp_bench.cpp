// TP over TCP on loopback beside the bare TCP transport and plain POSIX sockets (with the
// kernel's own socket buffers, and with the TCP transport's): throughput of 64 MiB per run at
// five message sizes, echo round trips (p50/p99), and the receive loop's parse
// rate over 1 MiB of mixed messages cut into chunks, beside a plain copy of the same chunks.
// Each side of a link runs on its own network thread. Records are logged at ERROR only.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/loopback_port.h"
#include "engine/base/blob_data.h"
#include "engine/base/data_package.h"
#include "engine/base/log_wrapper.h"
#include "engine/net/connector.h"
#include "engine/net/net_address.h"
#include "engine/net/tcp_transport.h"
#include "engine/net/transport.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/tests/thread_test_util.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"
#include "engine/tp/tcp_tp_server.h"
#include "engine/tp/tests/tp_test_support.h"
#include "engine/tp/tp_mgr.h"

namespace {

using corvane_test::RunOn;
using Clock = std::chrono::steady_clock;

constexpr uint64_t kRunBytes = 64ull << 20;

CThreadWrapper* g_serverThread = nullptr;
CThreadWrapper* g_clientThread = nullptr;

void StartEngine() {
  if (g_serverThread) return;
  CThreadManager::SetNetThreadNum(2);
  std::vector<CThreadWrapper*> threads;
  CThreadManager::Instance()->GetNetworkThreadList(threads);
  g_serverThread = CThreadManager::Instance()->GetDefaultNetworkThread();
  g_clientThread = threads[0] == g_serverThread ? threads[1] : threads[0];
}

CNetAddress Loopback(uint16_t port) {
  CNetAddress address(nullptr, port);
  address.SetIpAddr(htonl(INADDR_LOOPBACK));
  return address;
}

// One end of an engine link: keeps its transport, counts what arrives, sends a stream of copies
// of one message (or echoes what it gets).
class End : public IAcceptorConnectorSink, public ITransportSink {
 public:
  void OnConnectIndication(int result, ITransport* transport, IAcceptorConnectorId*) override {
    if (result == 0) {
      m_transport = transport;
      transport->OpenWithSink(this);
    }
    m_connected = true;
  }
  void OnReceive(CDataPackage& data, ITransport*) override {
    const unsigned n = data.GetPackageLength();
    if (m_echo) {
      CDataPackage* copy = data.DuplicatePackage();
      m_transport->SendData(*copy);  // echo sizes fit in the socket buffer
      copy->DestroyPackage();
    }
    m_received.fetch_add(n, std::memory_order_release);
    if (m_pings > 0) {
      m_pingGot += n;
      if (m_pingGot < m_pingSize) return;
      m_samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - m_pingStart).count());
      m_pingGot = 0;
      if (--m_pings > 0) Ping();
    }
  }
  // Round trips of one message, timed on this end's thread: each starts when the last is back.
  void StartPings(unsigned size, int count) {
    m_pingSize = size;
    m_pings = count;
    m_pingGot = 0;
    Ping();
  }
  void Ping() {
    m_pingStart = Clock::now();
    Start(m_pingSize, m_pingSize);
  }
  std::atomic<int> m_pings{0};
  std::vector<double> m_samples;
  void OnSend(ITransport*) override { SendMore(); }
  void OnDisconnect(int, ITransport*) override {}

  // The message sent again and again; messages go out until m_limit bytes are taken.
  void Start(unsigned size, uint64_t limit) {
    if (m_message) m_message->DestroyPackage();
    m_message = new CDataPackage(size, nullptr, CDataPackage::DUPLICATED);
    std::string bytes(size, 'm');
    m_message->Write(bytes.data(), size);
    m_limit = limit;
    m_sent = 0;
    SendMore();
  }
  void SendMore() {
    while (m_sent < m_limit) {
      if (!m_pending) m_pending = m_message->DuplicatePackage();
      const unsigned size = m_message->GetPackageLength();
      int rv = m_transport->SendData(*m_pending);
      // 10013: TP took nothing, the TCP transport kept the rest in the package; either way the
      // package goes again after OnSend.
      if (rv != 0) return;
      m_pending->DestroyPackage();
      m_pending = nullptr;
      m_sent += size;
    }
  }
  void Drop() {
    if (m_pending) m_pending->DestroyPackage();
    if (m_message) m_message->DestroyPackage();
    m_pending = m_message = nullptr;
    m_transport = nullptr;
  }

  CSmartPointer<ITransport> m_transport;
  std::atomic<bool> m_connected{false};
  std::atomic<uint64_t> m_received{0};
  bool m_echo = false;

 private:
  CDataPackage* m_message = nullptr;
  CDataPackage* m_pending = nullptr;
  uint64_t m_limit = 0;
  uint64_t m_sent = 0;
  unsigned m_pingSize = 0;
  unsigned m_pingGot = 0;
  Clock::time_point m_pingStart;
};

// Waits without taking a core from the network threads.
template <class P>
void Spin(P pred) {
  while (!pred()) usleep(50);
}

// A link through the factory: type 1 (bare TCP transports) or 0x10001 (TP over TCP).
class EngineLink {
 public:
  explicit EngineLink(unsigned type) {
    StartEngine();
    const uint16_t port = FreePort();
    RunOn(g_serverThread, [&] {
      CTPMgr::Instance()->Listen(type, m_acceptor, TS_USER_THREAD, LB_CURRENT_THREAD);
      m_acceptor->StartListen(&m_server, Loopback(port));
    });
    RunOn(g_clientThread, [&] {
      CTPMgr::Instance()->Connect(type, m_connector, TS_USER_THREAD);
      m_connector->AsyncConnect(&m_client, Loopback(port), nullptr, "bench", nullptr);
    });
    Spin([&] { return m_client.m_connected && m_server.m_connected; });
    // A meeting's network thread has no listener; leaving one registered would add it to
    // every wait of the measured loop.
    RunOn(g_serverThread, [&] { m_acceptor->StopListen(0); });
  }
  ~EngineLink() {
    RunOn(g_clientThread, [&] {
      m_client.Drop();
      m_connector->ReleaseReference();
    });
    RunOn(g_serverThread, [&] {
      m_server.Drop();
      m_acceptor->ReleaseReference();
    });
    for (int i = 0; i < 4; ++i) {
      RunOn(g_serverThread, [] {});
      RunOn(g_clientThread, [] {});
    }
  }

  void Throughput(unsigned size, uint64_t bytes) {
    const uint64_t start = m_server.m_received.load();
    RunOn(g_clientThread, [&] { m_client.Start(size, bytes); });
    Spin([&] { return m_server.m_received.load(std::memory_order_acquire) - start >= bytes; });
  }

  // count round trips of one message; the samples stay with the client end.
  void Echo(unsigned size, int count) {
    m_server.m_echo = true;
    RunOn(g_clientThread, [&] { m_client.StartPings(size, count); });
    Spin([&] { return m_client.m_pings.load() == 0; });
  }

  End m_server;
  End m_client;

 private:
  IAcceptor* m_acceptor = nullptr;
  IConnector* m_connector = nullptr;
};

// ---- throughput ----

void Throughput(benchmark::State& state, unsigned type) {
  const unsigned size = static_cast<unsigned>(state.range(0));
  EngineLink link(type);
  for (auto _ : state) link.Throughput(size, kRunBytes);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kRunBytes));
}

// bufferSize 0: the kernel's own socket buffers (autotuned); else both ends get that size.
void PosixThroughput(benchmark::State& state, int bufferSize = 0) {
  const unsigned size = static_cast<unsigned>(state.range(0));
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof(a));
  listen(listener, 1);
  socklen_t n = sizeof(a);
  getsockname(listener, reinterpret_cast<sockaddr*>(&a), &n);
  int client = socket(AF_INET, SOCK_STREAM, 0);
  connect(client, reinterpret_cast<sockaddr*>(&a), sizeof(a));
  int server = accept(listener, nullptr, nullptr);
  int one = 1;
  setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
  for (int fd : {client, server}) {
    if (bufferSize == 0) break;
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bufferSize, sizeof(bufferSize));
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bufferSize, sizeof(bufferSize));
  }
  const std::string message(size, 'm');
  std::vector<char> buffer(131072);
  for (auto _ : state) {
    std::thread reader([&] {
      uint64_t got = 0;
      while (got < kRunBytes) {
        ssize_t r = recv(server, buffer.data(), buffer.size(), 0);
        if (r <= 0) break;
        got += static_cast<uint64_t>(r);
      }
    });
    for (uint64_t sent = 0; sent < kRunBytes; sent += size) {
      for (size_t done = 0; done < size;) {
        ssize_t w = send(client, message.data() + done, size - done, MSG_NOSIGNAL);
        if (w <= 0) break;
        done += static_cast<size_t>(w);
      }
    }
    reader.join();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kRunBytes));
  close(client);
  close(server);
  close(listener);
}

void BM_Throughput_Ours(benchmark::State& state) {
  Throughput(state, 0x10001);
}
void BM_Throughput_Peer(benchmark::State& state) {
  Throughput(state, 1);
}
void BM_ThroughputPosix_Ours(benchmark::State& state) {
  Throughput(state, 0x10001);
}
void BM_ThroughputPosix_Peer(benchmark::State& state) {
  PosixThroughput(state);
}

// The same loop with the socket buffers the TCP transport sets on its sockets at open.
void BM_ThroughputPosixTransportBuffers_Ours(benchmark::State& state) {
  Throughput(state, 0x10001);
}
void BM_ThroughputPosixTransportBuffers_Peer(benchmark::State& state) {
  PosixThroughput(state, CTcpTransport::kSocketBufferSize);
}

// At least a second per figure: a 100 ms run moves with where the scheduler puts the two ends.
#define SIZES ->Arg(64)->Arg(1024)->Arg(16384)->Arg(262144)->Arg(1048576)->MinTime(1.0)->UseRealTime()
BENCHMARK(BM_Throughput_Ours) SIZES;
BENCHMARK(BM_Throughput_Peer) SIZES;
BENCHMARK(BM_ThroughputPosix_Ours) SIZES;
BENCHMARK(BM_ThroughputPosix_Peer) SIZES;
BENCHMARK(BM_ThroughputPosixTransportBuffers_Ours) SIZES;
BENCHMARK(BM_ThroughputPosixTransportBuffers_Peer) SIZES;

// ---- echo latency ----

void Echo(benchmark::State& state, unsigned type) {
  const unsigned size = static_cast<unsigned>(state.range(0));
  EngineLink link(type);
  link.Echo(size, 200);  // warm up
  std::vector<double> micros;
  for (auto _ : state) {
    RunOn(g_clientThread, [&] { link.m_client.m_samples.clear(); });
    link.Echo(size, 1000);
    RunOn(g_clientThread, [&] {
      micros.insert(micros.end(), link.m_client.m_samples.begin(), link.m_client.m_samples.end());
    });
  }
  std::sort(micros.begin(), micros.end());
  state.counters["p50_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  state.SetItemsProcessed(static_cast<int64_t>(micros.size()));
}

void BM_Echo_Ours(benchmark::State& state) {
  Echo(state, 0x10001);
}
void BM_Echo_Peer(benchmark::State& state) {
  Echo(state, 1);
}
BENCHMARK(BM_Echo_Ours)->Arg(64)->Arg(1024)->Arg(16384)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Echo_Peer)->Arg(64)->Arg(1024)->Arg(16384)->Iterations(5)->UseRealTime();

// ---- parse rate ----

// Counts the delivered blocks and those whose bytes are not the fed memory itself.
class CopyCounter : public ITransportSink {
 public:
  void OnReceive(CDataPackage& data, ITransport*) override {
    ++m_blocks;
    for (const CDataPackage* p = &data; p; p = p->GetNext()) {
      const char* at = p->GetTopLevelReadPtr();
      if (p->GetTopLevelLength() && (at < m_begin || at >= m_end)) {
        ++m_copies;
        break;
      }
    }
  }
  void OnSend(ITransport*) override {}
  void OnDisconnect(int, ITransport*) override {}
  const char* m_begin = nullptr;
  const char* m_end = nullptr;
  long m_blocks = 0;
  long m_copies = 0;
};

std::string MixedStream() {
  const unsigned sizes[] = {1, 64, 255, 256, 1000, 1460, 4000, 16384, 100000};
  std::string s;
  for (unsigned i = 0; s.size() < (1u << 20); ++i) {
    const unsigned n = sizes[i % 9];
    if (n < 256) {
      s += char(4);
      s += char(n);
    } else {
      s += char(5);
      s.append(reinterpret_cast<const char*>(&n), 4);
    }
    s.append(n, char('a' + i % 26));
  }
  return s;
}

// Argument 1: 0 feeds windows onto one shared block (a transport that owns its receive blocks),
// 1 borrowed windows onto a buffer that is reused after each delivery (the TCP transport's way).
void BM_Parse_Ours(benchmark::State& state) {
  StartEngine();
  const unsigned chunk = static_cast<unsigned>(state.range(0));
  const bool borrowed = state.range(1) != 0;
  const std::string stream = MixedStream();
  // The stream in one shared block, fed as windows onto it, the way a transport that owns its
  // receive blocks would deliver.
  CBlobData* blob = nullptr;
  CBlobData::CreateBlobData(blob, static_cast<unsigned>(stream.size()), stream.data());
  CopyCounter sink;
  sink.m_begin = blob->GetBuf();
  sink.m_end = blob->GetBuf() + blob->GetSize();
  corvane_test::NullTransport* lower = new corvane_test::NullTransport;
  lower->AddReference();
  CTcpTPServer* tp = new CTcpTPServer(nullptr, CThreadManager::Instance()->GetMainThread());
  tp->AddReference();
  tp->OnConnectIndication(0, lower, nullptr);
  CDataPackage request(2);
  request.Write("\0\0", 2);
  tp->OnReceive(request, lower);
  tp->OpenWithSink(&sink);
  for (auto _ : state) {
    for (unsigned at = 0; at < stream.size(); at += chunk) {
      const unsigned n = std::min<unsigned>(chunk, static_cast<unsigned>(stream.size()) - at);
      if (borrowed) {
        CDataPackage window(n, blob->GetBuf() + at, CDataPackage::DONT_DELETE, n);
        tp->OnReceive(window, lower);
        continue;
      }
      CDataPackage window(blob, 0);
      window.AdvanceTopLevelWritePtr(at + n);
      window.AdvanceTopLevelReadPtr(at);
      tp->OnReceive(window, lower);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
  state.counters["blocks"] = static_cast<double>(sink.m_blocks) / state.iterations();
  state.counters["copied_blocks"] = static_cast<double>(sink.m_copies) / state.iterations();
  tp->Disconnect(0);
  tp->ReleaseReference();
  HeartBeat();
  HeartBeat();
  lower->ReleaseReference();
  blob->ReleaseReference();
}

// The physical floor of the same work: copying the chunks once.
void BM_Parse_Peer(benchmark::State& state) {
  const unsigned chunk = static_cast<unsigned>(state.range(0));  // the second argument only pairs the names
  const std::string stream = MixedStream();
  std::vector<char> out(stream.size());
  for (auto _ : state) {
    for (unsigned at = 0; at < stream.size(); at += chunk) {
      const unsigned n = std::min<unsigned>(chunk, static_cast<unsigned>(stream.size()) - at);
      memcpy(out.data() + at, stream.data() + at, n);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}

BENCHMARK(BM_Parse_Ours)->ArgsProduct({{1, 7, 1460, 65536}, {0, 1}});
BENCHMARK(BM_Parse_Peer)->ArgsProduct({{1, 7, 1460, 65536}, {0, 1}});

}  // namespace

int main(int argc, char** argv) {
  // As in the transport benchmark: records at ERROR only, so neither side formats a line per
  // blocked send and the POSIX loop, which logs nothing, is a fair limit.
  CLogWrapper::Instance()->SetLogLevel(CLogWrapper::LEVEL_ERROR);
  StartEngine();  // this thread becomes the engine main thread
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
