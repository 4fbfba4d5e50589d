// The TP message stream with both ends in this process: a server and a client made through the
// exported INetStream::Instance(), a plain TP acceptor of the test's own where the bytes on the
// wire are looked at, and the client's reconnection on the fake clock.
#include "engine/tpstream/net_stream.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/base/data_package.h"
#include "engine/selection/tests/selection_test_support.h"
#include "engine/selection/tests/tp_loopback.h"

using namespace corvane_test;

namespace {

struct Event {
  int status;  // -1: a message
  std::string text;
  unsigned short type;
  bool operator==(const Event&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Event& e) {
  return os << "{" << e.status << " " << e.text << " " << e.type << "}";
}

class Sink : public INetStreamSink {
 public:
  void OnReceiveData(CDataPackage& data, unsigned short type) override {
    events.push_back({-1, data.FlattenPackage(), type});
  }
  void OnStreamStatus(int status, const std::string& address) override { events.push_back({status, address, 0}); }
  size_t Count(int status) const {
    size_t n = 0;
    for (const Event& e : events) n += e.status == status;
    return n;
  }
  std::vector<Event> events;
};

// A raw TP peer: keeps what it reads, sends bytes as they are.
class TpPeer : public IAcceptorConnectorSink, public ITransportSink {
 public:
  ~TpPeer() override {
    if (link) link->Disconnect(0);
    if (acceptor) acceptor->StopListen(0);
  }
  bool Listen(uint16_t port) { return ListenTpOnLoopback(acceptor, this, port); }
  void Send(const std::string& bytes) {
    CDataPackage pkg(static_cast<unsigned>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                     static_cast<unsigned>(bytes.size()));
    link->SendData(pkg);
  }
  void OnConnectIndication(int result, ITransport* transport, IAcceptorConnectorId*) override {
    if (result != 0 || !transport) return;
    link = transport;
    transport->OpenWithSink(this);
  }
  void OnReceive(CDataPackage& data, ITransport*) override { received.push_back(data.FlattenPackage()); }
  void OnSend(ITransport*) override {}
  void OnDisconnect(int, ITransport*) override { link = nullptr; }

  CSmartPointer<IAcceptor> acceptor;
  CSmartPointer<ITransport> link;
  std::vector<std::string> received;
};

// The address a socket listens on at port, as /proc/net/tcp shows it ("0100007F" for
// 127.0.0.1, "00000000" for every address); empty when none listens there.
std::string ListeningOn(uint16_t port) {
  std::ifstream in("/proc/net/tcp");
  std::string line;
  char wanted[8];
  snprintf(wanted, sizeof(wanted), ":%04X", port);
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    if (state == "0A" && local.size() > 8 && local.substr(8) == wanted) return local.substr(0, 8);
  }
  return "";
}

class NetStreamTest : public ::testing::Test {
 protected:
  void SetUp() override { CThreadManager::Instance(); }
  void TearDown() override {
    INetStream::Instance()->Stop();
    server.Stop();
    other.Stop();
    for (int i = 0; i < 3; ++i) {
      clock.AdvanceMs(1);
      DrainEngine();
    }
  }
  // stepMs: the fake clock moves on by that much a round.
  bool Pump(const std::function<bool()>& pred, int64_t stepMs = 0) { return PumpMain(pred, &clock, stepMs); }
  int Send(INetStream& stream, const std::string& bytes, unsigned short type) {
    CDataPackage pkg(static_cast<unsigned>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                     static_cast<unsigned>(bytes.size()));
    return stream.SendData(pkg, type);
  }
  static std::string Local(uint16_t port) { return "127.0.0.1:" + std::to_string(port); }

  FakeClock clock;
  CNetStream server;
  CNetStream other;
  Sink serverSink, clientSink, otherSink;
};

TEST_F(NetStreamTest, AServerWithoutAddressListensOnLoopbackFromTheDefaultPortUp) {
  ASSERT_EQ(0, server.Start(&serverSink, 1, "", 0));
  EXPECT_EQ("127.0.0.1", server.GetAddress());
  ASSERT_GE(server.GetPort(), 5555);
  EXPECT_EQ((std::vector<Event>{{0, Local(server.GetPort()), 0}}), serverSink.events);
  EXPECT_EQ("0100007F", ListeningOn(server.GetPort()));  // not every address

  // A port in use: the next free one above it.
  const int busy = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const uint16_t port = FreeLoopbackPort(SOCK_STREAM);
  a.sin_port = htons(port);
  ASSERT_EQ(0, bind(busy, reinterpret_cast<sockaddr*>(&a), sizeof(a)));
  ASSERT_EQ(0, listen(busy, 1));
  ASSERT_EQ(0, other.Start(&otherSink, 1, "127.0.0.1", port));
  EXPECT_GT(other.GetPort(), port);
  EXPECT_EQ((std::vector<Event>{{0, Local(other.GetPort()), 0}}), otherSink.events);
  close(busy);
}

TEST_F(NetStreamTest, MessagesCarryTheirTypeBigEndianInFront) {
  TpPeer peer;
  const uint16_t port = FreeLoopbackPort(SOCK_STREAM);
  ASSERT_TRUE(peer.Listen(port));
  INetStream* client = INetStream::Instance();
  EXPECT_EQ(client, INetStream::Instance());
  ASSERT_EQ(0, client->Start(&clientSink, 0, "127.0.0.1", port));
  ASSERT_TRUE(Pump([&] { return clientSink.Count(1) == 1 && peer.link; }));
  EXPECT_EQ((Event{1, Local(port), 0}), clientSink.events[0]);

  EXPECT_EQ(0, Send(*client, "hello", 0x0102));
  EXPECT_EQ(0, Send(*client, "", 0xFFFE));
  ASSERT_TRUE(Pump([&] { return peer.received.size() == 2; }));
  EXPECT_EQ(std::string("\x01\x02hello"), peer.received[0]);
  EXPECT_EQ(std::string("\xFF\xFE"), peer.received[1]);

  // A message too short for its type is dropped; the next one still comes.
  peer.Send("\x07");
  peer.Send(std::string("\xAB\xCDxy\0z", 6));
  ASSERT_TRUE(Pump([&] { return clientSink.Count(-1) == 1; }));
  EXPECT_EQ((Event{-1, std::string("xy\0z", 4), 0xABCD}), clientSink.events.back());
}

TEST_F(NetStreamTest, AServerServesOnePeerAtATimeAndTakesTheNextAfterALoss) {
  ASSERT_EQ(0, server.Start(&serverSink, 1, "127.0.0.1", FreeLoopbackPort(SOCK_STREAM)));
  INetStream* client = INetStream::Instance();
  ASSERT_EQ(0, client->Start(&clientSink, 0, "127.0.0.1", server.GetPort()));
  ASSERT_TRUE(Pump([&] { return serverSink.Count(1) == 1 && clientSink.Count(1) == 1; }));
  EXPECT_EQ(0u, serverSink.events[1].text.rfind("127.0.0.1:", 0));

  // A second client is let in and put out at once; the first is not disturbed.
  ASSERT_EQ(0, other.Start(&otherSink, 0, "127.0.0.1", server.GetPort()));
  ASSERT_TRUE(Pump([&] { return otherSink.Count(2) == 1; }));
  EXPECT_EQ(1u, otherSink.Count(1));
  EXPECT_TRUE(other.IsWaitingToReconnect());
  other.Stop();
  other.Stop();  // twice is harmless
  EXPECT_EQ(0, Send(*client, "still", 7));
  EXPECT_EQ(0, Send(server, "back", 8));
  ASSERT_TRUE(Pump([&] { return serverSink.Count(-1) == 1 && clientSink.Count(-1) == 1; }));
  EXPECT_EQ((Event{-1, "still", 7}), serverSink.events.back());
  EXPECT_EQ((Event{-1, "back", 8}), clientSink.events.back());

  // Start again while connected: the old connection ends first; the server takes the new one
  // (should the new one come before the server heard of the old one's end, the client's next
  // attempt a second later does).
  ASSERT_EQ(0, client->Start(&clientSink, 0, "127.0.0.1", server.GetPort()));
  auto* stream = static_cast<CNetStream*>(client);
  ASSERT_TRUE(Pump([&] { return serverSink.Count(2) >= 1 && server.IsConnected() && stream->IsConnected(); },
                   100));
  EXPECT_EQ(0, Send(*client, "again", 9));
  ASSERT_TRUE(Pump([&] { return serverSink.Count(-1) == 2; }));
}

TEST_F(NetStreamTest, AClientConnectsAgainEverySecondUntilStopped) {
  const uint16_t port = FreeLoopbackPort(SOCK_STREAM);
  INetStream* client = INetStream::Instance();
  ASSERT_EQ(0, client->Start(&clientSink, 0, "127.0.0.1", port));
  auto* stream = static_cast<CNetStream*>(client);
  ASSERT_TRUE(Pump([&] { return stream->IsWaitingToReconnect(); }));
  EXPECT_EQ(RV_ERROR_WRONG_STATE, Send(*client, "x", 1));
  ASSERT_EQ(0, server.Start(&serverSink, 1, "127.0.0.1", port));
  clock.AdvanceMs(999);
  DrainEngine();
  EXPECT_TRUE(stream->IsWaitingToReconnect());
  clock.AdvanceMs(1);
  ASSERT_TRUE(Pump([&] { return clientSink.Count(1) == 1 && serverSink.Count(1) == 1; }));

  // A lost connection is reported and tried again a second later.
  server.Stop();
  ASSERT_TRUE(Pump([&] { return clientSink.Count(2) == 1; }));
  EXPECT_TRUE(stream->IsWaitingToReconnect());
  // Stopped while waiting: no attempt follows, even once a server listens again.
  client->Stop();
  EXPECT_FALSE(stream->IsWaitingToReconnect());
  ASSERT_EQ(0, server.Start(&serverSink, 1, "127.0.0.1", port));
  for (int i = 0; i < 5; ++i) {
    clock.AdvanceMs(1000);
    DrainEngine();
  }
  EXPECT_EQ(1u, serverSink.Count(1));
  EXPECT_EQ(2u, clientSink.events.size());
}

TEST_F(NetStreamTest, WhatIsRefused) {
  EXPECT_EQ(RV_ERROR_INVALID_ARG, server.Start(nullptr, 1, "", 0));
  EXPECT_EQ(RV_ERROR_INVALID_ARG, server.Start(&serverSink, 0, "127.0.0.1", 0));
  EXPECT_EQ(RV_ERROR_WRONG_STATE, Send(server, "x", 1));
  // A listen address that does not resolve is refused, never widened to every address.
  EXPECT_EQ(RV_ERROR_FAILURE, server.Start(&serverSink, 1, "no-such-host.invalid", 0));
  EXPECT_EQ(0, server.Stop());
  EXPECT_TRUE(serverSink.events.empty());
}

}  // namespace
