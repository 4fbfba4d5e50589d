// ClientGroup: the client processes of a multi-process test, read together: the processes it
// keeps (made by Add, asked to quit by Clear or with the group) and the ones it only watches
// (kept by the caller). Until reads them all, round by round, until a condition holds; between
// two rounds runs what the driver gives (pumping the engine of its own process, or a sleep).
//
// Threads: the driver's (the engine main thread when it pumps an engine). Header only.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tools/meeting_client/client_process.h"

namespace corvane_test {

class ClientGroup {
 public:
  // What Do answers when no answer came.
  static constexpr const char* kNoAnswer = "(no answer)";

  explicit ClientGroup(std::function<void()> between) : m_between(std::move(between)) {}
  ClientGroup(const ClientGroup&) = delete;
  ClientGroup& operator=(const ClientGroup&) = delete;

  // A round's pause of ms of real time, for a driver with no engine to pump.
  static std::function<void()> Sleep(int ms) {
    return [ms] { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  }

  // A new process of the group's own, not started yet.
  ClientProcess& Add() {
    m_owned.push_back(std::make_unique<ClientProcess>());
    return *m_owned.back();
  }
  // p is read with the others; the caller keeps it.
  void Watch(ClientProcess& p) { m_watched.push_back(&p); }
  // Stops the processes of the group's own (each asked to quit, then ended).
  void Clear() { m_owned.clear(); }

  const std::vector<std::unique_ptr<ClientProcess>>& Owned() const { return m_owned; }

  void ReadAll() {
    for (auto& p : m_owned) p->Read();
    for (ClientProcess* p : m_watched) p->Read();
  }

  // Reads every process until pred holds (true) or ms of real time passed (false).
  bool Until(const std::function<bool()>& pred, int ms = 20000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      ReadAll();
      if (pred()) return true;
      if (std::chrono::steady_clock::now() > end) return false;
      m_between();
    }
  }

  // Sends command to c and waits up to ms for its answer "ok <command's first word> <result>":
  // the result, or kNoAnswer.
  std::string Do(ClientProcess& c, const std::string& command, int ms = 20000) {
    const std::string answer = "ok " + command.substr(0, command.find(' ')) + " ";
    const size_t before = c.CountWith(answer);
    c.Send(command);
    if (!Until([&] { return c.CountWith(answer) > before; }, ms)) return kNoAnswer;
    return c.Last(answer).substr(answer.size());
  }

  // c's last n lines that are not log lines ("[..."), for a failure's message.
  static std::string Tail(const ClientProcess& c, size_t n = 30) {
    std::string out;
    size_t shown = 0;
    for (auto it = c.lines.rbegin(); it != c.lines.rend() && shown < n; ++it)
      if (it->compare(0, 1, "[") != 0) out = "\n  " + *it + out, ++shown;
    return out;
  }

 private:
  std::function<void()> m_between;
  std::vector<std::unique_ptr<ClientProcess>> m_owned;
  std::vector<ClientProcess*> m_watched;
};

}  // namespace corvane_test
