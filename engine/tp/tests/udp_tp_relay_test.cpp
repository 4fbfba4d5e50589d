// TP over reliable UDP end to end: real UDP transports on loopback, the connection factory and
// thread proxies, and the lossy relay between client and server. Long timers run on the fake
// clock; the data tests run in real time, bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/thread/tests/thread_test_util.h"
#include "engine/tp/tests/tp_test_thread.h"
#include "tests/support/fake_clock.h"
#include "tools/tp_harness/udp_link_harness.h"

namespace corvane_test {
namespace {

RelayConfig LossyPath(double loss, uint64_t seed) {
  RelayConfig c;
  c.seed = seed;
  for (LinkImpairment* d : {&c.to_server, &c.to_client}) {
    d->drop = loss;
    d->delay_ms = 10;
    d->jitter_ms = 5;
    d->reorder = 0.02;
    d->reorder_extra_ms = 15;
    d->duplicate = 0.01;
  }
  return c;
}

// Message i: its number and length, then bytes that depend on both.
std::string Message(uint32_t i, size_t length) {
  std::string m(length, '\0');
  for (size_t k = 0; k < length; ++k) m[k] = static_cast<char>(i * 31 + k * 7);
  if (length >= 8) {
    memcpy(&m[0], &i, 4);
    uint32_t n = static_cast<uint32_t>(length);
    memcpy(&m[4], &n, 4);
  }
  return m;
}

// Sends every message on the stream, waiting for OnSend whenever the link pushes back.
bool SendAll(UdpLinkHarness& h, LinkEnd& from, const std::vector<std::string>& messages) {
  for (const std::string& m : messages) {
    if (!h.SendStream(from, m, 30000)) return false;
    HeartBeat();
  }
  return true;
}

TEST(UdpTPOverRelay, StreamArrivesWholeInOrderAtEveryLoss) {
  const size_t sizes[] = {1, 7, 255, 1359, 1360, 1361, 2720, 2721, 5000, 17000, 65536, 100000};
  std::vector<std::string> up, down;
  for (uint32_t i = 0; i < 36; ++i) up.push_back(Message(i, sizes[i % 12]));
  for (uint32_t i = 0; i < 40; ++i) down.push_back(Message(1000 + i, 100 + 50 * i));
  for (double loss : {0.0, 0.02, 0.10}) {
    SCOPED_TRACE(loss);
    UdpLinkHarness h;
    ASSERT_EQ(0, h.Start(LossyPath(loss, 11)));
    ASSERT_TRUE(h.Open());
    ASSERT_TRUE(SendAll(h, h.client, up));
    ASSERT_TRUE(SendAll(h, h.server, down));
    // A channel message too long for a datagram is refused without blocking the stream.
    h.client.Send(std::string(1400, 'x'), 2, 750, 1);
    ASSERT_TRUE(SendAll(h, h.client, {"after"}));
    ASSERT_TRUE(h.PumpUntil(
        [&] { return h.server.messages.size() == up.size() + 1 && h.client.messages.size() == down.size(); },
        90000))
        << h.server.messages.size() << " of " << up.size() + 1 << " up, " << h.client.messages.size()
        << " of " << down.size() << " down";
    EXPECT_TRUE(std::equal(up.begin(), up.end(), h.server.messages.begin()));
    EXPECT_EQ("after", h.server.messages.back());
    EXPECT_EQ(down, h.client.messages);
    EXPECT_TRUE(h.client.disconnects.empty());
    EXPECT_TRUE(h.server.disconnects.empty());
    if (loss > 0) {
      EXPECT_GT(h.relay.Stats().ToServer().dropped, 0u);
    }
    // Nothing arrives twice afterwards either.
    h.PumpUntil([] { return false; }, 300);
    EXPECT_EQ(up.size() + 1, h.server.messages.size());
  }
}

TEST(UdpTPOverRelay, OrderedChannelDataKeepsItsHoldLimit) {
  UdpLinkHarness h;
  using Clock = std::chrono::steady_clock;
  const auto t0 = Clock::now();
  std::vector<uint32_t> order;
  std::vector<int64_t> latencyMs;
  h.onOpen = [&](bool fromAcceptor, LinkEnd& end) {
    if (!fromAcceptor) return;
    uint16_t hold = 750;
    uint8_t ordered = 1;
    end.link->SetOption(TP_OPT_UDP_MAX_DELAY, &hold);
    end.link->SetOption(TP_OPT_UDP_ORDERED, &ordered);
    end.keep = false;
    end.onMessage = [&](const std::string& m) {
      uint32_t i;
      int64_t sentUs;
      memcpy(&i, m.data(), 4);
      memcpy(&sentUs, m.data() + 4, 8);
      order.push_back(i);
      int64_t nowUs = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0).count();
      latencyMs.push_back((nowUs - sentUs) / 1000);
    };
  };
  ASSERT_EQ(0, h.Start(LossyPath(0.10, 5)));
  ASSERT_TRUE(h.Open());
  const uint32_t count = 200;
  for (uint32_t i = 0; i < count; ++i) {
    std::string m(1200, 'c');
    int64_t nowUs = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0).count();
    memcpy(&m[0], &i, 4);
    memcpy(&m[4], &nowUs, 8);
    EXPECT_EQ(0, h.client.Send(m, 2, 750, 1));
    h.PumpUntil([] { return false; }, 20);
  }
  h.PumpUntil([] { return false; }, 2000);
  ASSERT_FALSE(order.empty());
  for (size_t k = 1; k < order.size(); ++k) EXPECT_LT(order[k - 1], order[k]);
  EXPECT_GE(order.size(), count * 85 / 100);  // most gaps are filled within the hold
  int64_t longest = *std::max_element(latencyMs.begin(), latencyMs.end());
  // Hold, one timer period, the path's delay and what a loaded test machine adds.
  EXPECT_LE(longest, 750 + 300 + 30 + 600);
  RecordProperty("delivered", static_cast<int>(order.size()));
  RecordProperty("longest_ms", static_cast<int>(longest));
}

// The time seam: the engine's clock stands still unless the test moves it, while the datagrams
// still cross real sockets.
class FakeTimeRelayTest : public ::testing::Test {
 protected:
  void Step(int64_t ms) {
    clock.AdvanceMs(ms);
    RunOn(NetworkThread(), [] {});
    RunOn(NetworkThread(), [] {});
    h.PumpUntil([] { return false; }, 2);
    RunOn(NetworkThread(), [] {});
    HeartBeat();
  }
  bool StepUntil(const std::function<bool()>& pred, int64_t ms, int steps) {
    for (int i = 0; i < steps && !pred(); ++i) Step(ms);
    return pred();
  }
  void OpenOnFakeTime(RelayConfig config) {
    ASSERT_EQ(0, h.Start(config));
    ASSERT_EQ(0, h.Connect());
    ASSERT_TRUE(StepUntil([&] { return h.client.link && h.server.link; }, 100, 100));
  }
  static size_t CountOf(const std::vector<CapturedDatagram>& captured, RelayDirection dir, uint8_t type,
                        uint64_t flow) {
    size_t n = 0;
    for (const CapturedDatagram& d : captured)
      n += d.direction == dir && d.flow == flow && !d.bytes.empty() && d.bytes[0] == type;
    return n;
  }

  void TearDown() override {
    // Closed transports and ports finish on timers of their own, and a server made by a late
    // datagram (a repeated disconnect request) waits 60 s: let fake time pass for them.
    h.Close();
    for (int i = 0; i < 65; ++i) Step(1000);
  }

  FakeClock clock;
  UdpLinkHarness h;
};

TEST_F(FakeTimeRelayTest, HandshakeRetriesAndDisconnectRequestsOnTheWire) {
  RelayConfig config;
  config.capture = true;
  ASSERT_EQ(0, h.Start(config));
  h.relay.SetFilter(
      [](RelayDirection dir, uint64_t, const uint8_t*, size_t) { return dir == RelayDirection::kToServer; });
  ASSERT_EQ(0, h.Connect());
  // Fake time from the first request on (the UDP connect reports after a few thread turns).
  ASSERT_TRUE(StepUntil([&] { return h.relay.Stats().ToServer().received > 0; }, 10, 100));
  int64_t elapsed = 0;
  while (h.connectResults.empty() && elapsed < 7000) {
    Step(100);
    elapsed += 100;
  }
  ASSERT_EQ(std::vector<int>{20004}, h.connectResults);
  // 51 requests 100 ms apart, given up 100 ms after the last.
  EXPECT_GE(elapsed, 5100);
  EXPECT_LE(elapsed, 5200);
  auto captured = h.relay.Captured();
  EXPECT_EQ(51u, CountOf(captured, RelayDirection::kToServer, 0, 0));
  EXPECT_EQ(51u, captured.size());  // nothing else was sent

  h.relay.SetFilter(nullptr);
  ASSERT_EQ(0, h.Connect());
  ASSERT_TRUE(StepUntil([&] { return h.client.link && h.server.link; }, 100, 50));
  h.client.Release();
  ASSERT_TRUE(StepUntil([&] { return !h.server.disconnects.empty(); }, 10, 100));
  EXPECT_EQ(std::vector<int>{0}, h.server.disconnects);
  captured = h.relay.Captured();
  EXPECT_EQ(5u, CountOf(captured, RelayDirection::kToServer, 2, 1));
}

TEST_F(FakeTimeRelayTest, SilentPathEndsBothEndsAfter120Seconds) {
  RelayConfig config;
  config.capture = true;
  OpenOnFakeTime(config);
  h.relay.SetFilter([](RelayDirection, uint64_t, const uint8_t*, size_t) { return true; });
  ASSERT_TRUE(
      StepUntil([&] { return !h.client.disconnects.empty() && !h.server.disconnects.empty(); }, 5000, 30));
  EXPECT_EQ(std::vector<int>{20004}, h.client.disconnects);
  EXPECT_EQ(std::vector<int>{20004}, h.server.disconnects);
  auto requests = [&] {
    size_t n = 0;
    for (const CapturedDatagram& d : h.relay.Captured()) {
      if (d.direction == RelayDirection::kToServer && d.bytes.size() == 5 && d.bytes[0] == 2) {
        EXPECT_EQ(10014u, d.bytes[1] | (d.bytes[2] << 8));
        ++n;
      }
    }
    return n;
  };
  // The client's disconnect requests cross a real socket to the relay after its link has ended.
  StepUntil([&] { return requests() >= 5; }, 10, 500);
  EXPECT_EQ(5u, requests());
}

TEST_F(FakeTimeRelayTest, StreamNumberThatNeverArrivesEndsTheLinkWith20016) {
  OpenOnFakeTime(RelayConfig());
  // Every copy of stream PDU 1 is lost; everything else gets through.
  h.relay.SetFilter([](RelayDirection dir, uint64_t, const uint8_t* data, size_t len) {
    uint32_t sn = 0;
    if (len >= 5) memcpy(&sn, data + 1, 4);
    return dir == RelayDirection::kToServer && len >= 7 && data[0] == 8 && sn == 1;
  });
  for (int i = 0; i < 3; ++i) ASSERT_EQ(0, h.client.Send(Message(i, 100)));
  ASSERT_TRUE(StepUntil([&] { return h.server.messages.size() == 1; }, 10, 100));
  int64_t elapsed = 0;
  while (h.server.disconnects.empty() && elapsed < 130000) {
    Step(400);
    elapsed += 400;
  }
  EXPECT_EQ(std::vector<int>{20016}, h.server.disconnects);
  EXPECT_GE(elapsed, 119600);
  EXPECT_EQ(1u, h.server.messages.size());
}

}  // namespace
}  // namespace corvane_test
