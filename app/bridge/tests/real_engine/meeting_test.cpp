// The bridge over the real engine library on its in-process local server: a python3 stub of the
// load balancer names "127.0.0.1", the manager starts the engine from a key/value text, joins,
// leaves and tears down, pumped only by its own heartbeat on the main run loop. Then a meeting
// of two processes of the bridge (meeting_member.cpp) on the test conference server's program.
#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QFile>

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/bridge/engine_entry.h"
#include "app/bridge/tests/bridge_fixture.h"
#include "tests/support/loopback_peer.h"
#include "tools/meeting_client/client_group.h"
#include "tools/meeting_client/client_process.h"
#include "corvane_source_dir.h"

namespace bridge_test {
namespace {

constexpr long long kMe = 5000000000;

std::string launchText(uint16_t albPort) {
  return "ConfID=8830021\nConfName=Physics\nGlobalUserID=" + std::to_string(kMe) +
         "\nOwnerSiteID=42\nUserName=Kim\nUserRole=1\nALBAddress=http://127.0.0.1:" + std::to_string(albPort) +
         "\n[IDC]\ncount=0\n";
}

// The load balancer's answer to a join, naming the conference server to connect to, with the
// meeting configuration ("<conf>...</conf>") when one is given.
std::string pingAnswer(const std::string& connectServer, const std::string& config = "") {
  const std::string head = "<PingResult result=\"succeeded\" connectsvr=\"" + connectServer +
                           "\" topsvr=\"https://top:443\" ipowner=\"2\" idcid=\"bj\" hostid=\"h1\"";
  return config.empty() ? head + "/>" : head + ">" + config + "</PingResult>";
}

void startLoadBalancerStub(corvane_test::LoopbackPeer& alb) {
  QFile script(QStringLiteral(PELTRIX_SOURCE_DIR "/engine/selection/tests/peers/selection_stub.py"));
  ASSERT_TRUE(script.open(QIODevice::ReadOnly));
  ASSERT_TRUE(alb.StartPython(script.readAll().toStdString()));
  ASSERT_NE(alb.Port(), 0);
}

// Queues the stub's answer to the next join.
void answerNextJoin(corvane_test::LoopbackPeer& alb, const std::string& connectServer, const std::string& config = "") {
  const std::string command =
      "answer 200 " + QByteArray::fromStdString(pingAnswer(connectServer, config)).toBase64().toStdString();
  ASSERT_TRUE(alb.WriteLine(command));
  for (int i = 0; i < 100; ++i)
    if (alb.ReadLine(200) == "ok " + command) return;
  FAIL() << "the stub did not take the answer";
}

class BridgeRealEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_PEER("python3");
    bindEngineEntry(&corvaneEngineEntry());
    startLoadBalancerStub(alb);
    manager.setBroadcastDelegate(&room);
  }
  void TearDown() override {
    manager.invalidate();
    bindEngineEntry(nullptr);
    alb.Stop();
  }
  bool waitFor(const std::string& event) {
    return peltrix_test::spinUntil(
        [&] { return std::find(room.events.begin(), room.events.end(), event) != room.events.end(); });
  }
  void meeting() {
    answerNextJoin(alb, "127.0.0.1");
    if (HasFatalFailure()) return;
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

// Two processes of the bridge join one meeting of the test conference server's program: each
// is told of the other, and of the other's going when it leaves and ends.
class BridgeTwoProcesses : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_PEER("python3");
    signal(SIGPIPE, SIG_IGN);
    for (corvane_test::ClientProcess* process : {&server, &ann, &ben}) processes.Watch(*process);
    // The chat, questions and vote sessions are announced to every member; a member binds the
    // questions and vote sessions when its configuration enables them.
    char path[] = "/tmp/bridge-meeting-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::string script = "sessions 4 5 6\n";
    ASSERT_EQ(write(fd, script.data(), script.size()), static_cast<ssize_t>(script.size()));
    close(fd);
    scriptPath = path;
    ASSERT_TRUE(server.Start(MEETING_SERVER_PATH, {"--bind", "127.0.0.2", "--script", scriptPath}, true));
    ASSERT_TRUE(until([&] { return !server.Last("listening ").empty(); }));
    address = server.Last("listening ").substr(10);
  }
  void TearDown() override {
    for (corvane_test::ClientProcess* member : {&ann, &ben}) member->Stop();
    server.Kill(SIGTERM);
    server.Wait(10000);
    alb.Stop();
    if (!scriptPath.empty()) unlink(scriptPath.c_str());
  }
  // The load balancer stub, then Ann and Ben, who join through it; config: the meeting
  // configuration the stub hands out, annRole: Ann's role when not an attendee's.
  void startMembers(const std::string& config = "", const std::string& annRole = "") {
    startLoadBalancerStub(alb);
    for (int join = 0; join < 2; ++join) answerNextJoin(alb, "tcp://" + address, config);
    if (HasFatalFailure()) return;
    const std::string url = "http://127.0.0.1:" + std::to_string(alb.Port());
    std::vector<std::string> annArgs{url, "5000000001", "Ann"};
    if (!annRole.empty()) annArgs.push_back(annRole);
    ASSERT_TRUE(ann.Start(MEETING_MEMBER_PATH, annArgs, true));
    ASSERT_TRUE(ben.Start(MEETING_MEMBER_PATH, {url, "5000000002", "Ben"}, true));
  }
  // Reads every process until the condition holds.
  bool until(const std::function<bool()>& done, int ms = 60000) { return processes.Until(done, ms); }
  static std::string lines(const corvane_test::ClientProcess& process) {
    std::string out;
    for (const std::string& line : process.lines) out += "\n  " + line;
    return out;
  }

  corvane_test::LoopbackPeer alb;
  corvane_test::ClientProcess server, ann, ben;
  corvane_test::ClientGroup processes{corvane_test::ClientGroup::Sleep(5)};
  std::string address;
  std::string scriptPath;
};

TEST_F(BridgeTwoProcesses, EachMemberIsToldOfTheOtherAndOfItsGoing) {
  startMembers();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(until([&] { return ann.Has("user 5000000002 Ben") && ben.Has("user 5000000001 Ann"); }))
      << "Ann:" << lines(ann) << "\nBen:" << lines(ben);
  EXPECT_TRUE(ann.Has("join 0 5000000001"));
  EXPECT_TRUE(ben.Has("join 0 5000000002"));

  ASSERT_TRUE(ben.Send("quit"));
  ASSERT_TRUE(until([&] { return ann.Has("lost 5000000002"); })) << "Ann:" << lines(ann) << "\nBen:" << lines(ben);
  EXPECT_EQ(ben.Wait(20000), 0) << lines(ben);
  EXPECT_TRUE(ben.Has("leave 0"));
  EXPECT_EQ(ann.CountWith("lost "), 1u);

  ASSERT_TRUE(ann.Send("quit"));
  EXPECT_EQ(ann.Wait(20000), 0) << lines(ann);
}

// A public chat message of one member reaches the other through both engines' chat modules and
// the server, with its sender and its texts in the application's forms.
TEST_F(BridgeTwoProcesses, APublicChatReachesTheOtherMemberAsSent) {
  startMembers();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(until([&] { return ann.Has("chatready 1") && ben.Has("chatready 1"); }))
      << "Ann:" << lines(ann) << "\nBen:" << lines(ben);
  ASSERT_TRUE(ann.Send("chat hello there"));
  const std::string seen = "public 5000000001 hello there | <SPAN style=\"FONT-SIZE: 10pt; FONT-WEIGHT: normal; "
                           "COLOR: #000000; FONT-STYLE: normal\"><b>hello there</b></SPAN>";
  ASSERT_TRUE(until([&] { return ben.Has(seen); })) << "Ann:" << lines(ann) << "\nBen:" << lines(ben);
  EXPECT_TRUE(ann.Has("sent 1"));
  EXPECT_EQ(ann.CountWith("public "), 0u);  // not back to its sender
  for (corvane_test::ClientProcess* member : {&ann, &ben}) {
    ASSERT_TRUE(member->Send("quit"));
    EXPECT_EQ(member->Wait(20000), 0) << lines(*member);
  }
}

// A question one member asks goes to the server, which numbers it and hands it to both: each is
// told of it as the asker's, through both engines' questions modules.
TEST_F(BridgeTwoProcesses, AQuestionOneAsksReachesBothNumberedByTheServer) {
  startMembers("<conf><qa enable=\"true\"/></conf>");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(until([&] { return ann.Has("qaready 1") && ben.Has("qaready 1"); }))
      << "Ann:" << lines(ann) << "\nBen:" << lines(ben);
  ASSERT_TRUE(ben.Send("ask Is the sky blue?"));
  for (corvane_test::ClientProcess* member : {&ann, &ben}) {
    ASSERT_TRUE(until([&] { return !member->Last("question 0 ").empty(); })) << lines(*member);
    const std::string told = member->Last("question 0 ");
    const std::string tail = " 5000000002 Is the sky blue?";
    ASSERT_GT(told.size(), tail.size()) << told;
    EXPECT_EQ(told.substr(told.size() - tail.size()), tail) << told;
  }
  EXPECT_TRUE(ben.Has("asked 1"));
  for (corvane_test::ClientProcess* member : {&ann, &ben}) {
    ASSERT_TRUE(member->Send("quit"));
    EXPECT_EQ(member->Wait(20000), 0) << lines(*member);
  }
}

// Ann, a host, publishes a vote that Ben, an attendee, answers; Ann publishes the results. Both
// engines carry it, through their bridges.
TEST_F(BridgeTwoProcesses, AVoteIsPublishedAnsweredAndItsResultsReachTheOther) {
  startMembers("<conf><vote enable=\"true\"/></conf>", "1");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(until([&] { return ann.Has("vote.join 1") && ben.Has("vote.join 1") && ann.Has("user 5000000002 Ben"); }))
      << "Ann:" << lines(ann) << "\nBen:" << lines(ben);
  ASSERT_TRUE(ann.Send("vote.add b1"));
  ASSERT_TRUE(until([&] { return ben.Has("vote.add 5000000001 b1 users=0 total=0"); })) << lines(ben);
  ASSERT_TRUE(ann.Send("vote.publish b1"));
  ASSERT_TRUE(until([&] { return ben.Has("vote.publish 5000000001 b1 users=0 total=0"); })) << lines(ben);
  ASSERT_TRUE(ben.Send("vote.submit b1 b1q1 b1q1a2"));
  ASSERT_TRUE(until([&] { return ann.Has("vote.submit 5000000002 b1 users=1 total=0"); })) << lines(ann);
  ASSERT_TRUE(ann.Send("vote.result b1"));
  ASSERT_TRUE(until([&] { return ben.Has("vote.result 5000000001 b1 users=1 total=1"); })) << lines(ben);
  EXPECT_TRUE(ann.Has("ok vote.result 1"));
  for (corvane_test::ClientProcess* member : {&ann, &ben}) {
    ASSERT_TRUE(member->Send("quit"));
    EXPECT_EQ(member->Wait(20000), 0) << lines(*member);
  }
}

}  // namespace
}  // namespace bridge_test
