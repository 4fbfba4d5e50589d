/*
 * Exercises the three IUCFile kinds that CUCFileFactory makes, through the one interface they
 * share: the buffered file, the simple file and the file held in memory. Most tests open a file in
 * a temporary folder, act through the interface and then compare results, logical position and the
 * bytes really on disk, because buffered data may reach the disk much later than the call that
 * wrote it. The lock tests start other processes to see whether a lock excludes them. Errors are
 * checked both as result codes and, where an assertion or warning is expected, as captured log
 * lines.
 */
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "engine/base/result_codes.h"
#include "engine/base/smart_pointer.h"
#include "engine/base/tests/file_test_support.h"
#include "engine/base/uc_file.h"
#include "engine/base/uc_file_memory.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"

namespace {

using corvane_test::FileSize;
using corvane_test::ReadFile;
using corvane_test::TempFolder;
using corvane_test::WriteFile;

// The fixed seed makes the content the same on every run, so a mismatch can be reproduced. The
// bytes take all values, including zero and line breaks, which would expose any text handling on
// the way.
std::string RandomBytes(size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(count, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

CSmartPointer<IUCFile> Make(CUCFileFactory::UC_FILE_TYPE type) {
  return CUCFileFactory::CreateUCFile(type);
}

// Gives fread a place to write inside the string. The string must already have the wanted size,
// since fread fills bytes but cannot change the length; after a short read the bytes past the
// returned count are old content.
BYTE* Writable(std::string& text) {
  return reinterpret_cast<BYTE*>(text.data());
}

TEST(UCFileFactory, MakesTheThreeKindsAndNothingElse) {
  EXPECT_EQ(CUCFileFactory::CreateUCFile(static_cast<CUCFileFactory::UC_FILE_TYPE>(3)), nullptr);
  corvane_test::LogCapture log;
  CSmartPointer<IUCFile> buffered = Make(CUCFileFactory::UC_FILE_BUFFER);
  ASSERT_TRUE(buffered);
  // Before any fopen, the end-of-file query answers TRUE, so a read loop on an unopened file ends,
  // and it logs one assertion. The other calls answer with an error code or -1.
  EXPECT_EQ(buffered->fEof(), TRUE);
  EXPECT_EQ(log.Count("Assert failed: m_file"), 1u);
  EXPECT_EQ(buffered->fseek(0, 0), RV_ERROR_WRONG_STATE);
  EXPECT_EQ(buffered->fwrite(std::string("x")), static_cast<size_t>(-1));
  EXPECT_EQ(buffered->ftell(), -1);
  EXPECT_EQ(buffered->Lock(TRUE, TRUE), RV_ERROR_INVALID_ARG);
  CSmartPointer<IUCFile> simple = Make(CUCFileFactory::UC_FILE_SIMPLE);
  EXPECT_EQ(simple->fseek(0, 0), RV_ERROR_WRONG_STATE);
  EXPECT_EQ(simple->ftell(), -1);
  EXPECT_EQ(simple->fEof(), TRUE);
  // Closing a simple file that was never opened counts as success.
  EXPECT_EQ(simple->fclose(), RV_OK);
}

TEST(UCBufferFile, ReadsInBufferSizedBlocksAndTellsTheLogicalPosition) {
  TempFolder folder;
  std::string content = RandomBytes(100000, 1);
  WriteFile(folder / "data", content);
  CSmartPointer<IUCFile> file = Make(CUCFileFactory::UC_FILE_BUFFER);
  ASSERT_EQ(file->fopen(folder / "data", "rb"), RV_OK);
  EXPECT_EQ(file->fseek(0, 2), RV_OK);
  EXPECT_EQ(file->ftell(), 100000);
  EXPECT_EQ(file->fseek(0, 0), RV_OK);
  // The chunk is as large as the biggest buffer, so 100000 bytes come as 65536 and then 100000 -
  // 65536 = 34464. End of file is not reported after the first full read, and the third read
  // returns 0.
  std::string chunk(65536, '\0');
  EXPECT_EQ(file->fread(Writable(chunk), chunk.size()), 65536u);
  EXPECT_EQ(chunk, content.substr(0, 65536));
  EXPECT_EQ(file->fEof(), FALSE);
  EXPECT_EQ(file->fread(Writable(chunk), chunk.size()), 34464u);
  EXPECT_EQ(chunk.substr(0, 34464), content.substr(65536));
  EXPECT_EQ(file->fread(Writable(chunk), chunk.size()), 0u);
  EXPECT_EQ(file->fEof(), TRUE);

  // After a seek the next read refills at the new place.
  EXPECT_EQ(file->fseek(99990, 0), RV_OK);
  std::string tail(10, '\0');
  EXPECT_EQ(file->fread(Writable(tail), 10), 10u);
  EXPECT_EQ(tail, content.substr(99990));
  EXPECT_EQ(file->fclose(), RV_OK);

  // The same object can be opened again after fclose, and nothing from the previous pass may leak
  // in: the first ten bytes are those at offset 0, although the last read ended at 100000.
  ASSERT_EQ(file->fopen(folder / "data", "rb"), RV_OK);
  EXPECT_EQ(file->fread(Writable(tail), 10), 10u);
  EXPECT_EQ(file->ftell(), 10);
  EXPECT_EQ(tail, content.substr(0, 10));
  EXPECT_EQ(file->GetFileName(), folder / "data");
}

TEST(UCBufferFile, WritesFullBuffersAtOnceAndTheRestOnClose) {
  TempFolder folder;
  // 70000 bytes fill the 65536-byte buffer once, and the remaining 4464 wait in memory. The size
  // on disk therefore lags until fclose, while ftell already counts the waiting bytes.
  std::string content = RandomBytes(70000, 2);
  CSmartPointer<IUCFile> file = Make(CUCFileFactory::UC_FILE_BUFFER);
  ASSERT_EQ(file->fopen(folder / "out", "wb"), RV_OK);
  EXPECT_EQ(file->fwrite(Writable(content), content.size()), 70000u);
  EXPECT_EQ(FileSize(folder / "out"), 65536);
  EXPECT_EQ(file->ftell(), 70000);
  EXPECT_EQ(file->fclose(), RV_OK);
  EXPECT_EQ(ReadFile(folder / "out"), content);
}

// The age of the last write-out is looked at during a write. At 5000 ms the limit is reached but
// not passed, so 20 bytes wait; at 7000 ms the third write sends all 30 out together. After
// another 5000 ms the "!" waits again, and only fflush brings it to disk.
TEST(UCBufferFile, WritesWaitingBytesOnlyMoreThanFiveSecondsAfterTheLastWriteOut) {
  corvane_test::FakeClock clock;
  TempFolder folder;
  CSmartPointer<IUCFile> file = Make(CUCFileFactory::UC_FILE_BUFFER);
  ASSERT_EQ(file->fopen(folder / "out", "wb"), RV_OK);
  EXPECT_EQ(file->fwrite(std::string("0123456789")), 10u);
  EXPECT_EQ(FileSize(folder / "out"), 0);
  clock.AdvanceMs(5000);
  EXPECT_EQ(file->fwrite(std::string("abcdefghij")), 10u);
  EXPECT_EQ(FileSize(folder / "out"), 0);
  clock.AdvanceMs(2000);
  EXPECT_EQ(file->fwrite(std::string("ABCDEFGHIJ")), 10u);
  EXPECT_EQ(FileSize(folder / "out"), 30);
  // The clock starts again from that write-out.
  clock.AdvanceMs(5000);
  EXPECT_EQ(file->fwrite(std::string("!")), 1u);
  EXPECT_EQ(FileSize(folder / "out"), 30);
  EXPECT_EQ(file->fflush(), RV_OK);
  EXPECT_EQ(ReadFile(folder / "out"), "0123456789abcdefghijABCDEFGHIJ!");
}

TEST(UCBufferFile, ReadWriteModeBuffersReadsAndWritesStraightThrough) {
  TempFolder folder;
  WriteFile(folder / "rw", "0123456789");
  CSmartPointer<IUCFile> file = Make(CUCFileFactory::UC_FILE_BUFFER);
  // In this mode the first small read pulls the whole ten-byte file into the buffer, so the
  // logical position is 2 while the underlying file stands at 10.
  ASSERT_EQ(file->fopen(folder / "rw", "r+"), RV_OK);
  std::string two(2, '\0');
  EXPECT_EQ(file->fread(Writable(two), 2), 2u);
  EXPECT_EQ(two, "01");
  EXPECT_EQ(file->ftell(), 2);
  // The plain file has read everything already; the write lands at its end, unbuffered.
  EXPECT_EQ(file->fwrite(std::string("XY")), 2u);
  EXPECT_EQ(file->fflush(), RV_OK);
  EXPECT_EQ(ReadFile(folder / "rw"), "0123456789XY");
}

// Requests are held between 1024 and 65536. The size in use cannot be asked for here, so it is
// found from outside: one byte less than the expected size must leave the disk file empty, and the
// next byte must push everything out. For a request of 100, 1023 bytes wait and the 1024th
// triggers the write.
TEST(UCBufferFile, SetBufferSizeIsClamped) {
  struct Case {
    int requested;
    int used;
  };
  for (Case c : {Case{100, 1024}, Case{100000, 65536}, Case{2000, 2000}}) {
    SCOPED_TRACE(c.requested);
    TempFolder folder;
    CSmartPointer<IUCFile> file = Make(CUCFileFactory::UC_FILE_BUFFER);
    ASSERT_EQ(file->fopen(folder / "out", "wb"), RV_OK);
    file->SetBufferSize(c.requested);
    std::string data(static_cast<size_t>(c.used) - 1, 'a');
    EXPECT_EQ(file->fwrite(data), data.size());
    EXPECT_EQ(FileSize(folder / "out"), 0);
    EXPECT_EQ(file->fwrite(std::string("b")), 1u);
    EXPECT_EQ(FileSize(folder / "out"), c.used);
  }
}

TEST(UCBufferFile, ReopenNeedsCloseEvenAfterAFailedOpen) {
  TempFolder folder;
  CSmartPointer<IUCFile> file = Make(CUCFileFactory::UC_FILE_BUFFER);
  // A failed open still leaves the inner file object in place, so the next fopen is refused as a
  // wrong state, whatever its path. fclose clears it and reports success even though nothing was
  // open.
  EXPECT_EQ(file->fopen(folder / "missing/x", "rb"), RV_ERROR_FILE_OPEN);
  corvane_test::LogCapture log;
  EXPECT_EQ(file->fopen(folder / "missing/x", "rb"), RV_ERROR_WRONG_STATE);
  EXPECT_EQ(log.Count("Assert failed: m_file.Get() == NULL"), 1u);
  EXPECT_EQ(file->fclose(), RV_OK);
  WriteFile(folder / "there", "x");
  EXPECT_EQ(file->fopen(folder / "there", "rb"), RV_OK);
}

// Unlike the buffered kind, a simple file can be opened again straight after a failed open,
// without fclose. Only a stream that is really open blocks a second fopen. The name of the failed
// attempt is kept, so GetFileName does not prove that a file is open.
TEST(UCFileSimple, FailedOpenWarnsOnceAndASecondOpenIsRefused) {
  TempFolder folder;
  CSmartPointer<IUCFile> file = Make(CUCFileFactory::UC_FILE_SIMPLE);
  {
    corvane_test::LogCapture log;
    EXPECT_EQ(file->fopen(folder / "nofolder/file", "rb"), RV_ERROR_FILE_OPEN);
    std::string level;
    auto lines = log.Matching("CUCFileSimple::fopen,file=");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(corvane_test::LogCapture::Body(lines[0], &level)
                  .find("CUCFileSimple::fopen,file=" + (folder / "nofolder/file") +
                        ",flag=rb,err=No such file or directory"),
              std::string::npos);
    EXPECT_EQ(level, "WARN");
  }
  EXPECT_EQ(file->GetFileName(), folder / "nofolder/file");
  ASSERT_EQ(file->fopen(folder / "new", "wb"), RV_OK);
  corvane_test::LogCapture log;
  EXPECT_EQ(file->fopen(folder / "new", "wb"), RV_ERROR_ALREADY_OPEN);
  EXPECT_EQ(log.Count("Assert failed: !m_fp"), 1u);
}

// The file must stay open while the command runs, or the listing would lack it for the wrong
// reason. The long listing shows the target of each descriptor, which is why searching for the
// path is enough.
TEST(UCFileSimple, DescriptorIsNotInheritedByStartedTools) {
  TempFolder folder;
  CSmartPointer<IUCFile> file = Make(CUCFileFactory::UC_FILE_SIMPLE);
  ASSERT_EQ(file->fopen(folder / "f", "wb"), RV_OK);
  ASSERT_TRUE(corvane_test::HavePeer("sh"));
  // The child lists its descriptors; the file must not be among them.
  auto listed = corvane_test::RunCommand({"sh", "-c", "ls -l /proc/self/fd"});
  EXPECT_EQ(listed.output.find(folder / "f"), std::string::npos);
}

// Failed writes and seeks are results, not silent successes.
TEST(UCFileFailures, WritesTheDiskRefusesAreReported) {
  CSmartPointer<IUCFile> buffered = Make(CUCFileFactory::UC_FILE_BUFFER);
  // On Linux, /dev/full opens normally and refuses every write with "no space left". The 70000
  // bytes exceed the buffer, so the refusal already shows inside fwrite as a short count, and the
  // flush, the seek and the close, which still have bytes to write, fail too.
  ASSERT_EQ(buffered->fopen("/dev/full", "wb"), RV_OK);
  std::string data(70000, 'z');
  size_t taken = buffered->fwrite(data);
  EXPECT_LT(taken, data.size());
  EXPECT_EQ(buffered->fflush(), RV_ERROR_FAILURE);
  EXPECT_EQ(buffered->fseek(0, 0), RV_ERROR_FAILURE);
  EXPECT_EQ(buffered->fclose(), RV_ERROR_FAILURE);

  // Three bytes fit in the buffer, so fwrite reports them all as taken and the error surfaces
  // first at fclose. A caller that ignores the result of fclose would lose data without noticing.
  CSmartPointer<IUCFile> small = Make(CUCFileFactory::UC_FILE_BUFFER);
  ASSERT_EQ(small->fopen("/dev/full", "wb"), RV_OK);
  EXPECT_EQ(small->fwrite(std::string("abc")), 3u);  // waiting in the buffer
  EXPECT_EQ(small->fclose(), RV_ERROR_FAILURE);

  CSmartPointer<IUCFile> simple = Make(CUCFileFactory::UC_FILE_SIMPLE);
  ASSERT_EQ(simple->fopen("/dev/full", "wb"), RV_OK);
  simple->fwrite(std::string("abc"));
  // For the simple kind the refusal is checked at fflush; the fclose after it then succeeds, so
  // the earlier result is the one to keep.
  EXPECT_EQ(simple->fflush(), RV_ERROR_FAILURE);
  EXPECT_EQ(simple->fclose(), RV_OK);  // nothing left to write
}

TEST(UCFileFailures, RefusedSeeksAreReportedAndKeepThePosition) {
  TempFolder folder;
  WriteFile(folder / "data", "0123456789");
  CSmartPointer<IUCFile> simple = Make(CUCFileFactory::UC_FILE_SIMPLE);
  ASSERT_EQ(simple->fopen(folder / "data", "rb"), RV_OK);
  EXPECT_EQ(simple->fseek(-1, 0), RV_ERROR_FAILURE);

  CSmartPointer<IUCFile> buffered = Make(CUCFileFactory::UC_FILE_BUFFER);
  ASSERT_EQ(buffered->fopen(folder / "data", "rb"), RV_OK);
  std::string three(3, '\0');
  ASSERT_EQ(buffered->fread(Writable(three), 3), 3u);
  corvane_test::LogCapture log;
  // From position 3 this asks for 3 - 100 = -97, which the system rejects. The buffered bytes must
  // survive the refusal: the plain file is already read to its end, so dropping them would make
  // the next read return something other than "345".
  EXPECT_EQ(buffered->fseek(-100, 1), RV_ERROR_FAILURE);
  EXPECT_EQ(log.Count("offset=-100, errrason=Invalid argument"), 1u);
  EXPECT_EQ(buffered->ftell(), 3);
  EXPECT_EQ(buffered->fread(Writable(three), 3), 3u);
  EXPECT_EQ(three, "345");
}

// A second process takes the same kind of lock with python3's fcntl.lockf.
constexpr const char* kLockHelper = R"(
import fcntl, sys
f = open(sys.argv[1], 'r+b')
if sys.argv[2] == 'try':
    try:
        fcntl.lockf(f, fcntl.LOCK_EX | fcntl.LOCK_NB)
        print('free')
    except OSError:
        print('busy')
else:
    fcntl.lockf(f, fcntl.LOCK_EX)
    print('held', flush=True)
    sys.stdin.readline()
    f.seek(0, 2)
    f.write(b'helper')
    f.flush()
    fcntl.lockf(f, fcntl.LOCK_UN)
)";

// Locks of this kind belong to a process, so a second lock request from the test itself would not
// conflict. The helper is run three times per kind to see the file free, then busy, then free
// again after Lock(FALSE, FALSE).
TEST(UCFileLock, ExcludesASecondProcess) {
  REQUIRE_PEER("python3");
  TempFolder folder;
  WriteFile(folder / "locked", "x");
  for (auto type : {CUCFileFactory::UC_FILE_SIMPLE, CUCFileFactory::UC_FILE_BUFFER}) {
    SCOPED_TRACE(type);
    CSmartPointer<IUCFile> file = Make(type);
    ASSERT_EQ(file->fopen(folder / "locked", "r+b"), RV_OK);
    EXPECT_EQ(corvane_test::RunCommand({"python3", "-c", kLockHelper, folder / "locked", "try"}).output,
              "free\n");
    ASSERT_EQ(file->Lock(TRUE, TRUE), RV_OK);
    EXPECT_EQ(corvane_test::RunCommand({"python3", "-c", kLockHelper, folder / "locked", "try"}).output,
              "busy\n");
    ASSERT_EQ(file->Lock(FALSE, FALSE), RV_OK);
    EXPECT_EQ(corvane_test::RunCommand({"python3", "-c", kLockHelper, folder / "locked", "try"}).output,
              "free\n");
  }
  // A read-only stream cannot hold a write lock.
  CSmartPointer<IUCFile> reader = Make(CUCFileFactory::UC_FILE_SIMPLE);
  ASSERT_EQ(reader->fopen(folder / "locked", "rb"), RV_OK);
  // The system grants a write lock only on a descriptor open for writing, so the mode given to
  // fopen decides whether Lock can succeed.
  EXPECT_EQ(reader->Lock(TRUE, TRUE), RV_ERROR_FAILURE);
}

// Two pipes order the steps: the helper prints "held" once it owns the lock, and it lets go only
// after it receives a line. The file starts as "x" and the helper appends "helper" before
// unlocking, so the content read after Lock tells whether the wait was real.
TEST(UCFileLock, WaitsWhileAnotherProcessHoldsTheLock) {
  REQUIRE_PEER("python3");
  TempFolder folder;
  WriteFile(folder / "locked", "x");
  int toHelper[2];
  int fromHelper[2];
  ASSERT_EQ(pipe(toHelper), 0);
  ASSERT_EQ(pipe(fromHelper), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toHelper[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fromHelper[1], STDOUT_FILENO);
  // The child drops the pipe ends it does not use. If it kept the writing end of its own stdin,
  // that pipe would never report its end, even after the test had closed its side.
  posix_spawn_file_actions_addclose(&actions, toHelper[1]);
  posix_spawn_file_actions_addclose(&actions, fromHelper[0]);
  std::string path = folder / "locked";
  const char* argv[] = {"python3", "-c", kLockHelper, path.c_str(), "hold", nullptr};
  pid_t pid = -1;
  ASSERT_EQ(posix_spawnp(&pid, "python3", &actions, nullptr, const_cast<char**>(argv), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // The parent gives up the child's ends too. With its own copy of the output end open, the read
  // below would block forever if the helper died before printing.
  close(toHelper[0]);
  close(fromHelper[1]);
  char held[5] = {};
  // Only the four letters are taken and the line break stays in the pipe. The zero-filled fifth
  // byte ends the string for the comparison.
  ASSERT_EQ(read(fromHelper[0], held, 4), 4);
  ASSERT_STREQ(held, "held");

  CSmartPointer<IUCFile> file = Make(CUCFileFactory::UC_FILE_BUFFER);
  ASSERT_EQ(file->fopen(path, "r+b"), RV_OK);
  int locked = -1;
  std::string seen;
  // The thread writes locked and seen through references, so they may be read only after join.
  std::thread waiter([&] {
    // Without the wait flag the call still waits for the other process.
    locked = file->Lock(TRUE, FALSE);
    seen = ReadFile(path);
  });
  ASSERT_EQ(write(toHelper[1], "\n", 1), 1);
  waiter.join();
  close(toHelper[1]);
  close(fromHelper[0]);
  int status = 0;
  // Collects the finished helper, which would otherwise remain as a zombie process.
  waitpid(pid, &status, 0);
  EXPECT_EQ(locked, RV_OK);
  EXPECT_EQ(seen, "xhelper");  // the lock came only after the helper had written and let go
}

TEST(UCFileMemory, ReadsTheTextItWasOpenedWith) {
  CSmartPointer<IUCFile> file = Make(CUCFileFactory::UC_FILE_MEMORY);
  // For this kind the first argument of fopen is the content itself, not a path, which is also why
  // GetFileName stays empty. Seeking -2 from the end of five bytes gives position 3, so a request
  // for ten bytes returns just the two of "lo".
  ASSERT_EQ(file->fopen("hello", "rb"), RV_OK);
  EXPECT_EQ(file->fseek(-2, 2), RV_OK);
  EXPECT_EQ(file->ftell(), 3);
  std::string two(10, '\0');
  EXPECT_EQ(file->fread(Writable(two), 10), 2u);
  EXPECT_EQ(two.substr(0, 2), "lo");
  EXPECT_EQ(file->fEof(), TRUE);
  corvane_test::LogCapture log;
  EXPECT_EQ(file->fwrite(std::string("x")), static_cast<size_t>(-1));
  EXPECT_EQ(log.Count("Assert failed: m_bWrite"), 1u);
  EXPECT_EQ(file->fseek(-10, 0), RV_OK);  // positions are not limited to the content
  EXPECT_EQ(file->fread(Writable(two), 1), 0u);
  EXPECT_EQ(file->fEof(), TRUE);
  EXPECT_EQ(file->fseek(0, 7), RV_ERROR_INVALID_ARG);
  EXPECT_EQ(file->GetFileName(), "");
  EXPECT_EQ(file->Lock(TRUE, TRUE), 0);
}

// Position matters for reading only. After the seek to 1, writing "e" over "abcd" gives "abcde"; a
// write at the position would have given "aecd".
TEST(UCFileMemory, WritesAppendWhateverThePosition) {
  CSmartPointer<IUCFile> file = Make(CUCFileFactory::UC_FILE_MEMORY);
  ASSERT_EQ(file->fopen("", "w"), RV_OK);
  EXPECT_EQ(file->fwrite(std::string("ab")), 2u);
  EXPECT_EQ(file->fwrite(std::string("cd")), 2u);
  EXPECT_EQ(file->ftell(), 4);
  EXPECT_EQ(file->fseek(1, 0), RV_OK);
  EXPECT_EQ(file->fwrite(std::string("e")), 1u);
  // GetData is reached through the concrete class. The cast is valid only because the factory was
  // asked for the memory kind.
  EXPECT_EQ(static_cast<CUCFileMemory*>(file.Get())->GetData(), "abcde");
  EXPECT_EQ(file->fseek(0, 0), RV_OK);
  std::string all(10, '\0');
  EXPECT_EQ(file->fread(Writable(all), 10), 5u);
  EXPECT_EQ(file->fEof(), TRUE);
}

// Writing starts from empty content only, and appending mode is not offered. A refused open does
// not block the object: each attempt here is judged by its own arguments, with no close in
// between.
TEST(UCFileMemory, RefusedModes) {
  CSmartPointer<IUCFile> file = Make(CUCFileFactory::UC_FILE_MEMORY);
  EXPECT_EQ(file->fopen("name", "w"), RV_ERROR_NOT_IMPLEMENTED);
  EXPECT_EQ(file->fopen("", "a"), RV_ERROR_NOT_IMPLEMENTED);
  corvane_test::LogCapture log;
  EXPECT_EQ(file->fopen("", ""), RV_ERROR_INVALID_ARG);
  EXPECT_EQ(log.Count("Assert failed: !flag.empty()"), 1u);
}

}  // namespace
