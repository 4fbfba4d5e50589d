/*
 * Runs BundleArchive over generated zips and checks what reaches the disk and which reason a
 * refusal gives. The fixture's unpack() takes each archive the same way: open, plan against the
 * limits, extract through a DirectorySink; any of the three can refuse. The target lies one level
 * below a folder with a canary file, so an entry that climbs out of it shows there. The last test
 * feeds names straight to bundlePath(), without an archive.
 */
#include "updater/install/bundle_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "updater/install/tests/install_fixtures.h"

using update_install::ArchiveEntry;
using update_install::ArchiveLimits;
using update_install::BundleArchive;
using update_install::DirectorySink;

namespace {

class BundleArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.isValid());
    dir_ = install_test::archives(scratch_);
    target_ = dir_ + "/target/inner";
    ASSERT_EQ(std::system(("mkdir -p '" + target_ + "'").c_str()), 0);
    install_test::writeFile(dir_ + "/target/canary", "canary");
  }

  // Plans and extracts into target/inner; the reason of a refusal.
  bool unpack(const std::string& name, std::string& reason, ArchiveLimits limits = {}) {
    auto archive = BundleArchive::open(dir_ + "/" + name);
    if (archive == nullptr) {
      reason = "not a zip";
      return false;
    }
    std::vector<ArchiveEntry> entries;
    // Planning comes before the target is even opened, so an archive refused here cannot have
    // written anything.
    if (!archive->plan("Peltrix.app", limits, entries, reason)) return false;
    const int fd = ::open(target_.c_str(), O_RDONLY | O_DIRECTORY);
    DirectorySink sink(fd);
    const bool ok = archive->extract("Peltrix.app", entries, sink, reason);
    ::close(fd);
    return ok;
  }

  QTemporaryDir scratch_;
  std::string dir_;
  std::string target_;
};

// lstat() reports a link's own mode instead of its target's. The mask drops the file type: 0100644
// becomes 0644. A missing path leaves the zeroed st, and the answer 0 matches none of the expected
// modes.
mode_t modeOf(const std::string& path) {
  struct stat st{};
  ::lstat(path.c_str(), &st);
  return st.st_mode & 07777;
}

TEST_F(BundleArchiveTest, UnpacksTheBundleWithDecidedModesAndSkipsResourceForks) {
  for (const char* name : {"good.zip", "stored.zip"}) {
    SCOPED_TRACE(name);
    std::string reason;
    ::umask(077);
    // Under umask 077 a plain creation with 0755 would give 0700, and 0644 would give 0600, so the
    // modes below hold only if extraction sets them itself.
    ASSERT_TRUE(unpack(name, reason)) << reason;
    ::umask(022);
    EXPECT_EQ(install_test::readFile(target_ + "/bin/Peltrix"), install_test::readFile("/usr/bin/true"));
    EXPECT_EQ(install_test::readFile(target_ + "/share/peltrix/marker.txt"), "4.4.0.0\n");
    EXPECT_EQ(modeOf(target_ + "/bin/Peltrix"), 0755u);
    EXPECT_EQ(modeOf(target_ + "/Info.plist"), 0644u);
    EXPECT_EQ(modeOf(target_ + "/share/peltrix/marker.txt"), 0644u);
    EXPECT_EQ(modeOf(target_ + "/share"), 0755u);
    EXPECT_FALSE(install_test::run("ls -A '" + target_ + "' | grep -q MACOSX"));
    // Emptied so that files left by good.zip cannot satisfy the checks for stored.zip.
    ASSERT_TRUE(install_test::run("rm -rf '" + target_ + "' && mkdir '" + target_ + "'"));
  }
}

TEST_F(BundleArchiveTest, RefusesUnsafeArchivesBeforeWritingAnything) {
  const std::map<std::string, std::string> cases = {
      {"dotdot.zip", "unsafe name"},     {"absolute.zip", "unsafe name"}, {"outside.zip", "unsafe name"},
      {"backslash.zip", "unsafe name"},  {"control.zip", "unsafe name"},  {"symlink.zip", "not a plain file"},
      {"device.zip", "not a plain file"}, {"fifo.zip", "not a plain file"}, {"bzip2.zip", "unsupported method"},
      {"encrypted.zip", "encrypted"},    {"duplicate.zip", "duplicate"},  {"huge.zip", "too large"},
      {"deep.zip", "too deep"},          {"nobundle.zip", "no Peltrix.app"},
  };
  // Taken over target/, not inner/, so the comparison also covers the level an escaping entry
  // would reach first.
  const std::string before = install_test::treeDigest(dir_ + "/target");
  for (const auto& [name, why] : cases) {
    SCOPED_TRACE(name);
    std::string reason;
    EXPECT_FALSE(unpack(name, reason));
    EXPECT_NE(reason.find(why), std::string::npos) << reason;
    EXPECT_EQ(install_test::treeDigest(dir_ + "/target"), before);
  }
  EXPECT_EQ(BundleArchive::open(dir_ + "/notzip.zip"), nullptr);
}

// Names are judged part by part, from the central directory: "..+x" is a file of the bundle,
// whatever the entry's local header says.
TEST_F(BundleArchiveTest, ANameWithDotsIsAFileOfTheBundleNamedByTheCentralDirectory) {
  std::string reason;
  ASSERT_TRUE(unpack("dotsname.zip", reason)) << reason;
  EXPECT_EQ(install_test::readFile(target_ + "/..+x"), "dots");
  // Seen from target/inner, this is where a name read as "../x" would land.
  EXPECT_FALSE(install_test::run("test -e '" + dir_ + "/target/x'"));
  EXPECT_EQ(install_test::readFile(dir_ + "/target/canary"), "canary");
}

TEST_F(BundleArchiveTest, RefusesDataUnlikeTheCentralDirectory) {
  // The damage shows during extraction, after the plan was accepted, so files may already be
  // written; each case therefore ends by emptying the target.
  for (const char* name : {"badcrc.zip", "length.zip"}) {
    SCOPED_TRACE(name);
    std::string reason;
    EXPECT_FALSE(unpack(name, reason));
    EXPECT_NE(reason.find("corrupt entry"), std::string::npos) << reason;
    ASSERT_TRUE(install_test::run("rm -rf '" + target_ + "' && mkdir '" + target_ + "'"));
  }
  EXPECT_EQ(install_test::readFile(dir_ + "/target/canary"), "canary");
}

TEST_F(BundleArchiveTest, LimitsCountTotalAndFreeSpace) {
  struct Case {
    ArchiveLimits limits;
    const char* why;
  };
  // Each case tightens one limit and leaves the others at their defaults, under which good.zip
  // unpacks.
  Case cases[3];
  cases[0].limits.max_entries = 3;
  cases[0].why = "too many entries";
  cases[1].limits.max_total_bytes = 100;
  cases[1].why = "too large";
  cases[2].limits.free_bytes = 100;
  cases[2].why = "free space";
  for (const Case& c : cases) {
    std::string reason;
    EXPECT_FALSE(unpack("good.zip", reason, c.limits));
    EXPECT_NE(reason.find(c.why), std::string::npos) << reason;
  }
}

TEST_F(BundleArchiveTest, NeverWritesThroughALinkAlreadyInTheTarget) {
  // A link planted where a folder of the bundle goes is not followed.
  ASSERT_EQ(::symlink("..", (target_ + "/bin").c_str()), 0);
  // The link resolves from inner/ to target/, so bin/Peltrix written through it would appear as
  // target/Peltrix.
  std::string reason;
  EXPECT_FALSE(unpack("good.zip", reason));
  EXPECT_FALSE(install_test::run("test -e '" + dir_ + "/target/Peltrix'"));
}

// An accepted name loses the bundle prefix and a closing slash: "Peltrix.app/share/" gives
// "share". With skip set, the name is accepted but nothing is to be unpacked for it.
TEST(BundleArchiveNames, MapsNamesIntoTheBundle) {
  struct Case {
    const char* name;
    bool ok;
    const char* path;
    bool skip;
  } cases[] = {
      {"Peltrix.app/", true, "", true},           {"Peltrix.app/bin/Peltrix", true, "bin/Peltrix", false},
      {"Peltrix.app/share/", true, "share", false}, {"__MACOSX/._x", true, "", true},
      {"Peltrix.app//x", false, "", false},       {"Peltrix.app/./x", false, "", false},
      {"peltrix.app/x", false, "", false},        {"", false, "", false},
      {"Peltrix.app/..+x", true, "..+x", false},  {"Peltrix.app/a/...", true, "a/...", false},
      {"Peltrix.app/a/../x", false, "", false},   {"Peltrix.app/a/..", false, "", false},
  };
  for (const Case& c : cases) {
    std::string path;
    bool skip = false;
    EXPECT_EQ(BundleArchive::bundlePath(c.name, "Peltrix.app", path, skip), c.ok) << c.name;
    // For a refused name the test expects nothing of path and skip.
    if (c.ok) {
      EXPECT_EQ(path, c.path) << c.name;
      EXPECT_EQ(skip, c.skip) << c.name;
    }
  }
  std::string path;
  bool skip = false;
  // The explicit length 15 keeps the NUL and the "b" behind it; built from the bare literal, the
  // string would end early as the acceptable "Peltrix.app/a".
  EXPECT_FALSE(BundleArchive::bundlePath(std::string("Peltrix.app/a\0b", 15), "Peltrix.app", path, skip));
}

}  // namespace
