#include "tools/lossy_relay/lossy_relay.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace corvane_test {

namespace {

constexpr size_t kMaxDatagram = 65536;
constexpr size_t kMaxFlows = 1024;

int OpenLoopbackSocket(uint16_t port, uint16_t* bound) {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int size = 4 << 20;  // bursts of a bulk transfer must not overflow the socket
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
  setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof(size));
  sockaddr_in addr = LossyRelay::Loopback(port);
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
    close(fd);
    return -1;
  }
  socklen_t len = sizeof(addr);
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  if (bound) *bound = ntohs(addr.sin_port);
  return fd;
}

uint64_t Key(const sockaddr_in& a) {
  return (static_cast<uint64_t>(ntohl(a.sin_addr.s_addr)) << 16) | ntohs(a.sin_port);
}

}  // namespace

uint64_t RelayRandom::Next() {
  uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

struct LossyRelay::Flow {
  uint64_t id = 0;
  sockaddr_in client{};
  int fd = -1;  // connected to the upstream
  int64_t last_us = 0;
  // One generator per flow and direction: a run repeats for its seed however the datagrams of
  // different flows and directions interleave.
  RelayRandom random[2]{RelayRandom(0), RelayRandom(0)};
  int64_t last_due_us[2] = {0, 0};  // for keep_order
};

struct LossyRelay::Pending {
  int64_t due_us;
  uint64_t order;
  RelayDirection dir;
  uint64_t flow_key;
  std::vector<uint8_t> bytes;
};

namespace {
struct Later {
  template <class P>
  bool operator()(const P& a, const P& b) const {
    return a->due_us != b->due_us ? a->due_us > b->due_us : a->order > b->order;
  }
};
}  // namespace

LossyRelay::LossyRelay() = default;
LossyRelay::~LossyRelay() {
  Stop();
}

sockaddr_in LossyRelay::Loopback(uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

bool LossyRelay::IsLoopback(const sockaddr_in& address) {
  return address.sin_family == AF_INET && (ntohl(address.sin_addr.s_addr) >> 24) == 127;
}

sockaddr_in LossyRelay::Address() const {
  return Loopback(m_port);
}

int64_t LossyRelay::NowUs() const {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count() - m_startUs;
}

int LossyRelay::Start(const RelayConfig& config) {
  if (m_running.load() || m_thread.joinable()) return EALREADY;
  if (!IsLoopback(config.upstream) || config.upstream.sin_port == 0) return EINVAL;
  m_config = config;
  m_listenFd = OpenLoopbackSocket(config.listen_port, &m_port);
  if (m_listenFd < 0) return errno ? errno : EIO;
  if (pipe2(m_wakeFd, O_NONBLOCK | O_CLOEXEC) != 0) {
    int e = errno;
    close(m_listenFd);
    m_listenFd = -1;
    return e;
  }
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stats = RelayStats();
    m_captured.clear();
  }
  m_startUs = 0;
  m_startUs = NowUs();
  m_stop = false;
  m_running = true;
  m_thread = std::thread([this] { Run(); });
  return 0;
}

void LossyRelay::Stop() {
  if (m_thread.joinable()) {
    m_stop = true;
    char c = 1;
    [[maybe_unused]] ssize_t n = write(m_wakeFd[1], &c, 1);
    m_thread.join();
  }
  for (auto& [key, flow] : m_flows) close(flow->fd);
  m_flows.clear();
  m_heap.clear();
  for (int& fd : m_wakeFd) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  if (m_listenFd >= 0) close(m_listenFd);
  m_listenFd = -1;
  m_running = false;
}

RelayStats LossyRelay::Stats() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_stats;
}

std::vector<CapturedDatagram> LossyRelay::Captured() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_captured;
}

void LossyRelay::SetFilter(Filter filter) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_filter = std::move(filter);
}

LossyRelay::Flow* LossyRelay::FlowFor(const sockaddr_in& client) {
  uint64_t key = Key(client);
  auto it = m_flows.find(key);
  if (it != m_flows.end()) return it->second.get();
  if (m_flows.size() >= kMaxFlows) {
    // The flow quiet for longest makes room; its datagrams still held are dropped when due.
    auto oldest = std::min_element(m_flows.begin(), m_flows.end(),
                                   [](auto& a, auto& b) { return a.second->last_us < b.second->last_us; });
    close(oldest->second->fd);
    m_flows.erase(oldest);
  }
  int fd = OpenLoopbackSocket(0, nullptr);
  if (fd < 0) return nullptr;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&m_config.upstream), sizeof(m_config.upstream)) != 0) {
    close(fd);
    return nullptr;
  }
  auto flow = std::make_unique<Flow>();
  flow->client = client;
  flow->fd = fd;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    flow->id = m_stats.flows++;
  }
  for (int d = 0; d < 2; ++d) {
    RelayRandom mix(m_config.seed ^ (flow->id * 0x100000001B3ull + static_cast<uint64_t>(d) + 1));
    flow->random[d] = RelayRandom(mix.Next());
  }
  Flow* raw = flow.get();
  m_flows[key] = std::move(flow);
  return raw;
}

void LossyRelay::Schedule(RelayDirection dir, Flow& flow, const uint8_t* data, size_t len, int64_t now_us,
                          bool copy) {
  const LinkImpairment& imp = dir == RelayDirection::kToServer ? m_config.to_server : m_config.to_client;
  RelayDirectionStats& st = m_stats.dir[static_cast<int>(dir)];
  // Every decision draws the same numbers whatever the outcome, so one seed gives one run.
  RelayRandom& random = flow.random[static_cast<int>(dir)];
  bool drop = random.Chance(imp.drop);
  bool dup = random.Chance(imp.duplicate);
  bool reorder = random.Chance(imp.reorder);
  double jitter = (random.Uniform() * 2 - 1) * imp.jitter_ms;
  if (drop) {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++st.dropped;
    return;
  }
  int64_t delay_us = static_cast<int64_t>((imp.delay_ms + jitter) * 1000);
  if (delay_us < 0) delay_us = 0;
  int64_t due_us = now_us + delay_us;
  int64_t& last_due = flow.last_due_us[static_cast<int>(dir)];
  if (imp.keep_order) due_us = std::max(due_us, last_due);
  if (reorder) {
    due_us += (imp.reorder_extra_ms > 0 ? imp.reorder_extra_ms : imp.delay_ms + 10) * 1000ll;
  } else {
    last_due = due_us;
  }
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (reorder) ++st.reordered;
    if (m_heap.size() >= m_config.max_queued) {
      ++st.overflow;
      return;
    }
  }
  auto p = std::make_unique<Pending>();
  p->due_us = due_us;
  p->order = m_order++;
  p->dir = dir;
  p->flow_key = Key(flow.client);
  p->bytes.assign(data, data + len);
  m_heap.push_back(std::move(p));
  std::push_heap(m_heap.begin(), m_heap.end(), Later());
  if (dup && !copy) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      ++st.duplicated;
    }
    Schedule(dir, flow, data, len, now_us, true);
  }
}

void LossyRelay::OnDatagram(RelayDirection dir, Flow& flow, const uint8_t* data, size_t len, int64_t now_us) {
  flow.last_us = now_us;
  Filter filter;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    RelayDirectionStats& st = m_stats.dir[static_cast<int>(dir)];
    ++st.received;
    st.bytes_received += len;
    if (m_config.capture)
      m_captured.push_back({dir, flow.id, now_us, std::vector<uint8_t>(data, data + len)});
    filter = m_filter;
  }
  if (filter && filter(dir, flow.id, data, len)) {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_stats.dir[static_cast<int>(dir)].dropped;
    return;
  }
  Schedule(dir, flow, data, len, now_us, false);
}

void LossyRelay::Run() {
  std::vector<uint8_t> buf(kMaxDatagram);
  std::vector<pollfd> fds;
  std::vector<uint64_t> fdFlows;  // keys: a flow may go while its datagrams are read
  while (!m_stop.load()) {
    int64_t now = NowUs();
    if (now >= static_cast<int64_t>(m_config.max_run_ms) * 1000) break;

    // Send what is due.
    while (!m_heap.empty() && m_heap.front()->due_us <= now) {
      std::pop_heap(m_heap.begin(), m_heap.end(), Later());
      std::unique_ptr<Pending> p = std::move(m_heap.back());
      m_heap.pop_back();
      auto it = m_flows.find(p->flow_key);
      if (it == m_flows.end()) continue;
      Flow& flow = *it->second;
      ssize_t n;
      if (p->dir == RelayDirection::kToServer) {
        n = send(flow.fd, p->bytes.data(), p->bytes.size(), 0);
      } else {
        n = sendto(m_listenFd, p->bytes.data(), p->bytes.size(), 0,
                   reinterpret_cast<const sockaddr*>(&flow.client), sizeof(flow.client));
      }
      std::lock_guard<std::mutex> lock(m_mutex);
      RelayDirectionStats& st = m_stats.dir[static_cast<int>(p->dir)];
      if (n >= 0) {
        ++st.forwarded;
        st.bytes_forwarded += p->bytes.size();
      } else {
        ++st.overflow;  // the socket refused it, as a full queue would
      }
    }

    fds.clear();
    fdFlows.clear();
    fds.push_back({m_wakeFd[0], POLLIN, 0});
    fds.push_back({m_listenFd, POLLIN, 0});
    for (auto& [key, flow] : m_flows) {
      fds.push_back({flow->fd, POLLIN, 0});
      fdFlows.push_back(key);
    }
    int64_t limit_us = static_cast<int64_t>(m_config.max_run_ms) * 1000 - now;
    if (!m_heap.empty()) limit_us = std::min(limit_us, m_heap.front()->due_us - now);
    int timeout_ms = static_cast<int>(std::clamp<int64_t>((limit_us + 999) / 1000, 0, 100));
    if (poll(fds.data(), fds.size(), timeout_ms) < 0 && errno != EINTR) break;
    now = NowUs();

    if (fds[1].revents & POLLIN) {
      for (int i = 0; i < 256; ++i) {  // bounded so the timers keep their turn
        sockaddr_in from{};
        socklen_t fromLen = sizeof(from);
        ssize_t n =
            recvfrom(m_listenFd, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
        if (n < 0) break;
        if (!IsLoopback(from)) continue;
        Flow* flow = FlowFor(from);
        if (flow) OnDatagram(RelayDirection::kToServer, *flow, buf.data(), static_cast<size_t>(n), now);
      }
    }
    for (size_t i = 2; i < fds.size(); ++i) {
      if (!(fds[i].revents & POLLIN)) continue;
      auto it = m_flows.find(fdFlows[i - 2]);
      if (it == m_flows.end()) continue;
      Flow* flow = it->second.get();
      for (int k = 0; k < 256; ++k) {
        ssize_t n = recv(flow->fd, buf.data(), buf.size(), 0);
        if (n < 0) break;
        OnDatagram(RelayDirection::kToClient, *flow, buf.data(), static_cast<size_t>(n), now);
      }
    }
  }
  m_running = false;
}

}  // namespace corvane_test
