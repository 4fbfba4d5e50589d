#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <set>

#include <gtest/gtest.h>

#include "engine/base/config_reader.h"
#include "engine/base/notify_file.h"
#include "engine/base/result_codes.h"
#include "engine/base/tests/file_test_support.h"
#include "tests/support/log_capture.h"

namespace {

using corvane_test::Hex;
using corvane_test::ReadFile;
using corvane_test::SetMtime;
using corvane_test::TempFolder;
using corvane_test::WriteFile;

// Reads a notify file with python3's struct, independently of the engine: one line per
// record (identifier, both texts in hex), then the header and the bytes left over.
constexpr const char* kReader = R"(
import struct, sys
data = open(sys.argv[1], 'rb').read()
(header,) = struct.unpack_from('<I', data, 0)
pos = 4
while pos + 12 <= len(data):
    ident, l1 = struct.unpack_from('<qH', data, pos)
    first = data[pos + 10:pos + 10 + l1]
    (l2,) = struct.unpack_from('<H', data, pos + 10 + l1)
    second = data[pos + 12 + l1:pos + 12 + l1 + l2]
    if len(second) != l2:
        break
    print('%d|%s|%s' % (ident, first.hex(), second.hex()))
    pos += 12 + l1 + l2
print('header=%d rest=%d' % (header, len(data) - pos))
)";

std::string Line(long long id, const std::string& first, const std::string& second) {
  return std::to_string(id) + "|" + Hex(first) + "|" + Hex(second) + "\n";
}

class NotifyFile : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("HOME", m_home.Path().c_str(), 1);
    ASSERT_EQ(CConfigReader::GetProcRunHome(), m_home.Path());
  }
  std::string Main() const { return m_home / ".notify.svr"; }
  std::string Backup() const { return m_home / ".notify.svr.bak"; }
  std::vector<CNotifyFileRecord> Read(const std::string& path) {
    CNotifyFile reader(path, TRUE);
    std::list<CNotifyFileRecord*> records;
    DWORD count = 0;
    EXPECT_EQ(reader.ReadRecords(records, 0, count), RV_OK);
    EXPECT_EQ(count, records.size());
    std::vector<CNotifyFileRecord> out;
    for (CNotifyFileRecord* record : records) out.push_back(*record);
    CNotifyFile::FreeRecords(records);
    return out;
  }
  TempFolder m_home;
};

TEST_F(NotifyFile, RecordLayoutReadBackByPython) {
  REQUIRE_PEER("python3");
  ASSERT_EQ(Notify2Backsvr(1, "ab", "c", FALSE), RV_OK);
  const char expected[] =
      "\x04\0\0\0"
      "\x01\0\0\0\0\0\0\0"
      "\x02\0ab"
      "\x01\0c";
  EXPECT_EQ(ReadFile(Backup()), std::string(expected, sizeof(expected) - 1));
  EXPECT_LT(corvane_test::FileSize(Main()), 0);

  const std::string binary("\0\xff\n\x80", 4);
  const std::string longest(65535, 'L');
  ASSERT_EQ(Notify2Backsvr(-2, "", "only second", TRUE), RV_OK);
  ASSERT_EQ(Notify2Backsvr(9223372036854775807LL, binary, "\xe4\xbc\x9a", TRUE), RV_OK);
  ASSERT_EQ(Notify2Backsvr(3, longest, longest, TRUE), RV_OK);
  auto parsed = corvane_test::RunCommand({"python3", "-c", kReader, Main()});
  EXPECT_EQ(parsed.status, 0);
  EXPECT_EQ(parsed.output, Line(-2, "", "only second") + Line(9223372036854775807LL, binary, "\xe4\xbc\x9a") +
                               Line(3, longest, longest) + "header=4 rest=0\n");
  auto records = Read(Main());
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1].first, binary);
  EXPECT_EQ(records[2].second, longest);
}

TEST_F(NotifyFile, RefusedWritesWriteNothing) {
  CNotifyFile writer(Main(), FALSE);
  EXPECT_EQ(ReadFile(Main()), std::string("\x04\0\0\0", 4));  // created with the header
  corvane_test::LogCapture log;
  EXPECT_EQ(writer.WriteRecord(1, "a", ""), RV_ERROR_INVALID_ARG);
  EXPECT_EQ(log.Count("Assert failed: dwPos > 0"), 1u);
  EXPECT_EQ(writer.WriteRecord(1, std::string(65536, 'x'), "b"), RV_ERROR_INVALID_ARG);
  EXPECT_EQ(writer.WriteRecord(1, "a", std::string(65536, 'x')), RV_ERROR_INVALID_ARG);
  EXPECT_EQ(corvane_test::FileSize(Main()), 4);

  CNotifyFile reader(Main(), TRUE);
  EXPECT_EQ(reader.WriteRecord(1, "a", "b"), RV_ERROR_WRONG_STATE);
  EXPECT_EQ(log.Count("Assert failed: !m_bRead"), 1u);
  std::list<CNotifyFileRecord*> records;
  DWORD count = 7;
  EXPECT_EQ(writer.ReadRecords(records, 0, count), RV_ERROR_WRONG_STATE);
  EXPECT_EQ(log.Count("Assert failed: m_bRead"), 1u);

  CNotifyFile unnamed("", FALSE);
  EXPECT_EQ(log.Count("Assert failed: m_filename.length() > 0"), 1u);
  EXPECT_EQ(unnamed.WriteRecord(1, "a", "b"), RV_ERROR_WRONG_STATE);
  EXPECT_EQ(log.Count("Assert failed: fp"), 1u);
  EXPECT_EQ(unnamed.SetLock(nullptr, TRUE), RV_ERROR_INVALID_ARG);
}

TEST_F(NotifyFile, ReadingLeavesATruncatedRecordOut) {
  ASSERT_EQ(Notify2Backsvr(5, "x", "y", TRUE), RV_OK);
  std::string whole = ReadFile(Main());
  WriteFile(Main(), whole + whole.substr(4, 11));  // a second record cut short
  auto records = Read(Main());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].id, 5);
  EXPECT_EQ(records[0].first, "x");
  EXPECT_EQ(records[0].second, "y");
  EXPECT_TRUE(Read(m_home / "missing").empty());
  std::list<CNotifyFileRecord*> unused;
  DWORD count = 0;
  EXPECT_EQ(ReadFromNotify(unused, 0, count, TRUE), RV_OK);
  EXPECT_TRUE(unused.empty());
}

TEST_F(NotifyFile, RemoveRewritesTheBackupWithoutTheMatches) {
  ASSERT_EQ(Notify2Backsvr(1, "a", "one", FALSE), RV_OK);
  ASSERT_EQ(Notify2Backsvr(1, "b", "two", FALSE), RV_OK);
  ASSERT_EQ(Notify2Backsvr(2, "a", "three", FALSE), RV_OK);
  ASSERT_EQ(Notify2Backsvr(1, "a", "four", FALSE), RV_OK);
  std::string before = ReadFile(Backup());
  struct stat old {};
  ASSERT_EQ(stat(Backup().c_str(), &old), 0);
  EXPECT_EQ(RemoveFromBackNotify(3, "a"), RV_OK);
  EXPECT_EQ(ReadFile(Backup()), before);  // nothing matched: same records, same order
  struct stat now {};
  ASSERT_EQ(stat(Backup().c_str(), &now), 0);
  EXPECT_NE(now.st_ino, old.st_ino);  // written to a new file that took the old one's name
  EXPECT_EQ(RemoveFromBackNotify(1, "a"), RV_OK);
  auto records = Read(Backup());
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].second, "two");
  EXPECT_EQ(records[1].second, "three");
  // No temporary file is left beside it.
  size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(m_home.Path()))
    entries += entry.path().string().size() > 0;
  EXPECT_EQ(entries, 1u);

  unlink(Backup().c_str());
  EXPECT_EQ(RemoveFromBackNotify(1, "a"), RV_OK);
  EXPECT_EQ(ReadFile(Backup()), std::string("\x04\0\0\0", 4));
}

TEST_F(NotifyFile, MoveAppendsToTheMainFileBeforeDeletingTheBackup) {
  ASSERT_EQ(Notify2Backsvr(1, "m", "main", TRUE), RV_OK);
  ASSERT_EQ(Notify2Backsvr(2, "b", "first", FALSE), RV_OK);
  ASSERT_EQ(Notify2Backsvr(3, "b", "second", FALSE), RV_OK);
  EXPECT_EQ(NotifyAll2Back(), RV_OK);
  EXPECT_LT(corvane_test::FileSize(Backup()), 0);
  auto records = Read(Main());
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].second, "main");
  EXPECT_EQ(records[1].second, "first");
  EXPECT_EQ(records[2].second, "second");
}

TEST_F(NotifyFile, MoveWithoutABackupCreatesTheMainFile) {
  EXPECT_EQ(NotifyAll2Back(), RV_OK);
  EXPECT_EQ(ReadFile(Main()), std::string("\x04\0\0\0", 4));
  EXPECT_LT(corvane_test::FileSize(Backup()), 0);
}

TEST_F(NotifyFile, MoveKeepsTheBackupWhenTheMainFileCannotTakeTheRecords) {
  ASSERT_EQ(Notify2Backsvr(2, "b", "kept", FALSE), RV_OK);
  std::string before = ReadFile(Backup());
  ASSERT_EQ(mkdir(Main().c_str(), 0755), 0);  // no file can be opened under that name
  EXPECT_NE(NotifyAll2Back(), RV_OK);
  EXPECT_EQ(ReadFile(Backup()), before);
}

// Writers in other processes append to the backup while this one keeps rewriting it and
// moving it into the main file: every record must end up in one of the two files, once.
TEST_F(NotifyFile, NoRecordIsLostToConcurrentRewritesAndMoves) {
  constexpr int kWriters = 4;
  constexpr int kRecords = 150;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (int i = 0; i < kRecords; ++i) {
        int rv = Notify2Backsvr(w * 1000 + i, "w", "record", FALSE);
        if (rv != RV_OK) {
          fprintf(stderr, "child rv=%d errno=%d\n", rv, errno);
          _exit(1);
        }
      }
      _exit(0);
    }
    children.push_back(pid);
  }
  int running = kWriters;
  for (int round = 0; running > 0 && round < 100000; ++round) {
    EXPECT_EQ(round % 2 ? RemoveFromBackNotify(-1, "nobody") : NotifyAll2Back(), RV_OK);
    for (pid_t& pid : children) {
      int status = 0;
      if (pid > 0 && waitpid(pid, &status, WNOHANG) == pid) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        pid = 0;
        --running;
      }
    }
  }
  ASSERT_EQ(running, 0);
  EXPECT_EQ(NotifyAll2Back(), RV_OK);
  std::multiset<long long> ids;
  for (const CNotifyFileRecord& record : Read(Main())) ids.insert(record.id);
  EXPECT_EQ(ids.size(), static_cast<size_t>(kWriters * kRecords));
  for (int w = 0; w < kWriters; ++w) {
    for (int i = 0; i < kRecords; ++i) EXPECT_EQ(ids.count(w * 1000 + i), 1u) << w * 1000 + i;
  }
}

}  // namespace
