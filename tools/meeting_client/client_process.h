// ClientProcess: one meeting_client process driven by a test or benchmark that also pumps the
// engine of an in-process server: lines go to its standard input, and its output is read
// without blocking into lines. The destructor asks it to quit and ends it by its own pid when
// it does not.
//
// Threads: the driver's (the engine main thread). Header only.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace corvane_test {

class ClientProcess {
 public:
  ClientProcess() = default;
  ClientProcess(const ClientProcess&) = delete;
  ClientProcess& operator=(const ClientProcess&) = delete;
  ~ClientProcess() { Stop(); }

  // args after the program's name; mergeErrors: its standard error joins its output.
  bool Start(const std::string& program, const std::vector<std::string>& args = {}, bool mergeErrors = false) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return false;
    if (pipe2(out, O_CLOEXEC) != 0) {
      close(in[0]);
      close(in[1]);
      return false;
    }
    m_pid = fork();
    if (m_pid == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      if (mergeErrors) dup2(out[1], 2);
      std::vector<char*> argv{const_cast<char*>(program.c_str())};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    m_in = in[1];
    m_out = out[0];
    fcntl(m_out, F_SETFL, fcntl(m_out, F_GETFL) | O_NONBLOCK);
    return m_pid > 0;
  }

  bool Send(const std::string& line) {
    const std::string text = line + "\n";
    return m_in >= 0 && write(m_in, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }

  // Takes whatever output has arrived.
  void Read() {
    if (m_out < 0) return;
    char chunk[8192];
    for (ssize_t n; (n = read(m_out, chunk, sizeof(chunk))) > 0;) m_partial.append(chunk, static_cast<size_t>(n));
    for (size_t end; (end = m_partial.find('\n')) != std::string::npos;) {
      lines.push_back(m_partial.substr(0, end));
      m_partial.erase(0, end + 1);
    }
  }

  bool Has(const std::string& line) const {
    for (const std::string& l : lines)
      if (l == line) return true;
    return false;
  }
  size_t CountWith(const std::string& prefix) const {
    size_t n = 0;
    for (const std::string& l : lines) n += l.compare(0, prefix.size(), prefix) == 0;
    return n;
  }
  // The last line that begins with prefix; empty when none.
  std::string Last(const std::string& prefix) const {
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
      if (it->compare(0, prefix.size(), prefix) == 0) return *it;
    return std::string();
  }

  void Kill(int signal) {
    if (m_pid > 0) kill(m_pid, signal);
  }
  // Waits up to ms for the process to end, then takes the rest of its output: its exit status, or
  // -1 (still running or killed).
  int Wait(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (m_pid > 0) {
      int status = 0;
      if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        Read();  // what it wrote before it ended is still in the pipe
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      if (std::chrono::steady_clock::now() > end) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return -1;
  }
  void Stop() {
    if (m_pid > 0) {
      Send("quit");
      if (m_in >= 0) close(m_in);
      m_in = -1;
      if (Wait(3000) == -1 && m_pid > 0) {
        kill(m_pid, SIGKILL);
        Wait(3000);
      }
    }
    if (m_in >= 0) close(m_in);
    if (m_out >= 0) close(m_out);
    m_in = m_out = -1;
  }
  bool Running() const { return m_pid > 0; }
  pid_t Pid() const { return m_pid; }

  std::vector<std::string> lines;

 private:
  pid_t m_pid = -1;
  int m_in = -1;
  int m_out = -1;
  std::string m_partial;
};

}  // namespace corvane_test
