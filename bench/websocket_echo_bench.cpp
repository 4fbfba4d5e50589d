// WebSocket echo round trips against the npm ws server (node): the engine's client (masked
// binary messages of 32 bytes, one at a time) beside ws's own client doing the same, same run.
// The engine's client runs on the main thread, pumped without pause. Rate: round trips per second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "corvane_source_dir.h"
#include "engine/http/http_manager.h"
#include "engine/http/tests/web_peers.h"
#include "engine/http/websocket/websocket_transport.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"

namespace {

// This many messages make up one timed iteration.
constexpr int kRoundTrips = 20000;
constexpr size_t kBytes = 32;

std::string PeerDir() {
  return std::string(CORVANE_SOURCE_DIR) + "/engine/http/websocket/tests/peers/";
}

struct Server {
  bool Start() {
    CThreadManager::Instance();
    // The final 0 leaves a NODE_PATH already set in the environment as it is.
    setenv("NODE_PATH", "/usr/share/nodejs", 0);  // Debian's node-ws when npm installed none
    if (!process.StartProgram({"node", PeerDir() + "node_ws_server.js", "quiet"}, 0)) return false;
    // The server's first output line is taken as its port. atoi gives 0 for an empty or
    // non-numeric line, and the next line treats that as a failed start.
    port = static_cast<uint16_t>(atoi(process.ReadLine(10000).c_str()));
    return port != 0;
  }
  std::string Url() const { return "ws://127.0.0.1:" + std::to_string(port) + "/"; }
  corvane_test::LoopbackPeer process;
  uint16_t port = 0;
};

// Both benchmarks share this one server, which is started on first use and kept until the program
// ends. After a failed start the pointer goes back to null, so the next call tries again.
Server* g_server = nullptr;

Server* Get() {
  if (!g_server) {
    g_server = new Server();
    if (!g_server->Start()) {
      delete g_server;
      g_server = nullptr;
    }
  }
  return g_server;
}

// The callbacks only set flags and count, and the benchmark polls these between heartbeats.
// Messages are counted without looking at their content.
class Echo : public ITransportSink {
 public:
  void OnReceive(CDataPackage&, ITransport*) override { ++received; }
  void OnSend(ITransport*) override { connected = true; }
  void OnDisconnect(int, ITransport*) override { failed = true; }
  int received = 0;
  bool connected = false;
  bool failed = false;
};

template <class P>
bool Pump(P pred) {
  // The limit is a number of turns and not a time, so a lost reply ends the wait with false
  // instead of hanging. The condition is tested after each heartbeat, so at least one always runs.
  for (long i = 0; i < 200000000L; ++i) {
    HeartBeat();
    if (pred()) return true;
  }
  return false;
}

void BM_WsEchoRoundTrip_Ours(benchmark::State& state) {
  Server* server = Get();
  if (!server) return state.SkipWithError("node ws did not start");
  for (auto _ : state) {
    Echo sink;
    ITransport* transport = nullptr;
    if (CHttpManager::Instance()->WSClient(transport, server->Url(), 0) != 0)
      return state.SkipWithError("connect");
    // The sink is a local of this step, so it has to outlive the connection; the step therefore
    // disconnects and releases the transport at its end, before the sink goes out of scope.
    transport->OpenWithSink(&sink);
    unsigned char on = 1;
    transport->SetOption(WS_OPT_BINARY, &on);
    // The wait also ends when the connection fails, so the flag is tested again to tell that from
    // success.
    if (!Pump([&] { return sink.connected || sink.failed; }) || sink.failed)
      return state.SkipWithError("handshake");
    const std::string message(kBytes, 'a');
    // The clock starts after the handshake, which keeps connecting out of the figure.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRoundTrips; ++i) {
      // DONT_DELETE leaves the buffer with the message string, which stays alive through all the
      // sends.
      CDataPackage p(kBytes, message.data(), CDataPackage::DONT_DELETE, kBytes);
      transport->SendData(p);
      // For i = 0 this waits until one reply is in, for i = 1 until two are, so no more than one
      // message is under way at a time.
      if (!Pump([&] { return sink.received > i || sink.failed; }) || sink.failed) {
        return state.SkipWithError("echo lost");
      }
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    transport->Disconnect(0);
    transport->ReleaseReference();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRoundTrips);
}

void BM_WsEchoRoundTrip_Peer(benchmark::State& state) {
  Server* server = Get();
  if (!server) return state.SkipWithError("node ws did not start");
  for (auto _ : state) {
    int status = -1;
    const std::string out =
        corvane_test::RunCommandPumping("node " + PeerDir() + "node_ws_bench.js " + server->Url() + " " +
                                            std::to_string(kRoundTrips) + " " + std::to_string(kBytes),
                                        &status);
    // The node client prints its own time in milliseconds, and only that is used, so starting the
    // process is not counted. Text that is no number reads as 0 and is rejected below.
    const double ms = atof(out.c_str());
    if (status != 0 || ms <= 0) return state.SkipWithError("node client failed");
    state.SetIterationTime(ms / 1000.0);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRoundTrips);
}

// With manual time the results rest on the values given to SetIterationTime. Three fixed
// iterations of 20,000 make 60,000 round trips for each side.
BENCHMARK(BM_WsEchoRoundTrip_Ours)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WsEchoRoundTrip_Peer)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
