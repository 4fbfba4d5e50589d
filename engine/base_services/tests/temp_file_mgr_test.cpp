#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <thread>

#include <gtest/gtest.h>

#include "engine/base/result_codes.h"
#include "engine/base/tests/file_test_support.h"
#include "engine/base_services/temp_file_mgr.h"
#include "engine/thread/tests/thread_test_util.h"
#include "engine/thread/thread_manager.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"

namespace {

using corvane_test::FileSize;
using corvane_test::SetMtime;
using corvane_test::TempFolder;
using corvane_test::WriteFile;

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// The test's thread is the engine main thread; the manager's own task thread does the work.
class TempFileMgr : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(CThreadManager::Instance(), nullptr);
    m_manager = CTempFileMgr::Instance();
    ASSERT_NE(m_manager->GetThread(), nullptr);
  }
  // Runs on the task thread and waits: everything posted before has been handled by then.
  template <class F>
  int OnTask(F f) {
    return corvane_test::RunOn(m_manager->GetThread(), f);
  }
  size_t Pending() {
    size_t count = 0;
    OnTask([&] { count = m_manager->GetPending().size(); });
    return count;
  }
  int Attempts(const std::string& name) {
    int attempts = -1;
    OnTask([&] {
      for (const auto& info : m_manager->GetPending()) {
        if (info->name == name) attempts = info->attempts;
      }
    });
    return attempts;
  }
  void Pass() {
    OnTask([&] { m_manager->OnTimer(nullptr); });
  }

  corvane_test::FakeClock m_clock{time(nullptr)};
  TempFolder m_folder;
  CTempFileMgr* m_manager = nullptr;
};

TEST_F(TempFileMgr, ImmediateRemovalRunsOnTheCallersThread) {
  ASSERT_EQ(mkdir((m_folder / "a").c_str(), 0755), 0);
  WriteFile(m_folder / "a/b", "x");
  EXPECT_EQ(m_manager->RemoveFile(m_folder / "a/b/", FALSE, 0), RV_OK);
  EXPECT_FALSE(Exists(m_folder / "a/b"));
  EXPECT_EQ(m_manager->RemoveFile(m_folder / "a/b", FALSE, 0), RV_ERROR_FAILURE);
  WriteFile(m_folder / "a/c", "x");
  EXPECT_EQ(m_manager->RemoveFile(m_folder / "a//", TRUE, 0), RV_OK);
  EXPECT_FALSE(Exists(m_folder / "a"));
  EXPECT_EQ(m_manager->RemoveFile(m_folder / "missing", TRUE, 0), RV_ERROR_INVALID_ARG);
  corvane_test::LogCapture log;
  EXPECT_EQ(m_manager->RemoveFile("", FALSE, 0), RV_ERROR_FAILURE);
  EXPECT_EQ(log.Count("Assert failed: nLen > 0"), 1u);
  EXPECT_EQ(m_manager->RemoveFile("///", FALSE, 0), RV_ERROR_FAILURE);  // nothing left of the name
  EXPECT_EQ(m_manager->UnRemoveFile("", TRUE), RV_OK);
  EXPECT_EQ(log.Count("Assert failed: !strFileName.empty()"), 1u);
}

TEST_F(TempFileMgr, ScheduledRemovalsWaitForTheirTimeAndForQuietFiles) {
  std::string file = m_folder / "f";
  WriteFile(file, "x");
  SetMtime(file, m_clock.NowUs() / 1000000 - 3600);
  EXPECT_EQ(m_manager->RemoveFile(file + "/", FALSE, 30), RV_OK);  // posted from this thread
  EXPECT_EQ(m_manager->RemoveFile(file, FALSE, 60), RV_OK);        // the same name: no change
  EXPECT_EQ(Pending(), 1u);
  Pass();
  EXPECT_TRUE(Exists(file));  // not due yet
  m_clock.AdvanceMs(31000);
  time_t now = static_cast<time_t>(m_clock.NowUs() / 1000000);
  SetMtime(file, now - 60);  // modified a minute ago
  Pass();
  EXPECT_TRUE(Exists(file));
  EXPECT_EQ(Attempts(file), 1);
  SetMtime(file, now - 121);
  Pass();
  EXPECT_FALSE(Exists(file));
  EXPECT_EQ(Pending(), 0u);
}

TEST_F(TempFileMgr, FailingRemovalsAreTriedSixTimesOrFiveAfterAPutOff) {
  // A plain file scheduled as a folder cannot be removed: the folder walk refuses it.
  std::string stuck = m_folder / "stuck";
  WriteFile(stuck, "x");
  time_t now = static_cast<time_t>(m_clock.NowUs() / 1000000);
  SetMtime(stuck, now - 3600);
  ASSERT_EQ(OnTask([&] { return m_manager->RemoveFile(stuck, TRUE, 1); }), RV_OK);
  m_clock.AdvanceMs(2000);
  now += 2;
  corvane_test::LogCapture log;
  for (int pass = 1; pass <= 6; ++pass) {
    Pass();
    EXPECT_EQ(Pending(), pass < 6 ? 1u : 0u) << pass;
  }
  EXPECT_EQ(log.Count("RemoveFile_i:"), 6u);

  ASSERT_EQ(OnTask([&] { return m_manager->RemoveFile(stuck, TRUE, 1); }), RV_OK);
  m_clock.AdvanceMs(2000);
  now += 2;
  Pass();
  Pass();
  EXPECT_EQ(Attempts(stuck), 2);
  SetMtime(stuck, now);  // modified again: put off
  Pass();
  EXPECT_EQ(Attempts(stuck), 1);
  SetMtime(stuck, now - 3600);
  log.Clear();
  for (int pass = 1; pass <= 5; ++pass) Pass();
  EXPECT_EQ(log.Count("RemoveFile_i:"), 5u);
  EXPECT_EQ(Pending(), 0u);
  EXPECT_TRUE(Exists(stuck));
}

TEST_F(TempFileMgr, CancellingEmptiesAFolderAndKeepsIt) {
  std::string folder = m_folder / "keep";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  WriteFile(folder + "/inside", "x");
  SetMtime(folder, static_cast<time_t>(m_clock.NowUs() / 1000000) - 3600);
  EXPECT_EQ(m_manager->RemoveFile(folder, TRUE, 30), RV_OK);
  EXPECT_EQ(m_manager->UnRemoveFile(folder + "/", TRUE), RV_OK);  // posted; the slash does not matter
  EXPECT_EQ(Pending(), 0u);
  EXPECT_TRUE(Exists(folder));
  EXPECT_FALSE(Exists(folder + "/inside"));
  m_clock.AdvanceMs(3600 * 1000);
  Pass();
  EXPECT_TRUE(Exists(folder));
}

TEST_F(TempFileMgr, RequestsFromManyThreadsAllArrive) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 25; ++i)
        m_manager->RemoveFile(m_folder / ("f" + std::to_string(t * 100 + i)), FALSE, 600);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(Pending(), 100u);
}

TEST(TempFileMgrLifetime, DestructionRemovesEveryPendingFile) {
  ASSERT_NE(CThreadManager::Instance(), nullptr);
  TempFolder folder;
  WriteFile(folder / "later", "x");
  ASSERT_EQ(mkdir((folder / "tree").c_str(), 0755), 0);
  WriteFile(folder / "tree/leaf", "x");
  {
    CTempFileMgr manager;
    EXPECT_EQ(manager.RemoveFile(folder / "later", FALSE, 3600), RV_OK);
    EXPECT_EQ(manager.RemoveFile(folder / "tree", TRUE, 3600), RV_OK);
    corvane_test::RunOn(manager.GetThread(), [] {});  // both requests are in
    EXPECT_TRUE(Exists(folder / "later"));
  }
  EXPECT_FALSE(Exists(folder / "later"));
  EXPECT_FALSE(Exists(folder / "tree"));
}

}  // namespace
