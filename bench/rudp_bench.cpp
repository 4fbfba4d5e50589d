// TP over reliable UDP beside SRT and ENet, every protocol through the same lossy relay in the
// same run, over loopback with 20 +/- 5 ms one-way delay and 0, 2 or 10 % loss each way:
//   Bulk     16 MiB as 16 KiB messages on the reliable stream (SRT file mode with the message
//            API, ENet reliable): completion time, goodput, per-message delivery time, wire
//            overhead, resends. Every sender keeps at most 256 KiB submitted but not delivered.
//   Paced    1 KiB every 10 ms on the reliable stream: delivery time percentiles.
//   Channel  1200-byte messages at 50/s with a 750 ms hold (ours: ordered channel data; SRT
//            live mode with 750 ms latency; ENet unreliable): fraction delivered, latency,
//            longest hold.
//   Connect  200 connects through the relay: time to connected, failure rate. Ours also with a
//            server that sends a message as soon as it has accepted.
// Our reliable-UDP timers (the 300 ms NACK interval, the 1.5 s resend) keep their production
// values here; the peers run with their defaults.
// RUDP_BENCH_SCALE (default 1) scales the paced and channel durations and the connect count.
#include <benchmark/benchmark.h>
#include <enet/enet.h>
#include <srt/srt.h>
#undef LOG_INFO  // syslog's, through srt.h; the engine's log has its own

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/log_wrapper.h"
#include "tools/tp_harness/udp_link_harness.h"

namespace {

using corvane_test::LinkEnd;
using corvane_test::LossyRelay;
using corvane_test::RelayConfig;
using corvane_test::RelayDirection;
using corvane_test::UdpLinkHarness;
using Clock = std::chrono::steady_clock;

constexpr size_t kBulkBytes = 16u << 20;
constexpr size_t kBulkMessage = 16u << 10;
constexpr size_t kWindow = 256u << 10;
constexpr int64_t kRunLimitUs = 300ll * 1000 * 1000;  // a stream run reports what arrived by then

int64_t NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

double Scale() {
  const char* s = getenv("RUDP_BENCH_SCALE");
  double v = s ? atof(s) : 1.0;
  return v > 0 ? v : 1.0;
}

RelayConfig Path(int lossPct) {
  RelayConfig c;
  c.seed = 2024;
  c.max_run_ms = 3600 * 1000;
  for (auto* d : {&c.to_server, &c.to_client}) {
    d->drop = lossPct / 100.0;
    d->delay_ms = 20;
    d->jitter_ms = 5;
    // Jitter as on a real path, whose queues keep datagrams in order (a relay that lets jitter
    // reorder them made SRT's file mode see loss everywhere: 77 KB/s at 0 % loss).
    d->keep_order = true;
  }
  return c;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(p * (v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

// What one run measured; reported as benchmark counters.
struct Result {
  double seconds = 0;  // completion time (bulk), run time (paced, channel), median connect time
  size_t sent = 0;
  size_t delivered = 0;
  std::vector<double> latencyMs;
  double wireBytes = 0;  // everything both ends put on the wire, headers and resends included
  double payloadBytes = 0;
  double resends = 0;
  double failures = 0;
};

void Report(benchmark::State& state, const Result& r, bool bytes) {
  state.SetIterationTime(r.seconds > 0 ? r.seconds : 1e-9);
  if (bytes) state.SetBytesProcessed(static_cast<int64_t>(r.payloadBytes));
  state.counters["sent"] = static_cast<double>(r.sent);
  state.counters["delivered_pct"] = r.sent ? 100.0 * r.delivered / r.sent : 0;
  state.counters["p50_ms"] = Percentile(r.latencyMs, 0.50);
  state.counters["p95_ms"] = Percentile(r.latencyMs, 0.95);
  state.counters["p99_ms"] = Percentile(r.latencyMs, 0.99);
  state.counters["max_ms"] =
      r.latencyMs.empty() ? 0 : *std::max_element(r.latencyMs.begin(), r.latencyMs.end());
  if (r.payloadBytes > 0) state.counters["overhead_pct"] = 100.0 * (r.wireBytes / r.payloadBytes - 1);
  state.counters["resends"] = r.resends;
  if (r.failures >= 0) state.counters["fail_pct"] = r.sent ? 100.0 * r.failures / r.sent : 0;
}

double WireBytes(const LossyRelay& relay) {
  auto s = relay.Stats();
  return static_cast<double>(s.ToServer().bytes_received + s.ToClient().bytes_received);
}

// A message: its number in the first bytes, its send time behind it.
std::string Stamp(std::string m, uint32_t id) {
  int64_t now = NowUs();
  memcpy(&m[0], &id, 4);
  memcpy(&m[4], &now, 8);
  return m;
}

// Receiver-side bookkeeping shared by every protocol (the receiver may be another thread).
class Arrivals {
 public:
  explicit Arrivals(size_t n) : m_at(n), m_sentAt(n) {
    for (auto& a : m_at) a.store(0);
  }
  void OnMessage(const char* data, size_t len) {
    if (len < 12) return;
    uint32_t id;
    int64_t sent;
    memcpy(&id, data, 4);
    memcpy(&sent, data + 4, 8);
    if (id >= m_at.size()) return;
    int64_t expected = 0;
    if (m_at[id].compare_exchange_strong(expected, NowUs())) {
      m_sentAt[id] = sent;
      ++m_count;
      m_bytes += len;
    }
  }
  size_t Count() const { return m_count.load(); }
  size_t Bytes() const { return m_bytes.load(); }
  // Delivery times of what arrived, and the last arrival.
  std::vector<double> Latencies(int64_t* last = nullptr) const {
    std::vector<double> out;
    int64_t latest = 0;
    for (size_t i = 0; i < m_at.size(); ++i) {
      int64_t at = m_at[i].load();
      if (!at) continue;
      out.push_back((at - m_sentAt[i]) / 1000.0);
      latest = std::max(latest, at);
    }
    if (last) *last = latest;
    return out;
  }

 private:
  std::vector<std::atomic<int64_t>> m_at;
  std::vector<int64_t> m_sentAt;
  std::atomic<size_t> m_count{0};
  std::atomic<size_t> m_bytes{0};
};

// ---------------------------------------------------------------------------------------------
// Ours
// ---------------------------------------------------------------------------------------------

void Quiet() {
  static bool once = [] {
    CThreadManager::Instance();
    CLogWrapper::Instance()->SetLogLevel(CLogWrapper::LEVEL_WARN);  // keep records off the measurement
    return true;
  }();
  (void)once;
}

// Counts stream PDUs leaving the client and their distinct numbers: the difference are resends.
struct StreamTap {
  std::set<uint32_t> seen;
  uint64_t total = 0;
  void Install(LossyRelay& relay, RelayDirection dir) {
    relay.SetFilter([this, dir](RelayDirection d, uint64_t, const uint8_t* data, size_t len) {
      if (d == dir && len >= 7 && (data[0] == 8 || data[0] == 9)) {
        uint32_t sn;
        memcpy(&sn, data + 1, 4);
        seen.insert(sn);
        ++total;
      }
      return false;
    });
  }
};

// Sends messages over the stream with the application window, as fast as the link takes them.
Result OursStream(int lossPct, size_t count, size_t size, int64_t intervalUs) {
  Quiet();
  Result r;
  UdpLinkHarness h;
  Arrivals arrivals(count);
  h.server.keep = false;
  h.server.onMessage = [&](const std::string& m) { arrivals.OnMessage(m.data(), m.size()); };
  if (h.Start(Path(lossPct)) != 0 || !h.Open()) return r;
  StreamTap tap;
  tap.Install(h.relay, RelayDirection::kToServer);
  const double wire0 = WireBytes(h.relay);
  std::string body(size, 'b');
  const int64_t start = NowUs();
  const int64_t deadline = start + kRunLimitUs;
  auto left = [&] { return static_cast<int>(std::max<int64_t>(0, deadline - NowUs()) / 1000); };
  size_t submitted = 0;
  bool stopped = false;
  for (uint32_t i = 0; i < count && !stopped; ++i) {
    if (intervalUs)
      h.PumpUntil([&] { return NowUs() >= start + static_cast<int64_t>(i) * intervalUs; }, left());
    if (!h.PumpUntil([&] { return submitted - arrivals.Bytes() < kWindow; }, left())) break;
    // Stamped when the link takes it: a message pushed back is stamped again.
    for (;;) {
      const int sends = h.client.sends;
      const int rv = h.client.Send(Stamp(body, i));
      if (rv == 0) break;
      if (rv != RV_ERROR_WOULD_BLOCK || !h.PumpUntil([&] { return h.client.sends != sends; }, left())) {
        stopped = true;
        break;
      }
    }
    submitted += size;
  }
  h.PumpUntil([&] { return arrivals.Count() == count; }, left());
  int64_t last = 0;
  r.latencyMs = arrivals.Latencies(&last);
  r.delivered = arrivals.Count();
  r.sent = count;  // the share delivered is of what the run set out to send
  r.seconds = ((r.delivered == count ? last : NowUs()) - start) / 1e6;
  r.payloadBytes = static_cast<double>(arrivals.Bytes());
  r.wireBytes = WireBytes(h.relay) - wire0;
  h.relay.SetFilter(nullptr);
  r.resends = static_cast<double>(tap.total - tap.seen.size());
  return r;
}

Result OursChannel(int lossPct, size_t count) {
  Quiet();
  Result r;
  UdpLinkHarness h;
  Arrivals arrivals(count);
  h.onOpen = [&](bool fromAcceptor, LinkEnd& end) {
    if (!fromAcceptor) return;
    uint16_t hold = 750;
    uint8_t ordered = 1;
    end.link->SetOption(TP_OPT_UDP_MAX_DELAY, &hold);
    end.link->SetOption(TP_OPT_UDP_ORDERED, &ordered);
    end.keep = false;
    end.onMessage = [&](const std::string& m) { arrivals.OnMessage(m.data(), m.size()); };
  };
  if (h.Start(Path(lossPct)) != 0 || !h.Open()) return r;
  const double wire0 = WireBytes(h.relay);
  std::string body(1200, 'c');
  const int64_t start = NowUs();
  for (uint32_t i = 0; i < count; ++i) {
    h.PumpUntil([&] { return NowUs() >= start + static_cast<int64_t>(i) * 20000; }, 60000);
    if (h.client.Send(Stamp(body, i), 2, 750, 1) == 0) ++r.sent;
  }
  h.PumpUntil([] { return false; }, 2000);
  r.latencyMs = arrivals.Latencies();
  r.delivered = arrivals.Count();
  r.seconds = (NowUs() - start) / 1e6;
  r.payloadBytes = static_cast<double>(count * 1200);
  r.wireBytes = WireBytes(h.relay) - wire0;
  return r;
}

// count connects, one after another; greet: the server sends a message once it has accepted.
Result OursConnect(int lossPct, size_t count, bool greet) {
  Quiet();
  Result r;
  UdpLinkHarness h;
  if (greet) {
    h.onOpen = [](bool fromAcceptor, LinkEnd& end) {
      if (fromAcceptor) end.Send(std::string(200, 'g'));
    };
  }
  if (h.Start(Path(lossPct)) != 0) return r;
  std::vector<double> times;
  for (size_t i = 0; i < count; ++i) {
    const int64_t t0 = NowUs();
    if (h.Connect() != 0) break;
    h.PumpUntil([&] { return h.connectResults.size() == i + 1; }, 20000);
    ++r.sent;
    if (h.connectResults.size() == i + 1 && h.connectResults[i] == 0) {
      times.push_back((NowUs() - t0) / 1000.0);
    } else {
      ++r.failures;
    }
    h.PumpUntil([&] { return h.server.link != nullptr; }, greet ? 200 : 50);
    h.CloseLinks();
    h.PumpUntil([] { return false; }, 5);
  }
  r.delivered = times.size();
  r.latencyMs = times;
  r.seconds = Percentile(times, 0.5) / 1000.0;
  return r;
}

// ---------------------------------------------------------------------------------------------
// SRT
// ---------------------------------------------------------------------------------------------

bool g_srtStarted = false;

void SrtStartup() {
  static bool once = [] {
    srt_startup();
    srt_setloglevel(2);  // syslog's LOG_CRIT (its header clashes with the engine's log macros)
    g_srtStarted = true;
    return true;
  }();
  (void)once;
}

// SRT's own threads stop before the program's static objects go: left running into exit, they
// met the library's destroyed globals.
void SrtCleanup() {
  if (g_srtStarted) srt_cleanup();
  g_srtStarted = false;
}

bool SrtOptions(SRTSOCKET s, bool live) {
  SRT_TRANSTYPE tt = live ? SRTT_LIVE : SRTT_FILE;
  if (srt_setsockflag(s, SRTO_TRANSTYPE, &tt, sizeof(tt)) != 0) return false;
  if (live) {
    int latency = 750;
    return srt_setsockflag(s, SRTO_LATENCY, &latency, sizeof(latency)) == 0;
  }
  bool message = true;
  return srt_setsockflag(s, SRTO_MESSAGEAPI, &message, sizeof(message)) == 0;
}

// A listener on a free port, a relay towards it, and one connected pair.
class SrtPair {
 public:
  SrtPair(int lossPct, bool live) {
    SrtStartup();
    m_port = corvane_test::FreeUdpPort();
    m_listener = srt_create_socket();
    SrtOptions(m_listener, live);
    sockaddr_in a = LossyRelay::Loopback(m_port);
    if (srt_bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 ||
        srt_listen(m_listener, 8) != 0)
      return;
    RelayConfig c = Path(lossPct);
    c.upstream = a;
    if (relay.Start(c) != 0) return;
    m_acceptor = std::thread([this] {
      for (;;) {
        sockaddr_in peer;
        int len = sizeof(peer);
        SRTSOCKET s = srt_accept(m_listener, reinterpret_cast<sockaddr*>(&peer), &len);
        if (s == SRT_INVALID_SOCK) return;
        if (keepAccepted && server == SRT_INVALID_SOCK) {
          server = s;
          m_accepted = true;
        } else {
          srt_close(s);
        }
      }
    });
    m_live = live;
    m_ok = true;
  }
  ~SrtPair() {
    if (client != SRT_INVALID_SOCK) srt_close(client);
    if (server != SRT_INVALID_SOCK) srt_close(server);
    srt_close(m_listener);
    if (m_acceptor.joinable()) m_acceptor.join();
    relay.Stop();
  }
  // A new client socket connected through the relay; false when the connect failed.
  bool Connect() {
    if (client != SRT_INVALID_SOCK) srt_close(client);
    client = srt_create_socket();
    SrtOptions(client, m_live);
    sockaddr_in r = relay.Address();
    return srt_connect(client, reinterpret_cast<sockaddr*>(&r), sizeof(r)) != SRT_ERROR;
  }
  bool Open() {
    keepAccepted = true;
    if (!Connect()) return false;
    for (int i = 0; i < 5000 && !m_accepted; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return m_accepted;
  }
  // Reads messages on the server side on a thread of its own until the socket closes.
  void StartReceiver(Arrivals& arrivals) {
    m_receiver = std::thread([this, &arrivals] {
      std::vector<char> buf(1 << 20);
      for (;;) {
        SRT_MSGCTRL ctrl = srt_msgctrl_default;
        int n = srt_recvmsg2(server, buf.data(), static_cast<int>(buf.size()), &ctrl);
        if (n < 0) return;
        arrivals.OnMessage(buf.data(), static_cast<size_t>(n));
      }
    });
  }
  void StopReceiver() {
    if (server != SRT_INVALID_SOCK) srt_close(server);
    server = SRT_INVALID_SOCK;
    if (m_receiver.joinable()) m_receiver.join();
  }
  int Send(const std::string& m) {
    SRT_MSGCTRL ctrl = srt_msgctrl_default;
    return srt_sendmsg2(client, m.data(), static_cast<int>(m.size()), &ctrl);
  }
  double Resends() {
    SRT_TRACEBSTATS perf;
    if (srt_bstats(client, &perf, 0) != 0) return 0;
    return perf.pktRetransTotal;
  }

  LossyRelay relay;
  SRTSOCKET client = SRT_INVALID_SOCK;
  std::atomic<SRTSOCKET> server{SRT_INVALID_SOCK};
  bool keepAccepted = false;
  bool ok() const { return m_ok; }

 private:
  uint16_t m_port = 0;
  SRTSOCKET m_listener = SRT_INVALID_SOCK;
  std::thread m_acceptor;
  std::thread m_receiver;
  std::atomic<bool> m_accepted{false};
  bool m_live = false;
  bool m_ok = false;
};

Result SrtStream(int lossPct, size_t count, size_t size, int64_t intervalUs) {
  Result r;
  SrtPair p(lossPct, false);
  if (!p.ok() || !p.Open()) return r;
  Arrivals arrivals(count);
  p.StartReceiver(arrivals);
  const double wire0 = WireBytes(p.relay);
  std::string body(size, 'b');
  const int64_t start = NowUs();
  const int64_t deadline = start + kRunLimitUs;
  size_t submitted = 0;
  for (uint32_t i = 0; i < count && NowUs() < deadline; ++i) {
    if (intervalUs) {
      int64_t due = start + static_cast<int64_t>(i) * intervalUs;
      while (NowUs() < due) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    while (submitted - arrivals.Bytes() >= kWindow && NowUs() < deadline) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (NowUs() >= deadline || p.Send(Stamp(body, i)) < 0) break;
    submitted += size;
  }
  while (arrivals.Count() < count && NowUs() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  int64_t last = 0;
  r.latencyMs = arrivals.Latencies(&last);
  r.delivered = arrivals.Count();
  r.sent = count;
  r.seconds = ((r.delivered == count ? last : NowUs()) - start) / 1e6;
  r.payloadBytes = static_cast<double>(arrivals.Bytes());
  r.wireBytes = WireBytes(p.relay) - wire0;
  r.resends = p.Resends();
  p.StopReceiver();
  return r;
}

Result SrtLive(int lossPct, size_t count) {
  Result r;
  SrtPair p(lossPct, true);
  if (!p.ok() || !p.Open()) return r;
  Arrivals arrivals(count);
  p.StartReceiver(arrivals);
  const double wire0 = WireBytes(p.relay);
  std::string body(1200, 'c');
  const int64_t start = NowUs();
  for (uint32_t i = 0; i < count; ++i) {
    int64_t due = start + static_cast<int64_t>(i) * 20000;
    while (NowUs() < due) std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (p.Send(Stamp(body, i)) >= 0) ++r.sent;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  r.latencyMs = arrivals.Latencies();
  r.delivered = arrivals.Count();
  r.seconds = (NowUs() - start) / 1e6;
  r.payloadBytes = static_cast<double>(count * 1200);
  r.wireBytes = WireBytes(p.relay) - wire0;
  p.StopReceiver();
  return r;
}

Result SrtConnect(int lossPct, size_t count) {
  Result r;
  SrtPair p(lossPct, false);
  if (!p.ok()) return r;
  std::vector<double> times;
  for (size_t i = 0; i < count; ++i) {
    const int64_t t0 = NowUs();
    ++r.sent;
    if (p.Connect()) {
      times.push_back((NowUs() - t0) / 1000.0);
    } else {
      ++r.failures;
    }
  }
  r.delivered = times.size();
  r.latencyMs = times;
  r.seconds = Percentile(times, 0.5) / 1000.0;
  return r;
}

// ---------------------------------------------------------------------------------------------
// ENet
// ---------------------------------------------------------------------------------------------

void EnetStartup() {
  static bool once = [] {
    enet_initialize();
    atexit(enet_deinitialize);
    return true;
  }();
  (void)once;
}

ENetAddress EnetLoopback(uint16_t port) {
  ENetAddress a;
  enet_address_set_host_ip(&a, "127.0.0.1");
  a.port = port;
  return a;
}

// A server host on its own thread and a relay towards it.
class EnetServer {
 public:
  EnetServer(int lossPct, Arrivals* arrivals) : m_arrivals(arrivals) {
    EnetStartup();
    uint16_t port = corvane_test::FreeUdpPort();
    ENetAddress a = EnetLoopback(port);
    m_host = enet_host_create(&a, 256, 2, 0, 0);
    if (!m_host) return;
    RelayConfig c = Path(lossPct);
    c.upstream = LossyRelay::Loopback(port);
    if (relay.Start(c) != 0) return;
    m_thread = std::thread([this] {
      while (!m_stop) {
        ENetEvent ev;
        if (enet_host_service(m_host, &ev, 1) <= 0) continue;
        if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
          if (m_arrivals)
            m_arrivals->OnMessage(reinterpret_cast<const char*>(ev.packet->data), ev.packet->dataLength);
          enet_packet_destroy(ev.packet);
        }
      }
    });
    m_ok = true;
  }
  ~EnetServer() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_host) enet_host_destroy(m_host);
    relay.Stop();
  }
  bool ok() const { return m_ok; }
  LossyRelay relay;

 private:
  Arrivals* m_arrivals;
  ENetHost* m_host = nullptr;
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
  bool m_ok = false;
};

// A client host connected through the relay; serviced on the caller's thread.
class EnetClient {
 public:
  explicit EnetClient(const LossyRelay& relay) {
    m_host = enet_host_create(nullptr, 1, 2, 0, 0);
    ENetAddress a = EnetLoopback(relay.Port());
    if (m_host) peer = enet_host_connect(m_host, &a, 2, 0);
  }
  ~EnetClient() {
    if (peer && connected) {
      enet_peer_disconnect_now(peer, 0);
      enet_host_flush(m_host);
    }
    if (m_host) enet_host_destroy(m_host);
  }
  // Services until connected or given up; false when it failed.
  bool WaitConnected(int ms) {
    const int64_t end = NowUs() + ms * 1000ll;
    while (NowUs() < end && peer) {
      ENetEvent ev;
      int n = enet_host_service(m_host, &ev, 1);
      if (n > 0 && ev.type == ENET_EVENT_TYPE_CONNECT) return connected = true;
      if (n > 0 && ev.type == ENET_EVENT_TYPE_DISCONNECT) return false;
    }
    return false;
  }
  void Service(int ms = 0) {
    ENetEvent ev;
    while (enet_host_service(m_host, &ev, ms) > 0) {
      if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
      ms = 0;
    }
  }
  // Commands queued or in flight (each a piece of up to one datagram).
  size_t Queued() const {
    return enet_list_size(&peer->outgoingCommands) + enet_list_size(&peer->sentReliableCommands);
  }
  void Send(const std::string& m, bool reliable, uint8_t channel) {
    ENetPacket* packet = enet_packet_create(m.data(), m.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    enet_peer_send(peer, channel, packet);
  }

  ENetPeer* peer = nullptr;
  bool connected = false;

 private:
  ENetHost* m_host = nullptr;
};

Result EnetStream(int lossPct, size_t count, size_t size, int64_t intervalUs) {
  Result r;
  Arrivals arrivals(count);
  EnetServer server(lossPct, &arrivals);
  if (!server.ok()) return r;
  EnetClient client(server.relay);
  if (!client.WaitConnected(10000)) return r;
  const double wire0 = WireBytes(server.relay);
  std::string body(size, 'b');
  const int64_t start = NowUs();
  const int64_t deadline = start + kRunLimitUs;
  size_t submitted = 0;
  for (uint32_t i = 0; i < count && NowUs() < deadline; ++i) {
    if (intervalUs) {
      int64_t due = start + static_cast<int64_t>(i) * intervalUs;
      while (NowUs() < due) client.Service(0);
    }
    // The same application window as the others, and no deeper queue inside the library.
    while ((submitted - arrivals.Bytes() >= kWindow || client.Queued() > kWindow / 1360) &&
           NowUs() < deadline) {
      client.Service(1);
    }
    if (NowUs() >= deadline) break;
    client.Send(Stamp(body, i), true, 0);
    client.Service(0);
    submitted += size;
  }
  while (arrivals.Count() < count && NowUs() < deadline) client.Service(1);
  int64_t last = 0;
  r.latencyMs = arrivals.Latencies(&last);
  r.delivered = arrivals.Count();
  r.sent = count;
  r.seconds = ((r.delivered == count ? last : NowUs()) - start) / 1e6;
  r.payloadBytes = static_cast<double>(arrivals.Bytes());
  r.wireBytes = WireBytes(server.relay) - wire0;
  r.resends = client.peer->packetsLost;
  return r;
}

Result EnetUnreliable(int lossPct, size_t count) {
  Result r;
  Arrivals arrivals(count);
  EnetServer server(lossPct, &arrivals);
  if (!server.ok()) return r;
  EnetClient client(server.relay);
  if (!client.WaitConnected(10000)) return r;
  const double wire0 = WireBytes(server.relay);
  std::string body(1200, 'c');
  const int64_t start = NowUs();
  for (uint32_t i = 0; i < count; ++i) {
    int64_t due = start + static_cast<int64_t>(i) * 20000;
    while (NowUs() < due) client.Service(1);
    client.Send(Stamp(body, i), false, 1);
    client.Service(0);
    ++r.sent;
  }
  for (int i = 0; i < 2000; ++i) client.Service(1);
  r.latencyMs = arrivals.Latencies();
  r.delivered = arrivals.Count();
  r.seconds = (NowUs() - start) / 1e6;
  r.payloadBytes = static_cast<double>(count * 1200);
  r.wireBytes = WireBytes(server.relay) - wire0;
  return r;
}

Result EnetConnect(int lossPct, size_t count) {
  Result r;
  EnetServer server(lossPct, nullptr);
  if (!server.ok()) return r;
  std::vector<double> times;
  for (size_t i = 0; i < count; ++i) {
    const int64_t t0 = NowUs();
    ++r.sent;
    EnetClient client(server.relay);
    if (client.WaitConnected(20000)) {
      times.push_back((NowUs() - t0) / 1000.0);
    } else {
      ++r.failures;
    }
  }
  r.delivered = times.size();
  r.latencyMs = times;
  r.seconds = Percentile(times, 0.5) / 1000.0;
  return r;
}

// ---------------------------------------------------------------------------------------------
// Benchmarks. Ours is measured once per scenario and reported beside each peer.
// ---------------------------------------------------------------------------------------------

std::map<std::string, Result>& Cache() {
  static std::map<std::string, Result> cache;
  return cache;
}

template <class F>
const Result& Once(const std::string& key, F f) {
  auto it = Cache().find(key);
  if (it == Cache().end()) it = Cache().emplace(key, f()).first;
  return it->second;
}

size_t BulkCount() {
  return kBulkBytes / kBulkMessage;
}
size_t PacedCount() {
  return static_cast<size_t>(6000 * Scale());
}
size_t ChannelCount() {
  return static_cast<size_t>(1500 * Scale());
}
size_t ConnectCount() {
  return static_cast<size_t>(200 * Scale());
}

void BM_BulkOurs(benchmark::State& state) {
  int loss = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Report(
        state,
        Once("bulk" + std::to_string(loss), [&] { return OursStream(loss, BulkCount(), kBulkMessage, 0); }),
        true);
  }
}
void BM_BulkVsSrt_Peer(benchmark::State& state) {
  for (auto _ : state)
    Report(state, SrtStream(static_cast<int>(state.range(0)), BulkCount(), kBulkMessage, 0), true);
}
void BM_BulkVsEnet_Peer(benchmark::State& state) {
  for (auto _ : state)
    Report(state, EnetStream(static_cast<int>(state.range(0)), BulkCount(), kBulkMessage, 0), true);
}

void BM_PacedOurs(benchmark::State& state) {
  int loss = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Report(state,
           Once("paced" + std::to_string(loss), [&] { return OursStream(loss, PacedCount(), 1024, 10000); }),
           true);
  }
}
void BM_PacedVsSrt_Peer(benchmark::State& state) {
  for (auto _ : state)
    Report(state, SrtStream(static_cast<int>(state.range(0)), PacedCount(), 1024, 10000), true);
}
void BM_PacedVsEnet_Peer(benchmark::State& state) {
  for (auto _ : state)
    Report(state, EnetStream(static_cast<int>(state.range(0)), PacedCount(), 1024, 10000), true);
}

void BM_ChannelOurs(benchmark::State& state) {
  int loss = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Report(state, Once("channel" + std::to_string(loss), [&] { return OursChannel(loss, ChannelCount()); }),
           false);
  }
}
void BM_ChannelVsSrt_Peer(benchmark::State& state) {
  for (auto _ : state) Report(state, SrtLive(static_cast<int>(state.range(0)), ChannelCount()), false);
}
void BM_ChannelVsEnet_Peer(benchmark::State& state) {
  for (auto _ : state) Report(state, EnetUnreliable(static_cast<int>(state.range(0)), ChannelCount()), false);
}

void BM_ConnectOurs(benchmark::State& state) {
  int loss = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Report(state,
           Once("connect" + std::to_string(loss), [&] { return OursConnect(loss, ConnectCount(), false); }),
           false);
  }
}
void BM_ConnectVsSrt_Peer(benchmark::State& state) {
  for (auto _ : state) Report(state, SrtConnect(static_cast<int>(state.range(0)), ConnectCount()), false);
}
void BM_ConnectVsEnet_Peer(benchmark::State& state) {
  for (auto _ : state) Report(state, EnetConnect(static_cast<int>(state.range(0)), ConnectCount()), false);
}
// Ours against a server that sends at once: what a lost connect response does to the handshake.
void BM_ConnectGreetingServer_Ours(benchmark::State& state) {
  for (auto _ : state)
    Report(state, OursConnect(static_cast<int>(state.range(0)), ConnectCount(), true), false);
}

#define RUDP_SCENARIO(fn) \
  BENCHMARK(fn)->Arg(0)->Arg(2)->Arg(10)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond)
// Ours runs under both pairings so that the ratios print against SRT and ENet.
#define RUDP_OURS(fn, name) RUDP_SCENARIO(fn)->Name(#name)

RUDP_OURS(BM_BulkOurs, BM_BulkVsSrt_Ours);
RUDP_SCENARIO(BM_BulkVsSrt_Peer);
RUDP_OURS(BM_BulkOurs, BM_BulkVsEnet_Ours);
RUDP_SCENARIO(BM_BulkVsEnet_Peer);
RUDP_OURS(BM_PacedOurs, BM_PacedVsSrt_Ours);
RUDP_SCENARIO(BM_PacedVsSrt_Peer);
RUDP_OURS(BM_PacedOurs, BM_PacedVsEnet_Ours);
RUDP_SCENARIO(BM_PacedVsEnet_Peer);
RUDP_OURS(BM_ChannelOurs, BM_ChannelVsSrt_Ours);
RUDP_SCENARIO(BM_ChannelVsSrt_Peer);
RUDP_OURS(BM_ChannelOurs, BM_ChannelVsEnet_Ours);
RUDP_SCENARIO(BM_ChannelVsEnet_Peer);
RUDP_OURS(BM_ConnectOurs, BM_ConnectVsSrt_Ours);
RUDP_SCENARIO(BM_ConnectVsSrt_Peer);
RUDP_OURS(BM_ConnectOurs, BM_ConnectVsEnet_Ours);
RUDP_SCENARIO(BM_ConnectVsEnet_Peer);
RUDP_SCENARIO(BM_ConnectGreetingServer_Ours);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  SrtCleanup();
  return 0;
}
