#include "tools/lossy_relay/lossy_relay.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <functional>
#include <thread>
#include <vector>

#include "tests/support/spin_until.h"

using corvane_test::LossyRelay;
using corvane_test::RelayConfig;
using corvane_test::RelayDirection;
using corvane_test::RelayStats;

namespace {

int LoopbackSocket(uint16_t* port = nullptr) {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  int size = 4 << 20;
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
  sockaddr_in a = LossyRelay::Loopback(0);
  EXPECT_EQ(0, bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)));
  socklen_t len = sizeof(a);
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  if (port) *port = ntohs(a.sin_port);
  return fd;
}

// Answers every datagram with the same bytes, and remembers the peers it saw.
class EchoServer {
 public:
  EchoServer() : m_fd(LoopbackSocket(&m_port)) {
    m_thread = std::thread([this] {
      char buf[2048];
      while (!m_stop) {
        pollfd p{m_fd, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        sockaddr_in from{};
        socklen_t len = sizeof(from);
        ssize_t n = recvfrom(m_fd, buf, sizeof(buf), 0, reinterpret_cast<sockaddr*>(&from), &len);
        if (n < 0) continue;
        m_peers.insert(ntohs(from.sin_port));
        sendto(m_fd, buf, n, 0, reinterpret_cast<sockaddr*>(&from), len);
      }
    });
  }
  ~EchoServer() {
    m_stop = true;
    m_thread.join();
    close(m_fd);
  }
  uint16_t Port() const { return m_port; }
  size_t Peers() const { return m_peers.size(); }  // read after the traffic is over

 private:
  uint16_t m_port = 0;
  int m_fd;
  std::atomic<bool> m_stop{false};
  std::set<uint16_t> m_peers;
  std::thread m_thread;
};

// Sends numbered datagrams to the relay, one every gap, and collects the echoes in arrival
// order until as many came as `expected` answers (it may read the relay's figures, which settle
// once the relay has read every datagram): a loaded machine only makes them come later.
std::vector<uint32_t> Exchange(int fd, const sockaddr_in& to, uint32_t count, const std::function<size_t()>& expected,
                               std::chrono::microseconds gap = std::chrono::microseconds(200)) {
  std::vector<uint32_t> got;
  auto collect = [&](int wait_ms) {
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, wait_ms) > 0) {
      char buf[64];
      if (recv(fd, buf, sizeof(buf), 0) == sizeof(buf)) {
        uint32_t n;
        memcpy(&n, buf, sizeof(n));
        got.push_back(n);
      }
      wait_ms = 0;
    }
  };
  for (uint32_t i = 0; i < count; ++i) {
    char buf[64] = {};
    memcpy(buf, &i, sizeof(i));
    sendto(fd, buf, sizeof(buf), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    std::this_thread::sleep_for(gap);  // the pace of the traffic, not a wait for anything
    collect(0);
  }
  EXPECT_TRUE(corvane_test::spinUntil(
      corvane_test::kSpinDeadline, [&] { return got.size() >= expected(); }, [&] { collect(5); }))
      << got.size() << " of " << expected();
  return got;
}

std::function<size_t()> All(uint32_t count) {
  return [count] { return count; };
}

// One way of the relay is settled once it read `in` datagrams and sent on or lost every one
// of them and of its copies.
bool Settled(const corvane_test::RelayDirectionStats& d, uint64_t in) {
  return d.received == in && d.forwarded + d.overflow == d.received - d.dropped + d.duplicated;
}

// What comes back once both ways have settled: the echoes the relay sent on, copies included.
std::function<size_t()> Kept(const LossyRelay& relay, uint32_t count) {
  return [&relay, count]() -> size_t {
    const RelayStats stats = relay.Stats();
    if (!Settled(stats.ToServer(), count) || !Settled(stats.ToClient(), stats.ToServer().forwarded)) return SIZE_MAX;
    return stats.ToClient().forwarded;
  };
}

RelayConfig ConfigFor(const EchoServer& server, uint64_t seed = 7) {
  RelayConfig c;
  c.upstream = LossyRelay::Loopback(server.Port());
  c.seed = seed;
  c.max_run_ms = 60000;
  return c;
}

TEST(LossyRelay, CleanLinkKeepsEveryDatagramInOrderAndGivesEachClientItsOwnFlow) {
  EchoServer server;
  LossyRelay relay;
  ASSERT_EQ(0, relay.Start(ConfigFor(server)));
  int a = LoopbackSocket(), b = LoopbackSocket();
  std::vector<uint32_t> gotA = Exchange(a, relay.Address(), 200, All(200));
  std::vector<uint32_t> gotB = Exchange(b, relay.Address(), 50, All(50));
  std::vector<uint32_t> want(200);
  for (uint32_t i = 0; i < 200; ++i) want[i] = i;
  EXPECT_EQ(want, gotA);
  EXPECT_EQ(50u, gotB.size());
  relay.Stop();
  EXPECT_EQ(2u, relay.Stats().flows);
  EXPECT_EQ(2u, server.Peers());
  EXPECT_EQ(250u, relay.Stats().ToServer().forwarded);
  EXPECT_EQ(250u, relay.Stats().ToClient().forwarded);
  close(a);
  close(b);
}

TEST(LossyRelay, LossIsNearItsProbabilityAndRepeatsForTheSameSeed) {
  EchoServer server;
  std::vector<uint32_t> runs[2];
  for (auto& got : runs) {
    RelayConfig c = ConfigFor(server, 42);
    c.to_server.drop = 0.10;  // only one way, so the echo shows exactly what was lost
    LossyRelay relay;
    ASSERT_EQ(0, relay.Start(c));
    int fd = LoopbackSocket();
    got = Exchange(fd, relay.Address(), 2000, Kept(relay, 2000));
    relay.Stop();
    EXPECT_EQ(2000u - got.size(), relay.Stats().ToServer().dropped);
    close(fd);
  }
  EXPECT_EQ(runs[0], runs[1]);
  // 10 % of 2000 is 200, with a standard deviation of about 13.
  EXPECT_GT(runs[0].size(), 1730u);
  EXPECT_LT(runs[0].size(), 1870u);
}

TEST(LossyRelay, DelayHoldsEveryDatagramAtLeastItsShortestDelay) {
  EchoServer server;
  RelayConfig c = ConfigFor(server);
  c.to_server.delay_ms = 60;
  c.to_server.jitter_ms = 20;
  LossyRelay relay;
  ASSERT_EQ(0, relay.Start(c));
  int fd = LoopbackSocket();
  for (int i = 0; i < 5; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    std::vector<uint32_t> got = Exchange(fd, relay.Address(), 1, All(1));
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
    ASSERT_EQ(1u, got.size());
    EXPECT_GE(ms.count(), 40);  // never earlier than delay - jitter
  }
  close(fd);
}

TEST(LossyRelay, ReorderingAndDuplicationShowInTheArrivals) {
  EchoServer server;
  RelayConfig c = ConfigFor(server, 3);
  c.to_server.reorder = 0.2;
  c.to_server.reorder_extra_ms = 20;
  c.to_server.duplicate = 0.1;
  LossyRelay relay;
  ASSERT_EQ(0, relay.Start(c));
  int fd = LoopbackSocket();
  std::vector<uint32_t> got = Exchange(fd, relay.Address(), 1000, Kept(relay, 1000), std::chrono::microseconds(500));
  relay.Stop();
  size_t inversions = 0;
  for (size_t i = 1; i < got.size(); ++i) inversions += got[i] < got[i - 1];
  std::set<uint32_t> distinct(got.begin(), got.end());
  EXPECT_EQ(1000u, distinct.size());
  EXPECT_EQ(1000u + relay.Stats().ToServer().duplicated, got.size());
  EXPECT_GT(relay.Stats().ToServer().duplicated, 50u);
  EXPECT_GT(relay.Stats().ToServer().reordered, 120u);
  EXPECT_GT(inversions, 50u);
  close(fd);
}

TEST(LossyRelay, JitterWithKeptOrderDelaysWithoutReordering) {
  EchoServer server;
  RelayConfig c = ConfigFor(server, 9);
  c.to_server.delay_ms = 20;
  c.to_server.jitter_ms = 10;
  c.to_server.keep_order = true;
  LossyRelay relay;
  ASSERT_EQ(0, relay.Start(c));
  int fd = LoopbackSocket();
  std::vector<uint32_t> got = Exchange(fd, relay.Address(), 500, All(500), std::chrono::microseconds(300));
  std::vector<uint32_t> want(500);
  for (uint32_t i = 0; i < 500; ++i) want[i] = i;
  EXPECT_EQ(want, got);
  close(fd);
}

TEST(LossyRelay, FilterDropsChosenDatagramsAndCaptureRecordsWhatArrived) {
  EchoServer server;
  RelayConfig c = ConfigFor(server);
  c.capture = true;
  LossyRelay relay;
  ASSERT_EQ(0, relay.Start(c));
  relay.SetFilter([](RelayDirection dir, uint64_t, const uint8_t* data, size_t) {
    return dir == RelayDirection::kToClient && data[0] % 2 == 1;  // odd echoes are lost
  });
  int fd = LoopbackSocket();
  std::vector<uint32_t> got = Exchange(fd, relay.Address(), 10, Kept(relay, 10));
  relay.Stop();
  EXPECT_EQ((std::vector<uint32_t>{0, 2, 4, 6, 8}), got);
  auto captured = relay.Captured();
  ASSERT_EQ(20u, captured.size());
  size_t toServer = 0;
  for (auto& d : captured) {
    toServer += d.direction == RelayDirection::kToServer;
    EXPECT_EQ(64u, d.bytes.size());
    EXPECT_EQ(0u, d.flow);
  }
  EXPECT_EQ(10u, toServer);
  close(fd);
}

TEST(LossyRelay, RefusesUpstreamsOffLoopbackAndEndsAfterItsRunTime) {
  LossyRelay relay;
  RelayConfig c;
  c.upstream.sin_family = AF_INET;
  c.upstream.sin_port = htons(9);
  inet_pton(AF_INET, "10.0.0.1", &c.upstream.sin_addr);
  EXPECT_EQ(EINVAL, relay.Start(c));
  c.upstream = LossyRelay::Loopback(0);
  EXPECT_EQ(EINVAL, relay.Start(c));

  c.upstream = LossyRelay::Loopback(9);
  c.max_run_ms = 150;
  ASSERT_EQ(0, relay.Start(c));
  EXPECT_EQ(EALREADY, relay.Start(c));
  EXPECT_TRUE(corvane_test::spinUntil([&] { return !relay.Running(); }));
}

TEST(LossyRelay, ProgramRelaysAndReportsItsCounters) {
  EchoServer server;
  std::string cmd = std::string(LOSSY_RELAY_BIN) + " --upstream " + std::to_string(server.Port()) +
                    " --max-run-s 1.5 --seed 5 --drop 0";
  FILE* out = popen(cmd.c_str(), "r");
  ASSERT_NE(nullptr, out);
  unsigned port = 0;
  char first[64] = {};
  ASSERT_NE(nullptr, fgets(first, sizeof(first), out));
  ASSERT_EQ(1, sscanf(first, "port=%u", &port));
  int fd = LoopbackSocket();
  EXPECT_EQ(20u, Exchange(fd, LossyRelay::Loopback(static_cast<uint16_t>(port)), 20, All(20)).size());
  std::string rest;
  char line[512];
  while (fgets(line, sizeof(line), out)) rest += line;
  EXPECT_EQ(0, WEXITSTATUS(pclose(out)));
  EXPECT_NE(std::string::npos, rest.find("to_server received=20 dropped=0")) << rest;
  EXPECT_NE(std::string::npos, rest.find("flows=1")) << rest;
  close(fd);
}

}  // namespace
