// LossyRelay: a UDP relay on loopback that stands in for a lossy network path (netem is not
// available here). Clients send to the relay's port; every client address gets a flow of its
// own with its own socket towards the upstream server, so the server sees one peer per client.
// Each datagram, per direction, may be dropped, delayed by a base delay with uniform jitter,
// held back further (reordering) or sent twice, all decided by one seeded generator so that a
// run can be repeated. The relay stops by itself after its run-time bound.
//
// Threads: Start and Stop from one controlling thread; the relay runs on a thread of its own.
// Stats, Captured and SetFilter may be called from any thread. The filter and the tap run on
// the relay's thread.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace corvane_test {

// Deterministic generator (splitmix64), the same sequence on every platform for one seed.
class RelayRandom {
 public:
  explicit RelayRandom(uint64_t seed) : m_state(seed) {}
  uint64_t Next();
  // Uniform in [0, 1).
  double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
  bool Chance(double p) { return p > 0 && Uniform() < p; }

 private:
  uint64_t m_state;
};

struct LinkImpairment {
  double drop = 0;           // probability a datagram is lost
  double duplicate = 0;      // probability it is sent a second time (the copy is impaired again)
  double reorder = 0;        // probability it is held back by reorder_extra_ms more
  int delay_ms = 0;          // one-way delay
  int jitter_ms = 0;         // uniform in [-jitter, +jitter], never below 0 in total
  int reorder_extra_ms = 0;  // extra hold for a reordered datagram (delay_ms + 10 when 0)
  bool keep_order = false;   // jitter as on a FIFO path: no datagram overtakes the one before it
};

struct RelayConfig {
  sockaddr_in upstream{};    // the server; must be a loopback address
  uint16_t listen_port = 0;  // 0: any free port on 127.0.0.1
  uint64_t seed = 1;
  LinkImpairment to_server;   // client -> server
  LinkImpairment to_client;   // server -> client
  int max_run_ms = 120000;    // the relay ends by itself after this long
  size_t max_queued = 65536;  // datagrams in flight beyond this are dropped (counted as overflow)
  bool capture = false;       // keep every datagram the relay received (for wire checks)
};

enum class RelayDirection { kToServer = 0, kToClient = 1 };

struct RelayDirectionStats {
  uint64_t received = 0;  // datagrams the relay read
  uint64_t bytes_received = 0;
  uint64_t dropped = 0;  // lost by the drop probability or the filter
  uint64_t duplicated = 0;
  uint64_t reordered = 0;
  uint64_t overflow = 0;
  uint64_t forwarded = 0;  // datagrams sent on, copies included
  uint64_t bytes_forwarded = 0;
};

struct RelayStats {
  RelayDirectionStats dir[2];
  uint64_t flows = 0;
  const RelayDirectionStats& ToServer() const { return dir[0]; }
  const RelayDirectionStats& ToClient() const { return dir[1]; }
};

struct CapturedDatagram {
  RelayDirection direction;
  uint64_t flow;  // 0 for the first client address, 1 for the next, ...
  int64_t at_us;  // arrival at the relay, steady clock, since Start
  std::vector<uint8_t> bytes;
};

class LossyRelay {
 public:
  // Answers true to drop a datagram on purpose (before the random impairments apply).
  using Filter = std::function<bool(RelayDirection, uint64_t flow, const uint8_t* data, size_t len)>;

  LossyRelay();
  ~LossyRelay();
  LossyRelay(const LossyRelay&) = delete;
  LossyRelay& operator=(const LossyRelay&) = delete;

  // Binds 127.0.0.1 and starts the relay thread. 0, or an errno value (EINVAL for an upstream
  // that is not on loopback, EALREADY when running).
  int Start(const RelayConfig& config);
  // Ends the relay thread (datagrams still held are not sent); harmless when stopped.
  void Stop();
  bool Running() const { return m_running.load(); }

  uint16_t Port() const { return m_port; }
  sockaddr_in Address() const;
  RelayStats Stats() const;
  std::vector<CapturedDatagram> Captured() const;
  void SetFilter(Filter filter);

  static sockaddr_in Loopback(uint16_t port);
  static bool IsLoopback(const sockaddr_in& address);

 private:
  struct Flow;
  struct Pending;

  void Run();
  void OnDatagram(RelayDirection dir, Flow& flow, const uint8_t* data, size_t len, int64_t now_us);
  void Schedule(RelayDirection dir, Flow& flow, const uint8_t* data, size_t len, int64_t now_us, bool copy);
  Flow* FlowFor(const sockaddr_in& client);
  int64_t NowUs() const;

  RelayConfig m_config;
  int m_listenFd = -1;
  int m_wakeFd[2] = {-1, -1};
  uint16_t m_port = 0;
  std::thread m_thread;
  std::atomic<bool> m_running{false};
  std::atomic<bool> m_stop{false};
  int64_t m_startUs = 0;

  // Relay thread only.
  std::map<uint64_t, std::unique_ptr<Flow>> m_flows;  // by client address and port
  std::vector<std::unique_ptr<Pending>> m_heap;       // min-heap by due time, then order
  uint64_t m_order = 0;

  mutable std::mutex m_mutex;  // guards what other threads read
  RelayStats m_stats;
  std::vector<CapturedDatagram> m_captured;
  Filter m_filter;
};

}  // namespace corvane_test
