// File downloads against nginx (Range, Accept-Ranges, 416, a slow location that a test breaks
// off half way, HTTPS with a test authority) and the python3 peer of odd answers (200 to a Range
// request, no length, dropped and stalled bodies), with long waits through the fake clock.
#include "engine/http/http_get_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "engine/http/tests/http_test_sink.h"
#include "engine/http/tests/web_peers.h"
#include "engine/http/tls_context.h"
#include "tests/support/log_capture.h"

using namespace corvane_test;

namespace {

class RecordingDownloadSink : public IHttpGetFileSink {
 public:
  void OnDownloadResult(int result, IHttpGetFile* download) override {
    results.push_back(result);
    if (then) then(download);
  }
  void OnDownloadPercent(BYTE percent, IHttpGetFile*) override { percents.push_back(percent); }
  bool Done(size_t n = 1) const { return results.size() >= n; }
  std::vector<int> results;
  std::vector<int> percents;
  std::function<void(IHttpGetFile*)> then;
};

CSmartPointer<IHttpGetFile> NewDownload() {
  return CSmartPointer<IHttpGetFile>(CreateHttpGetFile());
}

bool HasLineStarting(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const std::string& line : lines) {
    if (line.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

class DownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_PEER("python3");
    REQUIRE_PEER("nginx");
    REQUIRE_PEER("openssl");
  }
  void TearDown() override {
    CTlsContext::SetCaFile("");
    Settle();
  }
  std::string Path(const std::string& name) const { return m_dir.Path() + "/" + name; }
  TempDir m_dir;
};

TEST_F(DownloadTest, WholeFilesFromNginxToFileAndMemory) {
  CThreadManager::Instance();
  RangeNginx nginx;
  ASSERT_TRUE(nginx.Start());
  const std::string blob = nginx.MakeFile("blob", 1000000);

  RecordingDownloadSink sink;
  CSmartPointer<IHttpGetFile> download = NewDownload();
  ASSERT_EQ(0, download->Downlaod(nginx.Url("/files/blob"), &sink, Path("blob"), FALSE, FALSE));
  EXPECT_EQ(0, download->GetDownloadPercent());
  ASSERT_TRUE(PumpClock(nullptr, 0, [&] { return sink.Done(); }));
  EXPECT_EQ(std::vector<int>{0}, sink.results);
  EXPECT_EQ(blob, ReadWholeFile(Path("blob")));
  ASSERT_FALSE(sink.percents.empty());
  EXPECT_EQ(0, sink.percents.front());
  EXPECT_TRUE(std::is_sorted(sink.percents.begin(), sink.percents.end()));
  EXPECT_EQ(100, download->GetDownloadPercent());
  EXPECT_EQ(nginx.Url("/files/blob"), download->GetURI(1));
  EXPECT_EQ("/files/blob", download->GetURI(0));

  RecordingDownloadSink memory;
  ASSERT_EQ(0, download->Downlaod(nginx.Url("/files/blob"), &memory, "", FALSE, FALSE));
  ASSERT_TRUE(PumpClock(nullptr, 0, [&] { return memory.Done(); }));
  EXPECT_EQ(std::vector<int>{0}, memory.results);
  ASSERT_NE(nullptr, download->GetFileData());
  EXPECT_EQ(blob, download->GetFileData()->FlattenPackage());
}

// The partial file of a download broken off half way is resumed by a new object asking for
// exactly the bytes it holds, and ends byte-identical; a file longer than the resource gets
// 416 and is fetched again whole.
TEST_F(DownloadTest, ResumeAndRangeNotSatisfiable) {
  CThreadManager::Instance();
  RangeNginx nginx;
  ASSERT_TRUE(nginx.Start(256 * 1024));
  const std::string blob = nginx.MakeFile("big", 2000000);
  {
    RecordingDownloadSink sink;
    CSmartPointer<IHttpGetFile> slow = NewDownload();
    ASSERT_EQ(0, slow->Downlaod(nginx.Url("/slow/big"), &sink, Path("big"), FALSE, FALSE));
    ASSERT_TRUE(PumpClock(nullptr, 0, [&] { return slow->GetDownloadPercent() >= 40 || sink.Done(); }));
    EXPECT_FALSE(sink.Done());
  }  // released: the partial file stays for a later resume
  Settle();
  const size_t partial = ReadWholeFile(Path("big")).size();
  ASSERT_GT(partial, 0u);
  ASSERT_LT(partial, blob.size());
  EXPECT_EQ(blob.substr(0, partial), ReadWholeFile(Path("big")));

  RecordingDownloadSink sink;
  CSmartPointer<IHttpGetFile> download = NewDownload();
  ASSERT_EQ(0, download->Downlaod(nginx.Url("/files/big"), &sink, Path("big"), FALSE, FALSE));
  ASSERT_TRUE(PumpClock(nullptr, 0, [&] { return sink.Done(); }));
  EXPECT_EQ(std::vector<int>{0}, sink.results);
  EXPECT_EQ(blob, ReadWholeFile(Path("big")));
  EXPECT_TRUE(HasLineStarting(nginx.AccessLog(), "/files/big bytes=" + std::to_string(partial) + "- 206"));

  // Too long a file: 416, the file is dropped and the whole resource fetched again.
  ASSERT_TRUE(WriteWholeFile(Path("big"), blob + "extra"));
  RecordingDownloadSink again;
  FakeClock* none = nullptr;
  ASSERT_EQ(0, download->Downlaod(nginx.Url("/files/big"), &again, Path("big"), FALSE, FALSE));
  ASSERT_TRUE(PumpClock(none, 0, [&] { return again.Done(); }));
  EXPECT_EQ(std::vector<int>{0}, again.results);
  EXPECT_EQ(blob, ReadWholeFile(Path("big")));
  EXPECT_TRUE(
      HasLineStarting(nginx.AccessLog(), "/files/big bytes=" + std::to_string(blob.size() + 5) + "- 416"));
}

// The python3 peer: each case a resource with an odd answer, and what must reach the file.
TEST_F(DownloadTest, OddAnswers) {
  FakeClock clock;
  CThreadManager::Instance();
  OddHttpPeer odd;
  ASSERT_TRUE(odd.Start());
  const size_t size = 300000;
  const std::string body = OddBody(size);
  struct Case {
    const char* name;
    std::string path;
    std::string prefill;  // in the file before the download
    int result;
  };
  const Case cases[] = {
      {"200 to a range replaces what was held", "/ignore-range?size=300000", "garbage", 0},
      {"range honoured", "/ranged?size=300000", body.substr(0, 1234), 0},
      {"dropped body resumes", "/drop?size=300000&id=a", "", 0},
      {"dropped resumed body resumes again", "/drop?size=300000&id=b", body.substr(0, 5000), 0},
      {"chunked without length ends with its last chunk", "/chunked?size=300000", "", 0},
      {"chunked body cut half way resumes", "/chunked-drop?size=300000&id=c", "", 0},
      {"body ends with the connection", "/close?size=300000", "", 0},
      {"stalled body resumes after the watchdog", "/stall?size=300000&id=d", "", 0},
      {"not found", "/nothing", "", RV_ERROR_NOT_FOUND},
      {"server error", "/status?code=500", "", RV_ERROR_FAILURE},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = Path("odd" + std::to_string(n++));
    if (!c.prefill.empty()) {
      ASSERT_TRUE(WriteWholeFile(file, c.prefill));
    }
    RecordingDownloadSink sink;
    CSmartPointer<IHttpGetFile> download = NewDownload();
    ASSERT_EQ(0, download->Downlaod(odd.Url(c.path), &sink, file, FALSE, FALSE));
    // 100 ms of engine time per real millisecond: the 60 s watchdog passes in about a second.
    ASSERT_TRUE(PumpClock(&clock, 100, [&] { return sink.Done(); }));
    EXPECT_EQ(std::vector<int>{c.result}, sink.results);
    if (c.result == 0) {
      EXPECT_EQ(body, ReadWholeFile(file));
    } else {
      EXPECT_EQ("", ReadWholeFile(file));  // nothing was stored
    }
  }
  // Every resumed request asked for exactly the bytes already stored.
  std::vector<std::string> log = odd.GetLog();
  auto asked = [&](const std::string& line) { return std::find(log.begin(), log.end(), line) != log.end(); };
  EXPECT_TRUE(asked("/ranged?size=300000 range=bytes=1234-"));
  EXPECT_TRUE(asked("/drop?size=300000&id=a range=bytes=150000-"));
  EXPECT_TRUE(asked("/drop?size=300000&id=b range=bytes=5000-"));
  EXPECT_TRUE(asked("/drop?size=300000&id=b range=bytes=152500-"));
  EXPECT_TRUE(asked("/stall?size=300000&id=d range=bytes=150000-"));
  EXPECT_TRUE(asked("/ignore-range?size=300000 range=bytes=7-"));
}

TEST_F(DownloadTest, QueueRunsOneAtATimeAndReportsWhatCannotStart) {
  FakeClock clock;
  CThreadManager::Instance();
  OddHttpPeer odd;
  ASSERT_TRUE(odd.Start());
  RecordingDownloadSink first, second, broken, inside, late;
  CSmartPointer<IHttpGetFile> download = NewDownload();
  ASSERT_EQ(0, download->Downlaod(odd.Url("/ranged?size=200000"), &first, Path("q1"), FALSE, FALSE));
  ASSERT_EQ(0, download->Downlaod(odd.Url("/ranged?size=100"), &second, Path("q2"), FALSE, FALSE));
  // A save file that cannot be opened: this one cannot start, and its sink hears of it.
  ASSERT_EQ(0, download->Downlaod(odd.Url("/ranged?size=10"), &broken, Path("no/such/dir"), FALSE, FALSE));
  ASSERT_EQ(0, download->Downlaod(odd.Url("/ranged?size=300"), &late, Path("q4"), FALSE, FALSE));
  // The first result starts another download from inside the callback; it waits its turn.
  first.then = [&](IHttpGetFile* d) {
    EXPECT_EQ(0, d->Downlaod(odd.Url("/ranged?size=50"), &inside, Path("q5"), FALSE, FALSE));
  };
  ASSERT_TRUE(PumpClock(&clock, 10, [&] { return inside.Done(); }));
  EXPECT_EQ(std::vector<int>{0}, first.results);
  EXPECT_EQ(std::vector<int>{0}, second.results);
  EXPECT_EQ(std::vector<int>{RV_ERROR_FAILURE}, broken.results);
  EXPECT_EQ(std::vector<int>{0}, late.results);
  EXPECT_EQ(std::vector<int>{0}, inside.results);
  EXPECT_EQ(OddBody(50), ReadWholeFile(Path("q5")));
  std::vector<std::string> log = odd.GetLog();
  EXPECT_EQ("most=1", log.back());  // never two downloads at once
}

TEST_F(DownloadTest, CancelDropsThePartialFileAndAFailedStoreIsAFailure) {
  CThreadManager::Instance();
  RangeNginx nginx;
  ASSERT_TRUE(nginx.Start(128 * 1024));
  const std::string blob = nginx.MakeFile("big", 1000000);
  RecordingDownloadSink sink;
  CSmartPointer<IHttpGetFile> download = NewDownload();
  ASSERT_EQ(0, download->Downlaod(nginx.Url("/slow/big"), &sink, Path("big"), FALSE, FALSE));
  ASSERT_TRUE(PumpClock(nullptr, 0,
                        [&] { return Exists(Path("big")) && ReadWholeFile(Path("big")).size() > 40000; }));
  EXPECT_EQ(0, download->Cancel());
  EXPECT_FALSE(Exists(Path("big")));
  Drain();  // what the network threads still had for it has run
  EXPECT_TRUE(sink.results.empty());

  // The folder of the save file goes away under a running download.
  ASSERT_TRUE(RunQuiet("mkdir -p '" + Path("sub") + "'"));
  ASSERT_EQ(0, download->Downlaod(nginx.Url("/slow/big"), &sink, Path("sub/big"), FALSE, FALSE));
  ASSERT_TRUE(PumpClock(
      nullptr, 0, [&] { return Exists(Path("sub/big")) && ReadWholeFile(Path("sub/big")).size() > 0; }));
  ASSERT_TRUE(RunQuiet("rm -rf '" + Path("sub") + "'"));
  ASSERT_TRUE(PumpClock(nullptr, 0, [&] { return sink.Done(); }));
  EXPECT_EQ(std::vector<int>{RV_ERROR_FAILURE}, sink.results);
}

// "https" stays https: the download goes through TLS to the same port, with the server's
// certificate checked.
TEST_F(DownloadTest, HttpsStaysHttpsAndIsVerified) {
  CThreadManager::Instance();
  RangeNginx nginx;
  ASSERT_TRUE(nginx.Start());
  const std::string blob = nginx.MakeFile("secure", 100000);
  CTlsContext::SetCaFile(nginx.CaFile());
  RecordingDownloadSink sink;
  CSmartPointer<IHttpGetFile> download = NewDownload();
  ASSERT_EQ(0, download->Downlaod(nginx.TlsUrl("/files/secure"), &sink, "", FALSE, FALSE));
  ASSERT_TRUE(PumpClock(nullptr, 0, [&] { return sink.Done(); }));
  EXPECT_EQ(std::vector<int>{0}, sink.results);
  ASSERT_NE(nullptr, download->GetFileData());
  EXPECT_EQ(blob, download->GetFileData()->FlattenPackage());
  EXPECT_EQ(nginx.TlsUrl("/files/secure"), download->GetURI(1));

  CTlsContext::SetCaFile("");  // the test authority is no longer trusted
  RecordingDownloadSink refused;
  ASSERT_EQ(0, download->Downlaod(nginx.TlsUrl("/files/secure"), &refused, "", FALSE, FALSE));
  ASSERT_TRUE(PumpClock(nullptr, 0, [&] { return refused.Done(); }));
  ASSERT_EQ(1u, refused.results.size());
  EXPECT_NE(0, refused.results[0]);
  // Everything went to the TLS port; nothing to the plain one.
  const std::vector<std::string> log = nginx.AccessLog();
  EXPECT_TRUE(HasLineStarting(log, "/files/secure - 200 port=" + std::to_string(nginx.m_tlsPort)));
  for (const std::string& line : log) {
    EXPECT_EQ(std::string::npos, line.find("port=" + std::to_string(nginx.m_port))) << line;
  }
}

}  // namespace
