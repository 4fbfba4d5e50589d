// The TP rows of the connection factory: which types build a chain and which are refused.
#include "engine/tp/tp_mgr.h"

#include <gtest/gtest.h>

#include "engine/net/transport_options.h"
#include "engine/tp/tests/tp_test_support.h"
#include "engine/tp/tests/tp_test_thread.h"
#include "tests/support/log_capture.h"

namespace corvane_test {
namespace {

TEST(TPMgr, ConnectorTypes) {
  struct Case {
    unsigned int type;
    int result;
    const char* log;
  };
  const Case cases[] = {
      {0x10001, 0, nullptr},
      {0x10021, 0, nullptr},
      {0x50001, 0, nullptr},  // both TP bits over TCP: TP over TCP
      {0x50021, 0, nullptr},
      {0x10002, 10008, "can't create the connector, type=65538"},
      {0x40001, 10008, "can't create the connector, type=262145"},
      {0x40002, 0, nullptr},  // TP over reliable UDP
      {0x50002, 0, nullptr},  // both TP bits over UDP: TP over reliable UDP
      {0x10000, 10008, "invalid type=0"},
      {0x10005, 10008, "invalid type=5"},
      {0, 10008, "invalid type=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    LogCapture log;
    IConnector* connector = nullptr;
    EXPECT_EQ(c.result, CTPMgr::Instance()->Connect(c.type, connector, TS_USER_THREAD));
    if (c.result == 0) {
      ASSERT_NE(nullptr, connector);
      EXPECT_EQ(1, connector->IsConnector());
      connector->ReleaseReference();
      PumpMain();
    } else {
      EXPECT_EQ(nullptr, connector);
      EXPECT_EQ(1u, log.Count(c.log));
    }
  }
}

TEST(TPMgr, AcceptorTypes) {
  struct Case {
    unsigned int type;
    int result;
  };
  const Case cases[] = {{0x10001, 0}, {0x50001, 0},     {0x10021, 10008}, {0x10002, 10008}, {0x40002, 0},
                        {0x50002, 0}, {0x40021, 10008}, {32, 10008},      {33, 10008}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    IAcceptor* acceptor = nullptr;
    EXPECT_EQ(c.result, CTPMgr::Instance()->Listen(c.type, acceptor, TS_USER_THREAD, LB_CURRENT_THREAD));
    EXPECT_EQ(c.result == 0, acceptor != nullptr);
    if (acceptor) {
      // The TP acceptor and its sink hold each other until listening stops.
      EXPECT_EQ(0, acceptor->IsConnector());
      RecordingConnectSink sink;
      EXPECT_EQ(0, acceptor->StartListen(&sink, CNetAddress(nullptr, 0)));
      EXPECT_EQ(0, acceptor->StopListen(0));
      acceptor->ReleaseReference();
      PumpNetwork();
    }
  }
}

TEST(TPMgr, RebindToTheSameThreadSetsNothing) {
  FakeLowerTransport transport;
  transport.AddReference();
  struct BoundTransport : FakeLowerTransport {
    int GetOption(unsigned int option, void* value) override {
      if (option != TP_OPT_BIND_THREAD) return RV_ERROR_INVALID_ARG;
      *static_cast<OS_THREAD_ID*>(value) = GetCurrentThreadId();
      return 0;
    }
  } bound;
  bound.AddReference();
  EXPECT_EQ(0, CTPMgr::Instance()->Rebind(bound, GetCurrentThreadId(), nullptr));
  EXPECT_TRUE(bound.m_setOptions.empty());
  // A transport that cannot tell its thread, and a thread that is no network thread.
  EXPECT_EQ(RV_ERROR_INVALID_ARG, CTPMgr::Instance()->Rebind(transport, GetCurrentThreadId(), nullptr));
  struct Elsewhere : FakeLowerTransport {
    int GetOption(unsigned int option, void* value) override {
      if (option != TP_OPT_BIND_THREAD) return RV_ERROR_INVALID_ARG;
      *static_cast<OS_THREAD_ID*>(value) = OS_THREAD_ID{};
      return 0;
    }
  } elsewhere;
  elsewhere.AddReference();
  LogCapture log;
  EXPECT_EQ(RV_ERROR_NOT_FOUND, CTPMgr::Instance()->Rebind(elsewhere, GetCurrentThreadId(), nullptr));
  EXPECT_EQ(1u, log.Count("network thread not found! threadid="));
}

TEST(TPMgr, GroupOperationsOnlyOnANetworkThread) {
  OS_THREAD_ID id{};
  EXPECT_EQ(RV_ERROR_WRONG_STATE, CTPMgr::Instance()->GetThreadOfLeastLeadWithGroupID("g", id, 0, nullptr));
  EXPECT_EQ(RV_ERROR_WRONG_STATE, CTPMgr::Instance()->ResetGroupIDWithThread("g"));
  IDetectionConnector* detection = nullptr;
  EXPECT_EQ(0, CTPMgr::Instance()->MConnect(detection));
  ASSERT_NE(nullptr, detection);
  detection->ReleaseReference();
  PumpMain();
}

}  // namespace
}  // namespace corvane_test
