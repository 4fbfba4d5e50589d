// Helpers for the file tests: a private temporary folder, whole-file reads and writes, and
// outside programs (python3, zip, unzip) run with an argument vector and their output.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// The program itself must declare this variable; RunCommand passes it on so the child sees the
// test's own environment.
extern char** environ;

namespace corvane_test {

// Owns one folder for its lifetime and deletes it with everything inside at the end. Copying is
// off because the first copy destroyed would remove the folder under the other.
class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/corvane-files-XXXXXX";
    // mkdtemp fills in the X characters in place and returns the same local buffer, so the name is
    // copied into the member before the buffer goes. A null result leaves the path empty.
    const char* made = mkdtemp(pattern);
    m_path = made ? made : "";
  }
  ~TempFolder() {
    // The error_code overloads report failures here instead of throwing out of a destructor.
    std::error_code ignored;
    // Folders a test made unwritable must not survive it.
    for (auto it = std::filesystem::recursive_directory_iterator(m_path, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      // The mode is changed before the iterator advances, because advancing is what opens this
      // folder to descend into it. Links are left out since chmod would follow them and alter a
      // folder outside.
      if (it->is_directory(ignored) && !it->is_symlink(ignored)) chmod(it->path().c_str(), 0700);
    }
    std::filesystem::remove_all(m_path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return m_path; }
  std::string operator/(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

inline void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

// A missing file reads as an empty string, just like an empty one; FileSize tells them apart with
// -1 against 0.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline off_t FileSize(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

inline void SetMtime(const std::string& path, time_t when) {
  // The first entry is the access time, the second the modification time; both get whole seconds.
  struct timespec times[2] = {{when, 0}, {when, 0}};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

inline std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  // The unsigned type matters: a byte such as 0xe9 held in a signed char would shift to a negative
  // index. Here it gives "e9".
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

struct CommandResult {
  int status = -1;  // the exit status, -1 when the program could not run
  std::string output;
};

// Runs a program found through PATH; standard output is collected, standard input is the
// given text.
inline CommandResult RunCommand(const std::vector<std::string>& arguments, const std::string& input = "") {
  CommandResult result;
  int out[2];
  int in[2];
  if (pipe(out) != 0) return result;
  if (pipe(in) != 0) {
    close(out[0]);
    close(out[1]);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  // A child that kept this write end would never see the end of its own input.
  posix_spawn_file_actions_addclose(&actions, in[1]);
  // These pointers borrow the strings in arguments, which outlive the spawn. The list must name at
  // least the program, and the null ends it.
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  int err = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops the child's ends; with this one still open the read loop below would never
  // reach end of file.
  close(out[1]);
  close(in[0]);
  if (err == 0 && !input.empty()) {
    ssize_t ignored = write(in[1], input.data(), input.size());
    (void)ignored;
  }
  // Closing gives the child the end of its input, also when the text was empty.
  close(in[1]);
  // Output is drained before waitpid, since a child blocked on a full pipe would never exit.
  char buffer[4096];
  ssize_t n = 0;
  while ((n = read(out[0], buffer, sizeof(buffer))) > 0) result.output.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  if (err != 0) return result;
  int status = 0;
  // A signal may interrupt the wait, which is then simply repeated.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A program ended by a signal also yields -1.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// True when the outside program can be run. Without it a test skips, unless the run
// demands every peer (CORVANE_REQUIRE_PEERS), where it fails.
inline bool HavePeer(const std::string& program) {
  std::string path = getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin";
  std::stringstream folders(path);
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// A macro rather than a function, because FAIL and GTEST_SKIP return from the function they stand
// in, which has to be the test body.
#define REQUIRE_PEER(program)                                                  \
  do {                                                                         \
    if (!corvane_test::HavePeer(program)) {                                    \
      if (getenv("CORVANE_REQUIRE_PEERS")) FAIL() << program << " is missing"; \
      GTEST_SKIP() << program << " is missing";                                \
    }                                                                          \
  } while (0)

}  // namespace corvane_test
