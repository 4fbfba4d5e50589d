// The load-balancer ping over TP on TCP against a load balancer of the test's own: a TP
// acceptor on a free loopback port that decodes each request with the ping message factory and
// answers from a script of messages built with the ping message classes. Everything runs on the
// engine main thread, which the test pumps; the back-off runs on the fake clock.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <functional>
#include <memory>

#include "engine/base/smart_pointer.h"
#include "engine/selection/alb_ping_pdu.h"
#include "engine/selection/arm_ping.h"
#include "engine/selection/tcp_ping_transport.h"
#include "engine/selection/tests/selection_test_support.h"
#include "engine/tp/tp_mgr.h"
#include "tests/support/spin_until.h"

using namespace corvane_test;

namespace {

std::string Bytes(CAlbPingBase&& pdu) {
  CDataPackage pkg(static_cast<unsigned>(pdu.GetEncodeLength()));
  EXPECT_EQ(0, pdu.Encode(pkg));
  return pkg.FlattenPackage();
}

// The load balancer: every request read is kept, and the next scripted answer goes back.
class TpLoadBalancer : public IAcceptorConnectorSink, public ITransportSink {
 public:
  ~TpLoadBalancer() override { Stop(); }
  bool Start() {
    m_port = FreeLoopbackPort(SOCK_STREAM);
    if (CTPMgr::Instance()->Listen(0x10001, m_acceptor, TS_USER_THREAD, LB_CURRENT_THREAD) != 0) return false;
    CNetAddress address(nullptr, m_port);
    address.SetIpAddr(htonl(INADDR_LOOPBACK));
    return m_acceptor->StartListen(this, address) == 0;
  }
  void Stop() {
    for (auto& t : m_links) t->Disconnect(0);
    m_links.clear();
    if (m_acceptor) {
      m_acceptor->StopListen(0);
      m_acceptor->ReleaseReference();
      m_acceptor = nullptr;
    }
  }
  std::string Address() const { return "127.0.0.1:" + std::to_string(m_port); }

  void OnConnectIndication(int result, ITransport* transport, IAcceptorConnectorId*) override {
    if (result != 0 || !transport) return;
    m_links.emplace_back(transport);
    transport->OpenWithSink(this);
  }
  void OnReceive(CDataPackage& data, ITransport* transport) override {
    CSmartPointer<CAlbPingBase> pdu(CAlbPingBase::DecodePdu(data));
    requests.push_back(pdu);
    if (answers.empty()) return;
    const std::string bytes = answers.front();
    answers.erase(answers.begin());
    CDataPackage pkg(static_cast<unsigned>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                     static_cast<unsigned>(bytes.size()));
    transport->SendData(pkg);
  }
  void OnSend(ITransport*) override {}
  void OnDisconnect(int, ITransport*) override {}

  std::vector<CSmartPointer<CAlbPingBase>> requests;
  std::vector<std::string> answers;

 private:
  IAcceptor* m_acceptor = nullptr;
  uint16_t m_port = 0;
  std::vector<CSmartPointer<ITransport>> m_links;
};

struct Seen {
  int result;
  std::string connect, top;
  uint32 owner;
  std::string idc, config, host;
  bool operator==(const Seen&) const = default;
};

class TcpPingSink : public IArmPingSink {
 public:
  void OnPingResult(int result, const std::string& c, const std::string& t, IPOwner o, const std::string& i,
                    const std::string& conf, const std::string& h) override {
    results.push_back(Seen{result, c, t, static_cast<uint32>(o), i, conf, h});
  }
  void OnPingInfo(std::list<CIDCPingInfo>& list) override { infos.push_back(list); }
  std::vector<Seen> results;
  std::vector<std::list<CIDCPingInfo>> infos;
};

class ArmPingTcpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CThreadManager::Instance();
    ASSERT_TRUE(lb.Start());
  }
  void TearDown() override {
    ping = nullptr;
    lb.Stop();
    for (int i = 0; i < 3; ++i) {
      clock.AdvanceMs(1);
      DrainEngine();
    }
  }
  void StartPing(const std::string& backup = "") {
    ping = new CArmPing(lb.Address(), backup, &sink);
    ASSERT_FALSE(ping->IsHttp());
    std::string idc = "bj_7";
    ASSERT_EQ(0, ping->Ping(42, "9000", "Physics", "pw", "main", static_cast<ServiceType>(3), 5000000000LL, idc,
                            static_cast<IPOwner>(2), 11, 1400000000, 1400003600, 1, 1, static_cast<UserRole>(8)));
  }
  bool Pump(const std::function<bool()>& pred) {
    return PumpMainUntil(pred);
  }
  bool Ended() {
    return Pump([&] { return !sink.results.empty() || !sink.infos.empty(); });
  }

  FakeClock clock;
  TpLoadBalancer lb;
  TcpPingSink sink;
  CSmartPointer<CArmPing> ping;
};

TEST_F(ArmPingTcpTest, TheCreateRequestGoesOutAndTheAnswersComeBack) {
  struct Case {
    const char* name;
    std::string answer;
    Seen expected;
  };
  const Case cases[] = {
      {"extended", Bytes(CAlbPingResponseEx(0, "10.0.0.1:443", "top", 4, "bj", "<conf/>", "h1", "")),
       {0, "10.0.0.1:443", "top", 4, "bj", "<conf/>", "h1"}},
      {"plain", Bytes(CAlbPingResponse(0, "s", "t")), {0, "s", "t", 0, "", "", ""}},
      {"failure", Bytes(CAlbPingResponseEx(33, "", "", 1, "bj", "<conf/>", "", "")), {33, "", "", 1, "bj", "<conf/>", ""}},
      {"undecodable", std::string("\x03\x35\x00\x00", 4), {10001, "", "", 0, "", "", ""}},
      {"a request", Bytes(CAlbUserPingRequest(1, "c", "", "", 2, 3, "i", 1, false)), {10001, "", "", 0, "", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sink.results.clear();
    lb.requests.clear();
    lb.answers = {c.answer};
    StartPing();
    ASSERT_TRUE(Ended());
    ASSERT_EQ(1u, sink.results.size());
    EXPECT_EQ(c.expected, sink.results[0]);
    ASSERT_EQ(1u, lb.requests.size());
    ASSERT_TRUE(lb.requests[0].Get());
    ASSERT_EQ(13575, lb.requests[0]->GetType());
    auto* r = static_cast<CAlbUserPingCreateRequest*>(lb.requests[0].Get());
    EXPECT_EQ(42, r->siteid);
    EXPECT_EQ("9000", r->confid);
    EXPECT_EQ("Physics", r->confname);
    EXPECT_EQ("pw", r->confpassword);
    EXPECT_EQ("main", r->mainidc);
    EXPECT_EQ(3u, r->servicetype);
    EXPECT_EQ(5000000000LL, r->userid);
    EXPECT_EQ("bj_7", r->idc);  // whole, separator included
    EXPECT_EQ(2u, r->ipowner);
    EXPECT_EQ(11u, r->sitelicense);
    EXPECT_EQ(1400000000u, r->jointime);
    EXPECT_EQ(1400003600u, r->endtime);
    EXPECT_EQ(1, r->failover);
    EXPECT_EQ(1, r->ishost);
  }
}

TEST_F(ArmPingTcpTest, ADataCentreListReachesTheOwner) {
  lb.answers = {Bytes(CAlbPingInfo("<pinginfo><ping idc=\"sh\" ipowner=\"4\" url=\"http://p/x\"/></pinginfo>"))};
  StartPing();
  ASSERT_TRUE(Ended());
  ASSERT_EQ(1u, sink.infos.size());
  EXPECT_EQ((std::list<CIDCPingInfo>{{"http://p/x", "sh", 4}}), sink.infos[0]);
  EXPECT_TRUE(sink.results.empty());
}

TEST_F(ArmPingTcpTest, BusyAnswersOfEitherKindBackOffUpToEightSeconds) {
  for (bool extended : {false, true}) {
    SCOPED_TRACE(extended);
    sink.results.clear();
    lb.requests.clear();
    lb.answers.clear();
    for (int i = 0; i < 7; ++i)
      lb.answers.push_back(extended ? Bytes(CAlbPingResponseEx(81, "", "", 0, "", "<conf/>", "", ""))
                                    : Bytes(CAlbPingResponse(81, "", "")));
    lb.answers.push_back(Bytes(CAlbPingResponse(0, "s", "t")));
    StartPing();
    unsigned busy = 0;
    for (int64_t delayMs : {500, 1000, 2000, 4000, 8000, 8000, 8000}) {
      SCOPED_TRACE(delayMs);
      ASSERT_TRUE(Pump([&] { return ping->TcpTransport()->GetBusyCount() == busy + 1; }));
      ++busy;
      const size_t before = lb.requests.size();
      clock.AdvanceMs(delayMs - 1);
      DrainEngine();
      EXPECT_TRUE(ping->TcpTransport()->IsWaitingToRetry());
      clock.AdvanceMs(1);
      ASSERT_TRUE(Pump([&] { return lb.requests.size() == before + 1; }));
    }
    ASSERT_TRUE(Ended());
    EXPECT_EQ("s", sink.results[0].connect);
    EXPECT_EQ(8u, lb.requests.size());
  }
}

TEST_F(ArmPingTcpTest, ABackupIsRacedAndASilentExchangeStartsAgainAfterThirtySeconds) {
  // The backup is on a port where nothing listens: the primary's connection carries the request.
  lb.answers = {};
  const uint16_t closed = FreeLoopbackPort(SOCK_STREAM);
  StartPing("127.0.0.1:" + std::to_string(closed));
  ASSERT_TRUE(Pump([&] { return lb.requests.size() == 1; }));
  // The load balancer stays silent; 30 s after the start the whole exchange begins again.
  clock.AdvanceMs(29999);
  DrainEngine();
  EXPECT_EQ(1u, lb.requests.size());
  lb.answers = {Bytes(CAlbPingResponse(0, "again", ""))};
  clock.AdvanceMs(1);
  ASSERT_TRUE(Ended());
  EXPECT_EQ("again", sink.results[0].connect);
  EXPECT_EQ(2u, lb.requests.size());
  EXPECT_EQ(CTcpPingTransport::kTpOverProxyThenTcp, CTcpPingTransport::TypeForPort(443));
  EXPECT_EQ(CTcpPingTransport::kTpOverTcp, CTcpPingTransport::TypeForPort(9000));
}

}  // namespace
