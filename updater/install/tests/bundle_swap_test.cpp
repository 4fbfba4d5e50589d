/*
 * Exercises BundleSwap on real folder trees and BundleLaunch on real child processes. The swap
 * fixture installs an "old" bundle and records its digest; a test then stages a "new" one,
 * exchanges it, and judges the result by the marker file, the digest and the listing of the parent
 * folder. The launch tests start small programs and scripts, and change this process's environment
 * for the length of a test. Both the swap switches and the environment are process-wide, so they
 * are put back for the tests that follow.
 */
#include "updater/install/bundle_swap.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

#include "updater/install/bundle_launch.h"
#include "updater/install/tests/install_fixtures.h"

using update_install::BundleLaunch;
using update_install::BundleSwap;

namespace {

// The name here is "Peltrix", without the suffix: verifyBundle() is expected to accept it for
// "Peltrix.app" and refuse it for "Other.app".
const char kPlist[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>CFBundleName</key>"
    "<string>Peltrix</string><key>CFBundleExecutable</key><string>bin/Peltrix</string></dict></plist>\n";

class BundleSwapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.isValid());
    parent_ = scratch_.path().toStdString() + "/opt";
    product_ = parent_ + "/Peltrix.app";
    makeBundle(product_, "old");
    // The digest covers names, modes and contents, so a match after rollback() means the whole old
    // tree is back, not just its marker.
    old_digest_ = install_test::treeDigest(product_);
  }
  // The switches are static and would carry over into the next test. TearDown runs even when an
  // ASSERT has ended the test body early.
  void TearDown() override {
    BundleSwap::setExchangeRefusedForTests(false);
    BundleSwap::setCrashBetweenRenamesForTests(false);
  }

  // Returns void because ASSERT_* needs that; a failure ends this function but not its caller.
  // mkdir -p accepts an existing folder and leaves its mode alone, so this can fill a prepared
  // staging folder or rewrite an installed bundle.
  static void makeBundle(const std::string& path, const std::string& marker,
                         const std::string& program = "/usr/bin/true") {
    ASSERT_TRUE(install_test::run("mkdir -p '" + path + "/bin' && cp " + program + " '" + path + "/bin/Peltrix'"));
    install_test::writeFile(path + "/Info.plist", kPlist);
    install_test::writeFile(path + "/marker", marker);
  }
  // -A includes dot names, so a leftover .new- or .old- tree shows up here.
  std::string listing() { return install_test::output("ls -A '" + parent_ + "'"); }

  QTemporaryDir scratch_;
  std::string parent_, product_, old_digest_;
};

TEST_F(BundleSwapTest, ExchangesAndRollsBackWithOrWithoutTheExchangeCall) {
  for (bool refused : {false, true}) {
    SCOPED_TRACE(refused);
    BundleSwap::setExchangeRefusedForTests(refused);
    BundleSwap swap(product_);
    std::string reason;
    ASSERT_TRUE(swap.prepareStaging(reason)) << reason;
    // Filled only after prepareStaging(), which would remove anything put there earlier.
    makeBundle(swap.stagingPath(), "new");
    ASSERT_TRUE(BundleSwap::verifyBundle(swap.stagingPath(), "Peltrix.app", reason)) << reason;
    ASSERT_TRUE(swap.exchange(reason)) << reason;
    EXPECT_EQ(install_test::readFile(product_ + "/marker"), "new");
    EXPECT_EQ(install_test::treeDigest(swap.oldPath()), old_digest_);
    ASSERT_TRUE(swap.rollback(reason)) << reason;
    EXPECT_EQ(install_test::treeDigest(product_), old_digest_);
    EXPECT_EQ(listing(), "Peltrix.app\n");

    // The second round ends in commit() instead of rollback(). It works with the same side paths,
    // which the listing above has shown to be free again.
    BundleSwap again(product_);
    ASSERT_TRUE(again.prepareStaging(reason));
    makeBundle(again.stagingPath(), "new");
    ASSERT_TRUE(again.exchange(reason));
    again.commit();
    EXPECT_EQ(install_test::readFile(product_ + "/marker"), "new");
    EXPECT_EQ(listing(), "Peltrix.app\n");
    // After commit() the product is the new tree. Writing the old marker back makes it match
    // old_digest_ again, which the second pass compares with.
    makeBundle(product_, "old");
  }
}

// The updater keeps what it writes private (umask 077); the bundle it swaps in keeps the mode of
// the installed one, 0755 as the bundle script makes it, or 0755 where there was none.
TEST_F(BundleSwapTest, TheNewBundleKeepsTheInstalledModeUnderAPrivateUmask) {
  const auto modeOf = [](const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
  };
  // 0 stands for no installed bundle; the product is then removed instead of getting a mode.
  for (const mode_t installed : {0755u, 0750u, 0u}) {
    SCOPED_TRACE(installed);
    if (installed == 0) {
      BundleSwap::removeTree(product_);
    } else {
      ASSERT_EQ(::chmod(product_.c_str(), installed), 0);
    }
    // Under 077 a folder created with 0755 would end up 0700. The umask is restored before the
    // ASSERT, so a failure cannot leave it changed.
    const mode_t before = ::umask(077);
    BundleSwap swap(product_);
    std::string reason;
    const bool prepared = swap.prepareStaging(reason);
    ::umask(before);
    ASSERT_TRUE(prepared) << reason;
    makeBundle(swap.stagingPath(), "new");
    ASSERT_TRUE(swap.exchange(reason)) << reason;
    swap.commit();
    EXPECT_EQ(modeOf(product_), installed == 0 ? 0755u : installed);
  }
}

TEST_F(BundleSwapTest, ACrashBetweenTheRenamesIsRepairedAtTheNextStart) {
  // A process id that no longer runs.
  const pid_t dead = fork();
  if (dead == 0) _exit(0);
  // Reaping matters: until then the child is a zombie and its process id still exists.
  waitpid(dead, nullptr, 0);
  BundleSwap::setExchangeRefusedForTests(true);
  // Both switches are needed, since the gap between the renames exists only on the two-rename
  // path.
  BundleSwap::setCrashBetweenRenamesForTests(true);
  BundleSwap swap(product_, dead);
  std::string reason;
  ASSERT_TRUE(swap.prepareStaging(reason));
  makeBundle(swap.stagingPath(), "new");
  EXPECT_FALSE(swap.exchange(reason));
  EXPECT_FALSE(install_test::run("test -e '" + product_ + "'"));

  // A tree of a running process is left alone.
  BundleSwap live(product_);
  ASSERT_TRUE(live.prepareStaging(reason));
  BundleSwap::repair(product_);
  // One repair() has to do three things: put the dead process's old tree back as the product,
  // remove that process's staging tree, and keep the staging tree of this running process.
  EXPECT_EQ(install_test::treeDigest(product_), old_digest_);
  EXPECT_EQ(listing(), "." + std::string("Peltrix.app.new-") + std::to_string(getpid()) + "\nPeltrix.app\n");
}

TEST_F(BundleSwapTest, ChecksProductAndNewBundle) {
  std::string reason;
  EXPECT_TRUE(BundleSwap::checkProduct(product_, "Peltrix.app", reason)) << reason;
  EXPECT_FALSE(BundleSwap::checkProduct(parent_, "Peltrix.app", reason));
  EXPECT_FALSE(BundleSwap::checkProduct("Peltrix.app", "Peltrix.app", reason));
  ASSERT_TRUE(install_test::run("mkdir -p '" + parent_ + "/Other.app/x.app' && mkdir '" + parent_ + "/bare.app'"));
  // The right name is not enough: an empty folder is refused too.
  EXPECT_FALSE(BundleSwap::checkProduct(parent_ + "/bare.app", "bare.app", reason));

  const std::string fresh = parent_ + "/fresh";
  makeBundle(fresh, "new");
  // The name comes from Info.plist, not from the folder, which is called "fresh" here.
  EXPECT_TRUE(BundleSwap::verifyBundle(fresh, "Peltrix.app", reason)) << reason;
  EXPECT_FALSE(BundleSwap::verifyBundle(fresh, "Other.app", reason));
  // Rewriting the file in place keeps its executable mode, so the refusal is due to the content no
  // longer being ELF.
  install_test::writeFile(fresh + "/bin/Peltrix", "#!/bin/sh\nexit 0\n");
  EXPECT_FALSE(BundleSwap::verifyBundle(fresh, "Peltrix.app", reason));
  // The link leads to a real ELF executable and is refused all the same.
  ASSERT_TRUE(install_test::run("rm '" + fresh + "/bin/Peltrix' && ln -s /usr/bin/true '" + fresh + "/bin/Peltrix'"));
  EXPECT_FALSE(BundleSwap::verifyBundle(fresh, "Peltrix.app", reason));
}

TEST(BundleLaunchTest, TellsAGoodStartFromAFailedOne) {
  QTemporaryDir dir;
  const std::string d = dir.path().toStdString();
  const std::string broken = d + "/broken";
  // The literal is split because a hex escape takes in every hex digit after it, and "E" is one.
  // The file is 4 + 60 = 64 bytes: the ELF magic, then zeros that make no runnable program.
  install_test::writeFile(broken, std::string("\x7f" "ELF") + std::string(60, '\0'));
  ASSERT_TRUE(install_test::run("chmod 755 '" + broken + "'"));
  const auto env = BundleLaunch::environment("");
  EXPECT_FALSE(BundleLaunch::start(broken, env).started);
  EXPECT_FALSE(BundleLaunch::start(d + "/missing", env).started);
  // The program does start, but a nonzero exit within the grace time counts as a failed start;
  // /usr/bin/true below ends just as early with 0 and counts as started.
  const auto failed = BundleLaunch::start("/usr/bin/false", env);
  EXPECT_FALSE(failed.started);
  EXPECT_NE(failed.reason.find("status 1"), std::string::npos) << failed.reason;
  EXPECT_TRUE(BundleLaunch::start("/usr/bin/true", env).started);
  // Still running at the end of the grace time: started.
  install_test::writeFile(d + "/waits", "#!/bin/sh\nexec sleep 600\n");
  ASSERT_TRUE(install_test::run("chmod 755 '" + d + "/waits'"));
  const auto running = BundleLaunch::start(d + "/waits", env, std::chrono::milliseconds(200));
  ASSERT_TRUE(running.started);
  // start() leaves a running program to its caller. The script used exec, so this pid is the sleep
  // itself and no child of a shell stays behind.
  kill(running.pid, SIGKILL);
  waitpid(running.pid, nullptr, 0);
}

TEST(BundleLaunchTest, PassesTheLaunchCodeAndDropsTheHandOver) {
  setenv("downloadUrl", "aHR0cHM6Ly94", 1);
  setenv("productPath", "L3g=", 1);
  setenv("launchCode", "b2xk", 1);
  QTemporaryDir dir;
  // With a code, the inherited launchCode must give way to the new one; with an empty code it must
  // vanish instead of being passed on.
  for (const std::string& code : {std::string("kavrin://join?code=1"), std::string()}) {
    SCOPED_TRACE(code);
    const std::string seen = dir.path().toStdString() + "/seen";
    auto env = BundleLaunch::environment(code);
    // The script is written with $SEEN unexpanded, so the shell looks it up in this environment
    // when the script runs.
    env["SEEN"] = seen;
    // The program prints its environment (/usr/bin/env through a shell, into SEEN).
    ASSERT_TRUE(install_test::run("printf '#!/bin/sh\\nexec /usr/bin/env > \"$SEEN\"\\n' > '" +
                                  dir.path().toStdString() + "/printenv' && chmod 755 '" + dir.path().toStdString() +
                                  "/printenv'"));
    ASSERT_TRUE(BundleLaunch::start(dir.path().toStdString() + "/printenv", env).started);
    const std::string printed = install_test::readFile(seen);
    EXPECT_EQ(printed.find("downloadUrl="), std::string::npos);
    EXPECT_EQ(printed.find("productPath="), std::string::npos);
    EXPECT_NE(printed.find("PATH="), std::string::npos);
    if (code.empty()) {
      EXPECT_EQ(printed.find("launchCode="), std::string::npos);
    } else {
      EXPECT_NE(printed.find("launchCode=" + code + "\n"), std::string::npos);
    }
  }
  unsetenv("downloadUrl");
  unsetenv("productPath");
  unsetenv("launchCode");
}

}  // namespace

namespace {

// The restart waits for the copy that holds the one-copy lock: gone, a zombie that has let go of
// the file, or this process do not hold it up; one still running does, up to the limit, and so
// does a zombie whose file is still locked (its other threads still ending).
TEST(BundleLaunchTest, WaitsForTheCopyHoldingTheLockToEnd) {
  QTemporaryDir runtime;
  const std::string saved = std::getenv("XDG_RUNTIME_DIR") != nullptr ? std::getenv("XDG_RUNTIME_DIR") : "";
  // A private runtime folder keeps a real running copy's lock out of the test.
  setenv("XDG_RUNTIME_DIR", runtime.path().toUtf8().constData(), 1);
  const std::string lock = runtime.path().toStdString() + "/peltrix/instance.lock";
  ASSERT_TRUE(install_test::run("mkdir -p '" + runtime.path().toStdString() + "/peltrix'"));
  // Only writes the process id into the file and takes no flock, so the first cases depend on the
  // state of the process alone.
  const auto holds = [&lock](pid_t pid) { install_test::writeFile(lock, std::to_string(pid) + "\nPeltrix\nhost\n"); };
  const std::chrono::milliseconds brief(300);
  EXPECT_TRUE(BundleLaunch::waitForRunningCopy(brief));  // no lock
  holds(getpid());
  EXPECT_TRUE(BundleLaunch::waitForRunningCopy(brief));
  const pid_t child = fork();
  if (child == 0) {
    pause();
    _exit(0);
  }
  holds(child);
  EXPECT_FALSE(BundleLaunch::waitForRunningCopy(brief));
  // kill() can return before the child has ended, hence the longer limit of the next wait.
  kill(child, SIGKILL);
  // Not reaped yet: a zombie, which is as good as gone.
  EXPECT_TRUE(BundleLaunch::waitForRunningCopy(std::chrono::milliseconds(5000)));
  {
    // The zombie's file still locked, as by the threads of a process whose main thread has ended.
    const int locked = open(lock.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(locked, 0);
    // flock() belongs to the open file description, so this lock conflicts with an attempt through
    // another open() even within one process.
    ASSERT_EQ(flock(locked, LOCK_EX | LOCK_NB), 0);
    EXPECT_FALSE(BundleLaunch::waitForRunningCopy(brief));
    // Closing the only descriptor releases the lock, and the same zombie now counts as gone.
    close(locked);
    EXPECT_TRUE(BundleLaunch::waitForRunningCopy(brief));
  }
  waitpid(child, nullptr, 0);
  EXPECT_TRUE(BundleLaunch::waitForRunningCopy(brief));
  // An unset and an empty variable were both saved as "", so both end up unset.
  if (saved.empty()) {
    unsetenv("XDG_RUNTIME_DIR");
  } else {
    setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  }
}

}  // namespace
