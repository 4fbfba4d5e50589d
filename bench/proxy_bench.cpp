// Connections through the proxies beside the direct connection, same run: the time to have a
// connected transport (type 32 through tinyproxy's CONNECT or danted's SOCKS 5, against type 1
// to the same target) and the throughput of 8 MB sent over it to a target that counts what
// arrives. The proxies run with their test configurations on free loopback ports.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/data_package.h"
#include "engine/base/event_wrapper.h"
#include "engine/base/log_wrapper.h"
#include "engine/base/smart_pointer.h"
#include "engine/net/net_address.h"
#include "engine/net/proxy/tests/proxy_peers.h"
#include "engine/net/proxy/tests/proxy_sources.h"
#include "engine/net/transport.h"
#include "engine/thread/msg_queue.h"
#include "engine/thread/tests/thread_test_util.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"
#include "engine/tp/tp_mgr.h"

namespace {

using namespace corvane_test;

// A target that accepts any number of connections and counts every byte they bring.
class CountingTarget {
 public:
  bool Start() {
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address;
    memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(m_fd, 64) != 0 ||
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return false;
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] {
      for (;;) {
        int client = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;
        std::thread([this, client] {
          std::vector<char> buffer(1 << 16);
          for (;;) {
            ssize_t n = recv(client, buffer.data(), buffer.size(), 0);
            if (n <= 0) break;
            std::lock_guard<std::mutex> guard(m_mutex);
            m_bytes += static_cast<size_t>(n);
            m_arrived.notify_all();
          }
          close(client);
        }).detach();
      }
    });
    return true;
  }
  void WaitFor(size_t bytes) {
    std::unique_lock<std::mutex> guard(m_mutex);
    m_arrived.wait(guard, [&] { return m_bytes >= bytes; });
    m_bytes -= bytes;
  }
  uint16_t Port() const { return m_port; }
  ~CountingTarget() {
    if (m_fd >= 0) shutdown(m_fd, SHUT_RDWR);
    if (m_acceptor.joinable()) m_acceptor.join();
    if (m_fd >= 0) close(m_fd);
  }

 private:
  int m_fd = -1;
  uint16_t m_port = 0;
  std::thread m_acceptor;
  std::mutex m_mutex;
  std::condition_variable m_arrived;
  size_t m_bytes = 0;
};

template <class F>
void OnNetwork(F f) {
  RunOn(CThreadManager::Instance()->GetDefaultNetworkThread(), std::move(f));
}

// One connection made and used on the network thread, where its transport lives.
class NetworkConnection : public IAcceptorConnectorSink, public ITransportSink {
 public:
  // Blocks until the connection stands; false when it failed.
  bool Connect(unsigned type, uint16_t port) {
    OnNetwork([&] {
      IConnector* connector = nullptr;
      CTPMgr::Instance()->Connect(type, connector, TS_NETWORK_THREAD);
      m_connector = connector;
      connector->ReleaseReference();
      CTimeValueWrapper timeout(10, 0);
      m_connector->AsyncConnect(this, CNetAddress("127.0.0.1", port), &timeout, std::string(), nullptr);
    });
    m_done.Wait();
    return m_result == 0;
  }
  // Sends bytes in blocks of 64 KiB, holding back while the socket is full.
  void Send(size_t bytes) {
    OnNetwork([this, bytes] {
      m_left = bytes;
      Push();
    });
  }
  void Close() {
    OnNetwork([this] {
      if (m_transport) m_transport->Disconnect(0);
      m_transport = nullptr;
      m_connector = nullptr;
    });
  }

  void OnConnectIndication(int result, ITransport* transport, IAcceptorConnectorId*) override {
    m_result = result;
    m_transport = transport;
    if (transport) transport->OpenWithSink(this);
    m_done.Signal();
  }
  void OnReceive(CDataPackage&, ITransport*) override {}
  void OnSend(ITransport*) override { Push(); }
  void OnDisconnect(int, ITransport*) override { m_transport = nullptr; }

 private:
  void Push() {
    static const std::string block(1 << 16, 'x');
    while (m_left && m_transport) {
      unsigned size = static_cast<unsigned>(std::min(m_left, block.size()));
      CDataPackage package(size, block.data(), CDataPackage::DONT_DELETE, size);
      int rv = m_transport->SendData(package);
      if (rv == RV_ERROR_WOULD_BLOCK) {
        // Only what the socket took counts; OnSend goes on with fresh blocks.
        m_left -= size - package.GetPackageLength();
        return;
      }
      if (rv != 0) return;
      m_left -= size;
    }
  }

  CSmartPointer<IConnector> m_connector;
  CSmartPointer<ITransport> m_transport;
  CEventWrapper m_done;
  int m_result = -1;
  size_t m_left = 0;
};

struct Peers {
  CountingTarget target;
  ProxyPeer tinyproxy;
  ProxyPeer dante;
  std::unique_ptr<FixedProxySource> tinySource, danteSource;
  bool ok = false;

  Peers() {
    CLogWrapper::Instance()->SetLogLevel(CLogWrapper::LEVEL_WARN);
    CTPMgr::Instance();
    ok = target.Start() && tinyproxy.StartTinyproxy(ProxyPeer::AUTH_NONE) && dante.StartDante();
    if (!ok) return;
    tinySource.reset(
        new FixedProxySource(CHttpProxyInfo::HTTP_PROXY, "127.0.0.1:" + std::to_string(tinyproxy.Port())));
    danteSource.reset(
        new FixedProxySource(CHttpProxyInfo::SOCK5_PROXY, "127.0.0.1:" + std::to_string(dante.Port())));
  }
  // The manager outlives these (the engine's exit handler ends it): it must not be left holding
  // a source that is gone, as it lets go of its sources when it ends.
  ~Peers() {
    ProxyManagerSlots::Put(1, nullptr);
    ProxyManagerSlots::ForgetCurrent();
  }
  void Use(FixedProxySource* source) { ProxyManagerSlots::Put(1, source); }
};

Peers& GetPeers() {
  // Made after the engine's exit handler is registered: gone after it, stopping the proxies.
  static Peers peers;
  return peers;
}

void Connect(benchmark::State& state, unsigned type, FixedProxySource* (*source)(Peers&)) {
  Peers& peers = GetPeers();
  if (!peers.ok) {
    state.SkipWithError("peers did not start");
    return;
  }
  peers.Use(source(peers));
  for (auto _ : state) {
    // Only the connect is timed: closing belongs to no connection's setup.
    NetworkConnection connection;
    auto start = std::chrono::steady_clock::now();
    bool connected = connection.Connect(type, peers.target.Port());
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!connected) {
      state.SkipWithError("connect failed");
      return;
    }
    connection.Close();
  }
  state.SetItemsProcessed(state.iterations());
}

void Throughput(benchmark::State& state, unsigned type, FixedProxySource* (*source)(Peers&)) {
  const size_t kBytes = 8 << 20;
  Peers& peers = GetPeers();
  if (!peers.ok) {
    state.SkipWithError("peers did not start");
    return;
  }
  peers.Use(source(peers));
  NetworkConnection connection;
  if (!connection.Connect(type, peers.target.Port())) {
    state.SkipWithError("connect failed");
    return;
  }
  for (auto _ : state) {
    connection.Send(kBytes);
    peers.target.WaitFor(kBytes);
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
  connection.Close();
}

FixedProxySource* Tiny(Peers& peers) {
  return peers.tinySource.get();
}
FixedProxySource* Dante(Peers& peers) {
  return peers.danteSource.get();
}

void BM_TinyproxyConnect_Ours(benchmark::State& state) {
  Connect(state, CT_PROXY, Tiny);
}
void BM_TinyproxyConnect_Peer(benchmark::State& state) {
  Connect(state, CT_TCP, Tiny);
}
void BM_DantedConnect_Ours(benchmark::State& state) {
  Connect(state, CT_PROXY, Dante);
}
void BM_DantedConnect_Peer(benchmark::State& state) {
  Connect(state, CT_TCP, Dante);
}
void BM_TinyproxyThroughput_Ours(benchmark::State& state) {
  Throughput(state, CT_PROXY, Tiny);
}
void BM_TinyproxyThroughput_Peer(benchmark::State& state) {
  Throughput(state, CT_TCP, Tiny);
}
void BM_DantedThroughput_Ours(benchmark::State& state) {
  Throughput(state, CT_PROXY, Dante);
}
void BM_DantedThroughput_Peer(benchmark::State& state) {
  Throughput(state, CT_TCP, Dante);
}

// "Peer" is the direct connection to the same target: the ratio is the proxy's cost.
BENCHMARK(BM_TinyproxyConnect_Ours)->UseManualTime();
BENCHMARK(BM_TinyproxyConnect_Peer)->UseManualTime();
BENCHMARK(BM_DantedConnect_Ours)->UseManualTime();
BENCHMARK(BM_DantedConnect_Peer)->UseManualTime();
BENCHMARK(BM_TinyproxyThroughput_Ours)->UseRealTime();
BENCHMARK(BM_TinyproxyThroughput_Peer)->UseRealTime();
BENCHMARK(BM_DantedThroughput_Ours)->UseRealTime();
BENCHMARK(BM_DantedThroughput_Peer)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
