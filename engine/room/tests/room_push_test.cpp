// The roll call pushed to the meeting web page's address (peers/rollcall_push_stub.py on free
// loopback ports): the start, each answer and the users who did not answer, each with the user
// and the meeting in the query, percent-encoded; an https address is pushed over TLS, and a
// server the test authority did not sign is not believed.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "corvane_source_dir.h"
#include "engine/base/util_api.h"
#include "engine/http/tests/http_peers.h"
#include "engine/http/tls_context.h"
#include "engine/room/tests/room_control_fixture.h"
#include "engine/thread/tests/thread_test_util.h"
#include "tests/support/log_capture.h"
#include "tests/support/loopback_peer.h"

namespace corvane_test {
namespace {

std::string PushStubScript() {
  std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/engine/room/tests/peers/rollcall_push_stub.py");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class RoomPushTest : public RoomControlTest {
 protected:
  void SetUp() override {
    REQUIRE_PEER("python3");
    REQUIRE_PEER("openssl");
    RoomControlTest::SetUp();
    ASSERT_TRUE(certs.Make(dir.Path()));
    ASSERT_NE(0, StartPythonPeer(stub, PushStubScript(), {dir.Path() + "/good.pem", dir.Path() + "/good.key"}));
    const std::string tls = stub.ReadLine();
    ASSERT_EQ(0u, tls.rfind("tls=", 0));
    tlsPort = tls.substr(4);
    Singleton<Config>::instance()->m_initParam.strConfId = "88 30&21/x";
  }
  void TearDown() override {
    stub.Stop();
    RoomControlTest::TearDown();
    // Released connections go on the network threads' timers.
    SettleConnections();
    CTlsContext::SetCaFile("");
  }
  void SettleConnections() {
    for (int i = 0; i < 30; ++i) {
      clock.AdvanceMs(100);
      HeartBeat();
      usleep(1000);
    }
  }
  // The next request the stub reports, the body decoded: "<scheme> <path> <body>"; empty when
  // none came (spinUntil's deadline).
  std::string NextPush() {
    std::string line;
    if (!PumpMainUntil(kSpinDeadline, [&] { return !(line = stub.ReadLine(0)).empty(); }, [] { usleep(1000); }))
      return std::string();
    const size_t body = line.rfind(' ');
    std::string decoded;
    CUtilAPI::Base64Decoder(line.c_str() + body + 1, decoded);
    return line.substr(5, body - 5) + " " + decoded;
  }
  std::string Url(const std::string& scheme, const std::string& rest) const {
    return scheme + "://" + "127.0.0.1:" + (scheme == "https" ? tlsPort : N(stub.Port())) + rest;
  }

  TempDir dir;
  TestCertificates certs;
  LoopbackPeer stub;
  std::string tlsPort;
};

TEST_F(RoomPushTest, TheStartEachAnswerAndTheMissingArePushedWithTheUserAndMeetingInTheQuery) {
  Singleton<Config>::instance()->m_strRollcallUrl = Url("http", "/push");
  Join(1);
  meeting.confTime = 100000;
  ASSERT_TRUE(facade->RoomRollcall(60));
  const std::string query = "/push?userid=4711&confid=88+30%2621%2Fx";
  EXPECT_EQ(NextPush(), "http " + query + " " + Decl() +
                            "<rollcall userid=\"4711\" type=\"0\" duration=\"60\" classid=\"88 30&amp;21/x\" />\n");
  FromUser(kAttendee, 0x4001, "<ems type=\"rollCall2Ack\" senderId=\"22\" time=\"5\"/>");
  EXPECT_EQ(NextPush(), "http " + query + " " + Decl() +
                            "<rollcall userid=\"22\" type=\"1\" classid=\"88 30&amp;21/x\" />\n");
  EXPECT_TRUE(facade->PushNotSignRollcall({44, 33}));
  EXPECT_EQ(NextPush(), "http " + query + " " + Decl() +
                            "<notsignrollcall classid=\"88 30&amp;21/x\">\n"
                            "    <notsign userid=\"33\" />\n    <notsign userid=\"44\" />\n</notsignrollcall>\n");
  EXPECT_TRUE(facade->PushNotSignRollcall({}));
  EXPECT_EQ(NextPush(), "http " + query + " " + Decl() + "<notsignrollcall classid=\"88 30&amp;21/x\" />\n");
}

TEST_F(RoomPushTest, AnHttpsAddressIsPushedOverTlsToAServerTheAuthoritySigned) {
  // Without the test authority the server is not believed: the push fails, which only the log
  // hears of.
  Singleton<Config>::instance()->m_strRollcallUrl = Url("https", "/other");
  Join(1);
  LogCapture log;
  EXPECT_TRUE(room->PushRollCallContent(33));
  EXPECT_TRUE(PumpMainUntil([&] { return log.Count("OnPostMessageResult: result=") > 0; }));
  EXPECT_EQ(log.Count("OnPostMessageResult: result="), 1u);
  EXPECT_EQ(stub.ReadLine(50), "");
  // With it, over TLS; the address keeps its own query.
  CTlsContext::SetCaFile(certs.caFile);
  Singleton<Config>::instance()->m_strRollcallUrl = Url("https", "/push?room=a");
  EXPECT_TRUE(room->PushRollCallContent(22));
  EXPECT_EQ(NextPush(), "https /push?room=a&userid=4711&confid=88+30%2621%2Fx " + Decl() +
                            "<rollcall userid=\"22\" type=\"1\" classid=\"88 30&amp;21/x\" />\n");
}

}  // namespace
}  // namespace corvane_test
