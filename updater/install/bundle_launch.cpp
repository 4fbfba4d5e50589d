/*
 * Starts a program and judges from its early end, or the lack of one, whether the start worked.
 * start() chains the steps: spawn() creates the process and a pidfd, poll waits on that descriptor
 * for the grace time, and settle() reads the exit status. environment() builds the variables to
 * pass in. waitForRunningCopy() stands apart and is meant to come before a start, while an earlier
 * copy may still be ending.
 */
#include "updater/install/bundle_launch.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

extern char** environ;

namespace update_install {

namespace {
// Removed from the inherited environment, so the new program does not see values meant for this
// run.
constexpr const char* kHandOver[] = {"launchCode", "bundleName", "downloadUrl", "productPath", "updaterFolder",
                                     "versionRange"};
}

std::map<std::string, std::string> BundleLaunch::environment(const std::string& launch_code) {
  std::map<std::string, std::string> result;
  for (char** item = environ; item != nullptr && *item != nullptr; ++item) {
    const std::string entry = *item;
    // Splits at the first '=', so a value may contain more of them: "A=b=c" gives "A" and "b=c".
    const size_t eq = entry.find('=');
    if (eq == std::string::npos) continue;
    const std::string name = entry.substr(0, eq);
    bool hand_over = false;
    for (const char* key : kHandOver) hand_over = hand_over || name == key;
    if (!hand_over) result[name] = entry.substr(eq + 1);
  }
  if (!launch_code.empty()) result["launchCode"] = launch_code;
  return result;
}

LaunchResult BundleLaunch::spawn(const std::string& program, const std::map<std::string, std::string>& environment) {
  LaunchResult result;
  std::vector<std::string> entries;
  for (const auto& [name, value] : environment) entries.push_back(name + "=" + value);
  std::vector<char*> envp;
  // Only after `entries` is complete: growing that vector could move the strings and leave these
  // pointers dangling.
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string path = program;
  char* argv[] = {path.data(), nullptr};
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // In a session of its own, the program does not get the signals the terminal sends to this one.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, path.c_str(), nullptr, &attributes, argv, envp.data());
  posix_spawnattr_destroy(&attributes);
  // posix_spawn returns the error number itself, so the message uses that and not errno.
  if (spawned != 0) {
    result.reason = "cannot start " + program + ": " + std::strerror(spawned);
    return result;
  }
  result.started = true;
  result.pid = pid;
  // -1 when the kernel does not provide one; start() then goes straight to settle().
  result.pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  return result;
}

LaunchResult BundleLaunch::settle(const std::string& program, pid_t pid) {
  LaunchResult result;
  result.pid = pid;
  int status = 0;
  // Returns 0 while the program runs. `status` is looked at only if the result is `pid`, and the
  // call then also reaps the program.
  const pid_t ended = ::waitpid(pid, &status, WNOHANG);
  if (ended != pid || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    // Still running, or a hand-over to a copy already running.
    result.started = true;
    return result;
  }
  result.reason = WIFEXITED(status) ? program + " ended with status " + std::to_string(WEXITSTATUS(status))
                                    : program + " ended by signal " + std::to_string(WTERMSIG(status));
  return result;
}

namespace {
// Whether the process runs (a zombie does not).
bool running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  // The command name stands in parentheses and may itself contain ')', so the last one counts; the
  // state letter follows two places on. In "123 (a) b) Z" the last ')' is at 9 and the 'Z' at 11.
  const size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}


// Whether a process keeps the lock file locked: the program holds an exclusive flock on it while
// it runs, and its files stay open until its last thread has ended, after its main thread is
// already a zombie (under a loaded machine, for a while).
bool lockHeld(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  // A shared lock clashes only with an exclusive one, so two probes do not mistake each other for
  // the holder.
  const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);  // drops this probe's own lock
  return held;
}
}  // namespace

bool BundleLaunch::waitForRunningCopy(std::chrono::milliseconds limit) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string base = runtime != nullptr && *runtime != '\0'
                               ? std::string(runtime)
                               : (std::filesystem::temp_directory_path() / ("peltrix-" + std::to_string(getuid()))).string();
  // The lock file's first line is the holder's process id.
  const std::string path = base + "/peltrix/instance.lock";
  std::ifstream lock(path);
  long holder = 0;
  // No file, no readable number, or our own id: there is nobody to wait for.
  if (!(lock >> holder) || holder <= 0 || holder == getpid()) return true;
  const auto end = std::chrono::steady_clock::now() + limit;
  while (running(static_cast<pid_t>(holder)) || lockHeld(path)) {
    // Tested after the condition, so even a limit of 0 looks once. Polling every 50 ms can overrun
    // the limit slightly.
    if (std::chrono::steady_clock::now() >= end) return false;
    ::usleep(50000);
  }
  return true;
}

LaunchResult BundleLaunch::start(const std::string& program, const std::map<std::string, std::string>& environment,
                                 std::chrono::milliseconds grace) {
  LaunchResult spawned = spawn(program, environment);
  if (!spawned.started) return spawned;
  if (spawned.pidfd >= 0) {
    // A pidfd turns readable when its process ends, so a program that fails at once is reported
    // without waiting out the grace time.
    pollfd wait{spawned.pidfd, POLLIN, 0};
    int ready = 0;
    do {
      ready = ::poll(&wait, 1, static_cast<int>(grace.count()));
    } while (ready < 0 && errno == EINTR);
    ::close(spawned.pidfd);
  }
  return settle(program, spawned.pid);
}

}  // namespace update_install
