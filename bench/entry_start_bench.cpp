// Start of Peltrix to its login window's first picture, beside the start of a program of the
// same build that shows an empty QWidget window (empty_window_program) to its first picture.
// Each run starts the program in a home of its own and takes the time from just before the
// start to the mark the program writes after its first picture (PELTRIX_FIRST_PAINT_MARK,
// CLOCK_MONOTONIC); the two programs alternate, kRuns runs each after one warm-up run each,
// and the medians are reported with their spread. Qt's platform comes from the environment
// (offscreen under ./bench.sh).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/run_medians.h"

extern char** environ;

namespace {

using run_medians::median;
using run_medians::print;
using run_medians::report;

constexpr int kRuns = 7;

int64_t monotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

struct Folder {
  std::string path;
  Folder() {
    char name[] = "/tmp/peltrix-start-bench-XXXXXX";  // mode 0700, as a runtime folder must be
    if (mkdtemp(name) != nullptr) path = name;
  }
  ~Folder() {
    if (!path.empty()) std::system(("rm -rf '" + path + "'").c_str());
  }
};

// One start of `program` to its mark, in ms; a negative value when it wrote none within 30 s.
double startToFirstPaint(const std::string& program, const std::string& home) {
  const std::string mark = home + "/first-paint";
  std::remove(mark.c_str());
  const auto ownVariable = [](const std::string& entry) {
    for (const char* own : {"HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_CACHE_HOME=", "XDG_RUNTIME_DIR=",
                            "PELTRIX_FIRST_PAINT_MARK="})
      if (entry.rfind(own, 0) == 0) return true;
    return false;
  };
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (!ownVariable(*e)) env.push_back(*e);
  }
  env.push_back("HOME=" + home);
  env.push_back("XDG_CONFIG_HOME=" + home + "/.config");
  env.push_back("XDG_DATA_HOME=" + home + "/.local/share");
  env.push_back("XDG_CACHE_HOME=" + home + "/.cache");
  env.push_back("XDG_RUNTIME_DIR=" + home);
  env.push_back("PELTRIX_FIRST_PAINT_MARK=" + mark);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string arg0 = program;
  char* argv[] = {arg0.data(), nullptr};

  // The programs' own output stays out of the figures' output.
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  const int64_t start = monotonicNs();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &quiet, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) return -1;
  int64_t painted = 0;
  while (monotonicNs() - start < 30000000000LL) {
    std::ifstream in(mark);
    long long value = 0;
    if (in >> value) {
      painted = value;
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return painted == 0 ? -1 : (painted - start) / 1e6;
}

struct Figures {
  std::vector<double> ours_ms, peer_ms;
  bool ok = false;
};

const Figures& starts() {
  static const Figures figures = [] {
    Figures f;
    Folder ours, peer;
    if (ours.path.empty() || peer.path.empty()) return f;
    for (int run = 0; run <= kRuns; ++run) {  // run 0 warms the disk cache for both
      const bool peerFirst = run % 2 == 1;
      double a = 0, b = 0;
      if (peerFirst) b = startToFirstPaint(PEER_PROGRAM_PATH, peer.path);
      a = startToFirstPaint(PELTRIX_PROGRAM_PATH, ours.path);
      if (!peerFirst) b = startToFirstPaint(PEER_PROGRAM_PATH, peer.path);
      if (a < 0 || b < 0) {
        std::fprintf(stderr, "a program wrote no first-paint mark (Peltrix %d, empty window %d)\n", a >= 0, b >= 0);
        return f;
      }
      if (run > 0) {
        f.ours_ms.push_back(a);
        f.peer_ms.push_back(b);
      }
    }
    f.ok = true;
    std::printf("Start to the first picture, alternating runs:\n");
    print("Peltrix, login window", f.ours_ms);
    print("empty QWidget window, same build", f.peer_ms);
    std::printf("  ratio Peltrix / empty window (medians): %.3f\n", median(f.ours_ms) / median(f.peer_ms));
    std::fflush(stdout);
    return f;
  }();
  return figures;
}

void BM_StartToLoginWindow_Ours(benchmark::State& state) {
  const Figures& f = starts();
  if (!f.ok) return state.SkipWithError("a program did not paint");
  report(state, f.ours_ms);
}

void BM_StartToLoginWindow_Peer(benchmark::State& state) {
  const Figures& f = starts();
  if (!f.ok) return state.SkipWithError("a program did not paint");
  report(state, f.peer_ms);
}

}  // namespace

// The figures are medians of the alternating runs above; each case reports its median once.
BENCHMARK(BM_StartToLoginWindow_Ours)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartToLoginWindow_Peer)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
