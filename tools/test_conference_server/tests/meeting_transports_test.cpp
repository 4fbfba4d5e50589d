// Members of one meeting on different transports: engine conference connections in this process
// (ConferenceMember), one whose links run over TP on reliable UDP and one over TP on TCP, on the
// meeting server in this process. Time runs on the fake clock, moved by the test.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "tests/support/fake_clock.h"
#include "tools/meeting_client/conference_member.h"
#include "tools/test_conference_server/meeting_host.h"
#include "tools/test_conference_server/peer_pump.h"
#include "tools/test_conference_server/test_conference_server.h"
#include "tests/support/spin_until.h"

namespace corvane_test {
namespace {

constexpr uint16 kTransportChat = 7;

std::string SeededFiller(size_t n, uint32_t seed) {
  std::string s(n, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (char& c : s) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x & 0xFF);
  }
  return s;
}

class MeetingTransportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CThreadManager::Instance();
    host.m_meetingId = "4711";
    host.m_sessionTypes = {kTransportChat};
    host.Install(server);
    ASSERT_EQ(server.Start("127.0.0.2"), 0);
  }
  void TearDown() override {
    for (auto* m : {&udp, &tcp}) m->Close();
    Run([] { return false; }, 200);
    server.DropAll();
    server.Stop();
    SettleEngine(clock);
  }
  // Runs the engine, the fake clock moving 5 ms a turn, until pred holds (bounded by real time).
  bool Run(const std::function<bool()>& pred, int ms = static_cast<int>(corvane_test::kSpinDeadline.count())) {
    return corvane_test::spinUntil(std::chrono::milliseconds(ms), pred, [this] {
      HeartBeat();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      clock.AdvanceMs(5);
    });
  }
  static std::string Tail(const ConferenceMember& m) {
    std::string out;
    const auto& e = m.Events();
    for (size_t i = e.size() > 20 ? e.size() - 20 : 0; i < e.size(); ++i) out += "\n  " + e[i];
    return out;
  }

  FakeClock clock;
  CTestConferenceServer server;
  MeetingHost host;
  ConferenceMember udp{ConferenceMember::kRudp};
  ConferenceMember tcp{ConferenceMember::kTcp};
};

TEST_F(MeetingTransportsTest, AMemberOnReliableUdpMeetsOneOnTcp) {
  ASSERT_EQ(udp.Join(server.Address(), "4711", 11), 0);
  ASSERT_EQ(tcp.Join(server.Address(), "4711", 22), 0);
  ASSERT_TRUE(Run([&] { return udp.Members() == "members 11,22" && tcp.Members() == "members 11,22"; }))
      << Tail(udp) << Tail(tcp);
  // Each member's command and data links came in over the transport it chose.
  for (auto [global, overUdp] : {std::pair<int64, bool>{11, true}, {22, false}}) {
    const MeetingHost::Member* m = host.Find(global);
    ASSERT_TRUE(m && m->command >= 0 && m->data >= 0) << global;
    EXPECT_EQ(server.m_links[static_cast<size_t>(m->command)]->IsUdp(), overUdp) << global;
    EXPECT_EQ(server.m_links[static_cast<size_t>(m->data)]->IsUdp(), overUdp) << global;
  }
  EXPECT_EQ(server.m_acceptedUdp, 2);

  // Room data both ways: to the room's channel, and to one user.
  const std::string all = std::to_string(host.m_channelAll);
  ASSERT_EQ(udp.SendRoom(host.m_channelAll, 4, "over udp"), 0);
  ASSERT_EQ(tcp.SendRoom(udp.RoomUser(), 1, "over tcp"), 0);
  ASSERT_TRUE(Run([&] {
    return tcp.Has("room " + all + " 11 4 over udp") &&
           udp.Has("room " + std::to_string(udp.RoomUser()) + " 22 1 over tcp");
  })) << Tail(udp) << Tail(tcp);

  // Session data, and a file block stored over one transport and fetched over the other; a
  // block asked for before it is stored arrives once it is.
  ASSERT_TRUE(Run([&] { return udp.announced.count(kTransportChat) && tcp.announced.count(kTransportChat); }));
  ASSERT_EQ(udp.RegisterSession(kTransportChat), 0);
  ASSERT_EQ(tcp.RegisterSession(kTransportChat), 0);
  ASSERT_TRUE(Run([&] { return udp.Has("sess 7 register 0") && tcp.Has("sess 7 register 0"); }));
  const uint32 chat = MeetingHost::SessionChannel(kTransportChat);
  ASSERT_EQ(udp.SendSession(kTransportChat, chat, 4, "chat line"), 0);
  ASSERT_TRUE(Run([&] { return tcp.Has("sess 7 data " + std::to_string(chat) + " 11 4 chat line"); }))
      << Tail(tcp);

  const std::string page0 = SeededFiller(40000, 1), page1 = SeededFiller(70000, 2);
  tcp.GetBlock(kTransportChat, 5, 1);
  ASSERT_TRUE(Run([&] { return !host.Waiting().empty(); }));
  ASSERT_EQ(udp.PutBlock(kTransportChat, 5, 0, page0), 0);
  ASSERT_EQ(udp.PutBlock(kTransportChat, 5, 1, page1), 0);
  ASSERT_TRUE(Run([&] { return udp.Has("sess 7 stored 5 0 0") && udp.Has("sess 7 stored 5 1 0"); })) << Tail(udp);
  tcp.GetBlock(kTransportChat, 5, 0);
  ASSERT_TRUE(Run([&] { return tcp.blocks.size() == 2; })) << Tail(tcp);
  EXPECT_TRUE((tcp.blocks[{5, 0}] == page0));
  EXPECT_TRUE((tcp.blocks[{5, 1}] == page1));
  EXPECT_TRUE(host.Waiting().empty());
  // The other way: stored over TCP, fetched over reliable UDP in pieces longer than a datagram.
  ASSERT_EQ(tcp.PutBlock(kTransportChat, 6, 0, page1), 0);
  ASSERT_TRUE(Run([&] { return tcp.Has("sess 7 stored 6 0 0"); })) << Tail(tcp);
  udp.GetBlock(kTransportChat, 6, 0);
  ASSERT_TRUE(Run([&] { return udp.blocks.count({6, 0}) == 1; })) << Tail(udp);
  EXPECT_TRUE((udp.blocks[{6, 0}] == page1));
}

}  // namespace
}  // namespace corvane_test
