// Chat from engine to engine on loopback, through the meeting server program: one whole engine
// (corvane_engine_client) sends public chat messages one at a time and the figure is the 95th
// percentile of the time from the command's line to the other engine's event line; beside the
// same path for raw session data of the chat session (1015) between two conference-level clients
// (corvane_meeting_client), 200 bytes each (the most that client prints; a chat message's printed
// document here is about 280 bytes), both with the chat's data flag and so one message at a time, 6 ms
// apart (the session's burst limit). Every process is pinned to the bench's CPUs by the caller. Goal:
// at most 1.2 times the raw data and at most 20 ms.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/run_medians.h"
#include "tools/meeting_client/client_group.h"
#include "tools/meeting_client/client_process.h"

namespace {

using Clock = std::chrono::steady_clock;
using corvane_test::ClientGroup;
using corvane_test::ClientProcess;

constexpr int kMessages = 200;
constexpr const char* kMeeting = "8830021";
const std::string kText(80, 'x');  // the chat text; the document around it is about 280 bytes

void Pause() {
  std::this_thread::sleep_for(std::chrono::microseconds(50));
}

// The meeting server program with the chat session announced, in a folder of its own.
class Server {
 public:
  Server() {
    char dir[] = "/tmp/chat_loopback_XXXXXX";
    if (!mkdtemp(dir)) return;
    m_dir = dir;
    std::ofstream(m_dir + "/script.txt") << "sessions 4\n";
    std::ofstream(m_dir + "/conf.xml") << "<conf/>";
    group.Watch(process);
    if (!process.Start(MEETING_SERVER_PATH, {"--script", m_dir + "/script.txt", "--meeting", kMeeting}, true)) return;
    if (group.Until([&] { return !process.Last("listening ").empty(); }, 30000))
      address = process.Last("listening ").substr(10);
  }
  ~Server() {
    group.Clear();
    process.Kill(SIGTERM);
    process.Wait(10000);
    unlink((m_dir + "/script.txt").c_str());
    unlink((m_dir + "/conf.xml").c_str());
    rmdir(m_dir.c_str());
  }
  std::string Conf() const { return m_dir + "/conf.xml"; }

  ClientProcess process;
  ClientGroup group{Pause};
  std::string address;

 private:
  std::string m_dir;
};

double P95(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() * 95 / 100];
}

// The time from each send to its arrival, ms; empty when the meeting did not come about.
std::vector<double> Measure(Server& s, ClientProcess& from, ClientProcess& to,
                            const std::function<std::string(int)>& command,
                            const std::function<std::string(int)>& arrival) {
  std::vector<double> ms;
  for (int i = 0; i < kMessages; ++i) {
    // Data of this class goes at most three times in 5 ms from one session: one message at a
    // time, each after the window.
    std::this_thread::sleep_for(std::chrono::milliseconds(6));
    const size_t before = to.lines.size();
    const std::string seen = arrival(i);
    const auto start = Clock::now();
    if (!from.Send(command(i))) {
      std::fprintf(stderr, "the sender is gone\n");
      return {};
    }
    const bool ok = s.group.Until(
        [&] {
          for (size_t k = before; k < to.lines.size(); ++k)
            if (to.lines[k].find(seen) != std::string::npos) return true;
          return false;
        },
        20000);
    if (!ok) {
      std::fprintf(stderr, "message %d did not arrive:%s%s\n", i, ClientGroup::Tail(from).c_str(),
                   ClientGroup::Tail(to).c_str());
      return {};
    }
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return ms;
}

std::vector<double> ChatRun() {
  Server s;
  if (s.address.empty()) {
    std::fprintf(stderr, "the server did not start:%s\n", ClientGroup::Tail(s.process).c_str());
    return {};
  }
  ClientProcess& a = s.group.Add();
  ClientProcess& b = s.group.Add();
  int user = 0;
  for (ClientProcess* c : {&a, &b}) {
    if (!c->Start(ENGINE_CLIENT_PATH, {"--conf", s.Conf()}, false)) return {};
    // Taken once: read again in the same expression as its ++, the name could take the old number.
    const std::string id = std::to_string(++user);
    c->Send("join " + s.address + " " + kMeeting + " 500000000" + id + " U" + id + " 8");
  }
  if (!s.group.Until([&] { return a.Has("chat join 1") && b.Has("chat join 1"); }, 60000)) {
    std::fprintf(stderr, "engine clients did not join:%s%s\n", ClientGroup::Tail(a).c_str(), ClientGroup::Tail(b).c_str());
    return {};
  }
  return Measure(
      s, a, b, [](int i) { return "chat public m" + std::to_string(i) + " " + kText; },
      [](int i) { return " id=[m" + std::to_string(i) + "] "; });
}

std::vector<double> RawRun() {
  Server s;
  if (s.address.empty()) return {};
  ClientProcess& a = s.group.Add();
  ClientProcess& b = s.group.Add();
  int user = 0;
  for (ClientProcess* c : {&a, &b}) {
    if (!c->Start(MEETING_CLIENT_PATH, {}, false)) return {};
    // Taken once: read again in the same expression as its ++, the name could take the old number.
    const std::string id = std::to_string(++user);
    c->Send("join " + s.address + " " + kMeeting + " 500000000" + id + " U" + id + " 8");
  }
  auto both = [&](const std::string& prefix) {
    return s.group.Until([&] { return a.CountWith(prefix) > 0 && b.CountWith(prefix) > 0; }, 60000);
  };
  if (!both("ev session 4")) {
    std::fprintf(stderr, "meeting clients did not join:%s%s\n", ClientGroup::Tail(a).c_str(), ClientGroup::Tail(b).c_str());
    return {};
  }
  for (ClientProcess* c : {&a, &b}) c->Send("session 4");
  if (!both("sess 4 register 0")) return {};
  auto payload = [](int i) {
    std::string p = "r" + std::to_string(i) + "-";
    return p + std::string(200 - p.size(), 'x');
  };
  return Measure(
      s, a, b, [&](int i) { return "sess 4 772 16390 0 " + payload(i); }, [&](int i) { return " " + payload(i); });
}

void Report(benchmark::State& state, std::vector<double> (*run)()) {
  std::vector<double> p95;
  for (int r = 0; r < 5; ++r) {
    const std::vector<double> ms = run();
    if (ms.empty()) {
      state.SkipWithError("the meeting did not come about");
      return;
    }
    p95.push_back(P95(ms));
  }
  run_medians::print("p95 of 200 messages, 5 runs", p95);
  run_medians::report(state, p95);
}

void BM_ChatLoopbackP95_Ours(benchmark::State& state) {
  Report(state, ChatRun);
}
BENCHMARK(BM_ChatLoopbackP95_Ours)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ChatLoopbackP95_Peer(benchmark::State& state) {
  Report(state, RawRun);
}
BENCHMARK(BM_ChatLoopbackP95_Peer)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
