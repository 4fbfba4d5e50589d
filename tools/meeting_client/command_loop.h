// The common frame of the client programs of the multi-engine tests (meeting_client,
// room_client, doc_client): lines to standard output, the loop that says "ready" and hands each
// line of standard input to the client while the engine is pumped between reads, and the wait
// before the process ends that lets released connections go.
//
// Threads: the process's main thread, which is the engine main thread. Header only.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "engine/thread/heart_beat.h"

namespace corvane_test {

// One line to standard output, at once; whole, when another thread writes lines too.
inline void Out(const std::string& line) {
  flockfile(stdout);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  funlockfile(stdout);
}

// Says "ready", then hands command each line of standard input until it answers false (quit)
// or the driver closes the input; the engine is pumped and turn (when given) runs between reads.
inline void RunCommandLoop(const std::function<bool(const std::string&)>& command,
                           const std::function<void()>& turn = nullptr) {
  fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK);
  Out("ready");
  std::string buffer;
  bool running = true;
  while (running) {
    pollfd fd{0, POLLIN, 0};
    if (poll(&fd, 1, 1) > 0) {
      char chunk[4096];
      const ssize_t n = read(0, chunk, sizeof(chunk));
      if (n == 0) break;  // the driver went away
      if (n > 0) buffer.append(chunk, static_cast<size_t>(n));
    }
    for (size_t end; running && (end = buffer.find('\n')) != std::string::npos;) {
      const std::string line = buffer.substr(0, end);
      buffer.erase(0, end + 1);
      running = command(line);
    }
    HeartBeat();
    if (turn) turn();
  }
}

// Pumps the engine for 300 ms so that released connections go before the process ends; step
// (when given) runs each round first, for a clock of the process's own that must move.
inline void SettleBeforeExit(const std::function<void()>& step = nullptr) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (std::chrono::steady_clock::now() < end) {
    if (step) step();
    HeartBeat();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace corvane_test
