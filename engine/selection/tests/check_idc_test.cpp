// The data-centre probe against the python3 stub's endpoints /dc/NAME on loopback. Answers are
// held by the stub and released by the test while the fake clock stands at the race time
// wanted, so every race time is exact and nothing sleeps.
#include "engine/selection/check_idc.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <algorithm>
#include <memory>

#include "engine/selection/tests/selection_test_support.h"

using namespace corvane_test;

namespace {

// "GET 127.0.0.1 /dc/NAME?digits.digits": the name, or empty for another line.
std::string ProbedName(const std::string& line) {
  const std::string head = "GET 127.0.0.1 /dc/";
  if (line.rfind(head, 0) != 0) return "";
  const size_t q = line.find('?');
  const size_t dot = line.find('.', q == std::string::npos ? line.size() : q);
  if (q == std::string::npos || dot == std::string::npos || dot == q + 1 || dot + 1 == line.size()) return "";
  for (size_t i = q + 1; i < line.size(); ++i)
    if (i != dot && !isdigit(static_cast<unsigned char>(line[i]))) return "";
  return line.substr(head.size(), q - head.size());
}

struct Result {
  std::string idc;
  uint32 owner;
  DWORD time;
};

class RecordingIdcSink : public IIDCCheckResult {
 public:
  void OnIDCResult(const std::string& idc, IPOwner owner, DWORD spendTime) override {
    results.push_back(Result{idc, owner, spendTime});
  }
  std::vector<Result> results;
};

class CheckIdcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_PEER("python3");
    CThreadManager::Instance();
    ASSERT_TRUE(stub.Start());
  }
  void TearDown() override {
    check.reset();
    stub.Stop();
    DrainEngine();
    clock.AdvanceMs(1);
    DrainEngine();
  }
  CIDCPingInfo Dc(const std::string& name, uint16_t owner = 1) const {
    return CIDCPingInfo(stub.Url("/dc/" + name), name, owner);
  }
  void Start(const std::list<CIDCPingInfo>& candidates, const std::string& main, WORD threshold, WORD tries) {
    list = candidates;
    check = std::make_unique<CCheckIDC>(&list, main, &sink, threshold, tries);
  }
  bool Reported() {
    return stub.Pump([&] { return !sink.results.empty(); });
  }
  // Holds the named endpoints' answers.
  void Hold(std::initializer_list<const char*> names) {
    for (const char* name : names) ASSERT_TRUE(stub.Command(std::string("hold ") + name));
  }

  FakeClock clock;
  SelectionStub stub;
  RecordingIdcSink sink;
  std::list<CIDCPingInfo> list;
  std::unique_ptr<CCheckIDC> check;
};

TEST_F(CheckIdcTest, TheFirstAnswerWinsAndCutsTheOthersOff) {
  Hold({"A", "B", "C"});
  Start({Dc("A"), Dc("B", 6), Dc("C")}, "", 15000, 1);
  ASSERT_TRUE(stub.WaitRequests(3));
  // All at once, each with the cache-busting "?number.tick".
  std::vector<std::string> paths;
  for (const std::string& line : stub.Requests()) {
    paths.push_back(ProbedName(line));
  }
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ((std::vector<std::string>{"A", "B", "C"}), paths);

  clock.AdvanceMs(120);
  ASSERT_TRUE(stub.Command("release B"));
  ASSERT_TRUE(Reported());
  ASSERT_EQ(1u, sink.results.size());
  EXPECT_EQ("B", sink.results[0].idc);
  EXPECT_EQ(2u, sink.results[0].owner);  // owner bits 6: the lowest of 1, 2, 4
  EXPECT_EQ(120u, sink.results[0].time);
  // The others were cut off: releasing them now changes nothing.
  ASSERT_TRUE(stub.Command("release A"));
  ASSERT_TRUE(stub.Command("release C"));
  DrainEngine();
  EXPECT_EQ(1u, sink.results.size());
}

TEST_F(CheckIdcTest, TheBestOfTwoTriesWinsAndAnEqualTimeKeepsTheFirst) {
  struct Case {
    int64_t secondMs;
    const char* winner;
    DWORD time;
  };
  for (const Case& c : {Case{80, "B", 80}, Case{120, "A", 120}}) {
    SCOPED_TRACE(c.secondMs);
    sink.results.clear();
    const size_t before = stub.Requests().size();
    Hold({"A", "B"});
    Start({Dc("A"), Dc("B")}, "", 15000, 2);
    ASSERT_TRUE(stub.WaitRequests(before + 2));
    clock.AdvanceMs(120);
    ASSERT_TRUE(stub.Command("release A"));
    ASSERT_TRUE(stub.WaitRequests(before + 4));  // the second try
    clock.AdvanceMs(c.secondMs);
    ASSERT_TRUE(stub.Command("release B"));
    ASSERT_TRUE(Reported());
    ASSERT_EQ(1u, sink.results.size());
    EXPECT_EQ(c.winner, sink.results[0].idc);
    EXPECT_EQ(c.time, sink.results[0].time);
    check.reset();
  }
}

TEST_F(CheckIdcTest, TheMainDataCentreIsNotProbedAndWinsAboveTheThreshold) {
  struct Case {
    int64_t raceMs;
    const char* chosen;
    uint32 owner;
  };
  for (const Case& c : {Case{2500, "M", 4}, Case{1500, "A", 1}}) {
    SCOPED_TRACE(c.raceMs);
    sink.results.clear();
    const size_t before = stub.Requests().size();
    Hold({"A", "B"});
    Start({Dc("A"), Dc("M", 4), Dc("B")}, "M", 2000, 1);
    ASSERT_TRUE(stub.WaitRequests(before + 2));
    clock.AdvanceMs(c.raceMs);
    ASSERT_TRUE(stub.Command("release A"));
    ASSERT_TRUE(Reported());
    EXPECT_EQ(c.chosen, sink.results[0].idc);
    EXPECT_EQ(c.owner, sink.results[0].owner);
    EXPECT_EQ(static_cast<DWORD>(c.raceMs), sink.results[0].time);
    check.reset();
  }
  for (const std::string& line : stub.Requests()) EXPECT_EQ(std::string::npos, line.find("/dc/M")) << line;
}

TEST_F(CheckIdcTest, FewerThanTwoProbesAreDecidedAtOnce) {
  struct Case {
    std::list<CIDCPingInfo> candidates;
    std::string main;
    std::string chosen;
    uint32 owner;
  };
  const Case cases[] = {
      {{Dc("M", 2), Dc("A")}, "M", "M", 2},        // the main one and one other
      {{Dc("A", 8)}, "M", "A", 0},                 // one candidate
      {{Dc("A", 128), CIDCPingInfo("not a url", "B", 1)}, "", "A", 128},  // one that parses
      {{CIDCPingInfo("::", "B", 1), CIDCPingInfo("x", "C", 1)}, "", "", 128},  // none: the (empty) main one
  };
  for (const Case& c : cases) {
    sink.results.clear();
    Start(c.candidates, c.main, 15000, 2);
    // Told inside the constructor, before any request could go out.
    ASSERT_EQ(1u, sink.results.size());
    EXPECT_EQ(c.chosen, sink.results[0].idc);
    EXPECT_EQ(c.owner, sink.results[0].owner);
    EXPECT_EQ(0u, sink.results[0].time);
    check.reset();
  }
  EXPECT_EQ(1u, CCheckIDC::OwnerOf(5));
  EXPECT_EQ(0u, CCheckIDC::OwnerOf(0));
}

TEST_F(CheckIdcTest, FailedProbesLeaveTheRaceToTheOthersAndAllFailedGiveTheMainOne) {
  ASSERT_TRUE(stub.Command("status A 404"));
  Hold({"B"});
  Start({Dc("A"), Dc("B")}, "M", 15000, 1);
  ASSERT_TRUE(stub.WaitRequests(2));
  DrainEngine();
  EXPECT_TRUE(sink.results.empty());  // A's 404 ends only A
  clock.AdvanceMs(300);
  ASSERT_TRUE(stub.Command("release B"));
  ASSERT_TRUE(Reported());
  EXPECT_EQ("B", sink.results[0].idc);
  EXPECT_EQ(300u, sink.results[0].time);
  check.reset();

  // A 404 and a refused connection, on both tries: the main data centre, time 0.
  sink.results.clear();
  const uint16_t closed = FreeLoopbackPort(SOCK_STREAM);
  Start({Dc("A"), CIDCPingInfo("http://127.0.0.1:" + std::to_string(closed) + "/x", "C", 1)}, "M", 15000, 2);
  ASSERT_TRUE(Reported());
  EXPECT_EQ("M", sink.results[0].idc);
  EXPECT_EQ(128u, sink.results[0].owner);
  EXPECT_EQ(0u, sink.results[0].time);
}

TEST_F(CheckIdcTest, FifteenSecondsEndTheWholeCheck) {
  Hold({"A", "B"});
  Start({Dc("A"), Dc("B")}, "", 15000, 5);
  ASSERT_TRUE(stub.WaitRequests(2));
  clock.AdvanceMs(14999);
  DrainEngine();
  EXPECT_TRUE(sink.results.empty());
  clock.AdvanceMs(1);
  ASSERT_TRUE(Reported());
  // No main data centre named: an empty name, which the sink has to handle.
  EXPECT_EQ("", sink.results[0].idc);
  EXPECT_EQ(128u, sink.results[0].owner);
  EXPECT_EQ(0u, sink.results[0].time);
  // The answers that come now find nobody listening.
  ASSERT_TRUE(stub.Command("free A"));
  ASSERT_TRUE(stub.Command("free B"));
  DrainEngine();
  EXPECT_EQ(1u, sink.results.size());
}

}  // namespace
