// The engine's HTTP server beside nginx under the same load: wrk -t2 -c50 -d10s for a 1 KiB
// body over kept connections, same run. The server's connections run on the network thread
// (thread strategy 1), where their events arrive. Rate: requests per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "engine/http/http_acceptor.h"
#include "engine/http/tests/web_peers.h"
#include "engine/net/net_address.h"
#include "engine/thread/thread_manager.h"

namespace {

const std::string& Body() {
  static const std::string body = corvane_test::OddBody(1024);
  return body;
}

// Answers every request with the body; keeps the servers it is given.
class FixedAnswer : public IHttpAcceptorSink, public ITransportSink {
 public:
  void OnHttpConnect(IHttpServer* server, CDataPackage*) override {
    server->AddReference();
    server->OpenWithSink(this);
  }
  void OnWebSocketConnect(ITransport*) override {}
  void OnReceive(CDataPackage&, ITransport* transport) override {
    CDataPackage body(static_cast<unsigned>(Body().size()), Body().data(), CDataPackage::DONT_DELETE,
                      static_cast<unsigned>(Body().size()));
    transport->SendData(body);
  }
  void OnSend(ITransport*) override {}
  void OnDisconnect(int, ITransport* transport) override { transport->ReleaseReference(); }
};

struct Peers {
  bool Start() {
    CThreadManager::Instance();
    if (!nginx.Start(64 * 1024, false)) return false;
    if (!corvane_test::WriteWholeFile(nginx.Dir() + "/www/files/body", Body())) return false;
    corvane_test::RunQuiet("chmod a+r '" + nginx.Dir() + "/www/files/body'");
    port = corvane_test::FreeLoopbackPort(SOCK_STREAM);
    if (CHttpManager::Instance()->Server(acceptor, 0, TS_NETWORK_THREAD) != 0) return false;
    return acceptor->StartListen(&sink, CNetAddress(nullptr, port), LB_CURRENT_THREAD) == 0;
  }
  corvane_test::RangeNginx nginx;
  FixedAnswer sink;
  IHttpAcceptor* acceptor = nullptr;
  uint16_t port = 0;
};

// Ended at exit (after the engine's exit handler), which stops nginx and removes its folder.
std::unique_ptr<Peers> g_peers;

Peers* Get() {
  if (!g_peers) {
    g_peers = std::make_unique<Peers>();
    if (!g_peers->Start()) g_peers.reset();
  }
  return g_peers.get();
}

// wrk's total request count and duration.
bool Wrk(const std::string& url, double& requests, double& seconds) {
  int status = -1;
  const std::string out = corvane_test::RunCommandPumping("wrk -t2 -c50 -d10s " + url + " 2>&1", &status);
  double secs = 0;
  const size_t at = out.find(" requests in ");
  if (status != 0 || at == std::string::npos || out.find("Non-2xx") != std::string::npos) {
    fprintf(stderr, "%s\n", out.c_str());
    return false;
  }
  size_t begin = out.rfind('\n', at);
  requests = atof(out.c_str() + (begin == std::string::npos ? 0 : begin + 1));
  secs = atof(out.c_str() + at + 13);  // "10.00s"
  seconds = secs;
  return requests > 0 && seconds > 0;
}

void Run(benchmark::State& state, bool ours) {
  Peers* peers = Get();
  if (!peers) return state.SkipWithError("peers did not start");
  const std::string url =
      ours ? "http://127.0.0.1:" + std::to_string(peers->port) + "/body" : peers->nginx.Url("/files/body");
  double total = 0;
  for (auto _ : state) {
    double requests = 0, seconds = 0;
    if (!Wrk(url, requests, seconds)) return state.SkipWithError("wrk failed");
    state.SetIterationTime(seconds);
    total += requests;
  }
  state.SetItemsProcessed(static_cast<int64_t>(total));
}

void BM_HttpServerWrk_Ours(benchmark::State& state) {
  Run(state, true);
}
void BM_HttpServerWrk_Peer(benchmark::State& state) {
  Run(state, false);
}

BENCHMARK(BM_HttpServerWrk_Ours)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_HttpServerWrk_Peer)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
