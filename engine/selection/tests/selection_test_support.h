// Test support of the server-selection tests: the python3 stub of peers/selection_stub.py with
// its request log, pumping of the engine main thread (while the stub's lines are read, or
// alone).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "corvane_source_dir.h"
#include "engine/base/util_api.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"
#include "engine/thread/tests/thread_test_util.h"
#include "tests/support/fake_clock.h"
#include "tests/support/loopback_peer.h"

namespace corvane_test {

inline std::string SelectionStubScript() {
  std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/engine/selection/tests/peers/selection_stub.py");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every network thread runs what it had queued, then the main thread: three rounds.
inline void DrainEngine() {
  std::vector<CThreadWrapper*> threads;
  if (CThreadManager* manager = CThreadManager::Existing()) manager->GetNetworkThreadList(threads);
  for (int round = 0; round < 3; ++round) {
    for (CThreadWrapper* thread : threads)
      if (!thread->IsStopped()) RunOn(thread, [] {});
    HeartBeat();
  }
}

// Pumps the main thread until pred holds (spinUntil), about half a millisecond a round, the fake
// clock (when given) moving on by stepMs a round.
inline bool PumpMain(const std::function<bool()>& pred, FakeClock* clock = nullptr, int64_t stepMs = 0) {
  return PumpMainUntil(kSpinDeadline, pred, [&] {
    if (clock && stepMs) clock->AdvanceMs(stepMs);
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  });
}

class SelectionStub {
 public:
  // port 0: a free one; hosts: the loopback addresses to serve on (127.0.0.1 by default).
  bool Start(uint16_t port = 0, const std::string& hosts = "") {
    std::vector<std::string> args;
    if (port || !hosts.empty()) args.push_back(std::to_string(port));
    if (!hosts.empty()) args.push_back(hosts);
    if (!m_peer.StartPython(SelectionStubScript(), args)) {
      // A busy machine may need more than the first wait for the interpreter.
      m_peer.Stop();
      return false;
    }
    return m_peer.Port() != 0;
  }
  uint16_t Port() const { return m_peer.Port(); }
  std::string Url(const std::string& path, const std::string& host = "127.0.0.1") const {
    return "http://" + host + ":" + std::to_string(Port()) + path;
  }
  // Sends a command and waits (pumping the main thread) until the stub has it in force.
  bool Command(const std::string& command) {
    if (!m_peer.WriteLine(command)) return false;
    return Pump([&] { return m_acks.size() > m_acked && m_acks[m_acked] == "ok " + command; }) && ++m_acked;
  }
  // Queues the answer to the next load-balancer request.
  bool Answer(int status, const std::string& body) {
    std::string b64;
    CUtilAPI::Base64Encoder(reinterpret_cast<const BYTE*>(body.data()), static_cast<DWORD>(body.size()), b64);
    return Command("answer " + std::to_string(status) + " " + b64);
  }
  // Pumps the main thread (and reads the stub's lines) until pred holds; the fake clock, when
  // given, moves on by stepMs each round. A round waits up to 50 ms for a line; bounded to
  // about 30 s.
  bool Pump(const std::function<bool()>& pred, FakeClock* clock = nullptr, int64_t stepMs = 0) {
    for (int i = 0; i < 600; ++i) {
      HeartBeat();
      ReadAvailable();
      if (pred()) return true;
      if (clock && stepMs) clock->AdvanceMs(stepMs);
    }
    return pred();
  }
  bool WaitRequests(size_t count) {
    return Pump([&] { return m_requests.size() >= count; });
  }
  // "GET host path" lines, in the order the stub read them.
  const std::vector<std::string>& Requests() const { return m_requests; }
  void Stop() { m_peer.Stop(); }

 private:
  // Lines that came (waiting up to 50 ms for the first).
  void ReadAvailable() {
    for (;;) {
      std::string line = m_peer.ReadLine(0);
      if (line.empty()) return;
      (line.rfind("ok ", 0) == 0 ? m_acks : m_requests).push_back(line);
    }
  }

  LoopbackPeer m_peer;
  std::vector<std::string> m_requests;
  std::vector<std::string> m_acks;
  size_t m_acked = 0;
};

}  // namespace corvane_test
