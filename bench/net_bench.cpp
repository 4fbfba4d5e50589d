// The network transports beside their peers on loopback: TCP throughput and 64-byte round trips
// of two engine transports on the network thread against a raw non-blocking socket loop with the
// same buffer sizes (and iperf3 as the loopback limit); thread-proxy sends from the main thread
// against direct sends on the network thread; UDP datagrams through a shared port with 1 and 100
// peer transports against a raw recvfrom loop. Records are logged at ERROR only, on both sides.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/loopback_port.h"
#include "engine/base/data_package.h"
#include "engine/base/event_wrapper.h"
#include "engine/base/log_wrapper.h"
#include "engine/net/connector_wrapper.h"
#include "engine/net/tcp_acceptor.h"
#include "engine/net/thread_proxy_transport.h"
#include "engine/net/transport_options.h"
#include "engine/net/udp_acceptor.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/msg_queue.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"

extern char** environ;

namespace {

constexpr size_t kThroughputBytes = 64 * 1024 * 1024;
constexpr size_t kChunk = 65536;
constexpr int kBufferSize = 65535;  // what the TCP transport sets at open
constexpr int kRoundTrips = 20000;
constexpr int kProxyMessages = 100000;
constexpr int kDatagrams = 50000;
constexpr int kWindow = 256;

CThreadWrapper* Network() {
  return CThreadManager::Instance()->GetDefaultNetworkThread();
}

template <class F>
class FnMsg : public IMsg {
 public:
  explicit FnMsg(F f) : m_f(std::move(f)) {}
  int OnMsgHandled() override {
    m_f();
    return 0;
  }

 private:
  F m_f;
};

template <class F>
void RunOnNet(F f) {
  Network()->GetMsgQueue()->Send(new FnMsg<F>(std::move(f)));
}

CNetAddress Loopback(uint16 port) {
  CNetAddress address(nullptr, port);
  address.SetIpAddr(inet_addr("127.0.0.1"));
  return address;
}

class KeepSink : public IAcceptorConnectorSink {
 public:
  void OnConnectIndication(int result, ITransport* transport, IAcceptorConnectorId*) override {
    if (result == 0) m_transport = transport;
    m_done.Signal();
  }
  CSmartPointer<ITransport> m_transport;
  CEventWrapper m_done;
};

// A loopback TCP connection whose two ends are engine transports on the network thread.
struct EnginePair {
  bool Open() {
    RunOnNet([this] {
      m_acceptor = new CTcpAcceptor();
      m_acceptor->AddReference();
      m_acceptor->StartListen(&m_accepted, Loopback(0));
      sockaddr_in local;
      socklen_t length = sizeof(local);
      getsockname(m_acceptor->GetHandle(), reinterpret_cast<sockaddr*>(&local), &length);
      m_connector = new CConnectorWrapper();
      m_connector->AddReference();
      m_connector->Initialize(CT_TCP);
      m_connector->AsyncConnect(&m_connected, Loopback(ntohs(local.sin_port)), nullptr, "", nullptr);
    });
    m_accepted.m_done.Wait();
    m_connected.m_done.Wait();
    // A meeting's network thread has no listener; leaving one registered would add it to
    // every wait of the measured loop.
    RunOnNet([this] { m_acceptor->StopListen(0); });
    client = m_connected.m_transport.Get();
    server = m_accepted.m_transport.Get();
    return client && server;
  }
  void Close() {
    RunOnNet([this] {
      if (client) client->Disconnect(0);
      if (server) server->Disconnect(0);
      m_connected.m_transport = nullptr;
      m_accepted.m_transport = nullptr;
      m_acceptor->ReleaseReference();
      m_connector->ReleaseReference();
    });
  }
  ITransport* client = nullptr;
  ITransport* server = nullptr;
  CTcpAcceptor* m_acceptor = nullptr;
  CConnectorWrapper* m_connector = nullptr;
  KeepSink m_accepted, m_connected;
};

// Network thread: streams bytes over a transport, going on at each OnSend.
class Streamer : public ITransportSink {
 public:
  Streamer(ITransport* transport, size_t chunk) : m_transport(transport), m_data(chunk, 's') {}
  void Start(size_t bytes) {
    m_left = bytes;
    Pump();
  }
  void Pump() {
    while (m_left) {
      unsigned length = static_cast<unsigned>(std::min(m_left, m_data.size()));
      CDataPackage package(length, m_data.data(), CDataPackage::DONT_DELETE, length);
      int rv = m_transport->SendData(package);
      if (rv == 0) {
        m_left -= length;
        ++m_messages;
        continue;
      }
      if (rv == RV_ERROR_WOULD_BLOCK) m_left -= length - package.GetPackageLength();
      return;
    }
  }
  void OnReceive(CDataPackage&, ITransport*) override {}
  void OnSend(ITransport*) override { Pump(); }
  void OnDisconnect(int, ITransport*) override {}
  size_t m_messages = 0;

 private:
  ITransport* m_transport;
  size_t m_left = 0;
  std::string m_data;
};

// Counts what arrives and signals when the expected amount is in.
class Counter : public ITransportSink {
 public:
  void Expect(size_t bytes) {
    m_received = 0;
    m_target = bytes;
  }
  void OnReceive(CDataPackage& data, ITransport*) override {
    m_received += data.GetPackageLength();
    if (m_received >= m_target && m_target) {
      m_target = 0;
      m_done.Signal();
    }
  }
  void OnSend(ITransport*) override {}
  void OnDisconnect(int, ITransport*) override {}
  std::atomic<size_t> m_received{0};
  std::atomic<size_t> m_target{0};
  CEventWrapper m_done;
};

void BM_TcpThroughput_Ours(benchmark::State& state) {
  EnginePair pair;
  if (!pair.Open()) return state.SkipWithError("no connection");
  Streamer streamer(pair.client, kChunk);
  Counter counter;
  RunOnNet([&] {
    pair.client->OpenWithSink(&streamer);
    pair.server->OpenWithSink(&counter);
  });
  for (auto _ : state) {
    counter.Expect(kThroughputBytes);
    RunOnNet([&] { streamer.Start(kThroughputBytes); });
    counter.m_done.Wait();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kThroughputBytes));
  pair.Close();
}

// Two connected non-blocking loopback sockets set up like the transport's.
struct RawPair {
  RawPair() {
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address;
    memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    listen(listener, 1);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    server = accept(listener, nullptr, nullptr);
    close(listener);
    for (int fd : {client, server}) {
      int size = kBufferSize, on = 1;
      setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof(size));
      setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
  }
  ~RawPair() {
    close(client);
    close(server);
  }
  int client = -1, server = -1;
};

void BM_TcpThroughput_Peer(benchmark::State& state) {
  RawPair pair;
  std::string chunk(kChunk, 's');
  std::vector<char> buffer(131072);
  for (auto _ : state) {
    size_t sent = 0, received = 0;
    while (received < kThroughputBytes) {
      pollfd fds[2] = {{pair.server, POLLIN, 0},
                       {pair.client, static_cast<short>(sent < kThroughputBytes ? POLLOUT : 0), 0}};
      poll(fds, 2, 1000);
      if (fds[1].revents & POLLOUT)
        while (sent < kThroughputBytes) {
          ssize_t n =
              send(pair.client, chunk.data(), std::min(chunk.size(), kThroughputBytes - sent), MSG_NOSIGNAL);
          if (n <= 0) break;
          sent += static_cast<size_t>(n);
        }
      if (fds[0].revents & POLLIN) {
        ssize_t n = recv(pair.server, buffer.data(), buffer.size(), 0);
        if (n > 0) received += static_cast<size_t>(n);
      }
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kThroughputBytes));
}

// iperf3 between two processes on loopback, as the limit of the machine.
// Without wait, *child (when given) receives the started process, for the caller to end.
std::string RunCapture(const std::vector<std::string>& argv, bool wait, pid_t* child = nullptr) {
  int out[2];
  if (pipe(out) != 0) return std::string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  int rv = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  if (rv == 0 && wait) {
    char chunk[4096];
    for (ssize_t n; (n = read(out[0], chunk, sizeof(chunk))) > 0;) text.append(chunk, static_cast<size_t>(n));
    waitpid(pid, nullptr, 0);
  }
  close(out[0]);
  if (rv == 0 && !wait && child != nullptr) *child = pid;
  return rv == 0 ? (wait ? text : std::string("started")) : std::string();
}

void BM_TcpThroughputIperf3_Peer(benchmark::State& state) {
  const std::string port = std::to_string(FreePort());
  for (auto _ : state) {
    pid_t server = -1;
    if (RunCapture({"iperf3", "-s", "-1", "-B", "127.0.0.1", "-p", port}, false, &server).empty())
      return state.SkipWithError("iperf3 missing");
    // The client is refused until the server listens, which a loaded machine can delay past any
    // fixed pause: it asks again, for up to 30 s.
    std::string json;
    for (int tries = 0; tries < 300 && json.find("\"sum_received\"") == std::string::npos; ++tries) {
      if (tries > 0) usleep(100000);
      json = RunCapture({"iperf3", "-c", "127.0.0.1", "-p", port, "-t", "3", "-J"}, true);
    }
    if (json.find("\"sum_received\"") == std::string::npos) kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    size_t sum = json.find("\"sum_received\"");
    size_t at = sum == std::string::npos ? sum : json.find("\"bytes\"", sum);
    size_t seconds = sum == std::string::npos ? sum : json.find("\"seconds\"", sum);
    if (at == std::string::npos || seconds == std::string::npos)
      return state.SkipWithError("no iperf3 result");
    double bytes = atof(json.c_str() + json.find(':', at) + 1);
    double elapsed = atof(json.c_str() + json.find(':', seconds) + 1);
    state.SetIterationTime(elapsed);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
  }
}

void BM_TcpThroughputIperf3_Ours(benchmark::State& state) {
  BM_TcpThroughput_Ours(state);
}

// Network thread: 64-byte ping-pong; the server side echoes what it gets.
class Echo : public ITransportSink {
 public:
  void OnReceive(CDataPackage& data, ITransport* transport) override { transport->SendData(data); }
  void OnSend(ITransport*) override {}
  void OnDisconnect(int, ITransport*) override {}
};

class Pinger : public ITransportSink {
 public:
  explicit Pinger(ITransport* transport) : m_transport(transport), m_message(64, 'p') {}
  void Start(int trips) {
    m_left = trips;
    Ping();
  }
  void Ping() {
    CDataPackage package(64, m_message.data(), CDataPackage::DONT_DELETE, 64);
    m_transport->SendData(package);
  }
  void OnReceive(CDataPackage& data, ITransport*) override {
    m_pending += data.GetPackageLength();
    if (m_pending < 64) return;
    m_pending -= 64;
    if (--m_left > 0)
      Ping();
    else
      m_done.Signal();
  }
  void OnSend(ITransport*) override {}
  void OnDisconnect(int, ITransport*) override {}
  CEventWrapper m_done;

 private:
  ITransport* m_transport;
  std::string m_message;
  int m_left = 0;
  size_t m_pending = 0;
};

void BM_TcpRoundTrip64_Ours(benchmark::State& state) {
  EnginePair pair;
  if (!pair.Open()) return state.SkipWithError("no connection");
  Pinger pinger(pair.client);
  Echo echo;
  RunOnNet([&] {
    pair.client->OpenWithSink(&pinger);
    pair.server->OpenWithSink(&echo);
  });
  for (auto _ : state) {
    RunOnNet([&] { pinger.Start(kRoundTrips); });
    pinger.m_done.Wait();
  }
  state.SetItemsProcessed(state.iterations() * kRoundTrips);
  pair.Close();
}

void BM_TcpRoundTrip64_Peer(benchmark::State& state) {
  RawPair pair;
  char message[64] = {}, buffer[4096];
  for (auto _ : state) {
    for (int i = 0; i < kRoundTrips; ++i) {
      send(pair.client, message, 64, MSG_NOSIGNAL);
      for (size_t got = 0; got < 64;) {  // the echo side, polled like a reactor would
        pollfd fd = {pair.server, POLLIN, 0};
        poll(&fd, 1, 1000);
        ssize_t n = recv(pair.server, buffer, sizeof(buffer), 0);
        if (n > 0) {
          send(pair.server, buffer, static_cast<size_t>(n), MSG_NOSIGNAL);
          got += static_cast<size_t>(n);
        }
      }
      for (size_t got = 0; got < 64;) {
        pollfd fd = {pair.client, POLLIN, 0};
        poll(&fd, 1, 1000);
        ssize_t n = recv(pair.client, buffer, sizeof(buffer), 0);
        if (n > 0) got += static_cast<size_t>(n);
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kRoundTrips);
}

// Main thread: 64-byte messages through a thread-proxy transport; waits when owed an OnSend.
class MainSender : public ITransportSink {
 public:
  void OnReceive(CDataPackage&, ITransport*) override {}
  void OnSend(ITransport*) override { m_canSend = true; }
  void OnDisconnect(int, ITransport*) override {}
  bool m_canSend = true;
};

void BM_ThreadProxySend_Ours(benchmark::State& state) {
  EnginePair pair;
  if (!pair.Open()) return state.SkipWithError("no connection");
  Counter counter;
  CSmartPointer<ITransport> proxy;
  RunOnNet([&] {
    pair.server->OpenWithSink(&counter);
    CThreadProxyTransport* created = new CThreadProxyTransport(
        CT_TCP, pair.client, CThreadManager::Instance()->GetMainThread(), Network());
    proxy = created;
    pair.client->OpenWithSink(created);
  });
  MainSender sender;
  proxy->OpenWithSink(&sender);
  std::string message(64, 'm');
  for (auto _ : state) {
    counter.Expect(static_cast<size_t>(kProxyMessages) * 64);
    for (int i = 0; i < kProxyMessages;) {
      CDataPackage package(64, message.data(), CDataPackage::DONT_DELETE, 64);
      if (proxy->SendData(package) == 0) {
        ++i;
        continue;
      }
      sender.m_canSend = false;
      while (!sender.m_canSend) HeartBeat();
    }
    counter.m_done.Wait();
  }
  state.SetItemsProcessed(state.iterations() * kProxyMessages);
  proxy->Disconnect(0);
  proxy = nullptr;
  for (int i = 0; i < 3; ++i) {
    HeartBeat();
    RunOnNet([] {});
  }
  pair.Close();
}

void BM_ThreadProxySend_Peer(benchmark::State& state) {
  EnginePair pair;
  if (!pair.Open()) return state.SkipWithError("no connection");
  Streamer streamer(pair.client, 64);
  Counter counter;
  RunOnNet([&] {
    pair.client->OpenWithSink(&streamer);
    pair.server->OpenWithSink(&counter);
  });
  for (auto _ : state) {
    counter.Expect(static_cast<size_t>(kProxyMessages) * 64);
    RunOnNet([&] { streamer.Start(static_cast<size_t>(kProxyMessages) * 64); });
    counter.m_done.Wait();
  }
  state.SetItemsProcessed(state.iterations() * kProxyMessages);
  pair.Close();
}

// Datagram senders: plain sockets on loopback, each its own source.
struct Senders {
  explicit Senders(int count) {
    for (int i = 0; i < count; ++i) {
      int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
      sockaddr_in address;
      memset(&address, 0, sizeof(address));
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
      fds.push_back(fd);
    }
  }
  ~Senders() {
    for (int fd : fds) close(fd);
  }
  // Sends count datagrams round robin, never more than kWindow ahead of what arrived.
  void Send(uint16 port, int count, const std::atomic<int>& received, int base) {
    sockaddr_in target;
    memset(&target, 0, sizeof(target));
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    char datagram[64] = {};
    for (int i = 0; i < count; ++i) {
      while (i - (received.load(std::memory_order_acquire) - base) >= kWindow) std::this_thread::yield();
      sendto(fds[static_cast<size_t>(i) % fds.size()], datagram, sizeof(datagram), 0,
             reinterpret_cast<sockaddr*>(&target), sizeof(target));
    }
  }
  std::vector<int> fds;
};

uint16 FreeUdpPort() {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in address;
  memset(&address, 0, sizeof(address));
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

class DatagramCounter : public ITransportSink, public IAcceptorConnectorSink {
 public:
  void OnConnectIndication(int, ITransport* transport, IAcceptorConnectorId*) override {
    m_kept.push_back(transport);
    transport->OpenWithSink(this);
  }
  void OnReceive(CDataPackage&, ITransport*) override { m_received.fetch_add(1, std::memory_order_release); }
  void OnSend(ITransport*) override {}
  void OnDisconnect(int, ITransport*) override {}
  std::atomic<int> m_received{0};
  std::vector<CSmartPointer<ITransport>> m_kept;
};

bool WaitFor(const std::atomic<int>& value, int target) {
  for (int i = 0; i < 5000000 && value.load(std::memory_order_acquire) < target; ++i)
    std::this_thread::yield();
  return value.load() >= target;
}

void BM_UdpDatagrams_Ours(benchmark::State& state) {
  int sources = static_cast<int>(state.range(0));
  uint16 port = FreeUdpPort();
  DatagramCounter counter;
  CUdpAcceptor* acceptor = new CUdpAcceptor();
  acceptor->AddReference();
  RunOnNet([&] { acceptor->StartListen(&counter, Loopback(port)); });
  Senders senders(sources);
  senders.Send(port, sources, counter.m_received, 0);  // one each: every source has its transport
  if (!WaitFor(counter.m_received, sources)) return state.SkipWithError("datagrams lost");
  for (auto _ : state) {
    int base = counter.m_received.load();
    senders.Send(port, kDatagrams, counter.m_received, base);
    if (!WaitFor(counter.m_received, base + kDatagrams)) return state.SkipWithError("datagrams lost");
  }
  state.SetItemsProcessed(state.iterations() * kDatagrams);
  RunOnNet([&] {
    acceptor->StopListen(0);
    acceptor->ReleaseReference();
    counter.m_kept.clear();
  });
}

void BM_UdpDatagrams_Peer(benchmark::State& state) {
  int sources = static_cast<int>(state.range(0));
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_in address;
  memset(&address, 0, sizeof(address));
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  int size = 262144;
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
  std::atomic<int> received{0};
  std::atomic<bool> stop{false};
  std::thread receiver([&] {
    std::vector<char> buffer(131072);
    while (!stop.load(std::memory_order_acquire)) {
      pollfd poller = {fd, POLLIN, 0};
      if (poll(&poller, 1, 50) <= 0) continue;
      sockaddr_in source;
      socklen_t sourceLength = sizeof(source);
      while (recvfrom(fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&source),
                      &sourceLength) > 0) {
        received.fetch_add(1, std::memory_order_release);
        sourceLength = sizeof(source);
      }
    }
  });
  Senders senders(sources);
  for (auto _ : state) {
    int base = received.load();
    senders.Send(ntohs(address.sin_port), kDatagrams, received, base);
    if (!WaitFor(received, base + kDatagrams)) {
      state.SkipWithError("datagrams lost");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kDatagrams);
  stop = true;
  receiver.join();
  close(fd);
}

BENCHMARK(BM_TcpThroughput_Ours)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TcpThroughput_Peer)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TcpThroughputIperf3_Ours)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TcpThroughputIperf3_Peer)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TcpRoundTrip64_Ours)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TcpRoundTrip64_Peer)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThreadProxySend_Ours)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThreadProxySend_Peer)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UdpDatagrams_Ours)->Arg(1)->Arg(100)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UdpDatagrams_Peer)->Arg(1)->Arg(100)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  CLogWrapper::Instance()->SetLogLevel(CLogWrapper::LEVEL_ERROR);
  CThreadManager::Instance();  // this thread becomes the engine main thread
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
