// The bridge over the real engine library on its in-process local server: a python3 stub of the
// load balancer names "127.0.0.1", the manager starts the engine from a key/value text, joins,
// leaves and tears down, pumped only by its own heartbeat on the main run loop.
#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QFile>

#include <algorithm>

#include <string>
#include <thread>

#include "app/bridge/engine_entry.h"
#include "app/bridge/tests/bridge_fixture.h"
#include "tests/support/loopback_peer.h"

namespace bridge_test {
namespace {

constexpr long long kMe = 5000000000;

std::string launchText(uint16_t albPort) {
  return "ConfID=8830021\nConfName=Physics\nGlobalUserID=" + std::to_string(kMe) +
         "\nOwnerSiteID=42\nUserName=Kim\nUserRole=1\nALBAddress=http://127.0.0.1:" + std::to_string(albPort) +
         "\n[IDC]\ncount=0\n";
}

const char kPingAnswer[] =
    "<PingResult result=\"succeeded\" connectsvr=\"127.0.0.1\" topsvr=\"https://top:443\" ipowner=\"2\" "
    "idcid=\"bj\" hostid=\"h1\"/>";

class BridgeRealEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_PEER("python3");
    bindEngineEntry(&corvaneEngineEntry());
    QFile script(QStringLiteral(PELTRIX_SOURCE_DIR "/engine/selection/tests/peers/selection_stub.py"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    ASSERT_TRUE(alb.StartPython(script.readAll().toStdString()));
    ASSERT_NE(alb.Port(), 0);
    manager.setBroadcastDelegate(&room);
  }
  void TearDown() override {
    manager.invalidate();
    bindEngineEntry(nullptr);
    alb.Stop();
  }
  // Queues the load balancer's answer to the next join.
  void answerNextJoin() {
    const std::string command = "answer 200 " + QByteArray(kPingAnswer).toBase64().toStdString();
    ASSERT_TRUE(alb.WriteLine(command));
    for (int i = 0; i < 100; ++i)
      if (alb.ReadLine(200) == "ok " + command) return;
    FAIL() << "the stub did not take the answer";
  }
  bool waitFor(const std::string& event) {
    return peltrix_test::spinUntil(
        [&] { return std::find(room.events.begin(), room.events.end(), event) != room.events.end(); }, 30000);
  }
  void meeting() {
    answerNextJoin();
    room.events.clear();
    room.onConnect = [&] { manager.join(); };  // as the coordinator does on 0
    ASSERT_TRUE(manager.connectBroadcastWithKeyValueString(QString::fromStdString(launchText(alb.Port()))));
    ASSERT_TRUE(waitFor("connect 0"));
    ASSERT_TRUE(waitFor("join 0 " + std::to_string(kMe) + " 0"));
    const YWUserInfoPtr me = manager.getMyUserInfo();
    ASSERT_TRUE(me);
    EXPECT_EQ(me->userID, kMe);
    EXPECT_EQ(me->userName, QStringLiteral("Kim"));
    EXPECT_EQ(user(manager.getUserInfoByID(kMe)), user(me));
    EXPECT_TRUE(manager.leaveAndShouldTerminateBroadcast(false));
    ASSERT_TRUE(waitFor("leave 0"));
    for (std::thread::id id : room.threads) EXPECT_EQ(id, std::this_thread::get_id());
    manager.invalidate();
    EXPECT_EQ(manager.routine(), nullptr);
  }

  corvane_test::LoopbackPeer alb;
  RecordingDelegate room;
  QVMeetingManager manager;
};

TEST_F(BridgeRealEngine, JoinsTheLocalServerAndLeavesThroughTheHeartbeat) { meeting(); }

TEST_F(BridgeRealEngine, ASecondMeetingInTheSameProcess) {
  meeting();
  if (HasFatalFailure()) return;
  meeting();
}

}  // namespace
}  // namespace bridge_test
