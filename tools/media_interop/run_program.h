// RunProgram: runs an outside program (ffmpeg, ffprobe, faad, tshark) to its end and gives
// back what it wrote, standard error included. Header-only, for tests and benchmarks.
// Under ./test.sh only the peer pass may start programs (tests/peer_suites.txt).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Starts a child process with both output streams piped back, gathers them in one poll loop until
// they close or a deadline passes, then reaps the child and returns its exit code and text. A
// separate search of PATH tells beforehand whether a program can be found, and a small owning
// class gives such runs a folder that goes away with the object. Calls block the calling thread.
extern char** environ;

namespace media_interop {

struct ProgramResult {
  int status = -1;  // the exit code, or -1 when it did not start or end in time
  std::string out;  // standard output
  std::string err;  // standard error
};

// argv[0] names the program, so argv must not be empty. Status is also -1 when a signal ended the
// child; text read before a timeout is kept.
inline ProgramResult RunProgram(const std::vector<std::string>& argv, int timeoutMs = 120000) {
  ProgramResult result;
  if (getenv("CORVANE_REQUIRE_PEERS") && !getenv("CORVANE_PEER_TEST")) {
    fprintf(stderr, "this test starts a peer process: list its suite in tests/peer_suites.txt\n");
    return result;
  }
  int out[2], err[2];
  // Close-on-exec keeps the pipe ends themselves out of the program; the dup2 copies on 1 and 2
  // lose the flag and stay open.
  if (pipe2(out, O_CLOEXEC) != 0) return result;
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held a write end, read would never report end of file and the loop would run
  // to the deadline.
  close(out[1]);
  close(err[1]);
  if (rc != 0) {
    close(out[0]);
    close(err[0]);
    return result;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* texts[2] = {&result.out, &result.err};
  int open = 2;
  bool late = false;
  // Both pipes are drained together, since a child blocked on a full stderr pipe would never
  // finish its stdout.
  while (open > 0) {
    int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
            .count());
    if (left <= 0) {
      late = true;
      break;
    }
    if (poll(fds, 2, left) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[65536];
      ssize_t n = read(fds[i].fd, buf, sizeof(buf));
      if (n > 0) {
        texts[i]->append(buf, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (pollfd& p : fds)
    if (p.fd >= 0) close(p.fd);
  // The kill must precede waitpid, which would otherwise wait for a program that is still running.
  if (late) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = (!late && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
  return result;
}

inline bool ProgramAvailable(const std::string& program) {
  const char* path = getenv("PATH");
  if (!path) return false;
  std::string paths = path;
  size_t start = 0;
  // For "/usr/bin:/bin" start goes 0, 9, 14 and stops past the length 13.
  while (start <= paths.size()) {
    size_t end = paths.find(':', start);
    if (end == std::string::npos) end = paths.size();
    if (access((paths.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// A private folder for a test's files, removed with its contents at the end.
class TempDir {
 public:
  TempDir() {
    char name[] = "/tmp/corvane_media_XXXXXX";
    // mkdtemp fills in the X's in place, hence the writable array. On failure m_path stays empty
    // and the destructor removes nothing.
    if (mkdtemp(name)) m_path = name;
  }
  ~TempDir() {
    if (!m_path.empty()) RunRemove();
  }
  // A copy would delete the folder while the other object still used it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return m_path; }
  std::string File(const std::string& name) const { return m_path + "/" + name; }

 private:
  void RunRemove() {
    std::string command = "rm -rf '" + m_path + "'";
    if (system(command.c_str()) != 0) fprintf(stderr, "could not remove %s\n", m_path.c_str());
  }
  std::string m_path;
};

}  // namespace media_interop
