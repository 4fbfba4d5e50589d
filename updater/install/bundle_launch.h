// BundleLaunch: starts the installed program again and tells whether it took. The program is
// posix_spawn'ed in a session of its own with the given environment; an exec failure comes back
// from the spawn itself. A program that ends within the grace time with a status other than 0
// failed (0 is a hand-over to a copy already running); one still running after it, or ending
// with 0, started well. The child is never killed: after a good start it lives on alone.
//
// start() blocks the calling thread for at most the grace time; spawn() and settle() never do.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>

namespace update_install {

struct LaunchResult {
  bool started = false;
  pid_t pid = -1;
  int pidfd = -1;  // spawn(): readable once the program has ended; the caller closes it
  std::string reason;  // why not
};

class BundleLaunch {
 public:
  static constexpr std::chrono::milliseconds kGrace{3000};
  // The environment given to the restarted program: ours (the user's, as Peltrix handed it on)
  // without the hand-over variables, and "launchCode" when `launch_code` is not empty.
  static std::map<std::string, std::string> environment(const std::string& launch_code);
  // Blocks for the grace time (or until the program ends) and tells.
  static LaunchResult start(const std::string& program, const std::map<std::string, std::string>& environment,
                            std::chrono::milliseconds grace = kGrace);
  // The two halves for a caller with a loop of its own: the spawn (started = spawned, with its
  // pidfd), then, once the pidfd is readable or the grace time is over, the verdict (collects
  // the program when it has ended; never blocks).
  static LaunchResult spawn(const std::string& program, const std::map<std::string, std::string>& environment);
  static LaunchResult settle(const std::string& program, pid_t pid);
  // The copy that handed over to the updater may still be ending; one started meanwhile would
  // hand its launch link to it and end, or ask to close it. Waits (polling, at most `limit`)
  // until the process named in the program's one-copy lock (<runtime folder>/peltrix/instance.lock)
  // has ended or is a zombie, and no process keeps that file locked any more (the threads of a
  // zombie may still hold it); true when none is left, or the lock is this process's. Blocks the
  // calling thread.
  static bool waitForRunningCopy(std::chrono::milliseconds limit = std::chrono::milliseconds(30000));
};

}  // namespace update_install
