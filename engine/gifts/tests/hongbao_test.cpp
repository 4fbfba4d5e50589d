// The gifts, tips and praise client against the selection tests' python3 stub, which logs each
// request it reads and answers /gifts/ requests from a script: the URLs with every text value
// percent-encoded, one request at a time, the JSON answers read into records, malformed
// answers, and the retry limit against a listener that closes every connection it takes.
#include "engine/gifts/hongbao_imp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <sstream>

#include "engine/base/tick_count.h"
#include "engine/selection/tests/selection_test_support.h"
#include "tests/support/spin_until.h"

using namespace corvane_test;

namespace {

// Every answer as one line of text.
class Sink : public IHongBaoSink {
 public:
  // The result code comes first after the word, then the values: a balance of 12 read without
  // error becomes "balance 0 12".
  void OnQueryBalance(int r, unsigned int balance) override { Push("balance", r, " ", balance); }
  void OnCreateHongbaoResult(int r, const std::string& id) override { Push("create", r, " ", id); }
  void OnGrabHongbao(int r, const std::string& id, unsigned int amount) override {
    Push("grab", r, " ", id, " ", amount);
  }
  // The list callbacks without a result code have none in their line either, so a failed query
  // shows as the bare word "list".
  void OnQueryHongbaoList(const std::list<CHongbaoInfo>& list) override {
    std::ostringstream os;
    os << "list";
    // Each record is put in brackets with all its fields, so an untouched default shows as 0 or as
    // an empty place between two spaces.
    for (const CHongbaoInfo& h : list)
      os << " [" << h.strId << " " << h.llCreatorId << " " << h.strCreatorName << " " << h.dwSum << " " << h.dwCount
         << " " << h.dwTimeLimit << " " << h.nType << " " << h.llCreateTime << " " << h.strComment << " " << h.nState
         << " " << h.nCountLeft << " " << h.dwBalance << " " << h.llTargetId << " " << h.strTargetName << "]";
    Push(os.str());
  }
  void OnQueryHongbaoGrabList(const std::string& id, const std::list<CGrabInfo>& list) override {
    std::ostringstream os;
    os << "grabs " << id;
    for (const CGrabInfo& g : list)
      os << " [" << g.llUserId << " " << g.strUserName << " " << g.llTime << " " << g.dwAmount << " " << g.bBest << "]";
    Push(os.str());
  }
  void OnQuerySelfGrabList(const std::list<CUserGrabInfo>& list) override {
    std::ostringstream os;
    os << "mine";
    for (const CUserGrabInfo& g : list)
      os << " [" << g.strHongbaoId << " " << g.llTime << " " << g.dwAmount << " " << g.llSenderId << " "
         << g.strSenderName << " " << g.bBest << "]";
    Push(os.str());
  }
  void OnQueryTipTotalAmount(int r, unsigned int total) override { Push("tiptotal", r, " ", total); }
  void OnQueryTipTopList(int r, const std::list<CTipInfo>& list) override { Totals("tips", r, "", list); }
  void OnSetPraiseInfo(int r, const std::string& type, CPraiseUserInfo& info) override {
    Praise("setpraise", r, type, info);
  }
  void OnGetPraiseInfo(int r, const std::string& type, CPraiseUserInfo& info) override {
    Praise("getpraise", r, type, info);
  }
  void OnSendPraise(int r, const std::string& type, CPraiseUserInfo& info) override {
    Praise("sendpraise", r, type, info);
  }
  void OnGetPraiseTotal(int r, const std::string& type, unsigned int total) override {
    Push("praisetotal", r, " ", type, " ", total);
  }
  void OnGetPraiseRecvList(int r, const std::string& type, const std::list<CPraiseInfo>& list) override {
    Totals("received", r, " " + type, list);
  }

  // Lines in the order the answers came; tests read the last one or count them to see that an
  // answer has arrived.
  std::vector<std::string> answers;
  // Lets a test act from inside the sink call, while the client is still in OnRequestEnd.
  std::function<void()> onAnswer;

 private:
  // Chosen over the other Push when a result code follows the text; it joins the values without
  // separators, so callers pass their own spaces, and ends in the one-string overload.
  template <class... T>
  void Push(const char* what, int r, const T&... rest) {
    std::ostringstream os;
    os << what << " " << r;
    (os << ... << rest);
    Push(os.str());
  }
  void Push(const std::string& line) {
    // Stored before the callback runs, so code started from it already finds this line.
    answers.push_back(line);
    if (onAnswer) onAnswer();
  }
  // The type comes with its own leading space, or empty for tips, which have none; this gives
  // "tips 4" and "received 0 f".
  template <class R>
  void Totals(const char* what, int r, const std::string& type, const std::list<R>& list) {
    std::ostringstream os;
    os << what << " " << r << type;
    for (const R& t : list) os << " [" << t.llUserId << " " << t.strUserName << " " << t.dwTotal << "]";
    Push(os.str());
  }
  // The numbers stand in the order remain, sent, received, so "[9 Li 3 1 2]" means 3 remaining, 1
  // sent and 2 received.
  void Praise(const char* what, int r, const std::string& type, const CPraiseUserInfo& i) {
    Push(what, r, " ", type, " [", i.llUserId, " ", i.strUserName, " ", i.dwRemain, " ", i.dwSent, " ",
         i.dwReceived, "]");
  }
};

// What Make's values must turn into: in "9000 x&y" the space becomes "+" and the ampersand "%26",
// and in the alb address ":" and "/" become "%3A" and "%2F". A raw ampersand would begin a new
// query key.
const char* const kIdentity = "siteid=7&confid=9000+x%26y&servicetype=3&alb=alb.example%3A80%2Fa+b";

// Holds one client, its sink and the stub. A test makes the client itself, because the address is
// what differs between them.
class HongbaoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_PEER("python3");
    CThreadManager::Instance();
    ASSERT_TRUE(stub.Start());
  }
  void TearDown() override {
    // Released before the stub stops, so that a request still open ends with its client and is not
    // retried against a stub that is gone. The drain then runs what is left in the queues.
    client = nullptr;
    stub.Stop();
    DrainEngine();
  }
  // The new client is built before the assignment releases the old one, so for a moment two are
  // alive. The space and the non-ASCII character in the name make an encoding step that is left
  // out show up in the URLs.
  void Make(const std::string& address) {
    client = new CHongbaoImp(address, "9000 x&y", 7, 9, static_cast<ServiceType>(3), "alb.example:80/a b",
                             "Li Lei \xE6\x9D\x8E", &sink);
  }
  // The start of each line the stub logs for a request: method, host and path. The tests add the
  // operation and its query.
  std::string Base() const { return "GET 127.0.0.1 /gifts/"; }
  // Answers the request in flight and waits for the sink's line.
  std::string AnswerWith(const std::string& body, int status = 200) {
    // Counted before answering, since waiting for growth is the only sign of a new line. With no
    // growth the result is an empty string, which matches no expected line.
    const size_t before = sink.answers.size();
    EXPECT_TRUE(stub.Answer(status, body));
    EXPECT_TRUE(stub.Pump([&] { return sink.answers.size() > before; }));
    return sink.answers.size() > before ? sink.answers.back() : "";
  }

  // Pumps with the fake clock moving by stepMs a round (no stub lines read).
  bool Run(const std::function<bool()>& pred, int64_t stepMs) {
    // The clock moves by stepMs each round while the short sleep gives the sockets real time to
    // work, so a retry delay of a second passes in a few rounds.
    return PumpMainUntil(kSpinDeadline, pred, [&] {
      clock.AdvanceMs(stepMs);
      usleep(200);
    });
  }

  // Time stands still unless a test advances it, which makes the gift IDs predictable and the
  // retry delays quick.
  FakeClock clock;
  SelectionStub stub;
  Sink sink;
  // Declared last and so destroyed first: the client keeps a plain pointer to the sink, which has
  // to outlive it.
  CSmartPointer<CHongbaoImp> client;
};

TEST_F(HongbaoTest, EachOperationGetsItsUrlWithEveryTextEncoded) {
  Make(stub.Url("/gifts"));
  // Site 7 and user 9 follow the tick count without separators. The clock does not move in this
  // test, so every gift made in it gets this same ID.
  const std::string id = std::to_string(get_tick_count()) + "79";
  const std::string identity = kIdentity;
  const std::string me = "userid=9&username=Li+Lei+%E6%9D%8E";
  struct Case {
    // The string takes the ID that the two create operations hand back; the other calls ignore it.
    std::function<int(std::string&)> call;
    std::string path;
  };
  // Some rows pin down a choice: type 2 is sent as 1, a time limit of 0 picks type 3 and 30 picks
  // type 2, and user -1 appears as 18446744073709551615. An empty gift comment is left out, while
  // praise sends its empty comment key.
  const std::vector<Case> cases = {
      {[&](std::string&) { return client->QueryBalance(); }, "getConfBalance?" + identity},
      {[&](std::string& out) { return client->CreateRandomHongbao(100, 5, 60, 2, "", out); },
       "createHongbao?id=" + id + "&" + identity + "&" + me + "&sum=100&count=5&type=1&timelimit=60"},
      {[&](std::string& out) { return client->CreateRandomHongbao(8, 2, 0, 0, "a&b=c #1", out); },
       "createHongbao?id=" + id + "&" + identity + "&" + me + "&sum=8&count=2&type=0&timelimit=0&comment=a%26b%3Dc+%231"},
      {[&](std::string& out) { return client->CreateHongbaoForSomeBody(50, 0, 12, "", "", out); },
       "createHongbao?id=" + id + "&" + identity + "&" + me +
           "&sum=50&count=1&type=3&timelimit=0&touserid=12&tousername=any"},
      {[&](std::string& out) { return client->CreateHongbaoForSomeBody(50, 30, -1, "Wang\xE2\x80\x99s", "hi", out); },
       "createHongbao?id=" + id + "&" + identity + "&" + me +
           "&sum=50&count=1&type=2&timelimit=30&touserid=18446744073709551615&tousername=Wang%E2%80%99s&comment=hi"},
      {[&](std::string&) { return client->GrabHongbao("g/1?"); }, "grabHongbao?hongbaoid=g%2F1%3F&" + me},
      {[&](std::string&) { return client->QueryHongbaoGrabList("g 1"); }, "getHongbaoGrabLog?hongbaoid=g+1"},
      {[&](std::string&) { return client->QueryHongbaoList(); }, "getHongbaoList?" + identity},
      {[&](std::string&) { return client->QuerySelfGrabList(); }, "getUserGrabLog?userid=9&" + identity},
      {[&](std::string&) { return client->QueryTipTotalAmount(); }, "getConfTipTotalAmount?" + identity},
      {[&](std::string&) { return client->QueryTipTopList(10); }, "getConfTipTuhaoList?" + identity + "&maxnbr=10"},
      {[&](std::string&) { return client->SetPraiseInfo("flower&", 3); },
       "setPraiseInfo?" + identity + "&praisetype=flower%26&" + me + "&total=3"},
      {[&](std::string&) { return client->GetPraiseInfo("flower", 44); },
       "getPraiseInfo?" + identity + "&praisetype=flower&userid=44"},
      {[&](std::string&) { return client->SendPraise("flower", 44, "", ""); },
       "sendPraise?" + identity + "&praisetype=flower&" + me + "&touserid=44&tousername=any&comment="},
      {[&](std::string&) { return client->GetPraiseTotal("flower"); },
       "getPraiseTotal?" + identity + "&praisetype=flower"},
      {[&](std::string&) { return client->GetPraiseRecvList("flower", 5); },
       "getPraiseRecvList?" + identity + "&praisetype=flower&maxnbr=5"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].path);
    std::string out;
    ASSERT_EQ(0, cases[i].call(out));
    // A search that may match only at position 0, which makes it a test for the prefix; only these
    // rows return an ID.
    if (cases[i].path.rfind("createHongbao", 0) == 0) {
      EXPECT_EQ(id, out);
    }
    // The stub has logged i + 1 requests by now, so the newest stands at index i.
    ASSERT_TRUE(stub.WaitRequests(i + 1));
    EXPECT_EQ(Base() + cases[i].path, stub.Requests()[i]);
    // The content does not matter here, but the answer does: without it the request would stay in
    // flight, and the next row's would wait in the queue and never reach the stub.
    AnswerWith("{\"rc\":1}");
  }
}

TEST_F(HongbaoTest, RequestsGoOneAtATimeAndANewNameOnlyReachesLaterOnes) {
  Make(stub.Url("/gifts/"));
  EXPECT_EQ(0, client->GrabHongbao("a"));
  EXPECT_EQ(0, client->GrabHongbao("b"));
  // Called while b is still waiting. Its URL was built at the call, so b must go out with the old
  // name and only c with the new one.
  client->UpdateUserName("Han Meimei");
  EXPECT_EQ(0, client->GrabHongbao("c"));
  ASSERT_TRUE(stub.WaitRequests(1));
  DrainEngine();
  // The first is in flight, the others wait for its answer.
  EXPECT_TRUE(client->IsRequesting());
  // Three and not two, because the request in flight stays at the front of the list until its
  // answer comes.
  EXPECT_EQ(3u, client->QueuedCount());
  // Checked after the drain, so a second request sent too early would have had its chance to show.
  EXPECT_EQ(1u, stub.Requests().size());
  // An answer that asks for more inside the sink call: it queues behind the waiting ones.
  sink.onAnswer = [&] {
    sink.onAnswer = nullptr;
    client->QueryTipTotalAmount();
  };
  // Each answer carries no ID of its own; the "a" in the line comes from the request at the front
  // of the queue.
  EXPECT_EQ("grab 0 a 5", AnswerWith("{\"rc\":0,\"response\":{\"amount\":5}}"));
  ASSERT_TRUE(stub.WaitRequests(2));
  // The service's own code reaches the sink unchanged, with an amount of 0.
  EXPECT_EQ("grab 2 b 0", AnswerWith("{\"rc\":2}"));
  ASSERT_TRUE(stub.WaitRequests(3));
  // A success whose response lacks the amount is turned into 10001.
  EXPECT_EQ("grab 10001 c 0", AnswerWith("{\"rc\":0,\"response\":{}}"));
  ASSERT_TRUE(stub.WaitRequests(4));
  // This is the request made inside the first sink call, sent last because it was added behind b
  // and c. The fraction is cut, not rounded: 9.99 gives 9.
  EXPECT_EQ("tiptotal 0 9", AnswerWith("{\"rc\":0,\"response\":{\"total\":9.99}}"));
  EXPECT_EQ(Base() + "grabHongbao?hongbaoid=a&userid=9&username=Li+Lei+%E6%9D%8E", stub.Requests()[0]);
  EXPECT_EQ(Base() + "grabHongbao?hongbaoid=b&userid=9&username=Li+Lei+%E6%9D%8E", stub.Requests()[1]);
  EXPECT_EQ(Base() + "grabHongbao?hongbaoid=c&userid=9&username=Han+Meimei", stub.Requests()[2]);
  // Each answer took its request off the list, the one added on the way included.
  EXPECT_EQ(0u, client->QueuedCount());
}

TEST_F(HongbaoTest, AnswersAreReadIntoTheRecords) {
  Make(stub.Url("/gifts"));
  // Unlike in the URL test, the call needs no output string; each row pairs the body to send back
  // with the line the sink must then show.
  struct Case {
    std::function<int()> call;
    std::string body;
    std::string answer;
  };
  // The balance rows separate the ways to fail: no response, an "rc" in quotes, a code from the
  // service, a balance in quotes, a cut-off body and one that is no JSON. The list rows show the
  // milder rule for records, where a bad or missing field leaves its default and the rest is kept.
  const std::vector<Case> cases = {
      {[&] { return client->QueryBalance(); }, R"({"rc":0,"response":{"balance":12.9}})", "balance 0 12"},
      {[&] { return client->QueryBalance(); }, R"({"rc":0})", "balance 10001 0"},
      {[&] { return client->QueryBalance(); }, R"({"rc":"0","response":{"balance":1}})", "balance 10001 0"},
      {[&] { return client->QueryBalance(); }, R"({"rc":3,"response":{"balance":5}})", "balance 3 0"},
      {[&] { return client->QueryBalance(); }, R"({"rc":0,"response":{"balance":"7"}})", "balance 10001 0"},
      {[&] { return client->QueryBalance(); }, R"({"rc":0,"response":{"balance":1e30}})",
       "balance 0 " + std::to_string(0xFFFFFFFFu)},  // saturated, then its low 32 bits
      {[&] { return client->QueryBalance(); }, "{\"rc\":0,\"response\":", "balance 10001 0"},
      {[&] { return client->QueryBalance(); }, "<html>busy</html>", "balance 10001 0"},
      {[&] { return client->QueryHongbaoGrabList("g"); },
       R"({"rc":0,"response":[{"userid":"  -12abc","username":"u","time":1.5e9,"amount":4.7,"best":1},)"
       R"({"best":true},7]})",
       "grabs g [-12 u 1500000000 4 0] [0  0 0 1] [0  0 0 0]"},
      {[&] { return client->QueryHongbaoGrabList("g"); }, R"({"rc":5,"response":[{"userid":"1"}]})", "grabs g"},
      {[&] { return client->QueryHongbaoList(); },
       R"({"rc":0,"response":[{"id":"h1","userid":"3","username":"Ann","sum":100,"count":5,"timelimit":60,)"
       R"("type":2,"ctime":1700000000123,"comment":"c","state":-1,"countleft":4,"balance":80,"touserid":"4",)"
       R"("tousername":"Bo"},{"id":"h2","type":3,"touserid":"4","tousername":"Bo"}]})",
       "list [h1 3 Ann 100 5 60 2 1700000000123 c -1 4 80 4 Bo] [h2 0  0 0 0 3 0  0 0 0 0 ]"},
      {[&] { return client->QuerySelfGrabList(); },
       R"({"rc":0,"response":[{"time":1,"amount":2},{"hongbaoid":"h9","time":5,"amount":6,"suserid":"3",)"
       R"("susername":"Ann","best":true}]})",
       "mine [h9 5 6 3 Ann 1]"},
      {[&] { return client->QueryTipTotalAmount(); }, R"({"rc":0,"response":{"sum":3}})", "tiptotal 10001 0"},
      {[&] { return client->QueryTipTopList(2); },
       R"({"rc":0,"response":[{"userid":"8","username":"Cy","total":-1}]})",
       "tips 0 [8 Cy " + std::to_string(0xFFFFFFFFu) + "]"},
      {[&] { return client->QueryTipTopList(2); }, R"({"rc":0,"response":{"userid":"8"}})", "tips 0"},
      {[&] { return client->QueryTipTopList(2); }, R"({"rc":4,"response":[]})", "tips 4"},
      {[&] { return client->SetPraiseInfo("f", 3); },
       R"({"rc":0,"response":{"userid":"9","username":"Li","remain":3,"send":1,"recv":2}})",
       "setpraise 0 f [9 Li 3 1 2]"},
      // Read up to the first missing key; the fields before it keep their values.
      {[&] { return client->SendPraise("f", 2, "x", "y"); },
       R"({"rc":0,"response":{"userid":"9","username":"Li","remain":3,"recv":2}})", "sendpraise 10001 f [9 Li 3 0 0]"},
      {[&] { return client->GetPraiseInfo("f", 44); }, R"({"rc":7})", "getpraise 7 f [44  0 0 0]"},
      {[&] { return client->GetPraiseInfo("f", 44); }, R"({"rc":0,"response":{"userid":9}})",
       "getpraise 10001 f [44  0 0 0]"},
      {[&] { return client->GetPraiseTotal("f"); }, R"({"rc":0,"response":{"total":21}})", "praisetotal 0 f 21"},
      {[&] { return client->GetPraiseRecvList("f", 9); },
       R"({"rc":0,"response":[{"userid":"5","username":"Di","total":2},{"userid":"6"}]})",
       "received 0 f [5 Di 2] [6  0]"},
      {[&] { return client->GrabHongbao("g"); }, R"([{"rc":0}])", "grab 10001 g 0"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].body);
    ASSERT_EQ(0, cases[i].call());
    // Waits until the stub holds this row's request; an answer sent sooner would have nothing to
    // go to.
    ASSERT_TRUE(stub.WaitRequests(i + 1));
    // Each row is answered before the next call, so the last line in the sink belongs to this row.
    EXPECT_EQ(cases[i].answer, AnswerWith(cases[i].body));
  }
  // An error page counts by its body alone.
  ASSERT_EQ(0, client->QueryTipTotalAmount());
  ASSERT_TRUE(stub.WaitRequests(cases.size() + 1));
  // Sent with status 500, yet reported as a success with 4, because OnRequestEnd ignores its
  // result code and reads the body.
  EXPECT_EQ("tiptotal 0 4", AnswerWith(R"({"rc":0,"response":{"total":4}})", 500));
}

TEST_F(HongbaoTest, RefusedRequestsAndAClientWithoutAnAddress) {
  // Nothing to reach: every request is refused and nothing is sent.
  Make("");
  std::string id;
  // The client was made with an empty address, so the code comes straight from the call and the
  // sink hears nothing.
  EXPECT_EQ(RV_ERROR_WRONG_STATE, client->QueryBalance());
  EXPECT_EQ(RV_ERROR_WRONG_STATE, client->CreateRandomHongbao(1, 1, 1, 0, "", id));
  EXPECT_EQ(0u, client->QueuedCount());
  Make(stub.Url("/gifts"));  // replaces the first, which goes when released
  // The second client registered itself while the first was alive. The first one's destructor must
  // then leave the pointer alone, or this would be null.
  EXPECT_EQ(client.Get(), CHongbaoImp::s_instance);
  // Turned away before anything is queued, which the count below confirms.
  EXPECT_EQ(RV_ERROR_INVALID_ARG, client->GrabHongbao(""));
  EXPECT_EQ(RV_ERROR_INVALID_ARG, client->QueryHongbaoGrabList(""));
  EXPECT_EQ(0u, client->QueuedCount());
  // An address that is no URL: the code comes back at once and the queue stays clear.
  Make("no url at all");
  // The HTTP request refuses this address inside the call. The second query gets the same code
  // rather than RV_OK, which shows that the first did not stay behind as a request in flight.
  EXPECT_EQ(RV_ERROR_FAILURE, client->QueryBalance());
  EXPECT_EQ(RV_ERROR_FAILURE, client->QueryHongbaoList());
  EXPECT_FALSE(client->IsRequesting());
  EXPECT_EQ(0u, client->QueuedCount());
  client = nullptr;
  // Here the last client goes while it is still the registered one, so its destructor does clear
  // the pointer.
  EXPECT_EQ(nullptr, CHongbaoImp::s_instance);
  DrainEngine();
  // Looked at after the drain, so a request that was sent after all would have been logged by now.
  EXPECT_TRUE(stub.Requests().empty());
}

// A listener that takes every connection and closes it at once, counting them.
class Closer {
 public:
  Closer() {
    m_fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in the zeroed address is 0, so the system picks a free one; getsockname below then
    // reads which, for Url() to use.
    bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    // Connections wait in this backlog until Take() is called, so a client can connect before the
    // test accepts it.
    listen(m_fd, 64);
    socklen_t len = sizeof(a);
    getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
    // Without this the accept in Take() would block once no connection is waiting, and the test
    // would hang.
    fcntl(m_fd, F_SETFL, O_NONBLOCK);
  }
  ~Closer() { close(m_fd); }
  // Accepts and closes whatever is waiting, then returns the total since the start and not the
  // number from this call. It has to be called again and again, since no thread accepts on its
  // own.
  size_t Take() {
    for (int c; (c = accept(m_fd, nullptr, nullptr)) >= 0;) {
      close(c);
      ++m_taken;
    }
    return m_taken;
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/gifts"; }

 private:
  int m_fd = -1;
  uint16_t m_port = 0;
  size_t m_taken = 0;
};

TEST_F(HongbaoTest, AnUnreachableServiceIsTriedAHundredTimesAndReleasingStopsTheRetries) {
  Closer closer;
  Make(closer.Url());
  ASSERT_EQ(0, client->GetPraiseInfo("f", 44));
  // Waits behind the first request, and becomes the one whose retries are cut short at the end of
  // the test.
  ASSERT_EQ(0, client->QueryHongbaoList());
  // A second apart, until the request gives up: every handler then sees 10001.
  ASSERT_TRUE(Run(
      [&] {
        // Called in the condition so that it runs each round: every connection has to be closed
        // before the client can see the failure and try again.
        closer.Take();
        return sink.answers.size() == 1;
      },
      250));
  // The first connection and up to 100 more (a close that beats the request costs no retry).
  const size_t tried = closer.Take();
  // kRetries is 100, so with the first attempt there are at most 101 connections.
  EXPECT_GE(tried, 100u);
  EXPECT_LE(tried, 101u);
  // No answer ever came, so the 44 can only be the user ID kept with the request; the rest of the
  // record is at its defaults.
  EXPECT_EQ("getpraise 10001 f [44  0 0 0]", sink.answers[0]);
  // The next one goes out; releasing the client ends it and its retries.
  ASSERT_TRUE(Run([&] { return closer.Take() >= tried + 3; }, 250));
  client = nullptr;
  // Takes in what was already waiting at the moment of release, so that these connections are not
  // counted as later retries.
  const size_t taken = closer.Take();
  // Forty steps of 250 ms make ten seconds, room for about ten retries a second apart if the timer
  // were still running.
  for (int i = 0; i < 40; ++i) {
    clock.AdvanceMs(250);
    DrainEngine();
  }
  EXPECT_EQ(taken, closer.Take());
  // Only the first request was ever answered: a release ends the second without telling the sink.
  EXPECT_EQ(1u, sink.answers.size());
}

}  // namespace
