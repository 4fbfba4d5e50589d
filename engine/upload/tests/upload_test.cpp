// The upload service and its uploader against the tests' own upload node (upload_test_node.h)
// on a free loopback port: the blocks and their pacing, the statuses, a dropped link resumed,
// failures that must not stall the queue, cancelling. Everything runs on the engine main
// thread, which the test pumps; the 500 ms bursts and the 5 s reconnection run on the fake clock.
#include "engine/upload/upload_service.h"

#include <gtest/gtest.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>

#include <functional>
#include <memory>

#include "engine/http/tests/http_peers.h"
#include "engine/selection/tests/selection_test_support.h"
#include "engine/upload/tests/upload_test_node.h"
#include "engine/thread/tests/thread_test_util.h"

using namespace corvane_test;

namespace {

constexpr unsigned kBlock = CUploadFile::kBlockSize;

// One report as the sink received it. Status 1 is an upload under way, 2 a finished one and -1 a
// failed one; the defaulted comparison lets whole lists be checked at once.
struct Status {
  std::string file;
  int status;
  int percent;
  bool operator==(const Status&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Status& s) {
  return os << "{" << s.file << " " << s.status << " " << s.percent << "}";
}

class Sink : public IUploadServiceSink {
 public:
  // The report is stored before the hook runs. The hook runs inside the uploader's own callback,
  // so what it changes is in force before the service goes on to the next file.
  void OnUploadStatus(const std::string& file, int status, int percent) override {
    statuses.push_back({file, status, percent});
    if (onStatus) onStatus(file, status);
  }
  void OnUploadFinish(const std::string& file, const std::string& playfile) override {
    finishes.emplace_back(file, playfile);
  }
  // Only 2 and -1 end an upload. A cancelled one is not reported, so waiting for it here would not
  // succeed.
  bool Ended(const std::string& file) const {
    for (const Status& s : statuses)
      if (s.file == file && (s.status == 2 || s.status == -1)) return true;
    return false;
  }
  std::vector<Status> Of(const std::string& file) const {
    std::vector<Status> out;
    for (const Status& s : statuses)
      if (s.file == file) out.push_back(s);
    return out;
  }
  std::vector<Status> statuses;
  std::vector<std::pair<std::string, std::string>> finishes;
  std::function<void(const std::string&, int)> onStatus;
};

// Bytes that differ from block to block, so a block out of place shows.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  // i * 7 alone repeats every 256 bytes, so the second term adds 13 for each 65536 bytes passed:
  // byte 0 is 0, byte 65536 is 13.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + (i >> 16) * 13);
  return bytes;
}

class UploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CThreadManager::Instance();
    ASSERT_TRUE(node.Start());
  }
  void TearDown() override {
    // The service goes first, while the sink and the node it works with still exist. The three
    // short rounds then let work already posted, and timers just due, run out before the next
    // test.
    service.reset();
    node.Stop();
    for (int i = 0; i < 3; ++i) {
      clock.AdvanceMs(1);
      DrainEngine();
    }
  }
  std::string MakeFile(const std::string& name, size_t size) {
    EXPECT_TRUE(dir.Write(name, Pattern(size)));
    return dir.Path() + "/" + name;
  }
  void StartService(const std::string& address) {
    // User 9, site 7 and confid "9000" are what the start request is checked against later.
    service = std::make_unique<CUploadService>(&sink, "alb.example:8090", 9, 7, "9000", static_cast<ServiceType>(3),
                                               address);
  }
  // Pumps the main thread until pred holds, the fake clock moving by stepMs a round.
  bool Pump(const std::function<bool()>& pred, int64_t stepMs = 0) { return PumpMain(pred, &clock, stepMs); }
  // At 100 ms a round a 500 ms burst comes due every fifth round and the 5 s reconnection after
  // fifty.
  bool PumpUntilEnded(const std::string& file) {
    return Pump([&] { return sink.Ended(file); }, 100);
  }

  FakeClock clock;
  TempDir dir;
  TestUploadNode node;
  Sink sink;
  // Declared last and so destroyed first, before the sink it reports to.
  std::unique_ptr<CUploadService> service;
};

TEST_F(UploadTest, FilesGoInBlocksAndEndWithThePublishedName) {
  struct Case {
    size_t size;
    std::vector<unsigned> blocks;
  };
  // An empty file sends no data message. Five whole blocks fill one burst exactly and must not be
  // followed by an empty block. 400000 bytes need a second burst and a short last block.
  const std::vector<Case> cases = {
      {0, {}},
      {100, {100}},
      {5 * kBlock, {kBlock, kBlock, kBlock, kBlock, kBlock}},
      {400000, {kBlock, kBlock, kBlock, kBlock, kBlock, kBlock, 400000 - 6 * kBlock}},
  };
  StartService(node.Address());
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string path = MakeFile("f" + std::to_string(n) + ".pdf", c.size);
    // The node numbers the names it gives across uploads, so f0.pdf is stored as save1, f1.pdf as
    // save2. The single service and node are kept for all cases.
    const std::string save = "save" + std::to_string(++n);
    node.dataSizes.clear();
    ASSERT_EQ(0, service->Upload(path, 1, 1, ""));
    ASSERT_TRUE(PumpUntilEnded(path));
    EXPECT_EQ(c.blocks, node.dataSizes);
    EXPECT_EQ(Pattern(c.size), node.stored[save]);
    // How many progress reports come depends on the socket's pace in each 500 ms burst; the
    // rule does not: accepted at 0, never going back, below 100 until the end's 100.
    const std::vector<Status> got = sink.Of(path);
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ((Status{path, 1, 0}), got.front());
    EXPECT_EQ((Status{path, 2, 100}), got.back());
    // The first and last reports were checked above, so the loop covers those between; comparing
    // with i - 1 still ties the first of them to the opening 0.
    for (size_t i = 1; i + 1 < got.size(); ++i) {
      EXPECT_EQ(1, got[i].status) << got[i];
      EXPECT_LE(got[i - 1].percent, got[i].percent) << got[i];
      EXPECT_LT(got[i].percent, 100) << got[i];
    }
    if (c.size > 0) EXPECT_GT(got.size(), 2u);  // a file with bytes reports its progress
    ASSERT_FALSE(sink.finishes.empty());
    EXPECT_EQ(std::make_pair(path, "play/" + save), sink.finishes.back());
    auto ends = node.Received<CUploadEndRequest>();
    ASSERT_FALSE(ends.empty());
    EXPECT_EQ(save, ends.back()->savefilename);
    EXPECT_EQ(c.size, ends.back()->filesize);
    EXPECT_EQ(0, ends.back()->flag);
  }
}

TEST_F(UploadTest, TheStartRequestCarriesTypeUrgencyAndTheShownName) {
  struct Case {
    int type;
    BOOL urgent;
    const char* description;
    int wireType;
    uint8 hasType;
    const char* alb;
    const char* shown;
  };
  // Urgent sets 0x8000 on top of the type: 1 becomes 0x8001. Type 0 sends no type at all, so its
  // urgency is lost too and both fields are 0. A description, when given, replaces the file name
  // as the shown name.
  const Case cases[] = {
      {1, 1, "", 0x8001, 1, "alb.example:8090", "a b.ppt"},
      {0, 1, "Deck", 0, 0, "alb.example:8090", "Deck"},
      {0x4001, 0, "", 0x4001, 1, "alb.example:8090", "a b.ppt"},
      {3, 1, "", 0x8003, 1, "", "a b.ppt"},  // type 3 never names the load balancer
  };
  StartService(node.Address());
  const std::string path = MakeFile("a b.ppt", 10);
  // The node keeps the requests of all cases, so the count has to grow by exactly one per upload.
  size_t seen = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // The same path is uploaded each time; without this, Ended would find the previous case's end
    // and return at once.
    sink.statuses.clear();
    ASSERT_EQ(0, service->Upload(path, c.type, c.urgent, c.description));
    ASSERT_TRUE(PumpUntilEnded(path));
    auto requests = node.Received<CUpLoadRequestExPdu>();
    ASSERT_EQ(++seen, requests.size());
    const CUpLoadRequestExPdu& r = *requests.back();
    EXPECT_EQ(7, r.siteid);
    EXPECT_EQ(9, r.userid);
    EXPECT_EQ("9000", r.confid);
    EXPECT_EQ(c.shown, r.filename);
    EXPECT_EQ(10u, r.filesize);
    EXPECT_EQ("", r.reserved);
    EXPECT_EQ(c.alb, r.albaddress);
    EXPECT_EQ(c.hasType, r.hastype);
    EXPECT_EQ(c.wireType, r.uploadtype);
    EXPECT_EQ(c.description, r.description);
  }
}

// With the network threads held, the link takes everything and never reports it can take more:
// the bursts come from the 500 ms timer alone, five blocks each.
TEST_F(UploadTest, BurstsOfFiveBlocksEveryHalfSecond) {
  // The node must not accept by itself: the test hands over the acceptance once the network
  // threads are held.
  node.autoAnswer = false;
  StartService(node.Address());
  const std::string path = MakeFile("big.bin", 20 * kBlock);
  ASSERT_EQ(0, service->Upload(path, 1, 0, ""));
  // The link has to be up and the start request through before the threads are blocked, or neither
  // would get anywhere.
  ASSERT_TRUE(Pump([&] { return !node.Received<CUpLoadRequestExPdu>().empty(); }));
  CUploadFile* upload = service->GetCurrentUpload();
  ASSERT_NE(nullptr, upload);

  std::vector<CThreadWrapper*> threads;
  CThreadManager::Instance()->GetNetworkThreadList(threads);
  std::vector<std::unique_ptr<BlockingMsg>> holds;
  // WaitStarted returns once a thread is inside its blocking message, so after this loop no
  // network thread moves bytes. The messages stay owned here until they have been released.
  for (CThreadWrapper* thread : threads) {
    holds.push_back(std::make_unique<BlockingMsg>());
    thread->GetMsgQueue()->Post(holds.back().get(), IMsgQueue::MP_NORMAL);
    holds.back()->WaitStarted();
  }
  // The node's acceptance, handed to the uploader as its link would.
  CUpLoadResponsePdu accept(0, "held");
  CDataPackage pkg(static_cast<unsigned>(accept.GetEncodeLength()));
  accept.Encode(pkg);
  // Called directly on this thread. The first burst is read within the call, which is why five
  // blocks are already counted before the clock moves.
  upload->OnReceive(pkg, nullptr);
  EXPECT_EQ(5 * kBlock, upload->GetBytesRead());
  // The burst above counts as tick 1. Tick 2 is due 500 ms later: at 499 ms the count is still 5
  // blocks, one millisecond on it is 10. Tick 4 reads the last of the 20.
  for (int tick = 2; tick <= 4; ++tick) {
    clock.AdvanceMs(499);
    for (int i = 0; i < 5; ++i) HeartBeat();
    EXPECT_EQ(static_cast<DWORD>(5 * (tick - 1) * kBlock), upload->GetBytesRead()) << "before tick " << tick;
    clock.AdvanceMs(1);
    HeartBeat();
    EXPECT_EQ(static_cast<DWORD>(5 * tick * kBlock), upload->GetBytesRead()) << "at tick " << tick;
    EXPECT_FALSE(upload->HasPending());
  }
  // 5, 10 and 15 of 20 blocks are 25, 50 and 75 percent. All 20 would be 100, but that figure is
  // kept for the node's final answer, so 99 is reported.
  EXPECT_EQ((std::vector<Status>{{path, 1, 0}, {path, 1, 25}, {path, 1, 50}, {path, 1, 75}, {path, 1, 99}}),
            sink.Of(path));
  for (auto& hold : holds) hold->Release();
  // Everything held reaches the node, in order, and the end request follows.
  ASSERT_TRUE(Pump([&] { return !node.Received<CUploadEndRequest>().empty(); }, 100));
  EXPECT_EQ(Pattern(20 * kBlock), node.stored[""]);
}

TEST_F(UploadTest, ADroppedLinkIsConnectedAgainAfterFiveSecondsAndTheUploadResumed) {
  struct Case {
    const char* name;
    int resumeResult;
    size_t startRequests;  // 0x28 sent over both links
    const char* save;      // where the whole file ends up
  };
  // When the node accepts the resume, the one start request of the first link is enough and the
  // file stays under save1. When it refuses, the upload begins anew with a second start request
  // and a new name, save2.
  for (const Case& c : {Case{"resumed", 0, 1, "save1"}, Case{"refused", 1, 2, "save2"}}) {
    SCOPED_TRACE(c.name);
    // Each case has a node, sink and service of its own, so link, request and name counts start
    // from nothing.
    TestUploadNode fresh;
    ASSERT_TRUE(fresh.Start());
    fresh.dropAfterData = 2;
    fresh.resumeResult = c.resumeResult;
    Sink s;
    CUploadService svc(&s, "alb.example:8090", 9, 7, "9000", static_cast<ServiceType>(3), fresh.Address());
    // Sixty blocks and five bytes are far more than the two data messages after which the node
    // drops the link, so the loss falls in the middle of the file.
    const std::string path = MakeFile(std::string(c.name) + ".bin", 60 * kBlock + 5);
    ASSERT_EQ(0, svc.Upload(path, 3, 1, "deck"));
    CUploadFile* upload = svc.GetCurrentUpload();
    ASSERT_TRUE(Pump([&] { return upload->IsWaitingToReconnect(); }));
    // One millisecond short of the five seconds there is still a single link; the next millisecond
    // fires the timer.
    clock.AdvanceMs(4999);
    DrainEngine();
    EXPECT_TRUE(upload->IsWaitingToReconnect());
    EXPECT_EQ(1u, fresh.links.size());
    clock.AdvanceMs(1);
    ASSERT_TRUE(Pump([&] { return s.Ended(path); }, 100));
    // Two in both cases: after a refused resume the new start goes over the second link, with no
    // third connection.
    EXPECT_EQ(2u, fresh.links.size());
    auto resumes = fresh.Received<CUploadReloadRequestEx>();
    ASSERT_EQ(1u, resumes.size());
    EXPECT_EQ("save1", resumes[0]->savefilename);
    EXPECT_EQ(60 * kBlock + 5, resumes[0]->filesize);
    EXPECT_EQ("", resumes[0]->albaddress);  // type 3, also after the reconnection
    EXPECT_EQ(0x8003, resumes[0]->uploadtype);
    EXPECT_EQ("deck", resumes[0]->description2);
    auto starts = fresh.Received<CUpLoadRequestExPdu>();
    ASSERT_EQ(c.startRequests, starts.size());
    for (auto* start : starts) EXPECT_EQ("", start->albaddress);
    // Comparing the whole file catches a resume from the wrong place, be it a gap or bytes sent
    // twice.
    EXPECT_EQ(Pattern(60 * kBlock + 5), fresh.stored[c.save]);
    EXPECT_EQ((Status{path, 2, 100}), s.statuses.back());
  }
}

TEST_F(UploadTest, EveryFailureIsReportedAndTheNextQueuedUploadStarts) {
  struct Case {
    const char* name;
    int acceptResult;
    int endResult;
    bool missing;
  };
  // The three ways to fail come at different stages: the start request is refused, the end request
  // is answered with an error after the data went through, or the file cannot be opened.
  const Case cases[] = {
      {"refused", 9, 0, false},
      {"ended with an error", 0, -4, false},  // not a success with 100 %
      {"no such file", 0, 0, true},
  };
  StartService(node.Address());
  const std::string good = MakeFile("good.doc", 3000);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bad = c.missing ? dir.Path() + "/missing.doc" : MakeFile("bad" + std::to_string(n++), 2000);
    node.acceptResult = c.acceptResult;
    node.endResult = c.endResult;
    sink.statuses.clear();
    sink.finishes.clear();
    // The good upload succeeds whatever the node did to the first.
    sink.onStatus = [&](const std::string& file, int status) {
      if (file == bad && status == -1) {
        node.acceptResult = 0;
        node.endResult = 0;
      }
    };
    // Upload returns 0 even for the missing file: its failure arrives as a status and not as a
    // return value.
    ASSERT_EQ(0, service->Upload(bad, 1, 0, ""));
    ASSERT_EQ(0, service->Upload(good, 1, 0, ""));
    ASSERT_TRUE(PumpUntilEnded(good));
    // The hook refers to this round's bad, which ends with the round, so it must not stay set.
    sink.onStatus = nullptr;
    ASSERT_FALSE(sink.Of(bad).empty());
    EXPECT_EQ((Status{bad, -1, 0}), sink.Of(bad).back());
    for (const Status& s : sink.Of(bad)) EXPECT_NE(2, s.status);
    EXPECT_EQ((Status{good, 2, 100}), sink.Of(good).back());
    // The failed upload may not report a finish either, so the good file's is the only one.
    ASSERT_EQ(1u, sink.finishes.size());
    EXPECT_EQ(good, sink.finishes[0].first);
  }
}

TEST_F(UploadTest, UploadsWaitTheirTurnAndCancelEndsOrDropsOne) {
  // Without answers the first upload stays waiting for its acceptance, which holds the queue still
  // while it is examined.
  node.autoAnswer = false;
  StartService(node.Address());
  const std::string a = MakeFile("a.ppt", 100), b = MakeFile("b.ppt", 100), c = MakeFile("c.ppt", 100);
  for (const std::string& file : {a, b, c}) ASSERT_EQ(0, service->Upload(file, 1, 0, ""));
  ASSERT_TRUE(Pump([&] { return node.Received<CUpLoadRequestExPdu>().size() == 1; }));
  // A second start request sent too early would get the chance to arrive here, before the count is
  // checked again.
  DrainEngine();
  // One at a time: the others wait in the queue while the first runs.
  EXPECT_EQ(1u, node.Received<CUpLoadRequestExPdu>().size());
  EXPECT_EQ(2u, service->QueuedCount());

  EXPECT_EQ(0, service->Cancel(b));                 // dropped from the queue
  EXPECT_EQ(0, service->Cancel(dir.Path() + "/x"));  // neither running nor queued: nothing
  EXPECT_EQ(1u, service->QueuedCount());
  CUploadFile* first = service->GetCurrentUpload();
  // The path differs in the case of its last letter alone. The uploader compares names exactly and
  // reports an unknown one as not found, while the service above answers 0 for a file it does not
  // have.
  std::string upper = a;
  upper.back() = 'T';
  EXPECT_EQ(RV_ERROR_NOT_FOUND, first->Cancel(upper));
  // Ending the running upload moves the queue on. b has already been dropped, so the second start
  // request is c's and the queue is empty.
  EXPECT_EQ(0, service->Cancel(a));  // the running one: c starts
  ASSERT_TRUE(Pump([&] { return node.Received<CUpLoadRequestExPdu>().size() == 2; }));
  EXPECT_EQ(0u, service->QueuedCount());
  CUpLoadResponsePdu accept(0, "c-save");
  node.Send(accept);
  // The end request has to be seen first: it shows that the acceptance was taken and the data
  // sent, and it is what the answer below replies to.
  ASSERT_TRUE(Pump([&] { return !node.Received<CUploadEndRequest>().empty(); }));
  CUploadEndResponse end(0, "play/c");
  node.Send(end);
  ASSERT_TRUE(PumpUntilEnded(c));
  EXPECT_TRUE(sink.Of(a).empty());  // a cancel is not reported
  EXPECT_TRUE(sink.Of(b).empty());
  EXPECT_EQ((Status{c, 2, 100}), sink.Of(c).back());
}

TEST(UploadAddress, TheNodePickUrlAndTheNodeAddress) {
  struct Svr {
    const char* given;
    bool query;
    const char* used;
  };
  // An http address is a load balancer to ask for a node; with no path, or just a slash, it gets
  // the default pick path, while a path of its own is kept. An address without a scheme is taken
  // as the node itself, and nothing is asked.
  for (const Svr& s : {Svr{"http://10.0.0.5:8080", true, "http://10.0.0.5:8080/nodes/pick?role=ul"},
                       Svr{"http://10.0.0.5:8080/", true, "http://10.0.0.5:8080/nodes/pick?role=ul"},
                       Svr{"http://10.0.0.5/lb/pick?x=1", true, "http://10.0.0.5/lb/pick?x=1"},
                       Svr{"10.0.0.5:9000", false, "10.0.0.5:9000"}}) {
    Sink sink;
    CUploadService svc(&sink, "", 1, 2, "c", ServiceType{}, s.given);
    EXPECT_EQ(s.query, svc.IsQueryingNode()) << s.given;
    EXPECT_EQ(s.used, svc.GetUploadSvr()) << s.given;
  }
  struct Node {
    const char* given;
    const char* address;
  };
  // From a picked URL only the host is kept: quotes, leading space, path and port go, and the
  // result is TCP at port 443. Text without a scheme is used as it stands.
  for (const Node& n : {Node{"\"http://10.1.2.3:8000/upload/x\"", "tcp://10.1.2.3:443"},
                        Node{" \"http://node.example/upload\"", "tcp://node.example:443"},
                        Node{"http://node.example", "tcp://node.example:443"},
                        Node{"10.1.2.3:9000", "10.1.2.3:9000"}}) {
    CSmartPointer<CUploadFile> upload(new CUploadFile(n.given, nullptr));
    EXPECT_EQ(n.address, upload->GetServer()) << n.given;
  }
}

}  // namespace

namespace {

// Inside a namespace of its own the test may bind port 443, where a picked node must listen.
bool LoopbackUp() {
  // A new network namespace starts with its loopback interface down. The present flags are read
  // first and IFF_UP added, so the others are kept.
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return false;
  ifreq request{};
  strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  bool up = ioctl(fd, SIOCGIFFLAGS, &request) == 0;
  request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
  up = up && ioctl(fd, SIOCSIFFLAGS, &request) == 0;
  close(fd);
  return up;
}

// Runs one test of this program again in a new user and network namespace; its output.
bool RunInNamespace(const std::string& test, std::string& output) {
  char exe[4096];
  // readlink adds no terminator, so one byte is held back for the zero written below.
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  if (n <= 0) return false;
  exe[n] = '\0';
  // The variable tells the child that it is the inner run. unshare -r makes it root within its own
  // user namespace and -n gives it a separate network; error output is merged into the pipe.
  const std::string command =
      "CORVANE_IN_NAMESPACE=1 unshare -rn '" + std::string(exe) + "' --gtest_filter=" + test + " 2>&1";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return false;
  char chunk[4096];
  size_t got;
  while ((got = fread(chunk, 1, sizeof(chunk), p)) > 0) output.append(chunk, got);
  return pclose(p) == 0;
}

}  // namespace

TEST(UploadNodePick, ThroughTheLoadBalancerToPort443) {
  REQUIRE_PEER("unshare");
  REQUIRE_PEER("python3");
  // Having the unshare program is not enough, since the system may forbid such namespaces, so a
  // trivial command is tried first.
  if (system("unshare -rn true >/dev/null 2>&1") != 0) GTEST_SKIP() << "no user and network namespaces here";
  std::string output;
  EXPECT_TRUE(RunInNamespace("UploadNodePick.InItsOwnNamespace", output)) << output;
  // The exit code alone would not do: a run in which the inner test was skipped also ends with 0,
  // but does not report one passed test.
  EXPECT_NE(std::string::npos, output.find("[  PASSED  ] 1 test")) << output;
}

TEST(UploadNodePick, InItsOwnNamespace) {
  if (!getenv("CORVANE_IN_NAMESPACE")) GTEST_SKIP() << "run by UploadNodePick.ThroughTheLoadBalancerToPort443";
  ASSERT_TRUE(LoopbackUp());
  FakeClock clock;
  CThreadManager::Instance();
  SelectionStub stub;
  ASSERT_TRUE(stub.Start());
  TestUploadNode node;
  ASSERT_TRUE(node.Start(443));
  TempDir dir;
  ASSERT_TRUE(dir.Write("a.pdf", Pattern(1000)));
  ASSERT_TRUE(dir.Write("b.pdf", Pattern(2000)));
  const std::string a = dir.Path() + "/a.pdf", b = dir.Path() + "/b.pdf";
  Sink sink;
  {
    // The inner scope ends the service before the node and the stub are stopped.
    CUploadService svc(&sink, "alb:80", 9, 7, "9000", static_cast<ServiceType>(3),
                       "http://127.0.0.1:" + std::to_string(stub.Port()));
    ASSERT_EQ(0, svc.Upload(a, 1, 1, ""));
    ASSERT_EQ(0, svc.Upload(b, 1, 1, ""));
    const std::string pick = "GET 127.0.0.1 /nodes/pick?role=ul";
    ASSERT_TRUE(stub.WaitRequests(1));
    EXPECT_EQ(pick, stub.Requests()[0]);

    // A failed pick is asked again a second later, not at once.
    ASSERT_TRUE(stub.Answer(500, "busy"));
    ASSERT_TRUE(stub.Pump([&] { return svc.IsWaitingToPickAgain(); }));
    EXPECT_FALSE(svc.IsPickingNode());
    clock.AdvanceMs(1000);
    // The wait is over after 1000 ms and the same request goes out again.
    ASSERT_TRUE(stub.WaitRequests(2));
    EXPECT_EQ(pick, stub.Requests()[1]);

    // The node named by its URL is reached at port 443; b waits for a's end and its own pick.
    ASSERT_TRUE(stub.Answer(200, "{\"upload_url\": \"http://127.0.0.1:8000/upload/x\"}"));
    ASSERT_TRUE(stub.Pump([&] { return sink.Ended(a); }, &clock, 100));
    EXPECT_EQ((Status{a, 2, 100}), sink.statuses.back());
    EXPECT_EQ(Pattern(1000), node.stored["save1"]);
    EXPECT_EQ("tcp://127.0.0.1:443", svc.GetCurrentUpload()->GetServer());
    // The node picked for a is not reused; b sends a pick request of its own.
    ASSERT_TRUE(stub.WaitRequests(3));
    EXPECT_EQ(pick, stub.Requests()[2]);

    // An answer without a node leaves b waiting, and nothing more is asked.
    ASSERT_TRUE(stub.Answer(200, "{\"node\": \"none\"}"));
    // Unlike the 500 before, a 200 without an upload_url starts no retry timer. b stays queued and
    // its caller gets no status.
    ASSERT_TRUE(stub.Pump([&] { return !svc.IsPickingNode(); }));
    DrainEngine();
    EXPECT_FALSE(svc.IsWaitingToPickAgain());
    EXPECT_EQ(1u, svc.QueuedCount());
    EXPECT_TRUE(sink.Of(b).empty());
  }
  node.Stop();
  stub.Stop();
  DrainEngine();
}
