// lossy_relay: the relay as a program, for peers and manual runs.
//   lossy_relay --upstream PORT [--listen PORT] [--seed N] [--drop P] [--delay-ms D]
//               [--jitter-ms J] [--reorder P] [--reorder-extra-ms E] [--duplicate P]
//               [--keep-order 1] [--max-run-s S]
// Impairments apply to both directions. Prints "port=<listen port>" once it listens, and the
// counters when it ends (after --max-run-s, 60 by default, or on SIGINT/SIGTERM).
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/lossy_relay/lossy_relay.h"

namespace {

volatile sig_atomic_t g_stop = 0;
void OnSignal(int) {
  g_stop = 1;
}

bool ParseNumber(const char* text, double lo, double hi, double& out) {
  char* end = nullptr;
  errno = 0;
  double v = strtod(text, &end);
  if (errno || end == text || *end || v < lo || v > hi) return false;
  out = v;
  return true;
}

int Usage() {
  fprintf(stderr,
          "usage: lossy_relay --upstream PORT [--listen PORT] [--seed N] [--drop P] [--delay-ms D]\n"
          "       [--jitter-ms J] [--reorder P] [--reorder-extra-ms E] [--duplicate P] [--keep-order 1]\n"
          "       [--max-run-s S]\n");
  return 2;
}

void PrintDirection(const char* name, const corvane_test::RelayDirectionStats& s) {
  printf(
      "%s received=%llu dropped=%llu duplicated=%llu reordered=%llu overflow=%llu forwarded=%llu "
      "bytes=%llu\n",
      name, (unsigned long long)s.received, (unsigned long long)s.dropped, (unsigned long long)s.duplicated,
      (unsigned long long)s.reordered, (unsigned long long)s.overflow, (unsigned long long)s.forwarded,
      (unsigned long long)s.bytes_forwarded);
}

}  // namespace

int main(int argc, char** argv) {
  corvane_test::RelayConfig config;
  corvane_test::LinkImpairment imp;
  double maxRunS = 60;
  bool haveUpstream = false;
  for (int i = 1; i < argc; ++i) {
    std::string opt = argv[i];
    if (i + 1 >= argc) return Usage();
    double v = 0;
    const char* arg = argv[++i];
    if (opt == "--upstream" && ParseNumber(arg, 1, 65535, v)) {
      config.upstream = corvane_test::LossyRelay::Loopback(static_cast<uint16_t>(v));
      haveUpstream = true;
    } else if (opt == "--listen" && ParseNumber(arg, 0, 65535, v)) {
      config.listen_port = static_cast<uint16_t>(v);
    } else if (opt == "--seed" && ParseNumber(arg, 0, 1e18, v)) {
      config.seed = static_cast<uint64_t>(v);
    } else if (opt == "--drop" && ParseNumber(arg, 0, 1, v)) {
      imp.drop = v;
    } else if (opt == "--duplicate" && ParseNumber(arg, 0, 1, v)) {
      imp.duplicate = v;
    } else if (opt == "--reorder" && ParseNumber(arg, 0, 1, v)) {
      imp.reorder = v;
    } else if (opt == "--delay-ms" && ParseNumber(arg, 0, 60000, v)) {
      imp.delay_ms = static_cast<int>(v);
    } else if (opt == "--jitter-ms" && ParseNumber(arg, 0, 60000, v)) {
      imp.jitter_ms = static_cast<int>(v);
    } else if (opt == "--reorder-extra-ms" && ParseNumber(arg, 0, 60000, v)) {
      imp.reorder_extra_ms = static_cast<int>(v);
    } else if (opt == "--keep-order" && ParseNumber(arg, 0, 1, v)) {
      imp.keep_order = v != 0;
    } else if (opt == "--max-run-s" && ParseNumber(arg, 0.001, 86400, v)) {
      maxRunS = v;
    } else {
      return Usage();
    }
  }
  if (!haveUpstream) return Usage();
  config.to_server = imp;
  config.to_client = imp;
  config.max_run_ms = static_cast<int>(maxRunS * 1000);

  signal(SIGINT, OnSignal);
  signal(SIGTERM, OnSignal);
  corvane_test::LossyRelay relay;
  int rv = relay.Start(config);
  if (rv != 0) {
    fprintf(stderr, "lossy_relay: cannot start: %s\n", strerror(rv));
    return 1;
  }
  printf("port=%u\n", relay.Port());
  fflush(stdout);
  while (!g_stop && relay.Running()) usleep(20000);
  relay.Stop();
  corvane_test::RelayStats stats = relay.Stats();
  printf("flows=%llu\n", (unsigned long long)stats.flows);
  PrintDirection("to_server", stats.ToServer());
  PrintDirection("to_client", stats.ToClient());
  return 0;
}
