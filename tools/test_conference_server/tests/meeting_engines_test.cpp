// Meetings of several engines, one per process (meeting_client), on the meeting server in this
// process over TP on loopback: rosters agree everywhere; room data and module session data reach
// exactly the members named; a killed client leaves every roster; a reconnect order moves a
// client onto a new link and it comes back with the room's state; a move sends every client to
// a second server, where the meeting goes on with its state and a file block stored before the
// move is fetched after it; twenty clients join and leave.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tools/meeting_client/client_process.h"
#include "tools/meeting_client/meeting_processes_fixture.h"
#include "tools/test_conference_server/meeting_host.h"
#include "tools/test_conference_server/reconnect_orders.h"
#include "tools/test_conference_server/test_conference_server.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/spin_until.h"

namespace corvane_test {
namespace {

constexpr uint16 kEnginesChat = 7;

class MeetingEnginesTest : public MeetingProcessesTest {
 protected:
  MeetingEnginesTest() : MeetingProcessesTest(MEETING_CLIENT_PATH, "8830021", "pw") { servers.push_back(&second); }
  void SetUp() override {
    host.m_sessionTypes = {kEnginesChat};
    host.Install(server);
    ASSERT_EQ(server.Start("127.0.0.2"), 0);
  }
  bool AllSee(const std::vector<ClientProcess*>& who, const std::string& members, int ms = 20000) {
    return Until(
        [&] {
          for (ClientProcess* c : who)
            if (c->Last("members ") != members) return false;
          return true;
        },
        ms);
  }

  // The lines of c after its last line that starts with mark; none when no line does.
  static std::vector<std::string> After(const ClientProcess& c, const std::string& mark) {
    size_t from = c.lines.size();
    for (size_t i = 0; i < c.lines.size(); ++i)
      if (c.lines[i].compare(0, mark.size(), mark) == 0) from = i + 1;
    return std::vector<std::string>(c.lines.begin() + static_cast<long>(from), c.lines.end());
  }
  static bool HasAfter(const ClientProcess& c, const std::string& mark, const std::string& prefix) {
    for (const std::string& l : After(c, mark))
      if (l.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
  }

  CTestConferenceServer second;  // where a meeting may move
  MeetingHost next;
};

// FNV-1a of bytes, as the client writes it for a fetched block.
std::string Fnv1a(const std::string& bytes) {
  uint32_t h = 2166136261u;
  for (unsigned char c : bytes) h = (h ^ c) * 16777619u;
  char text[9];
  std::snprintf(text, sizeof(text), "%08x", h);
  return text;
}

TEST_F(MeetingEnginesTest, ThreeEnginesAgreeOnTheRosterAndDataReachesExactlyTheMembersNamed) {
  ClientProcess& a = Client(11, 1);
  ClientProcess& b = Client(22, 8);
  ClientProcess& c = Client(33, 8);
  ASSERT_TRUE(AllSee({&a, &b, &c}, "members 11,22,33"));
  EXPECT_EQ(host.Roster(), (std::vector<int64>{11, 22, 33}));

  // Room data to the room's channel goes to the others; to one user, to that user alone.
  const std::string all = std::to_string(host.m_channelAll);
  a.Send("room " + all + " 4 0 hello all");
  a.Send("to 33 4 just c");
  ASSERT_TRUE(Until([&] { return c.Has("ev unicast 4 11 just c"); }));
  EXPECT_TRUE(c.Has("ev broadcast 4 11 " + all + " hello all"));
  ASSERT_TRUE(Until([&] { return b.Has("ev broadcast 4 11 " + all + " hello all"); }));
  // b answers a: once a has it, the server had long passed a's own data on.
  b.Send("to 11 4 back");
  ASSERT_TRUE(Until([&] { return a.Has("ev unicast 4 22 back"); }));
  EXPECT_EQ(a.CountWith("ev broadcast"), 0u);
  EXPECT_EQ(b.CountWith("ev unicast"), 0u);

  // Session data reaches the session's members only: a and c register, b does not.
  ASSERT_TRUE(Until([&] { return a.Has("ev session 7 1") && c.Has("ev session 7 1"); }));
  a.Send("session 7");
  c.Send("session 7");
  ASSERT_TRUE(Until([&] { return a.Has("sess 7 register 0") && c.Has("sess 7 register 0"); }));
  const std::string channel = std::to_string(MeetingHost::SessionChannel(kEnginesChat));
  a.Send("sess 7 " + channel + " 4 0 chat line");
  ASSERT_TRUE(Until([&] { return c.Has("sess 7 broadcast 4 11 " + channel + " chat line"); }));
  // Marked, the sender hears its own too.
  c.Send("sess 7 " + channel + " 4 1 marked");
  ASSERT_TRUE(Until([&] { return a.Has("sess 7 broadcast 32772 33 " + channel + " marked") &&
                                 c.Has("sess 7 broadcast 32772 33 " + channel + " marked"); }));
  // Barrier for b: a room message sent after the session data.
  a.Send("to 22 4 done");
  ASSERT_TRUE(Until([&] { return b.Has("ev unicast 4 11 done"); }));
  EXPECT_EQ(b.CountWith("sess 7 "), 0u);
  EXPECT_EQ(a.CountWith("sess 7 broadcast 4 11"), 0u);
}

// The server offers 33 alone its data link on reliable UDP: 33's engine takes it, the others
// stay on TCP, and media-kind room data (which travels on the data link) reaches every member
// both ways, long messages in order too.
TEST_F(MeetingEnginesTest, OneOfThreeEnginesRunsItsDataLinkOnReliableUdp) {
  host.m_udpUsers = {33};
  ClientProcess& a = Client(11, 1);
  ClientProcess& b = Client(22, 8);
  ClientProcess& c = Client(33, 8);
  ASSERT_TRUE(AllSee({&a, &b, &c}, "members 11,22,33"));
  auto links = [&](ClientProcess& p) {
    const size_t before = p.CountWith("ok links ");
    p.Send("links");
    return Until([&] { return p.CountWith("ok links ") > before; }) ? p.Last("links ") : std::string("(no answer)");
  };
  ASSERT_TRUE(Until([&] { return links(c) == "links tcp udp"; }, 10000)) << Tail(c);
  EXPECT_EQ(links(a), "links tcp tcp");
  EXPECT_EQ(links(b), "links tcp tcp");
  for (int64 user : {11, 22, 33}) {
    SCOPED_TRACE(user);
    ASSERT_TRUE(Until([&] { return host.Find(user)->data >= 0; }));
    const MeetingHost::Member& m = *host.Find(user);
    EXPECT_FALSE(server.m_links[static_cast<size_t>(m.command)]->IsUdp());
    EXPECT_EQ(server.m_links[static_cast<size_t>(m.data)]->IsUdp(), user == 33);
  }

  const std::string all = std::to_string(host.m_channelAll);
  c.Send("room " + all + " 4 0 from udp");
  ASSERT_TRUE(Until([&] { return a.Has("ev broadcast 4 33 " + all + " from udp") &&
                                 b.Has("ev broadcast 4 33 " + all + " from udp"); }));
  a.Send("to 33 4 to udp");
  ASSERT_TRUE(Until([&] { return c.Has("ev unicast 4 11 to udp"); }));
  // Twenty messages of 5000 bytes, each more than a datagram, from the UDP member and to it.
  for (ClientProcess* p : {&a, &b, &c}) p->Send("quiet");
  c.Send("burst 20 " + all + " 5000");
  a.Send("burst 20 " + all + " 5000");
  ASSERT_TRUE(Until([&] { return c.Has("ok burst 0") && a.Has("ok burst 0"); })) << Tail(c) << Tail(a);
  auto count = [&](ClientProcess& p) {
    const size_t before = p.CountWith("count ");
    p.Send("count");
    return Until([&] { return p.CountWith("count ") > before; }) ? p.Last("count ") : std::string("(no answer)");
  };
  ASSERT_TRUE(Until([&] { return count(b) == "count 41 0"; }, 20000)) << Tail(b);
  ASSERT_TRUE(Until([&] { return count(c) == "count 21 0"; }, 20000)) << Tail(c);
  // The UDP member's burst may still be arriving at the first client.
  ASSERT_TRUE(Until([&] { return count(a) == "count 21 0"; }, 20000)) << Tail(a);
}

TEST_F(MeetingEnginesTest, AKilledClientLeavesEveryRoster) {
  ClientProcess& a = Client(11, 1);
  ClientProcess& b = Client(22, 8);
  ClientProcess& c = Client(33, 8);
  ASSERT_TRUE(AllSee({&a, &b, &c}, "members 11,22,33"));
  c.Kill(SIGKILL);
  EXPECT_EQ(c.Wait(5000), -1);
  ASSERT_TRUE(AllSee({&a, &b}, "members 11,22"));
  EXPECT_EQ(host.Roster(), (std::vector<int64>{11, 22}));
}

TEST_F(MeetingEnginesTest, AReconnectOrderMovesAClientAndItRejoinsWithTheRoomsState) {
  ClientProcess& a = Client(11, 1);
  ClientProcess& b = Client(22, 8);
  ClientProcess& c = Client(33, 8);
  ASSERT_TRUE(AllSee({&a, &b, &c}, "members 11,22,33"));
  a.Send("userdata topic budget");
  a.Send("token pen 1 draw");
  ASSERT_TRUE(Until([&] { return b.Has("ev userdata topic=budget") && b.CountWith("ev token ") > 0; })) << Tail(b) << Tail(a);
  const int oldLink = host.Find(22)->command;
  const uint32 node = host.Find(22)->node;
  ASSERT_EQ(host.SendReconnect(22, kReconnectSame, ""), 0);
  // The return takes a new engine in the client, two new links and a new registration, each
  // at the pace of a loaded machine: the waits end on the event, with room to spare. A return
  // that needed a second try is caught below by its count, not by the time it took.
  constexpr int kReturnMs = 60000;
  ASSERT_TRUE(Until([&] { return b.Has("ev rejoining"); }, kReturnMs)) << Tail(b);
  // Back in, on a new link with its old node, and every roster holds it again.
  ASSERT_TRUE(Until([&] {
    const MeetingHost::Member* m = host.Find(22);
    return m && m->registered && m->command != oldLink;
  }, kReturnMs)) << Tail(b);
  EXPECT_EQ(host.Find(22)->node, node);
  ASSERT_TRUE(AllSee({&a, &b, &c}, "members 11,22,33", kReturnMs)) << Tail(a) << Tail(b) << Tail(c);
  // What the room held reached it on its return: the user data and the token's holder.
  auto afterRejoin = [&](const std::string& prefix) {
    size_t from = 0;
    for (size_t i = 0; i < b.lines.size(); ++i)
      if (b.lines[i] == "ev rejoining") from = i;
    for (size_t i = from; i < b.lines.size(); ++i)
      if (b.lines[i].compare(0, prefix.size(), prefix) == 0) return true;
    return false;
  };
  ASSERT_TRUE(Until([&] { return afterRejoin("ev userdata topic=budget") && afterRejoin("ev token "); }, kReturnMs))
      << Tail(b);
  EXPECT_TRUE(afterRejoin("ev token 11 pen draw 1")) << Tail(b);
  // The others saw it go and come back.
  EXPECT_TRUE(a.Has("members 11,33")) << Tail(a);
  // One order, one return: a second one would be a link that failed on the way back.
  EXPECT_EQ(b.CountWith("ev rejoining"), 1u) << Tail(b);
}

TEST_F(MeetingEnginesTest, AMoveSendsEveryClientToASecondServerWhereTheMeetingGoesOn) {
  next.Install(second);
  ASSERT_EQ(second.Start("127.0.0.2"), 0);
  ClientProcess& a = Client(11, 1);
  ClientProcess& b = Client(22, 8);
  ClientProcess& c = Client(33, 8);
  ASSERT_TRUE(AllSee({&a, &b, &c}, "members 11,22,33"));
  ASSERT_TRUE(Until([&] { return b.Has("ev session 7 1") && c.Has("ev session 7 1"); }));
  b.Send("session 7");
  c.Send("session 7");
  ASSERT_TRUE(Until([&] { return b.Has("sess 7 register 0") && c.Has("sess 7 register 0"); }));
  // b stores a page; the room holds user data and a's token.
  b.Send("putblock 7 5 0 #40000");
  a.Send("userdata topic budget");
  a.Send("token pen 1 draw");
  ASSERT_TRUE(Until([&] { return b.Has("sess 7 stored 5 0 0") && c.Has("ev userdata topic=budget"); })) << Tail(b);
  ASSERT_TRUE(Until([&] { return c.CountWith("ev token ") > 0; }));

  EXPECT_EQ(host.MoveTo(next, second.Address()), 3);
  for (ClientProcess* p : {&a, &b, &c})
    ASSERT_TRUE(Until([&] { return HasAfter(*p, "ev moved " + second.Address(), "members 11,22,33"); })) << Tail(*p);
  EXPECT_EQ(next.Roster(), (std::vector<int64>{11, 22, 33}));
  ASSERT_TRUE(Until([&] { return host.Roster().empty(); }));
  // The sessions are registered again, the user data and the token's holder are there, and the
  // page stored before the move is fetched after it.
  ASSERT_TRUE(Until([&] {
    return HasAfter(b, "ev moved", "sess 7 register 0") && HasAfter(c, "ev moved", "sess 7 register 0") &&
           HasAfter(c, "ev moved", "ev userdata topic=budget") && HasAfter(c, "ev moved", "ev token ");
  })) << Tail(c);
  // (c may hear of the token before its holder is back in c's roster, so the holder is read
  // from the server.)
  ASSERT_TRUE(next.Tokens().count("pen"));
  EXPECT_EQ(next.Tokens().at("pen").owner, MeetingHost::RoomUser(next.Find(11)->node));
  c.Send("getblock 7 5 0 0 1");
  ASSERT_TRUE(Until([&] { return c.Has("sess 7 block 5 0 40000 " + Fnv1a(std::string(40000, 'x'))); })) << Tail(c);
  // Session data flows on the new server.
  const std::string channel = std::to_string(MeetingHost::SessionChannel(kEnginesChat));
  b.Send("sess 7 " + channel + " 4 0 after the move");
  ASSERT_TRUE(Until([&] { return c.Has("sess 7 broadcast 4 22 " + channel + " after the move"); })) << Tail(c);
}

// Twenty engines join, all see all, and leave, twice over; the server's roster ends empty.
TEST_F(MeetingEnginesTest, TwentyClientsJoinAndLeaveInABoundedLoop) {
  constexpr int kClients = 20;
  std::string everyone = "members ";
  for (int i = 0; i < kClients; ++i) everyone += (i ? "," : "") + std::to_string(100 + i);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    std::vector<ClientProcess*> who;
    for (int i = 0; i < kClients; ++i) who.push_back(&Client(100 + i, i == 0 ? 1 : 8));
    ASSERT_TRUE(AllSee(who, everyone)) << who.back()->Last("members ");
    for (ClientProcess* c : who) c->Send("leave");
    ASSERT_TRUE(Until([&] { return host.Roster().empty(); }));
    for (ClientProcess* c : who) c->Send("quit");
    for (ClientProcess* c : who) EXPECT_EQ(c->Wait(20000), 0);
    clients.Clear();
  }
}

// The server as a program: its command line, a password from a file, a script that announces a
// session, keeps the log on standard error, drops a member at a time and moves the meeting to a
// second server at once, so that the clients that come are sent on there; the offer of reliable
// UDP to one user goes over with the meeting.
TEST(MeetingServerProgramTest, ServesAMeetingFromItsCommandLineAndScript) {
  signal(SIGPIPE, SIG_IGN);
  // A folder of its own: another run of this test at the same time must not rewrite the files
  // while this server reads them (an empty password file lets the wrong password in).
  std::string dir = ::testing::TempDir() + "meeting_server_XXXXXX";
  ASSERT_TRUE(mkdtemp(dir.data())) << dir;
  const std::string script = dir + "/meeting_script.txt", secret = dir + "/meeting_password.txt";
  {
    FILE* f = fopen(script.c_str(), "w");
    ASSERT_TRUE(f);
    fputs("# demo\nsessions 7\nlog\nat 0 drop 99\nat 0 move\n", f);
    fclose(f);
    f = fopen(secret.c_str(), "w");
    ASSERT_TRUE(f);
    fputs("s3cret\n", f);
    fclose(f);
  }
  ClientProcess server;
  ASSERT_TRUE(server.Start(MEETING_SERVER_PATH, {"--bind", "127.0.0.2", "--meeting", "4711", "--password-file", secret,
                                                 "--script", script, "--offer-udp", "22"},
                           true));
  auto until = [](const std::function<bool()>& pred) { return corvane_test::spinUntil(pred); };
  ASSERT_TRUE(until([&] {
    server.Read();
    return !server.Last("listening ").empty();
  }));
  const std::string address = server.Last("listening ").substr(10);
  EXPECT_EQ(address.rfind("127.0.0.2:", 0), 0u) << address;
  // The script moves the meeting at once: clients that come to the first server are sent on.
  ASSERT_TRUE(until([&] {
    server.Read();
    return !server.Last("moved ").empty();
  }));
  const std::string moved = server.Last("moved ").substr(6);
  EXPECT_NE(moved, address);
  ClientProcess a, b, wrong;
  for (ClientProcess* c : {&a, &b, &wrong}) ASSERT_TRUE(c->Start(MEETING_CLIENT_PATH));
  a.Send("join " + address + " 4711 11 a 1 s3cret");
  b.Send("join " + address + " 4711 22 b 8 s3cret");
  wrong.Send("join " + address + " 4711 33 c 8 guess");
  auto all = [&] {
    for (ClientProcess* c : {&server, &a, &b, &wrong}) c->Read();
  };
  ASSERT_TRUE(until([&] {
    all();
    return a.Last("members ") == "members 11,22" && b.Last("members ") == "members 11,22";
  })) << ClientGroup::Tail(a) << ClientGroup::Tail(b) << ClientGroup::Tail(server);
  auto refusedJoin = [&] {
    for (const std::string& l : server.lines)
      if (l.size() > 12 && l.compare(l.size() - 12, 12, " refused 110") == 0) return true;
    return false;
  };
  ASSERT_TRUE(until([&] {
    all();
    return a.Has("ev session 7 1") && refusedJoin();
  }));
  // What each client's links run on, asked until it is the expected answer.
  auto linksAre = [&](ClientProcess& c, const std::string& expected) {
    return until([&] {
      const size_t before = c.CountWith("ok links ");
      c.Send("links");
      if (!until([&] {
            all();
            return c.CountWith("ok links ") > before;
          }))
        return false;
      return c.Last("links ") == expected;
    });
  };
  EXPECT_TRUE(linksAre(b, "links tcp udp")) << b.Last("links ");
  EXPECT_TRUE(linksAre(a, "links tcp tcp")) << a.Last("links ");
  // The log names the messages; the wrong password was refused and never reached a roster.
  EXPECT_GT(server.CountWith("in link="), 0u);
  EXPECT_GT(server.CountWith("out link="), 0u);
  EXPECT_EQ(wrong.CountWith("members "), 0u);
  EXPECT_TRUE(a.Has("ev moved " + moved));
  EXPECT_TRUE(b.Has("ev moved " + moved));
  for (const std::string& line : server.lines) EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
  server.Kill(SIGTERM);
  EXPECT_EQ(server.Wait(10000), 0) << ClientGroup::Tail(server, 80);
  for (const std::string& file : {script, secret}) unlink(file.c_str());
  rmdir(dir.c_str());
}

// A server whose port is taken names the cause and ends with 1.
TEST(MeetingServerProgramTest, ATakenPortIsNamed) {
  uint16_t taken = 0;
  const int holder = TakeLoopbackPort(SOCK_STREAM, "127.0.0.2", taken);
  ASSERT_GE(holder, 0);
  const std::string port = std::to_string(taken);
  ClientProcess server;
  ASSERT_TRUE(server.Start(MEETING_SERVER_PATH, {"--bind", "127.0.0.2", "--port", port}, true));
  EXPECT_EQ(server.Wait(60000), 1) << ClientGroup::Tail(server, 40);
  EXPECT_EQ(server.CountWith("cannot listen on 127.0.0.2:" + port + ": port in use"), 1u)
      << ClientGroup::Tail(server, 40);
  close(holder);
}

}  // namespace
}  // namespace corvane_test
