// TP over TCP, client and server ends, over fake lower connectors, acceptors and transports:
// the handshake bytes, what each end reports for every way an attempt or a link ends.
#include <gtest/gtest.h>

#include "engine/tp/tcp_tp_client.h"
#include "engine/tp/tcp_tp_server.h"
#include "engine/tp/tests/tp_test_support.h"
#include "engine/tp/tests/tp_test_thread.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"

namespace corvane_test {
namespace {

// What the fixtures of both ends share. The connection objects belong to the network thread:
// every step runs there (OnNetwork).
template <class Base>
class TcpTPTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OnNetwork([this] {
      m_base = new Base;
      m_base->AddReference();
      m_lower = new FakeLowerTransport;
      m_lower->AddReference();
      m_result.m_open = &m_sink;
      Build();
    });
  }
  void TearDown() override {
    OnNetwork([this] {
      m_result.ReleaseAll();
      Teardown();
    });
    PumpNetwork();
    m_base->ReleaseReference();
    m_lower->ReleaseReference();
  }
  virtual void Build() = 0;
  virtual void Teardown() = 0;

  void Receive(const Bytes& bytes) {
    ASSERT_NE(nullptr, m_lower->m_sink);
    Deliver(*m_lower->m_sink, m_lower, bytes, Delivery::kShared);
  }

  FakeClock m_clock;
  Base* m_base = nullptr;
  FakeLowerTransport* m_lower = nullptr;
  RecordingConnectSink m_result;
  RecordingSink m_sink;
};

class TcpTPClientTest : public TcpTPTest<FakeConnector> {
 protected:
  void Build() override {
    m_connector = new CTcpTPClient::Connector(m_base, 0x10001);
    m_connector->AddReference();
  }
  void Teardown() override { m_connector->ReleaseReference(); }

  // Starts an attempt and lets the lower connect succeed.
  void ConnectTcp(const std::string& text = "abc") {
    m_connector->AsyncConnect(&m_result, CNetAddress(), nullptr, text, nullptr);
    ASSERT_NE(nullptr, m_base->m_sink);
    EXPECT_EQ(text, m_base->m_text);
    m_base->m_sink->OnConnectIndication(0, m_lower, m_base);
  }
  void Open() {
    ConnectTcp();
    Receive({1, 0, 0, 0, 0});
    ASSERT_EQ(std::vector<int>{0}, m_result.m_results);
  }

  CTcpTPClient::Connector* m_connector = nullptr;
};

TEST_F(TcpTPClientTest, HandshakeSendsTheRequestAndReportsTheClient) {
  OnNetwork([&] {
    ConnectTcp("abc");
    EXPECT_EQ((Bytes{0, 3, 'a', 'b', 'c'}), m_lower->m_wire);
    EXPECT_TRUE(m_result.m_results.empty());
    m_clock.AdvanceMs(37);
    Receive({1, 0, 0, 0, 0});
    ASSERT_EQ(std::vector<int>{0}, m_result.m_results);
    ITransport* client = m_result.m_transports[0];
    ASSERT_NE(nullptr, client);
    EXPECT_EQ(static_cast<IAcceptorConnectorId*>(m_connector), m_result.m_ids[0]);
    DWORD rtt = 0;
    client->GetOption(TP_OPT_RTT, &rtt);
    EXPECT_EQ(37u, rtt);
    DWORD type = 0;
    client->GetOption(TP_OPT_TRANSPORT_TYPE, &type);
    EXPECT_EQ(0x10001u, type);

    // Data in both directions once open; a second response changes nothing.
    Receive(Bytes{1, 0, 0, 0, 0} + DataPdu({5, 6}));
    EXPECT_EQ((std::vector<Bytes>{{5, 6}}), m_sink.m_blocks);
    EXPECT_EQ(1u, m_result.m_results.size());
    CDataPackage block(2);
    block.Write("hi", 2);
    EXPECT_EQ(0, client->SendData(block));
    EXPECT_EQ((Bytes{4, 2, 'h', 'i'}), Bytes(m_lower->m_wire.end() - 4, m_lower->m_wire.end()));
  });
}

TEST_F(TcpTPClientTest, GroupTexts) {
  OnNetwork([&] {
    struct Case {
      std::string text;
      Bytes wire;
    };
    const Case cases[] = {
        {"", {0, 0}},
        {"\x7F", {0, 1, 0x7F}},
        {"\x1F"
         "a",
         {}},
        {"\x80"
         "a",
         {}},
        {std::string(256, 'x'), {}},
    };
    for (const Case& c : cases) {
      LogCapture log;
      m_lower->m_wire.clear();
      ConnectTcp(c.text);
      EXPECT_EQ(c.wire, m_lower->m_wire);
      if (c.wire.empty()) {
        EXPECT_EQ(1u, log.Count("Assert failed"));
      }
    }
    // The empty text completes the handshake like any other.
    m_lower->m_wire.clear();
    ConnectTcp("");
    Receive({1, 0, 0, 0, 0});
    EXPECT_EQ(std::vector<int>{0}, m_result.m_results);
  });
}

TEST_F(TcpTPClientTest, EveryAttemptEndsInOneResult) {
  OnNetwork([&] {
    struct Case {
      const char* name;
      Bytes received;   // what the peer sends during the handshake
      bool dropTcp;     // the TCP link drops
      int lowerResult;  // result of the lower connect
      int expected;
    };
    const Case cases[] = {
        {"lower connect fails", {}, false, 20001, 20001},
        {"TCP drops", {}, true, 0, 20004},
        {"peer disconnects", Bytes{2} + U32(10002), false, 0, 20004},
        {"data before the response", DataPdu({1}), false, 0, 20004},
        {"bad type", {16}, false, 0, 20004},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      m_result.m_results.clear();
      m_connector->AsyncConnect(&m_result, CNetAddress(), nullptr, "g", nullptr);
      m_base->m_sink->OnConnectIndication(c.lowerResult, c.lowerResult ? nullptr : m_lower, m_base);
      if (!c.received.empty()) Receive(c.received);
      if (c.dropTcp) m_lower->m_sink->OnDisconnect(20001, m_lower);
      // Whatever comes after the end reports nothing more.
      if (m_lower->m_sink) m_lower->m_sink->OnDisconnect(20001, m_lower);
      EXPECT_EQ(std::vector<int>{c.expected}, m_result.m_results);
      EXPECT_EQ(nullptr, m_result.m_transports.back());
    }
  });
}

TEST_F(TcpTPClientTest, HandshakeTimerOfOption1015Gives20005) {
  OnNetwork([&] {
    ConnectTcp();
    uint16 seconds = 2;
    ITransport* client = dynamic_cast<ITransport*>(m_lower->m_sink);
    ASSERT_EQ(0, client->SetOption(TP_OPT_KEEPALIVE_INTERVAL, &seconds));
  });
  m_clock.AdvanceMs(2000);
  PumpNetwork();
  EXPECT_EQ(std::vector<int>{20005}, m_result.m_results);
  EXPECT_EQ(std::vector<int>{20005}, m_lower->m_disconnects);
}

TEST_F(TcpTPClientTest, LinkEndsAfterOpen) {
  OnNetwork([&] {
    struct Case {
      const char* name;
      Bytes received;
      int drop;  // non-zero: the TCP link drops with this reason
      int expected;
    };
    const Case cases[] = {
        {"TCP drops", {}, 20001, 20001},
        {"peer disconnects", Bytes{2} + U32(555), 0, 555},
        {"invalid message", {0, 0}, 0, RV_ERROR_CHECK_FAILED},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      m_result.ReleaseAll();
      m_result.m_results.clear();
      m_sink.m_disconnects.clear();
      Open();
      if (!c.received.empty()) Receive(c.received);
      if (c.drop) m_lower->m_sink->OnDisconnect(c.drop, m_lower);
      EXPECT_EQ(std::vector<int>{c.expected}, m_sink.m_disconnects);
    }
  });
}

TEST_F(TcpTPClientTest, CancelBeforeTcpCompletesReportsNothing) {
  OnNetwork([&] {
    m_connector->AsyncConnect(&m_result, CNetAddress(), nullptr, "g", nullptr);
    IAcceptorConnectorSink* client = m_base->m_sink;
    CSmartPointer<CTcpTPClient> keep(static_cast<CTcpTPClient*>(client));
    m_connector->CancelConnect();
    EXPECT_EQ(1, m_base->m_cancels);
    client->OnConnectIndication(0, m_lower, m_base);
    EXPECT_EQ(std::vector<int>{0}, m_lower->m_disconnects);
    EXPECT_TRUE(m_lower->m_wire.empty());
    EXPECT_TRUE(m_result.m_results.empty());
  });
}

TEST_F(TcpTPClientTest, CancelAfterOpenLeavesTheLinkAlone) {
  OnNetwork([&] {
    Open();
    m_connector->CancelConnect();
    EXPECT_TRUE(m_lower->m_disconnects.empty());
    Receive(DataPdu({9}));
    EXPECT_EQ(std::vector<Bytes>{{9}}, m_sink.m_blocks);
  });
}

class TcpTPServerTest : public TcpTPTest<FakeAcceptor> {
 protected:
  void Build() override {
    CTcpTPServer::Acceptor::Sink* sink = new CTcpTPServer::Acceptor::Sink;
    sink->AddReference();
    m_acceptor = new CTcpTPServer::Acceptor(m_base, sink, 0x10001, LB_LEAST_LOAD);
    m_acceptor->AddReference();
    sink->ReleaseReference();
    ASSERT_EQ(0, m_acceptor->StartListen(&m_result, CNetAddress()));
  }
  void Teardown() override {
    m_acceptor->StopListen(0);
    m_acceptor->ReleaseReference();
  }
  void Accept() {
    ASSERT_NE(nullptr, m_base->m_sink);
    m_base->m_sink->OnConnectIndication(0, m_lower, m_base);
    ASSERT_NE(nullptr, m_lower->m_sink);
  }

  CTcpTPServer::Acceptor* m_acceptor = nullptr;
};

TEST_F(TcpTPServerTest, AnswersTheRequestOnceAndReportsTheServer) {
  OnNetwork([&] {
    Accept();
    Receive({0, 3, 'g', 'r', 'p'});
    EXPECT_EQ((Bytes{1, 0, 0, 0, 0}), m_lower->m_wire);
    ASSERT_EQ(std::vector<int>{0}, m_result.m_results);
    EXPECT_EQ(static_cast<IAcceptorConnectorId*>(m_acceptor), m_result.m_ids[0]);
    ITransport* server = m_result.m_transports[0];
    std::string group;
    server->GetOption(TP_OPT_MULTICAST_ID, &group);
    EXPECT_EQ("grp", group);
    DWORD strategy = 0;
    server->GetOption(TP_OPT_LB_STRATEGY, &strategy);
    EXPECT_EQ(1u, strategy);

    // A repeated request is ignored: no second answer, no second report, the group text stays.
    Receive(Bytes{0, 3, 'x', 'y', 'z'} + DataPdu({7}));
    EXPECT_EQ((Bytes{1, 0, 0, 0, 0}), m_lower->m_wire);
    EXPECT_EQ(1u, m_result.m_results.size());
    server->GetOption(TP_OPT_MULTICAST_ID, &group);
    EXPECT_EQ("grp", group);
    EXPECT_EQ(std::vector<Bytes>{{7}}, m_sink.m_blocks);
  });
}

TEST_F(TcpTPServerTest, BytesAfterTheRequestWaitForTheNextDelivery) {
  OnNetwork([&] {
    Accept();
    Receive(Bytes{0, 0} + DataPdu({1}));
    EXPECT_EQ(1u, m_result.m_results.size());
    EXPECT_TRUE(m_sink.m_blocks.empty());
    Receive(DataPdu({2}));
    EXPECT_EQ((std::vector<Bytes>{{1}, {2}}), m_sink.m_blocks);
  });
}

TEST_F(TcpTPServerTest, BadGroupTextIsNotAnswered) {
  OnNetwork([&] {
    LogCapture log;
    Accept();
    Receive({0, 2, 0x1F, 'a'});
    EXPECT_TRUE(m_lower->m_wire.empty());
    EXPECT_EQ(1u, log.Count("m_multicastId.at(0)>=0x20"));
    // A valid request afterwards still opens the link.
    Receive({0, 1, 'a'});
    EXPECT_EQ(1u, m_result.m_results.size());
  });
}

TEST_F(TcpTPServerTest, NoRequestWithin60SecondsEndsTheServer) {
  LogCapture log;
  OnNetwork([&] { Accept(); });
  m_clock.AdvanceMs(59999);
  PumpNetwork();
  EXPECT_TRUE(m_lower->m_disconnects.empty());
  m_clock.AdvanceMs(1);
  PumpNetwork();
  EXPECT_EQ(1u, log.Count("m_bGetConnReq=0 ref=0 m_status=1"));
  // The deletion that the expiry started runs at a later timer pass.
  m_clock.AdvanceMs(1);
  PumpNetwork();
  // Deleted: its deletion closed the TCP link.
  EXPECT_EQ(std::vector<int>{0}, m_lower->m_disconnects);
  EXPECT_TRUE(m_result.m_results.empty());
}

TEST_F(TcpTPServerTest, RequestAfter59SecondsOpens) {
  OnNetwork([&] { Accept(); });
  m_clock.AdvanceMs(59000);
  PumpNetwork();
  OnNetwork([&] { Receive({0, 0}); });
  EXPECT_EQ(std::vector<int>{0}, m_result.m_results);
  m_clock.AdvanceMs(2000);
  PumpNetwork();
  EXPECT_TRUE(m_lower->m_disconnects.empty());
}

TEST_F(TcpTPServerTest, LinkEnds) {
  // Dropped before the request: deleted, nothing reported.
  OnNetwork([&] {
    Accept();
    m_lower->m_sink->OnDisconnect(20001, m_lower);
  });
  PumpNetwork();
  EXPECT_EQ((std::vector<int>{20004, 0}), m_lower->m_disconnects);
  EXPECT_TRUE(m_result.m_results.empty());

  // After open: the TCP reason, the peer's reason, 10009 for an invalid message.
  struct Case {
    Bytes received;
    int drop;
    int expected;
  };
  const Case cases[] = {{{}, 20001, 20001}, {Bytes{2} + U32(321), 0, 321}, {{1, 0, 0, 0, 0}, 0, 10009}};
  OnNetwork([&] {
    for (const Case& c : cases) {
      m_sink.m_disconnects.clear();
      Accept();
      Receive({0, 0});
      if (!c.received.empty()) Receive(c.received);
      if (c.drop) m_lower->m_sink->OnDisconnect(c.drop, m_lower);
      EXPECT_EQ(std::vector<int>{c.expected}, m_sink.m_disconnects);
    }
  });
}

}  // namespace
}  // namespace corvane_test
