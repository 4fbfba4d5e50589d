// Host and file-system queries: dotted addresses, the local address, the cache folder (also
// in the shared /tmp home, inside a private mount namespace) and the recursive removal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/result_codes.h"
#include "engine/base/util_api.h"
#include "tests/support/log_capture.h"

using corvane_test::LogCapture;

namespace {

std::string MakeTempDir() {
  char dir[] = "/tmp/corvane-host-XXXXXX";
  return mkdtemp(dir) ? dir : "";
}

void Touch(const std::string& path) {
  std::ofstream(path) << "x";
}

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// Runs the body in a child process and gives its exit status: 0 for success, 77 when the
// child could not set itself up.
int InChild(const std::function<int()>& body) {
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A private /tmp for the child, so that the shared fallback home can be staged without
// touching the machine's own /tmp.
bool PrivateTmp() {
  if (unshare(CLONE_NEWNS) != 0) return false;
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  if (mount("tmpfs", "/tmp", "tmpfs", 0, "mode=1777") != 0) return false;
  unsetenv("HOME");
  umask(0);  // so the mode given to mkdir shows whole
  return true;
}

}  // namespace

TEST(HostQueries, DottedAddressValues) {
  const std::pair<const char*, unsigned> table[] = {
      {"192.168.1.20", 0xC0A80114u},
      {"10.0.0", 0u},
      {"1.2.3.4.5", 0x01020304u},
      {"1.2.3.300", 0x0102032Cu},
      {"0.0.0.0", 0u},
      {"255.255.255.255", 0xFFFFFFFFu},
      {"1.2.3.4x", 0x01020304u},
      {"1234.2.3.4", 0u},
      {"1.2.3.", 0x01020300u},
      {"", 0u},
      {"...", 0u},
  };
  for (const auto& [text, value] : table) EXPECT_EQ(CUtilAPI::GetIPValue(text), value) << text;
  EXPECT_EQ(CUtilAPI::GetIPValue(nullptr), 0u);
}

// The host's own name as /etc/hosts lists it (no name server is asked).
TEST(HostQueries, LocalAddressIsOneOfTheHostNamesAddresses) {
  char name[257] = {};
  ASSERT_EQ(gethostname(name, 256), 0);
  std::vector<unsigned> listed;
  std::ifstream hosts("/etc/hosts");
  for (std::string line; std::getline(hosts, line);) {
    std::istringstream words(line.substr(0, line.find('#')));
    std::string address, alias;
    words >> address;
    in_addr parsed{};
    if (inet_pton(AF_INET, address.c_str(), &parsed) != 1) continue;
    while (words >> alias) {
      if (alias == name) listed.push_back(parsed.s_addr);
    }
  }
  if (listed.empty()) GTEST_SKIP() << "the host name is not in /etc/hosts";
  unsigned ip = CUtilAPI::GetLocalIP();
  EXPECT_NE(std::find(listed.begin(), listed.end(), ip), listed.end()) << std::hex << ip;
}

TEST(HostQueries, FixedResultsOfThisPlatform) {
  std::string mac = "kept", a = "a", b = "b", d = "d";
  unsigned c = 7;
  EXPECT_EQ(CUtilAPI::GetMacAddress(mac), RV_ERROR_NOT_IMPLEMENTED);
  EXPECT_EQ(mac, "kept");
  std::string dir = MakeTempDir();
  Touch(dir + "/from");
  EXPECT_EQ(CUtilAPI::CopyFile(dir + "/from", dir + "/to", TRUE), RV_OK);
  EXPECT_FALSE(Exists(dir + "/to"));
  EXPECT_EQ(CUtilAPI::IsUSBDisk(dir.c_str()), FALSE);
  EXPECT_EQ(CUtilAPI::InitBoxEnv(), RV_OK);
  CUtilAPI::GetMachineInfo(a, b, c, d);
  CUtilAPI::GetMachineInfoEx(a, b, c, d);
  EXPECT_EQ(a + b + d, "abd");
  EXPECT_EQ(c, 7u);
  EXPECT_STREQ(CUtilAPI::GetMaxFreeSpaceDisk(), "/tmp");
  CUtilAPI::RemoveAllFiles(dir, TRUE);
}

TEST(CacheFolder, MadeOnceUnderTheHome) {
  std::string home = MakeTempDir();
  setenv("HOME", (home + "/").c_str(), 1);
  umask(0);  // so the mode given to mkdir shows whole
  const char* path = CUtilAPI::GetCacheTmpPath();
  EXPECT_EQ(std::string(path), home + "/cache");
  struct stat st {};
  ASSERT_EQ(stat(path, &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  rmdir(path);
  EXPECT_EQ(CUtilAPI::GetCacheTmpPath(), path);
  EXPECT_FALSE(Exists(home + "/cache"));
  CUtilAPI::RemoveAllFiles(home, TRUE);
}

// Without a usable HOME the cache folder lies in the shared /tmp, where another local user
// may have put a link or a folder of their own in its place.
TEST(CacheFolder, SharedTmpHomeRefusesLinksAndOthersFolders) {
  struct Scenario {
    const char* what;
    std::function<void()> stage;
    const char* expected;
  } scenarios[] = {
      {"nothing there", [] {}, "/tmp/cache"},
      {"our own folder", [] { mkdir("/tmp/cache", 0700); }, "/tmp/cache"},
      {"a link to a folder",
       [] {
         mkdir("/tmp/elsewhere", 0777);
         (void)!symlink("/tmp/elsewhere", "/tmp/cache");
       },
       ""},
      {"a dangling link", [] { (void)!symlink("/tmp/elsewhere", "/tmp/cache"); }, ""},
      {"a plain file", [] { Touch("/tmp/cache"); }, ""},
      {"another user's folder",
       [] {
         mkdir("/tmp/cache", 0777);
         (void)!chown("/tmp/cache", 65534, 65534);
       },
       ""},
  };
  for (const auto& s : scenarios) {
    int status = InChild([&s] {
      if (geteuid() != 0 || !PrivateTmp()) return 77;
      s.stage();
      const char* path = CUtilAPI::GetCacheTmpPath();
      if (std::string(path) != s.expected) return 1;
      struct stat st {};
      if (*s.expected != '\0') {
        if (lstat("/tmp/cache", &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return 2;
        if (std::string(s.what) == "nothing there" && (st.st_mode & 07777) != 0755) return 3;
      }
      // Nothing was made through a link.
      if (Exists("/tmp/elsewhere/cache") || (lstat("/tmp/elsewhere", &st) == 0 && !S_ISDIR(st.st_mode)))
        return 4;
      return 0;
    });
    if (status == 77) GTEST_SKIP() << "needs root for a private /tmp";
    EXPECT_EQ(status, 0) << s.what;
  }
}

TEST(RemoveAllFiles, EmptiesTreeWithoutFollowingLinks) {
  std::string dir = MakeTempDir(), outside = MakeTempDir();
  Touch(outside + "/keep");
  mkdir((dir + "/a").c_str(), 0755);
  mkdir((dir + "/a/b").c_str(), 0755);
  Touch(dir + "/f");
  Touch(dir + "/a/g");
  Touch(dir + "/a/b/h");
  ASSERT_EQ(symlink(outside.c_str(), (dir + "/link").c_str()), 0);
  mkfifo((dir + "/a/fifo").c_str(), 0600);

  EXPECT_EQ(CUtilAPI::RemoveAllFiles(dir + "/", FALSE), RV_OK);
  EXPECT_TRUE(Exists(dir));
  EXPECT_FALSE(Exists(dir + "/a"));
  EXPECT_FALSE(Exists(dir + "/f"));
  EXPECT_FALSE(Exists(dir + "/link"));
  EXPECT_TRUE(Exists(outside + "/keep"));

  mkdir((dir + "/x").c_str(), 0755);
  EXPECT_EQ(CUtilAPI::RemoveAllFiles(dir, TRUE), RV_OK);
  EXPECT_FALSE(Exists(dir));
  CUtilAPI::RemoveAllFiles(outside, TRUE);
}

TEST(RemoveAllFiles, RefusesEmptyPathAndPlainFiles) {
  LogCapture capture;
  EXPECT_EQ(CUtilAPI::RemoveAllFiles("", TRUE), RV_ERROR_INVALID_ARG);
  EXPECT_EQ(capture.Count("Assert failed: strPath.length() > 0"), 1u);
  std::string dir = MakeTempDir();
  Touch(dir + "/file");
  EXPECT_EQ(CUtilAPI::RemoveAllFiles(dir + "/file", TRUE), RV_ERROR_INVALID_ARG);
  EXPECT_TRUE(Exists(dir + "/file"));
  EXPECT_EQ(CUtilAPI::RemoveAllFiles(dir + "/missing", TRUE), RV_ERROR_INVALID_ARG);
  CUtilAPI::RemoveAllFiles(dir, TRUE);
}

// Entries that cannot go stay, and the walk goes on: a read-only folder (as an ordinary
// user, since root may delete anyway) and names too long to compose.
TEST(RemoveAllFiles, WhatCannotBeRemovedStaysAndTheResultIsStillZero) {
  std::string dir = MakeTempDir();
  mkdir((dir + "/ro").c_str(), 0755);
  Touch(dir + "/ro/stuck");
  Touch(dir + "/gone");
  std::string deep = dir;
  for (int k = 0; k < 5; ++k) {
    deep += "/" + std::string(200, static_cast<char>('a' + k));
    mkdir(deep.c_str(), 0755);
  }
  ASSERT_GT(deep.size(), 1000u);
  std::string longName = deep + "/" + std::string(60, 'z');
  Touch(longName);
  ASSERT_TRUE(Exists(longName));
  chmod((dir + "/ro").c_str(), 0555);

  int status = InChild([&] {
    if (geteuid() == 0) {
      // Hand the tree to an ordinary user and become that user.
      std::string command = "chown -R 65534:65534 " + dir;
      if (std::system(command.c_str()) != 0 || setgid(65534) != 0 || setuid(65534) != 0) return 77;
    }
    if (CUtilAPI::RemoveAllFiles(dir, FALSE) != RV_OK) return 1;
    if (!Exists(dir + "/ro/stuck") || Exists(dir + "/gone")) return 2;
    if (!Exists(longName)) return 3;
    return 0;
  });
  if (status == 77) GTEST_SKIP() << "cannot run as an ordinary user";
  EXPECT_EQ(status, 0);
  // The over-long names are beyond the walk itself, so the tree goes with rm.
  std::system(("rm -rf '" + dir + "'").c_str());
}
