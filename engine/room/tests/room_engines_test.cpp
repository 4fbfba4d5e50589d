// Meetings of engines with their rooms, one per process (tools/meeting_client/room_client.cpp on
// its own fake clock), on the meeting server in this process: a host's user control obeyed and
// an attendee's dropped; hands; lock, role hand-over and ejection; the roll call started,
// answered and timed out, with its pushes to the Python stub; publishing and recording with the
// elapsed time; the room token contested; the lesson clock across a fail-over of the server;
// and the room's broadcasts reaching the other client's application.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "corvane_source_dir.h"
#include "engine/base/util_api.h"
#include "engine/http/tests/http_peers.h"
#include "room_client_path.h"
#include "tests/support/loopback_peer.h"
#include "tools/meeting_client/client_process.h"
#include "tools/meeting_client/meeting_processes_fixture.h"
#include "tools/test_conference_server/meeting_host.h"
#include "tools/test_conference_server/room_resource_relay.h"
#include "tools/test_conference_server/test_conference_server.h"

namespace corvane_test {
namespace {

class RoomEnginesTest : public MeetingProcessesTest {
 protected:
  // Each client's log is in its output.
  RoomEnginesTest() : MeetingProcessesTest(ROOM_CLIENT_PATH, "8830021", "", {"--fake-clock"}, true) {}
  void SetUp() override {
    host.Install(server);
    relay.Install(server, host);
    ASSERT_EQ(server.Start("127.0.0.2"), 0);
  }
  // Starts a client and joins it as user with role; returns once it is in the room.
  ClientProcess& Client(int64 user, int role) {
    ClientProcess& c = MeetingProcessesTest::Client(user, role);
    EXPECT_TRUE(Until([&] { return c.Has("ev join 0 " + std::to_string(user) + " 0"); })) << Tail(c);
    return c;
  }
  // The host 11 and a second client 22 with role, both in the room and seeing each other.
  struct Two {
    ClientProcess& a;
    ClientProcess& b;
  };
  Two HostAnd(int role) {
    ClientProcess& a = Client(11, 1);
    ClientProcess& b = Client(22, role);
    EXPECT_TRUE(AllSee({&a, &b}, "members 11,22"));
    return {a, b};
  }
  bool AllSee(const std::vector<ClientProcess*>& who, const std::string& line) {
    return Until([&] {
      for (ClientProcess* c : who)
        if (!c->Has(line)) return false;
      return true;
    });
  }
  // The lines holding fragment anywhere.
  static size_t Containing(const ClientProcess& c, const std::string& fragment) {
    size_t n = 0;
    for (const std::string& l : c.lines) n += l.find(fragment) != std::string::npos;
    return n;
  }
  // Every client sees the others' messages up to now: each sends a public message after what
  // it sent before, and waits for everyone's.
  void Barrier(const std::string& tag) {
    for (auto& c : clients.Owned()) c->Send("bcast 0 barrier " + tag);
    ASSERT_TRUE(Until([&] {
      for (auto& c : clients.Owned())
        if (c->CountWith("ev publicmsg barrier " + tag) < clients.Owned().size()) return false;
      return true;
    }));
  }
  static std::string Dump(const ClientProcess& c) {
    std::string out;
    for (const std::string& l : c.lines) if (l.find("ok advance") == std::string::npos) out += "\n  " + l;
    return out;
  }

  RoomResourceRelay relay;
};

TEST_F(RoomEnginesTest, AHostsControlIsObeyedAndAnAttendeesIsDroppedWithALogRecord) {
  Two two = HostAnd(8);
  ClientProcess &a = two.a, &b = two.b;
  EXPECT_EQ(Do(a, "mute 22"), "1");
  EXPECT_EQ(Do(a, "camon 22"), "1");
  ASSERT_TRUE(Until([&] { return b.Has("ev camera open"); })) << Tail(b);
  EXPECT_TRUE(b.Has("ev mic close"));
  EXPECT_EQ(Do(b, "mute 11"), "1");  // sent: the receiver decides
  EXPECT_EQ(Do(b, "chat 11 0"), "1");
  Barrier("1");
  EXPECT_EQ(a.CountWith("ev mic"), 0u);
  EXPECT_EQ(a.CountWith("ev chatenable"), 0u);
  EXPECT_EQ(Containing(a, "a control record from a user who may not send it, dropped, sender=22"), 2u) << Tail(a);

  // Chat and hands: the status word travels through the server to everyone.
  EXPECT_EQ(Do(a, "chat 22 0"), "1");
  ASSERT_TRUE(Until([&] { return b.Has("ev chatenable 0"); }));
  EXPECT_EQ(Do(b, "handup"), "1");
  ASSERT_TRUE(AllSee({&a, &b}, "ev handup 22 "));
  EXPECT_EQ(Do(a, "handdown 1"), "1");
  ASSERT_TRUE(AllSee({&a, &b}, "ev handdown 22"));
  EXPECT_EQ(Do(b, "status"), "128");  // the hand down, chat still forbidden
}

// An attendee whose application asks first: the host's request opens nothing, closing still acts
// at once, and the refusal travels back to the host through the server.
TEST_F(RoomEnginesTest, AnAttendeeAskedFirstOpensNothingAndItsRefusalReachesTheHost) {
  Two two = HostAnd(8);
  ClientProcess &a = two.a, &b = two.b;
  EXPECT_EQ(Do(b, "askfirst 1"), "1");
  EXPECT_EQ(Do(a, "camon 22"), "1");
  EXPECT_EQ(Do(a, "unmute 22"), "1");
  ASSERT_TRUE(Until([&] { return b.Has("ev mediarequest 1 11"); })) << Tail(b);
  EXPECT_TRUE(b.Has("ev mediarequest 3 11"));
  EXPECT_EQ(Do(a, "camoff 22"), "1");
  ASSERT_TRUE(Until([&] { return b.Has("ev camera close"); })) << Tail(b);
  EXPECT_EQ(b.CountWith("ev camera open"), 0u);
  EXPECT_EQ(b.CountWith("ev mic open"), 0u);

  EXPECT_EQ(Do(b, "refuse 11 3"), "1");
  ASSERT_TRUE(Until([&] { return a.Has("ev mediarefused 22 3"); })) << Tail(a);
  EXPECT_EQ(a.CountWith("ev mediarefused"), 1u);
}

// The room client's media stand-in: the host's switches, "mute.all" and its hand-down key change
// the attendee's own status word, which the host's user list then shows; nothing opens without
// its device.
TEST_F(RoomEnginesTest, TheMediaStandInAnswersTheHostsSwitchesWithItsStatus) {
  Two two = HostAnd(8);
  ClientProcess &a = two.a, &b = two.b;
  // a's latest record of 22 holds the status word.
  const auto seen = [&](const std::string& status) {
    return Until([&] { return a.Last("ev userupdate 22 ").find(" status=" + status + " ") != std::string::npos; });
  };
  EXPECT_EQ(Do(a, "camon 22"), "1");
  ASSERT_TRUE(Until([&] { return b.Has("ev camera open"); })) << Tail(b);
  EXPECT_EQ(Do(b, "status"), "0");  // no camera to open

  EXPECT_EQ(Do(b, "setstatus 0x3"), "1");
  ASSERT_TRUE(seen("3")) << Tail(a);
  EXPECT_EQ(Do(a, "unmute 22"), "1");
  EXPECT_EQ(Do(a, "camon 22"), "1");
  ASSERT_TRUE(seen("15")) << Tail(a);
  EXPECT_EQ(Do(a, "setdata mute.all 1"), "1");
  ASSERT_TRUE(seen("11")) << Tail(a);
  EXPECT_EQ(a.CountWith("ev mic close"), 0u);  // the host keeps its microphone
  EXPECT_EQ(Do(a, "camoff 22"), "1");
  ASSERT_TRUE(seen("3")) << Tail(a);
  EXPECT_EQ(Do(b, "setstatus 3x"), "-1");
  // The host's hand-down key for 22 alone: the client lowers its hand as the application does.
  EXPECT_EQ(Do(b, "handup"), "1");
  ASSERT_TRUE(seen("32771")) << Tail(a);
  EXPECT_EQ(Do(a, "setdata handdown.userid 22"), "1");
  ASSERT_TRUE(seen("3")) << Tail(a);
}

TEST_F(RoomEnginesTest, LockRoleHandOverAndEjection) {
  Two two = HostAnd(8);
  ClientProcess &a = two.a, &b = two.b;
  EXPECT_EQ(Do(a, "lock 1"), "1");
  ASSERT_TRUE(AllSee({&a, &b}, "ev lock 1"));
  EXPECT_TRUE(host.Locked());
  EXPECT_EQ(Do(b, "lock 0"), "1");  // the server refuses an attendee
  EXPECT_EQ(Do(a, "lock 0"), "1");
  ASSERT_TRUE(AllSee({&a, &b}, "ev lock 0"));
  EXPECT_EQ(a.CountWith("ev lock "), 2u);

  // The attendee becomes presenter: now its command is obeyed.
  EXPECT_EQ(Do(a, "grant presenter 22"), "1");
  ASSERT_TRUE(AllSee({&a, &b}, "ev userupdate 22 1 role=2 status=0 order=0 pri=0"));
  EXPECT_EQ(Do(b, "camoff 11"), "1");
  ASSERT_TRUE(Until([&] { return a.Has("ev camera close"); })) << Tail(a);

  // An attendee may not eject; the host ejects the presenter, whose client leaves.
  ClientProcess& c = Client(33, 8);
  ASSERT_TRUE(AllSee({&a, &b, &c}, "members 11,22,33"));
  EXPECT_EQ(Do(c, "eject 22 0"), "0");
  // The server's roster removal alone takes the ejected user off the others' lists: what the
  // ejected client sends as it leaves its room goes unheard.
  server.Silence(212);
  EXPECT_EQ(Do(a, "eject 22 0"), "1");
  ASSERT_TRUE(Until([&] { return b.Has("ev leave 1"); })) << Tail(b);
  ASSERT_TRUE(AllSee({&a, &c}, "members 11,33"));
  EXPECT_EQ(Containing(a, "ev userleave 22"), 1u) << Dump(a);
}

// A locked room turns an attendee's engine away once: its application hears the locked meeting
// (join result 2), no reconnect follows, and nothing on the way is a misuse that asserts.
TEST_F(RoomEnginesTest, ALockedRoomRefusesAnAttendeeOnceAsALockedMeeting) {
  ClientProcess& a = Client(11, 1);
  EXPECT_EQ(Do(a, "lock 1"), "1");
  ASSERT_TRUE(AllSee({&a}, "ev lock 1"));
  ClientProcess& late = MeetingProcessesTest::Client(33, 8);
  ASSERT_TRUE(Until([&] { return late.Has("ev join 2 33 0"); })) << Tail(late);
  // The re-join timer would have run twice over.
  EXPECT_EQ(Do(late, "advance 6000"), "0");
  EXPECT_EQ(Containing(late, "ev reconnecting"), 0u) << Dump(late);
  EXPECT_EQ(late.CountWith("ev join "), 1u) << Dump(late);
  EXPECT_EQ(Containing(late, "Assert failed"), 0u) << Dump(late);
  EXPECT_EQ(host.Roster(), std::vector<int64>{11});
}

std::string StubScript() {
  std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/engine/room/tests/peers/rollcall_push_stub.py");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(RoomEnginesTest, ARollCallIsStartedAnsweredTimedOutAndPushed) {
  REQUIRE_PEER("python3");
  LoopbackPeer stub;
  ASSERT_NE(StartPythonPeer(stub, StubScript()), 0);
  stub.ReadLine();  // its TLS port
  auto push = [&] {
    const std::string line = stub.ReadLine(100);
    if (line.empty()) return line;
    std::string body;
    CUtilAPI::Base64Decoder(line.c_str() + line.rfind(' ') + 1, body);
    return line.substr(0, line.rfind(' ')) + " " + body;
  };
  ClientProcess& a = Client(11, 1);
  ClientProcess& b = Client(22, 8);
  ClientProcess& c = Client(33, 8);
  ASSERT_TRUE(AllSee({&a, &b, &c}, "members 11,22,33"));
  Do(a, "rollcallurl http://127.0.0.1:" + std::to_string(stub.Port()) + "/push");
  EXPECT_EQ(Do(a, "rollcall 30"), "1");
  ASSERT_TRUE(AllSee({&b, &c}, "ev rollcall 30"));
  EXPECT_TRUE(a.Has("ev rollcalladd"));
  EXPECT_EQ(a.CountWith("ev rollcall 30"), 0u);
  std::string pushed;
  ASSERT_TRUE(Until([&] { return !(pushed = push()).empty(); }));
  EXPECT_EQ(pushed, "POST http /push?userid=11&confid=8830021 <?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
                    "<rollcall userid=\"11\" type=\"0\" duration=\"30\" classid=\"8830021\" />\n");
  // Every client learns that a roll call runs; the next one must wait for its end and the grace.
  ASSERT_TRUE(Until([&] { return Do(b, "rollcalling") == "1" && Do(c, "rollcalling") == "1"; }));
  EXPECT_EQ(Do(c, "rollcall 10"), "0");

  // b answers; c lets the time run out on its clock.
  EXPECT_EQ(Do(b, "ack"), "1");
  ASSERT_TRUE(Until([&] { return a.Has("ev rollcallack 22"); }));
  ASSERT_TRUE(Until([&] { return !(pushed = push()).empty(); }));
  EXPECT_NE(pushed.find("<rollcall userid=\"22\" type=\"1\" classid=\"8830021\" />"), std::string::npos) << pushed;
  EXPECT_EQ(Do(c, "advance 29000"), "0");
  EXPECT_EQ(Do(c, "status"), "1024");  // still waiting
  EXPECT_EQ(Do(c, "advance 1500"), "0");
  ASSERT_TRUE(Until([&] { return a.Has("ev userupdate 33 3 role=8 status=1536 order=0 pri=0"); })) << Tail(a);
  EXPECT_TRUE(a.Has("ev userupdate 22 3 role=8 status=512 order=0 pri=0"));

  // The host ends it: the result goes to the server, the missing to the web page.
  EXPECT_EQ(Do(a, "saveresult"), "1");
  EXPECT_EQ(Do(a, "notsign 33"), "1");
  ASSERT_TRUE(Until([&] { return !(pushed = push()).empty(); }));
  EXPECT_NE(pushed.find("<notsignrollcall classid=\"8830021\">\n    <notsign userid=\"33\" />"), std::string::npos)
      << pushed;
  EXPECT_EQ(Do(a, "rollcallover"), "1");
  ASSERT_TRUE(Until([&] { return Do(b, "rollcalling") == "0"; }));
}

TEST_F(RoomEnginesTest, PublishingAndRecordingWithTheElapsedTimeOnEveryClient) {
  Two two = HostAnd(8);
  ClientProcess &a = two.a, &b = two.b;
  auto advanceBoth = [&](int ms) {
    Do(a, "advance " + std::to_string(ms));
    Do(b, "advance " + std::to_string(ms));
  };
  EXPECT_EQ(Do(b, "publish 1"), "0");  // an attendee's client does not ask
  EXPECT_EQ(Do(a, "publish 1"), "1");
  ASSERT_TRUE(AllSee({&a, &b}, "ev publish 1"));
  EXPECT_EQ(a.CountWith("ev publish "), 1u);
  advanceBoth(5000);
  EXPECT_EQ(Do(a, "publishtime"), "5");
  EXPECT_EQ(Do(b, "publishtime"), "5");
  EXPECT_EQ(Do(a, "publish 3"), "1");
  ASSERT_TRUE(AllSee({&a, &b}, "ev publish 3"));
  advanceBoth(10000);
  EXPECT_EQ(Do(a, "publishtime"), "5");
  ASSERT_TRUE(Until([&] { return Do(b, "publishtime") == "5"; }));
  EXPECT_EQ(Do(a, "publish 1"), "1");
  ASSERT_TRUE(Until([&] { return b.CountWith("ev publish 1") == 2; }));
  advanceBoth(2000);
  EXPECT_EQ(Do(a, "publishtime"), "7");
  ASSERT_TRUE(Until([&] { return Do(b, "publishtime") == "7"; }));
  EXPECT_EQ(Do(a, "publish 2"), "1");
  ASSERT_TRUE(AllSee({&a, &b}, "ev publish 2"));
  EXPECT_EQ(Do(b, "publishtime"), "0");

  EXPECT_EQ(Do(a, "record 1"), "1");
  ASSERT_TRUE(AllSee({&a, &b}, "ev record 1 [] []"));
  EXPECT_EQ(Do(a, "record 3"), "1");
  ASSERT_TRUE(AllSee({&a, &b}, "ev record 3 [] []"));
  EXPECT_EQ(Do(a, "record 2"), "1");
  // The stop names the recording (its ID is the server's) and where it is.
  const std::string where = "] [http://" + server.Address() + "/records/1]";
  ASSERT_TRUE(Until([&] {
    return a.Last("ev record 2 [").find(where) != std::string::npos &&
           b.Last("ev record 2 [").find(where) != std::string::npos;
  })) << Tail(b);
}

TEST_F(RoomEnginesTest, TheRoomTokenHasOneHolderWhenBothClientsWantIt) {
  Two two = HostAnd(1);
  ClientProcess &a = two.a, &b = two.b;
  a.Send("token get 1");
  b.Send("token get 2");
  // A detect's answer starts as the grab's does ("ok token "): each grab is answered first, so
  // that a detect never takes a late grab's answer for its own.
  ASSERT_TRUE(Until([&] { return a.CountWith("ok token ") == 1 && b.CountWith("ok token ") == 1; }))
      << Tail(a) << Tail(b);
  std::string held;
  ASSERT_TRUE(Until([&] {
    held = Do(a, "token detect");
    return held != "0" && Do(b, "token detect") == held;
  })) << Tail(a) << Tail(b);
  ASSERT_TRUE(held == "1" || held == "2") << held;
  ClientProcess& holder = held == "1" ? a : b;
  ClientProcess& other = held == "1" ? b : a;
  const int64 holderId = held == "1" ? 11 : 22;
  ASSERT_EQ(host.Tokens().count("room.token"), 1u);
  ASSERT_EQ(host.Tokens().at("room.token").owner, MeetingHost::RoomUser(host.Find(holderId)->node));
  // The other's refusal may come after the holder's resource reached it.
  ASSERT_TRUE(Until([&] { return Containing(other, "the room token is held by another") >= 1; })) << Tail(other);
  EXPECT_EQ(Containing(other, "the room token is held by another"), 1u) << Tail(other);

  // The other may not release it; its holder does, and the other takes it.
  EXPECT_EQ(Do(other, "token release"), "1");
  Barrier("1");
  EXPECT_EQ(Do(holder, "token detect"), held);
  EXPECT_EQ(Containing(other, "the room token is held by another"), 2u);
  EXPECT_EQ(Do(holder, "token release"), "1");
  ASSERT_TRUE(Until([&] { return Do(other, "token detect") == "0"; }));
  EXPECT_EQ(Do(other, "token get 5"), "1");
  ASSERT_TRUE(Until([&] { return Do(holder, "token detect") == "5"; }));
}

TEST_F(RoomEnginesTest, TheLessonClockGoesOnAcrossAFailOverOfTheServer) {
  Two two = HostAnd(8);
  ClientProcess &a = two.a, &b = two.b;
  EXPECT_EQ(Do(b, "lessonstart"), "0");  // only a host or presenter
  EXPECT_EQ(Do(a, "lessonstart"), "1");
  ASSERT_TRUE(AllSee({&a, &b}, "ev lessontime 0"));

  // Another server takes the meeting over: a new token, its conference clock 100 s on.
  host.m_token += 1;
  host.m_rootTime += 100000;
  ASSERT_TRUE(host.DropMember(11));
  ASSERT_TRUE(host.DropMember(22));
  // Each client's room joins again on its own timer: each clock moves until it is back.
  for (const auto& [client, user] : {std::pair{&a, 11}, std::pair{&b, 22}}) {
    ClientProcess* c = client;
    const int id = user;
    const std::string back = "ev join 0 " + std::to_string(id) + " 1";
    ASSERT_TRUE(Until([&] {
      Do(*c, "advance 500");
      return c->Has(back);
    })) << Tail(*c) << Dump(*c);
  }
  // The host's client publishes the start it knew once the join has finished.
  Do(a, "advance 2500");
  Do(b, "advance 2500");
  ASSERT_TRUE(Until([&] { return b.CountWith("ev lessontime ") >= 2; })) << Tail(b);
  const int lesson = std::stoi(b.Last("ev lessontime ").substr(14));
  EXPECT_GE(lesson, 99);
  EXPECT_LE(lesson, 104);
  EXPECT_GE(std::stoi(Do(a, "lessontime")), 99);
}

TEST_F(RoomEnginesTest, TheRoomsBroadcastsReachTheOtherClientsApplication) {
  Two two = HostAnd(8);
  ClientProcess &a = two.a, &b = two.b;
  EXPECT_EQ(Do(a, "bcast 1 hello <all> & you"), "1");
  EXPECT_EQ(Do(a, "alarm"), "1");
  EXPECT_EQ(Do(a, "setdata mute.all 1"), "1");
  EXPECT_EQ(Do(a, "weblayout 2"), "1");
  EXPECT_EQ(Do(a, "mute 0"), "1");
  ASSERT_TRUE(Until([&] { return b.Has("ev publicmsg hello <all> & you") && b.CountWith("ev classalarm ") == 1 &&
                                 b.Has("ev data mute.all=1") && b.Has("ev layout 2") && b.Has("ev mic close"); }))
      << Tail(b);
  Barrier("1");
  EXPECT_EQ(a.CountWith("ev mic close"), 0u);  // the host keeps its microphone
}

}  // namespace
}  // namespace corvane_test
