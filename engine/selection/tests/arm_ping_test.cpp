// The load-balancer ping over HTTP against the python3 stub (peers/selection_stub.py): the
// request it reads, the answers it gives (success, failure with a reason, busy 81 and its
// back-off on the fake clock, 404, "pinginfo", "other" servers probed on their own loopback
// hosts), the backup load balancer and a ping that cannot start. The queries are also held
// against text written out here.
#include "engine/selection/arm_ping.h"
#include "engine/selection/http_ping_transport.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/selection/tests/selection_test_support.h"

using namespace corvane_test;

namespace {

struct PingResult {
  int result;
  std::string connectSvr, topSvr;
  uint32 owner;
  std::string idc, config, host;
  bool operator==(const PingResult&) const = default;
};
std::ostream& operator<<(std::ostream& os, const PingResult& r) {
  return os << r.result << " " << r.connectSvr << " " << r.topSvr << " " << r.owner << " " << r.idc << " "
            << r.config << " " << r.host;
}

class RecordingPingSink : public IArmPingSink {
 public:
  void OnPingResult(int result, const std::string& connectSvr, const std::string& topSvr, IPOwner ipOwner,
                    const std::string& idcID, const std::string& config, const std::string& hostID) override {
    results.push_back(PingResult{result, connectSvr, topSvr, static_cast<uint32>(ipOwner), idcID, config, hostID});
  }
  void OnPingInfo(std::list<CIDCPingInfo>& list) override { infos.push_back(list); }
  size_t Events() const { return results.size() + infos.size(); }
  std::vector<PingResult> results;
  std::vector<std::list<CIDCPingInfo>> infos;
};

int StartPing(CArmPing& ping, std::string idc = "bj_7", unsigned char bHost = 1) {
  return ping.Ping(42, "9000", "Physics", "pw", "", static_cast<ServiceType>(3), 5000000000LL, idc,
                   static_cast<IPOwner>(0), 0, 0, 0, 0, bHost, static_cast<UserRole>(8));
}

const char* const kQuery =
    "/albcmd/createping?siteid=42&userid=5000000000&confid=9000&servicetype=3&idc=bj&excepthostid=7&ishost=true"
    "&ver=1&port=true&public=false&getconfig=true";

TEST(ArmPingQuery, EveryTextValueIsPercentEncodedInItsPlace) {
  struct Case {
    std::string idc;
    unsigned char bHost;
    std::string part;
  };
  const Case cases[] = {
      {"A_7", 1, "&idc=A&excepthostid=7&ishost=true"}, {"A+7", 1, "&idc=A&sethostid=7&ishost=true"},
      {"A", 1, "&idc=A&ishost=true"},                  {"A_", 1, "&idc=A&ishost=true"},
      {"", 1, "&servicetype=3&ishost=true"},           {"A", 2, "&idc=A&ishost=true"},
      {"A", 0, "&idc=A&UserRole=8&failover"},          {"a&b=c_#d e", 1, "&idc=a%26b%3Dc&excepthostid=%23d+e&"},
  };
  for (const Case& c : cases) {
    const std::string q = CArmPing::CreatePingQuery(1, "9000", "", static_cast<ServiceType>(3), 2, c.idc,
                                                    static_cast<IPOwner>(0), 1, c.bHost, static_cast<UserRole>(8));
    EXPECT_NE(std::string::npos, q.find(c.part)) << c.idc << ": " << q;
  }
  // Values that would add or change keys, and text that is not ASCII, travel as data.
  EXPECT_EQ("/albcmd/createping?siteid=-1&userid=7&confid=x%26confid%3Dy%23z+%C3%A9&servicetype=9"
            "&idc=%E5%8C%97&excepthostid=%26h%3D1&ipowner=4&mainidc=m+%26x%3D1&UserRole=3&failover=true"
            "&ver=1&port=true&public=false&getconfig=true",
            CArmPing::CreatePingQuery(-1, "x&confid=y#z \xC3\xA9", "m &x=1", static_cast<ServiceType>(9), 7,
                                      "\xE5\x8C\x97_&h=1", static_cast<IPOwner>(4), 1, 0,
                                      static_cast<UserRole>(3)));
  EXPECT_EQ("/albcmd/ping?siteid=1&userid=2&confid=a%3Fb&servicetype=3&idc=A_7%2B1&ver=1&port=true&public=false"
            "&getconfig=true",
            CArmPing::UserPingQuery(1, "a?b", static_cast<ServiceType>(3), 2, "A_7+1", static_cast<IPOwner>(0), 0));

  EXPECT_EQ("http://10.1.2.3/routing/99_1400000000/t.gif",
            CArmPing::RoutingUrl("https://10.1.2.3:8443", "99", 1400000000, "t.gif"));
  EXPECT_EQ("http://10.1.2.3/routing/a%2F..%3Fb_1/t.gif", CArmPing::RoutingUrl("10.1.2.3", "a/..?b", 1, "t.gif"));
  for (auto [in, out] : {std::pair<const char*, const char*>{"", ""}, {"h", "h"}, {"h:1", "h"}, {"http://h:2/p", "h"}})
    EXPECT_EQ(out, CArmPing::GetIP(in)) << in;
}

class ArmPingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_PEER("python3");
    CThreadManager::Instance();
    ASSERT_TRUE(stub.Start());
  }
  void TearDown() override {
    ping = nullptr;
    stub.Stop();
    for (SelectionStub& s : extra) s.Stop();
    DrainEngine();
    clock.AdvanceMs(1);
    DrainEngine();
  }
  CArmPing* NewPing(const std::string& address, const std::string& backup = "") {
    ping = new CArmPing(address, backup, &sink);
    return ping.Get();
  }
  bool Ended() {
    return stub.Pump([&] { return sink.Events() != 0; });
  }

  FakeClock clock;
  SelectionStub stub;
  std::list<SelectionStub> extra;  // further stubs a test starts
  RecordingPingSink sink;
  CSmartPointer<CArmPing> ping;
};

TEST_F(ArmPingTest, AnswersOfTheLoadBalancer) {
  const std::string ok =
      "<?xml version=\"1.0\"?><PingResult result=\"succeeded\" connectsvr=\"10.0.0.1:443\" topsvr=\"top\" "
      "ipowner=\"2\" idcid=\"bj\" hostid=\"h1\"/><conf a=\"1\"><x/></conf>";
  struct Case {
    const char* name;
    int status;
    std::string body;
    PingResult expected;
  };
  const Case cases[] = {
      {"success", 200, ok, {0, "10.0.0.1:443", "top", 2, "bj", "<conf a=\"1\"><x/></conf>", "h1"}},
      {"reason", 200, "<PingResult result=\"failed\" reason=\"77\"/><conf>c</conf>", {77, "", "", 0, "", "<conf>c</conf>", ""}},
      {"no reason", 200, "<PingResult result=\"failed\"/>", {10001, "", "", 0, "", "", ""}},
      {"no result", 200, "<PingResult connectsvr=\"x\"/>", {10001, "", "", 0, "", "", ""}},
      {"404", 404, ok, {10001, "", "", 0, "", "", ""}},
      {"nothing", 200, "<html>busy</html>", {10001, "", "", 0, "", "", ""}},
      // "topsvr" only with "connectsvr"; no "hostid": the "other" elements are not read.
      {"no connectsvr", 200,
       "<PingResult result=\"succeeded\" topsvr=\"t\" idcid=\"sh\"><other svr=\"o\" filename=\"f\"/></PingResult>",
       {0, "", "", 0, "sh", "", ""}},
      // Attributes of the answer's own tag, not of an "other" inside it.
      {"own tag", 200,
       "<PingResult result=\"succeeded\" connectsvr=\"c\"><other svr=\"o\" hostid=\"h9\" ipowner=\"4\"/></PingResult>",
       {0, "c", "", 0, "", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sink.results.clear();
    ASSERT_TRUE(stub.Answer(c.status, c.body));
    const size_t before = stub.Requests().size();
    // A configured path is replaced by the request.
    ASSERT_EQ(0, StartPing(*NewPing(stub.Url("/x/y"))));
    ASSERT_TRUE(Ended());
    ASSERT_EQ(1u, sink.results.size());
    EXPECT_EQ(c.expected, sink.results[0]);
    ASSERT_EQ(before + 1, stub.Requests().size());
    EXPECT_EQ(std::string("GET 127.0.0.1 ") + kQuery, stub.Requests().back());
    // A stopped ping does not ask again.
    std::string idc = "bj";
    EXPECT_EQ(RV_ERROR_WRONG_STATE, StartPing(*ping, idc));
  }
  EXPECT_TRUE(sink.infos.empty());
}

TEST_F(ArmPingTest, ADataCentreListGoesToTheOwnerAndAMalformedOneEndsThePing) {
  ASSERT_TRUE(stub.Answer(200,
                          "<pinginfo><ping idc=\"bj\" ipowner=\"1\" url=\"http://a/x\"/>"
                          "<ping idc=\"sh\" ipowner=\"132\" url=\"https://b/y\"/></pinginfo>"));
  ASSERT_EQ(0, StartPing(*NewPing(stub.Url("/"))));
  ASSERT_TRUE(Ended());
  ASSERT_EQ(1u, sink.infos.size());
  EXPECT_EQ((std::list<CIDCPingInfo>{{"http://a/x", "bj", 1}, {"https://b/y", "sh", 132}}), sink.infos[0]);
  EXPECT_TRUE(sink.results.empty());

  // The second entry lacks its url: not even the first is passed on, and the owner is told.
  sink.infos.clear();
  ASSERT_TRUE(stub.Answer(200,
                          "<pinginfo><ping idc=\"bj\" ipowner=\"1\" url=\"http://a/x\"/>"
                          "<ping idc=\"sh\" ipowner=\"1\"/></pinginfo>"));
  ASSERT_EQ(0, StartPing(*NewPing(stub.Url("/"))));
  ASSERT_TRUE(Ended());
  EXPECT_TRUE(sink.infos.empty());
  ASSERT_EQ(1u, sink.results.size());
  EXPECT_EQ(RV_ERROR_FAILURE, sink.results[0].result);
}

TEST_F(ArmPingTest, BusyAnswersAreAskedAgainAfterADelayThatDoublesUpToEightSeconds) {
  const std::string busy = "<PingResult result=\"busy\" reason=\"81\"/>";
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(stub.Answer(200, busy));
  ASSERT_TRUE(stub.Answer(200, "<PingResult result=\"succeeded\" connectsvr=\"s\" hostid=\"\"/>"));
  ASSERT_EQ(0, StartPing(*NewPing(stub.Url("/"))));
  ASSERT_TRUE(stub.WaitRequests(1));
  unsigned busyCount = 0;
  for (int64_t delayMs : {500, 1000, 2000, 4000, 8000, 8000}) {
    SCOPED_TRACE(delayMs);
    const size_t before = stub.Requests().size();
    ASSERT_TRUE(stub.Pump([&] { return ping->HttpTransport()->GetBusyCount() == busyCount + 1; }));
    ++busyCount;
    clock.AdvanceMs(delayMs - 1);
    DrainEngine();
    // Still waiting: the timer has not fired, so nothing can have asked again.
    EXPECT_TRUE(ping->HttpTransport()->IsWaitingToRetry());
    EXPECT_EQ(before, stub.Requests().size());
    EXPECT_TRUE(sink.results.empty());
    clock.AdvanceMs(1);
    ASSERT_TRUE(stub.WaitRequests(before + 1));
    EXPECT_EQ(std::string("GET 127.0.0.1 ") + kQuery, stub.Requests().back());
  }
  ASSERT_TRUE(Ended());
  ASSERT_EQ(1u, sink.results.size());
  EXPECT_EQ(0, sink.results[0].result);
  EXPECT_EQ("s", sink.results[0].connectSvr);
}

TEST_F(ArmPingTest, PrimaryAndBackupAreAskedTogetherAndTheFirstAnswerCounts) {
  // One stub on two loopback addresses: the primary and the backup.
  SelectionStub& both = extra.emplace_back();
  ASSERT_TRUE(both.Start(0, "127.0.0.1,127.0.0.2"));
  ASSERT_EQ(0, StartPing(*NewPing(both.Url("/a"), both.Url("/b", "127.0.0.2"))));
  ASSERT_TRUE(both.WaitRequests(2));
  std::vector<std::string> hosts;
  for (const std::string& line : both.Requests()) {
    EXPECT_EQ(0u, line.find("GET 127.0.0."));
    EXPECT_EQ(std::string(kQuery), line.substr(line.find(' ', 4) + 1));
    hosts.push_back(line.substr(4, line.find(' ', 4) - 4));
  }
  std::sort(hosts.begin(), hosts.end());
  EXPECT_EQ((std::vector<std::string>{"127.0.0.1", "127.0.0.2"}), hosts);
  ASSERT_TRUE(both.Answer(200, "<PingResult result=\"failed\" reason=\"12\"/>"));
  ASSERT_TRUE(both.Pump([&] { return !sink.results.empty(); }));
  ASSERT_TRUE(both.Answer(200, "<PingResult result=\"failed\" reason=\"13\"/>"));
  DrainEngine();
  ASSERT_EQ(1u, sink.results.size());
  EXPECT_EQ(12, sink.results[0].result);

  // A backup equal to the primary is not asked twice.
  sink.results.clear();
  ASSERT_TRUE(stub.Answer(200, "<PingResult result=\"failed\" reason=\"14\"/>"));
  ASSERT_EQ(0, StartPing(*NewPing(stub.Url("/"), stub.Url("/"))));
  ASSERT_TRUE(Ended());
  EXPECT_EQ(14, sink.results.back().result);
  EXPECT_EQ(1u, stub.Requests().size());
}

TEST_F(ArmPingTest, APingThatCannotStartIsReportedOnceAfterPingReturns) {
  for (const char* address : {"http://", "https://:443/", ""}) {
    SCOPED_TRACE(address);
    sink.results.clear();
    CArmPing* p = NewPing(address);
    EXPECT_NE(0, StartPing(*p));
    EXPECT_TRUE(sink.results.empty());  // not from inside the call
    DrainEngine();
    ASSERT_EQ(1u, sink.results.size());
    EXPECT_NE(0, sink.results[0].result);
    DrainEngine();
    EXPECT_EQ(1u, sink.results.size());
  }
  // An owner that acts on the returned code and stops the ping hears nothing more.
  sink.results.clear();
  CArmPing* p = NewPing("http://");
  EXPECT_NE(0, StartPing(*p));
  p->Stop(1);
  DrainEngine();
  EXPECT_TRUE(sink.results.empty());
}

// Candidates are probed at http://<their host>/routing/...: port 80 of loopback addresses of
// their own, which needs the right to bind it.
TEST_F(ArmPingTest, OtherServersAreProbedAndTheFastestIsReported) {
  const int r = 10 + getpid() % 200;
  const std::string net = "127." + std::to_string(r) + "." + std::to_string(getpid() % 250) + ".";
  SelectionStub& routing = extra.emplace_back();
  if (!routing.Start(80, net + "1," + net + "2," + net + "3")) GTEST_SKIP() << "port 80 of loopback is not ours";
  const std::string answer = "<PingResult result=\"succeeded\" connectsvr=\"" + net + "1:9000\" topsvr=\"top\" "
                             "ipowner=\"1\" idcid=\"bj\" hostid=\"h1\"><other svr=\"https://" + net +
                             "2:9001\" idcid=\"sh\" hostid=\"h2\" ipowner=\"4\" filename=\"t.gif\"/><other svr=\"" +
                             net + "3\" idcid=\"gz\"/></PingResult><conf>c</conf>";
  for (int host = 1; host <= 3; ++host) ASSERT_TRUE(routing.Command("hold " + net + std::to_string(host)));
  ASSERT_TRUE(stub.Answer(200, answer));
  ASSERT_EQ(0, StartPing(*NewPing(stub.Url("/"))));
  ASSERT_TRUE(routing.WaitRequests(3));
  std::vector<std::string> lines = routing.Requests();
  std::sort(lines.begin(), lines.end());
  for (int host = 1; host <= 3; ++host) {
    const std::string line = lines[host - 1];
    EXPECT_EQ("GET " + net + std::to_string(host) + " /routing/9000_1781784000/t.gif", line.substr(0, line.find('?')));
  }
  clock.AdvanceMs(40);
  ASSERT_TRUE(routing.Command("release " + net + "2"));
  ASSERT_TRUE(routing.Pump([&] { return !sink.results.empty(); }));
  EXPECT_EQ((PingResult{0, "https://" + net + "2:9001", "top", 4, "sh", "<conf>c</conf>", "h2"}), sink.results[0]);

  // Every candidate failing: the load balancer's own choice.
  sink.results.clear();
  for (int host = 1; host <= 3; ++host) {
    ASSERT_TRUE(routing.Command("status " + net + std::to_string(host) + " 404"));
    ASSERT_TRUE(routing.Command("free " + net + std::to_string(host)));
  }
  ASSERT_TRUE(stub.Answer(200, answer));
  ASSERT_EQ(0, StartPing(*NewPing(stub.Url("/"))));
  ASSERT_TRUE(routing.Pump([&] { return !sink.results.empty(); }));
  EXPECT_EQ((PingResult{0, net + "1:9000", "top", 1, "bj", "<conf>c</conf>", "h1"}), sink.results[0]);
}

TEST_F(ArmPingTest, AnswersWithoutACandidateRaceAreReportedAtOnce) {
  struct Case {
    const char* name;
    std::string answer;
    std::string current;
  };
  const Case cases[] = {
      {"no file name", "<PingResult result=\"succeeded\" connectsvr=\"a\" hostid=\"h\"><other svr=\"b\"/>"
                       "<other svr=\"c\" filename=\"f\"/></PingResult>", ""},
      {"current server only", "<PingResult result=\"succeeded\" connectsvr=\"a\" hostid=\"h\"/>", "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sink.results.clear();
    ASSERT_TRUE(stub.Answer(200, c.answer));
    CArmPing* p = NewPing(stub.Url("/"));
    ASSERT_EQ(0, StartPing(*p));
    p->m_strCurrentSvr = c.current;
    ASSERT_TRUE(Ended());
    EXPECT_EQ((PingResult{0, "a", "", 0, "", "", "h"}), sink.results[0]);
  }
}

}  // namespace
