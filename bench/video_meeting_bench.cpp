// Camera capture to render between two engines through the meeting server, on loopback: one
// corvane_engine_client opens its synthetic camera, the other displays it, and the receiver reads
// each picture's capture stamp (the engines' clocks are aligned with the server's at the join).
// At 320x240 15 fps and 640x480 30 fps (the second set by the host's forced parameters), p50 and
// p95 in milliseconds over 6 s of video; goal p95 <= 150 ms. Needs the tests' tools (a build with
// CORVANE_TESTS and CORVANE_BENCH); the figure beside it is the video engine's own capture to
// packet (video_engine_bench) and the in-process capture to render (video_module_bench).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tools/meeting_client/client_group.h"
#include "tools/meeting_client/client_process.h"

namespace {

using corvane_test::ClientGroup;
using corvane_test::ClientProcess;

constexpr long long kAnn = 5000000001;
constexpr long long kBen = 5000000002;

struct Case {
  int width, height, fps;
};
const Case kCases[] = {{320, 240, 15}, {640, 480, 30}};

// The system's monotonic clock minus the engine's (milliseconds, within its 20 bits).
long long Offset(ClientGroup& clients, ClientProcess& c) {
  long long engine = 0, system = 0;
  std::istringstream(clients.Do(c, "clock", 60000)) >> engine >> system;
  return (system - engine) & 0xFFFFF;
}

// "<count> <p50> <p95>" of Ben's view of Ann's camera, or empty when the meeting did not start.
std::string Measure(const Case& c) {
  signal(SIGPIPE, SIG_IGN);
  char dir[] = "/tmp/corvane_video_bench_XXXXXX";
  if (!mkdtemp(dir)) return "";
  const std::string script = std::string(dir) + "/script.txt", conf = std::string(dir) + "/conf.xml";
  std::ofstream(script) << "sessions 2\n";
  std::ofstream(conf) << "<conf><video enable=\"true\" maxfps=\"30\" maxsize=\"40\"/></conf>";
  ClientProcess server;
  ClientGroup clients{ClientGroup::Sleep(2)};
  clients.Watch(server);
  std::string result;
  if (server.Start(MEETING_SERVER_PATH, {"--script", script, "--meeting", "8830021"}, true) &&
      clients.Until([&] { return !server.Last("listening ").empty(); }, 30000)) {
    const std::string address = server.Last("listening ").substr(10);
    auto join = [&](long long user, const char* name, int role) -> ClientProcess& {
      ClientProcess& p = clients.Add();
      p.Start(ENGINE_CLIENT_PATH, {"--conf", conf}, true);
      clients.Do(p, "join " + address + " 8830021 " + std::to_string(user) + " " + name + " " + std::to_string(role),
                 60000);
      return p;
    };
    ClientProcess& ann = join(kAnn, "Ann", 1);
    ClientProcess& ben = join(kBen, "Ben", 8);
    const bool ready = clients.Until([&] { return ann.Has("video joinconfirm 1") && ben.Has("video joinconfirm 1"); }, 60000);
    if (ready && clients.Do(ann, "camera open", 60000) == "1" &&
        clients.Until([&] { return ben.Has("video join " + std::to_string(kAnn)); }, 60000)) {
      if (c.width != 320)
        clients.Do(ann, "param " + std::to_string(kAnn) + " " + std::to_string(c.width) + " " + std::to_string(c.height) +
                            " " + std::to_string(c.fps) + " 3",
                   60000);
      clients.Do(ben, "display " + std::to_string(kAnn), 60000);
      clients.Until([] { return false; }, 2000);  // the first key frame and the new size settle
      clients.Do(ben, "latency " + std::to_string(kAnn) + " reset", 60000);
      clients.Until([] { return false; }, 6000);
      result = clients.Do(ben, "latency " + std::to_string(kAnn), 60000);
      // The two engines' clocks against the system's: Ben's stamps read minus Ann's drawn are off
      // by the difference of the two offsets.
      long long offset = (Offset(clients, ben) - Offset(clients, ann)) & 0xFFFFF;
      if (offset >= 0x80000) offset -= 0x100000;
      long long count = 0, p50 = 0, p95 = 0;
      std::istringstream(result) >> count >> p50 >> p95;
      result = std::to_string(count) + " " + std::to_string(p50 + offset) + " " + std::to_string(p95 + offset);
    }
    clients.Clear();
  }
  server.Kill(SIGTERM);
  server.Wait(10000);
  unlink(script.c_str());
  unlink(conf.c_str());
  rmdir(dir);
  return result;
}

void BM_MeetingCaptureToRender(benchmark::State& state) {
  const Case& c = kCases[state.range(0)];
  double count = 0, p50 = 0, p95 = 0;
  for (auto _ : state) std::istringstream(Measure(c)) >> count >> p50 >> p95;
  if (count == 0) state.SkipWithError("no frames arrived");
  state.counters["frames"] = count;
  state.counters["p50_ms"] = p50;
  state.counters["p95_ms"] = p95;
}

BENCHMARK(BM_MeetingCaptureToRender)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
