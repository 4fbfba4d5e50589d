/*
 * Checks how log files are opened, shared, batched, limited in size and refused, by reading them
 * back from disk. A file is opened first, then given its size limit and batch size by a refresh,
 * and only then written to. A written batch ends in a marker line that the next batch overwrites.
 * The free functions work on a registry shared by the whole process, so tests that open files
 * through it also close them.
 */
#include "engine/base/log_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/corvane-logfile-XXXXXX";
    // mkdtemp writes the final name into the array, so dir_ can be set only afterwards.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  std::string Path(const char* name) const { return dir_ + "/" + name; }
  // Reads the raw bytes through a stream of its own, so it sees only what has really left the log
  // file's buffers. A missing file gives an empty string.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string dir_;
};

const std::string kEnd = std::string(CLogFile::kEndMarker) + "\n";

}  // namespace

TEST_F(LogFileTest, RegistryReturnsTheSameFileForThePath) {
  std::string path = Path("a.log");
  CLogFileMgr& registry = CLogFileMgr::Instance();
  // Counts are compared with this one because files from elsewhere in the process may be
  // registered too.
  int before = registry.GetCount();
  void* first = OpenLogDev(path.c_str(), 1000, 0);
  void* second = OpenLogDev(path.c_str(), 1000, 0);
  EXPECT_EQ(first, second);
  EXPECT_EQ(registry.GetCount(), before + 1);
  // One close removes the file although it was opened twice: opens are not counted, and both
  // pointers are finished with.
  CloseLogDev(first);
  EXPECT_EQ(registry.GetCount(), before);
  CloseLogDev(first);  // not registered any more: ignored
  EXPECT_EQ(registry.GetCount(), before);
}

TEST_F(LogFileTest, EachBatchOverwritesTheEndMarker) {
  std::string path = Path("b.log");
  {
    CLogFile file(path.c_str(), 1 << 20);
    ASSERT_TRUE(file.IsOpen());
    // A batch of one record makes each Write reach the file at once.
    EXPECT_EQ(file.RefreshSettings(1 << 20, 1), 1);
    // The last argument picks the text: 1 takes the first, 0 the second.
    file.Write("INFO", "one", "unused", 1);
    file.Write("WARN", "unused", "two", 0);
    std::string text = Read(path);
    std::string pid = "Current Program PID = " + std::to_string(getpid()) + "\n";
    ASSERT_EQ(text.substr(0, pid.size()), pid);
    EXPECT_NE(text.find("][INFO]one\n"), std::string::npos);
    EXPECT_NE(text.find("][WARN]two\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - kEnd.size()), kEnd);
    EXPECT_EQ(text.find(CLogFile::kEndMarker), text.size() - kEnd.size()) << "one marker only";
  }
  // Read again after the destructor has run, which must leave the marker as the last line.
  std::string text = Read(path);
  EXPECT_EQ(text.substr(text.size() - kEnd.size()), kEnd);
}

TEST_F(LogFileTest, SizeLimitLineStandsWhereTheMarkerBegan) {
  std::string path = Path("c.log");
  CLogFile file(path.c_str(), 100);
  file.RefreshSettings(100, 1);
  // The 120 characters alone exceed the limit of 100, yet the record is written whole and the file
  // only then counts as full.
  file.Write("INFO", std::string(120, 'x').c_str(), nullptr, 1);
  EXPECT_TRUE(file.IsFull());
  std::string text = Read(path);
  EXPECT_EQ(text.substr(text.size() - CLogFile::kMarkerLineLength), CLogFile::kSizeLimitLine);
  // Where the size-limit line begins; the next record's opening bracket must land on this very
  // byte, so a full file still accepts records.
  size_t offset = text.size() - CLogFile::kMarkerLineLength;
  // The next batch starts over the size-limit line.
  file.Write("INFO", "next", nullptr, 1);
  text = Read(path);
  EXPECT_EQ(text.substr(offset, 1), "[");
  EXPECT_NE(text.substr(offset).find("][INFO]next\n"), std::string::npos);
}

TEST_F(LogFileTest, RefreshAppliesOncePerFile) {
  std::string path = Path("d.log");
  void* file = OpenLogDev(path.c_str(), 1000, 0);
  RefreshLogSettings(1000, 3);
  EXPECT_TRUE(static_cast<CLogFile*>(file)->SettingsApplied());
  // The 1 does not reach the file, whose settings are already applied: r1 alone stays unwritten
  // below, which a batch of one would not allow.
  EXPECT_EQ(RefreshLogSettings(1000, 1), 0) << "nothing left to set up";
  // Three records per batch: after two more records nothing is written yet.
  WriteLogDev(file, "INFO", "r1", nullptr, 1);
  EXPECT_EQ(Read(path), "");
  WriteLogDev(file, "INFO", "r2", nullptr, 1);
  EXPECT_NE(Read(path).find("r2"), std::string::npos);
  CloseLogDev(file);
}

TEST_F(LogFileTest, RefusesLinksAndForeignFiles) {
  std::string target = Path("target");
  { std::ofstream(target) << "keep me"; }
  std::string link = Path("link.log");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  {
    CLogFile file(link.c_str(), 1000);
    EXPECT_FALSE(file.IsOpen());
    // Both calls must do nothing on a file that failed to open; the target's text is compared
    // afterwards.
    file.RefreshSettings(1000, 1);
    file.Write("INFO", "x", nullptr, 1);
  }
  EXPECT_EQ(Read(target), "keep me");

  std::string hard = Path("hard.log");
  // A hard link is an ordinary file to look at, and only its link count, now 2, gives it away.
  ASSERT_EQ(::link(target.c_str(), hard.c_str()), 0);
  CLogFile second(hard.c_str(), 1000);
  EXPECT_FALSE(second.IsOpen()) << "a file with a second name is someone else's";

  std::string fresh = Path("fresh.log");
  CLogFile third(fresh.c_str(), 1000);
  ASSERT_TRUE(third.IsOpen());
  struct stat st {};
  ASSERT_EQ(stat(fresh.c_str(), &st), 0);
  // The mask strips the file type bits, leaving read and write for the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}
