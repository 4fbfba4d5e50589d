// BundleLaunch: starts the installed program again and tells whether it took. The program is
// posix_spawn'ed in a session of its own with the given environment; an exec failure comes back
// from the spawn itself. A program that ends within the grace time with a status other than 0
// failed (0 is a hand-over to a copy already running); one still running after it, or ending
// with 0, started well. The child is never killed: after a good start it lives on alone.
//
// Blocks the calling thread for at most the grace time.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>

namespace update_install {

struct LaunchResult {
  bool started = false;
  pid_t pid = -1;
  std::string reason;  // why not
};

class BundleLaunch {
 public:
  static constexpr std::chrono::milliseconds kGrace{3000};
  // The environment given to the restarted program: ours without the hand-over variables, and
  // "launchCode" when `launch_code` is not empty.
  static std::map<std::string, std::string> environment(const std::string& launch_code);
  static LaunchResult start(const std::string& program, const std::map<std::string, std::string>& environment,
                            std::chrono::milliseconds grace = kGrace);
};

}  // namespace update_install
