// A resumed download of a 256 MiB file from nginx on loopback: the engine's file download
// (CHttpGetFile, into a file holding its first quarter, asking for the rest with Range) beside
// curl -C - doing the same, in the same run. Rate: the bytes fetched per second.
// The download runs on the network thread, where its connection's events arrive.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "engine/base/event_wrapper.h"
#include "engine/http/http_get_file.h"
#include "engine/http/tests/web_peers.h"
#include "engine/thread/msg_queue.h"
#include "engine/thread/tests/thread_test_util.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"

namespace {

constexpr size_t kSize = 256u * 1024 * 1024;
constexpr size_t kHeld = kSize / 4;

// Ended at exit (after the engine's exit handler), which stops nginx and removes its folder.
std::unique_ptr<corvane_test::RangeNginx> g_nginx;
std::string g_head;  // the file's first quarter

corvane_test::RangeNginx* Nginx() {
  if (!g_nginx) {
    g_nginx = std::make_unique<corvane_test::RangeNginx>();
    if (!g_nginx->Start(64 * 1024, false) ||
        !corvane_test::RunQuiet("head -c " + std::to_string(kSize) + " /dev/urandom > '" + g_nginx->Dir() +
                                "/www/files/big' && chmod a+r '" + g_nginx->Dir() + "/www/files/big'")) {
      g_nginx.reset();
      return nullptr;
    }
    corvane_test::RunQuiet("head -c " + std::to_string(kHeld) + " '" + g_nginx->Dir() +
                           "/www/files/big' > '" + g_nginx->Dir() + "/head'");
  }
  return g_nginx.get();
}

// Runs f on the network thread and waits until it has run.
template <class F>
void OnNetworkThread(F f) {
  corvane_test::RunOn(CThreadManager::Instance()->GetDefaultNetworkThread(), std::move(f));
}

class Done : public IHttpGetFileSink {
 public:
  void OnDownloadResult(int result, IHttpGetFile*) override {
    m_result = result;
    m_done.Signal();
  }
  void OnDownloadPercent(BYTE, IHttpGetFile*) override {}
  int Wait() {
    m_done.Wait();
    return m_result;
  }

 private:
  int m_result = -1;
  CEventWrapper m_done;
};

std::string Prepare() {
  const std::string file = Nginx()->Dir() + "/out";
  corvane_test::RunQuiet("cp '" + Nginx()->Dir() + "/head' '" + file + "'");
  return file;
}

void BM_ResumedDownload_Ours(benchmark::State& state) {
  if (!Nginx()) return state.SkipWithError("nginx did not start");
  CThreadManager::Instance();
  for (auto _ : state) {
    const std::string file = Prepare();
    Done done;
    IHttpGetFile* download = nullptr;
    const auto start = std::chrono::steady_clock::now();
    OnNetworkThread([&] {
      download = CreateHttpGetFile();
      download->AddReference();
      download->Downlaod(Nginx()->Url("/files/big"), &done, file, FALSE, FALSE);
    });
    const int result = done.Wait();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    OnNetworkThread([&] { download->ReleaseReference(); });
    if (result != 0) return state.SkipWithError("download failed");
    state.SetIterationTime(seconds);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSize - kHeld));
}

void BM_ResumedDownload_Peer(benchmark::State& state) {
  if (!Nginx()) return state.SkipWithError("nginx did not start");
  for (auto _ : state) {
    const std::string file = Prepare();
    const auto start = std::chrono::steady_clock::now();
    const bool ok = corvane_test::RunQuiet("curl -s -f -C - -o '" + file + "' " + Nginx()->Url("/files/big"));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!ok) return state.SkipWithError("curl failed");
    state.SetIterationTime(seconds);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSize - kHeld));
}

BENCHMARK(BM_ResumedDownload_Ours)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResumedDownload_Peer)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
