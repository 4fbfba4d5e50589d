#include "engine/net/detection_connector.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/net/tests/net_test_util.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"

using namespace corvane_test;

namespace {

// A connector whose result the test decides.
class ScriptedConnector : public IConnector, public CReferenceControlT<CMutexWrapper> {
 public:
  DWORD AddReference() override { return CReferenceControlT<CMutexWrapper>::AddReference(); }
  DWORD ReleaseReference() override { return CReferenceControlT<CMutexWrapper>::ReleaseReference(); }
  int IsConnector() const override { return 1; }
  void AsyncConnect(IAcceptorConnectorSink* sink, const CNetAddress& peer, CTimeValueWrapper* timeout,
                    const std::string& text, CNetAddress*) override {
    m_sink = sink;
    m_peer = peer;
    m_text = text;
    m_hasTimeout = timeout != nullptr;
    if (timeout) m_timeout = *timeout;
    ++m_starts;
  }
  void CancelConnect() override {
    ++m_cancels;
    m_sink = nullptr;
  }
  void Report(int result, ITransport* transport = nullptr) {
    IAcceptorConnectorSink* sink = m_sink;
    m_sink = nullptr;
    if (sink) sink->OnConnectIndication(result, transport, this);
  }
  IAcceptorConnectorSink* m_sink = nullptr;
  CNetAddress m_peer;
  std::string m_text;
  bool m_hasTimeout = false;
  CTimeValueWrapper m_timeout;
  int m_starts = 0;
  int m_cancels = 0;
};

class ScriptedFactory : public IConnectorFactory {
 public:
  int Connect(unsigned int type, IConnector*& out, ThreadStrategy strategy) override {
    m_types.push_back(type);
    EXPECT_EQ(TS_USER_THREAD, strategy);
    if (m_refused.count(type)) return 10008;
    ScriptedConnector* connector = new ScriptedConnector();
    connector->AddReference();  // the factory's reference, handed to the caller
    m_made.push_back(connector);
    out = connector;
    return 0;
  }
  ScriptedConnector* Made(size_t i) { return m_made.at(i).Get(); }
  std::vector<unsigned> m_types;
  std::set<unsigned> m_refused;
  std::vector<CSmartPointer<ScriptedConnector>> m_made;
};

// A transport that only exists to be handed over.
class IdleTransport : public ITransport, public CReferenceControlT<CMutexWrapper> {
 public:
  DWORD AddReference() override { return CReferenceControlT<CMutexWrapper>::AddReference(); }
  DWORD ReleaseReference() override { return CReferenceControlT<CMutexWrapper>::ReleaseReference(); }
  int OpenWithSink(ITransportSink*) override { return 0; }
  ITransportSink* GetSink() const override { return nullptr; }
  int SendData(CDataPackage&) override { return 0; }
  int SetOption(unsigned, void*) override { return 10008; }
  int GetOption(unsigned, void*) override { return 10008; }
  int Disconnect(int) override { return 0; }
};

class DetectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CThreadManager::Instance();
    m_detection = new CDetectionConnector(&m_factory);
    m_detection->AddReference();
  }
  void TearDown() override {
    m_detection->CancelConnect();
    m_detection->ReleaseReference();
    HeartBeat();  // its deletion waits for this thread's next timer pass
  }
  void Add(unsigned type, uint16 port = 5000) {
    EXPECT_EQ(0, m_detection->AddConnection(type, CNetAddress("127.0.0.1", port), nullptr));
  }
  ScriptedFactory m_factory;
  CDetectionConnector* m_detection = nullptr;
  RecordingConnectorSink m_sink;
};

TEST_F(DetectionTest, ShareTheTimeEquallyAmongTheAttempts) {
  struct Case {
    int attempts;
    int64_t sec, usec;
    int64_t eachSec, eachUsec;
  } cases[] = {
      {2, 5, 0, 2, 500000}, {3, 1, 0, 0, 333000}, {2, 10, 0, 5, 0}, {2, 30, 0, 15, 0}, {1, 0, 1500, 0, 1000}};
  for (const Case& c : cases) {
    CDetectionConnector* detection = new CDetectionConnector(&m_factory);
    detection->AddReference();
    for (int i = 0; i < c.attempts; ++i) detection->AddConnection(CT_TCP, CNetAddress("a", 1), nullptr);
    CTimeValueWrapper total(c.sec, c.usec);
    detection->StartDetectionConnect(&m_sink, &total, "text");
    EXPECT_EQ(CTimeValueWrapper(c.eachSec, c.eachUsec), detection->GetPerAttemptTime())
        << c.attempts << " " << c.sec;
    ScriptedConnector* first = m_factory.m_made.back().Get();
    EXPECT_TRUE(first->m_hasTimeout);
    EXPECT_EQ(CTimeValueWrapper(c.eachSec, c.eachUsec), first->m_timeout);
    EXPECT_EQ("text", first->m_text);
    detection->CancelConnect();
    detection->ReleaseReference();
  }
  // Without a time-out the attempts have no limit of their own.
  Add(CT_TCP);
  m_detection->StartDetectionConnect(&m_sink, nullptr, "");
  EXPECT_FALSE(m_factory.m_made.back()->m_hasTimeout);
  HeartBeat();
}

TEST_F(DetectionTest, FirstSuccessWinsAndLaterAttemptsAreNeverMade) {
  Add(CT_PROXY);
  Add(CT_TCP);
  CNetAddress peer("peer.test", 443);
  m_detection->AsyncConnect(&m_sink, peer, nullptr, "", nullptr);
  ASSERT_EQ(1u, m_factory.m_made.size());
  EXPECT_EQ("peer.test:443", m_factory.Made(0)->m_peer.GetWholeAddress(true, 80));
  CSmartPointer<IdleTransport> transport(new IdleTransport());
  m_factory.Made(0)->Report(0, transport.Get());
  ASSERT_EQ(1u, m_sink.Count());
  EXPECT_EQ(0, m_sink.At(0).result);
  EXPECT_EQ(transport.Get(), m_sink.At(0).transport);
  EXPECT_EQ(m_detection, m_sink.At(0).id);
  EXPECT_EQ(1u, m_factory.m_types.size());
  m_sink.Clear();
}

TEST_F(DetectionTest, TheLastFailureIsReportedWhenAllFail) {
  Add(CT_PROXY);
  Add(CT_TCP);
  m_detection->StartDetectionConnect(&m_sink, nullptr, "");
  m_factory.Made(0)->Report(20005);
  ASSERT_EQ(2u, m_factory.m_made.size());  // the next one starts only now
  EXPECT_EQ(0u, m_sink.Count());
  EXPECT_EQ((std::vector<unsigned>{CT_PROXY, CT_TCP}), m_factory.m_types);
  m_factory.Made(1)->Report(20001);
  ASSERT_EQ(1u, m_sink.Count());
  EXPECT_EQ(20001, m_sink.At(0).result);
  EXPECT_EQ(nullptr, m_sink.At(0).transport);
}

TEST_F(DetectionTest, NoAttemptsIsReportedOnceAfterTheCall) {
  LogCapture log;
  CTimeValueWrapper total(5, 0);
  m_detection->StartDetectionConnect(&m_sink, &total, "");
  EXPECT_EQ(1u, log.Count("!m_conns.empty()"));
  EXPECT_EQ(0u, m_sink.Count());
  HeartBeat();
  HeartBeat();
  ASSERT_EQ(1u, m_sink.Count());
  EXPECT_EQ(10008, m_sink.At(0).result);
}

TEST_F(DetectionTest, ARefusedAttemptCountsAsFailed) {
  m_factory.m_refused.insert(CT_PROXY);
  Add(CT_PROXY);
  Add(CT_TCP);
  m_detection->StartDetectionConnect(&m_sink, nullptr, "");
  ASSERT_EQ(1u, m_factory.m_made.size());  // the direct attempt runs at once
  m_factory.Made(0)->Report(20001);
  ASSERT_EQ(1u, m_sink.Count());
  EXPECT_EQ(20001, m_sink.At(0).result);

  // Nothing but refusals: the refusal is reported, once, after the call.
  CDetectionConnector* refused = new CDetectionConnector(&m_factory);
  refused->AddReference();
  refused->AddConnection(CT_PROXY, CNetAddress("a", 1), nullptr);
  RecordingConnectorSink sink;
  refused->StartDetectionConnect(&sink, nullptr, "");
  EXPECT_EQ(0u, sink.Count());
  HeartBeat();
  HeartBeat();
  ASSERT_EQ(1u, sink.Count());
  EXPECT_EQ(10008, sink.At(0).result);
  refused->ReleaseReference();
}

TEST_F(DetectionTest, CancelDuringTheFirstAttemptSilencesEverything) {
  Add(CT_PROXY);
  Add(CT_TCP);
  m_detection->StartDetectionConnect(&m_sink, nullptr, "");
  m_detection->CancelConnect();
  EXPECT_EQ(1, m_factory.Made(0)->m_cancels);
  m_factory.Made(0)->Report(20001);
  EXPECT_EQ(0u, m_sink.Count());
  EXPECT_EQ(1u, m_factory.m_made.size());
}

TEST(DetectionGuard, ASilentAttemptEndsAfterTenSeconds) {
  FakeClock clock;
  CThreadManager::Instance();
  ScriptedFactory factory;
  CDetectionConnector* detection = new CDetectionConnector(&factory);
  detection->AddReference();
  detection->AddConnection(CT_PROXY, CNetAddress("127.0.0.1", 5000), nullptr);
  detection->AddConnection(CT_TCP, CNetAddress("127.0.0.1", 80), nullptr);
  RecordingConnectorSink sink;
  CTimeValueWrapper total(30, 0);  // 15 s each, but the guard comes first
  LogCapture log;
  detection->StartDetectionConnect(&sink, &total, "");
  clock.AdvanceMs(9999);
  HeartBeat();
  EXPECT_EQ(1u, factory.m_made.size());
  clock.AdvanceMs(1);
  HeartBeat();
  EXPECT_EQ(1u, log.Count("connect timeout,address=127.0.0.1:5000"));
  EXPECT_EQ(1, factory.Made(0)->m_cancels);
  ASSERT_EQ(2u, factory.m_made.size());
  EXPECT_EQ(CTimeValueWrapper(15, 0), factory.Made(1)->m_timeout);
  clock.AdvanceMs(10000);
  HeartBeat();
  EXPECT_EQ(1u, log.Count("connect timeout,address=127.0.0.1]"));  // port 80 is left out
  ASSERT_EQ(1u, sink.Count());
  EXPECT_EQ(10001, sink.At(0).result);
  detection->ReleaseReference();
  HeartBeat();
}

}  // namespace
