// The HTTP client beside libcurl (libcurl4-openssl-dev) against nginx on loopback, same run:
// a 256 MiB download into memory (MB/s and CPU seconds of this process) and small GETs over
// one kept-alive connection (requests per second), each over plain HTTP and over HTTPS.
// The engine's client runs on the network thread, where its connection's events arrive.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <time.h>

#include <string>

#include "engine/base/event_wrapper.h"
#include "engine/base/log_wrapper.h"
#include "engine/http/http_client.h"
#include "engine/http/http_manager.h"
#include "engine/http/tests/http_peers.h"
#include "engine/http/tls_context.h"
#include "engine/thread/msg_queue.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"

namespace {

constexpr size_t kBigSize = 256u * 1024 * 1024;
constexpr int kSmallGets = 2000;

corvane_test::NginxPeer* g_nginx = nullptr;

// Starts nginx on first use and keeps it for all later cases; main deletes it. After a failed
// start or a failed file creation the pointer goes back to null, so callers get null and the next
// call tries again.
corvane_test::NginxPeer* Nginx() {
  if (!g_nginx) {
    g_nginx = new corvane_test::NginxPeer();
    if (!g_nginx->Start() || !g_nginx->MakeFile("big", kBigSize)) {
      delete g_nginx;
      g_nginx = nullptr;
    }
  }
  return g_nginx;
}

// Uses Nginx() unchecked: Download and SmallGets return early on null before they come here.
std::string UrlFor(bool tls, const std::string& path) {
  return tls ? Nginx()->TlsUrl("good", "localhost", path) : Nginx()->Url(path);
}

// The process clock adds up the CPU time of all threads, so work on the network thread counts
// while nginx, a process of its own, does not.
double CpuSeconds() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// Runs f on the network thread and waits until it has run.
template <class F>
class CallMsg : public IMsg {
 public:
  explicit CallMsg(F f) : m_f(std::move(f)) {}
  int OnMsgHandled() override {
    m_f();
    return 0;
  }

 private:
  F m_f;
};
template <class F>
void OnNetworkThread(F f) {
  CThreadManager::Instance()->GetDefaultNetworkThread()->GetMsgQueue()->Send(new CallMsg<F>(std::move(f)));
}

// The engine client: GETs url `count` times on one connection, collecting each body.
class OurFetch : public IHttpClientSink {
 public:
  // The whole fetch happens inside the constructor: it opens the client on the network thread,
  // then blocks until Finish signals. Ok() and Bytes() are thus final as soon as the object
  // exists.
  OurFetch(const std::string& url, int count, size_t reserve) : m_count(count) {
    m_body.reserve(reserve);
    OnNetworkThread([this, url] {
      CHttpUrl* parsed = nullptr;
      CHttpManager::Instance()->Url(parsed, url);
      IHttpClient* client = nullptr;
      CHttpManager::Instance()->Client(client, parsed, 0);
      parsed->ReleaseReference();
      // Stored before AsyncOpen, so that Finish can release the client when the open fails at
      // once. This reference is held until Finish.
      m_client = client;
      unsigned char on = 1;
      // Has the body delivered in pieces, so OnReceive can run several times for one response and
      // must find the end itself.
      m_client->SetOption(TP_OPT_HTTP_PART_CALLBACK, &on);
      if (m_client->AsyncOpen(this) != 0) Finish(false);
    });
    m_done.Wait();
  }
  bool Ok() const { return m_ok; }
  size_t Bytes() const { return m_bytes; }

  void OnConnect(int result, IHttpClient* client) override {
    if (result) return Finish(false);
    // The empty package sends the first request; OnReceive sends the following ones.
    CDataPackage empty(0);
    if (client->SendData(empty)) Finish(false);
  }
  void OnReceive(CDataPackage& data, ITransport*) override {
    // A piece may be a chain of packages, so every link is appended, not just the head.
    for (CDataPackage* block = &data; block; block = block->GetNext())
      m_body.append(block->GetTopLevelReadPtr(), block->GetTopLevelLength());
    int status = 0;
    m_client->GetResponseStatus(status);
    if (status != 200) return Finish(false);
    // With pieces the sink itself knows when the body is all there.
    std::string length;
    m_client->GetResponseHeader("Content-Length", length);
    // Waits for more pieces until the body has the announced length. A missing header counts as 0,
    // which ends the response at its first piece.
    if (m_body.size() < static_cast<size_t>(std::stoull(length.empty() ? "0" : length))) return;
    m_bytes += m_body.size();
    m_body.clear();
    // One count per complete response: with 2000, OnConnect sends the first request and this path
    // the other 1999, all on the same client.
    if (--m_count == 0) return Finish(true);
    CDataPackage empty(0);
    if (m_client->SendData(empty)) Finish(false);
  }
  void OnSend(ITransport*) override {}
  void OnDisconnect(int, ITransport*) override { Finish(false); }

 private:
  // Ends the fetch, whether it succeeded or failed. Clearing m_client keeps a second call from
  // releasing the client twice.
  void Finish(bool ok) {
    m_ok = ok;
    if (m_client) {
      m_client->Disconnect(0);
      m_client->ReleaseReference();
      m_client = nullptr;
    }
    // Must stay last: the signal lets the constructor return, and the waiting thread may then
    // destroy this object. For the same reason callers do nothing after Finish.
    m_done.Signal();
  }

  int m_count;
  IHttpClient* m_client = nullptr;
  std::string m_body;
  size_t m_bytes = 0;
  bool m_ok = false;
  CEventWrapper m_done;
};

size_t CurlWrite(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  // libcurl takes any other count than the one it passed in as a write error and aborts the
  // transfer.
  return size * count;
}

// libcurl: the same GETs on one easy handle (it keeps the connection).
bool CurlFetch(const std::string& url, int count, size_t reserve, size_t& bytes) {
  CURL* curl = curl_easy_init();
  std::string body;
  body.reserve(reserve);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CurlWrite);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  // The same CA file that CTlsContext gets, so both clients can verify the certificate of the
  // local nginx.
  curl_easy_setopt(curl, CURLOPT_CAINFO, Nginx()->CaFile().c_str());
  bool ok = true;
  for (int i = 0; i < count && ok; ++i) {
    ok = curl_easy_perform(curl) == CURLE_OK;
    // Adds to the caller's counter, which therefore has to start at 0.
    bytes += body.size();
    body.clear();
  }
  curl_easy_cleanup(curl);
  return ok;
}

void Download(benchmark::State& state, bool ours, bool tls) {
  if (!Nginx()) return state.SkipWithError("nginx did not start");
  CTlsContext::SetCaFile(Nginx()->CaFile());
  double cpu = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    double start = CpuSeconds();
    size_t got = 0;
    bool ok;
    if (ours) {
      // Lives only in this branch, so its destruction falls inside the CPU measurement, as the
      // clean-up in CurlFetch does.
      OurFetch fetch(UrlFor(tls, "/big"), 1, kBigSize);
      ok = fetch.Ok();
      got = fetch.Bytes();
    } else {
      ok = CurlFetch(UrlFor(tls, "/big"), 1, kBigSize, got);
    }
    cpu += CpuSeconds() - start;
    // Compares the size too, so a truncated body cannot pass as a fast download.
    if (!ok || got != kBigSize) return state.SkipWithError("download failed");
    bytes += got;
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  // Mean per download: 1.5 CPU seconds over 3 iterations show as 0.5.
  state.counters["cpu_s"] = benchmark::Counter(cpu / static_cast<double>(state.iterations()));
}

void SmallGets(benchmark::State& state, bool ours, bool tls) {
  if (!Nginx()) return state.SkipWithError("nginx did not start");
  CTlsContext::SetCaFile(Nginx()->CaFile());
  for (auto _ : state) {
    size_t got = 0;
    bool ok;
    if (ours) {
      // Each iteration opens a new connection and spreads its cost over kSmallGets requests;
      // CurlFetch does the same with a new easy handle.
      OurFetch fetch(UrlFor(tls, "/index.html"), kSmallGets, 64);
      ok = fetch.Ok();
    } else {
      ok = CurlFetch(UrlFor(tls, "/index.html"), kSmallGets, 64, got);
    }
    if (!ok) return state.SkipWithError("requests failed");
  }
  // Counts requests, not iterations: 3 iterations give 6000 items, from which the rate per second
  // is worked out.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSmallGets);
}

void BM_Download_Ours(benchmark::State& s) {
  Download(s, true, false);
}
void BM_Download_Peer(benchmark::State& s) {
  Download(s, false, false);
}
void BM_DownloadTls_Ours(benchmark::State& s) {
  Download(s, true, true);
}
void BM_DownloadTls_Peer(benchmark::State& s) {
  Download(s, false, true);
}
void BM_KeepAliveGets_Ours(benchmark::State& s) {
  SmallGets(s, true, false);
}
void BM_KeepAliveGets_Peer(benchmark::State& s) {
  SmallGets(s, false, false);
}
void BM_KeepAliveGetsTls_Ours(benchmark::State& s) {
  SmallGets(s, true, true);
}
void BM_KeepAliveGetsTls_Peer(benchmark::State& s) {
  SmallGets(s, false, true);
}

}  // namespace

// Real time is needed because the engine's transfer runs on the network thread while the benchmark
// thread only waits; the latter's CPU time would hide the work.
BENCHMARK(BM_Download_Ours)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Download_Peer)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DownloadTls_Ours)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DownloadTls_Peer)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeepAliveGets_Ours)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeepAliveGets_Peer)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeepAliveGetsTls_Ours)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeepAliveGetsTls_Peer)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  CThreadManager::Instance();  // this thread becomes the engine main thread
  CLogWrapper::Instance()->SetLogLevel(CLogWrapper::LEVEL_WARN);
  // Comes before the benchmarks create any easy handle; the matching cleanup follows after the
  // last one is gone.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Only after the run, since all cases share this server. It is null if no case started it, and
  // deleting null does nothing.
  delete g_nginx;
  curl_global_cleanup();
  return 0;
}
