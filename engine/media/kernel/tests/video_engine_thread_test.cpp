// The message-queue worker threads: the sink thread runs until deleted; the video thread's
// status word drives its work object and ends its loop.
#include <gtest/gtest.h>

#include <atomic>

#include "engine/thread/thread_manager.h"
#include "engine/media/kernel/video_engine_thread.h"
#include "tests/support/log_capture.h"

namespace {

struct CountingSink : CUcAVThreadSink {
  bool OnThreadRun(int id, CTimeValueWrapper& wait) override {
    EXPECT_EQ(7, id);
    EXPECT_EQ(CTimeValueWrapper(0, 40000), wait);
    wait.Set(0, 1000);  // raised to 5 ms
    if (++calls >= 3) ready.store(true);
    return true;
  }
  std::atomic<int> calls{0};
  std::atomic<bool> ready{false};
};

struct Work : CUcVideoObjSink {
  int OnEncodeThreadRun() override {
    ++encodes;
    return 1;  // back off: the loop waits 30 ms between calls
  }
  int OnDecodeThreadRun() override { return 0; }
  std::atomic<int> encodes{0};
};

}  // namespace

TEST(MsgQueueWorkers, SinkThreadRunsUntilDeleted) {
  ASSERT_NE(nullptr, CThreadManager::Instance());
  CountingSink sink;
  corvane_test::LogCapture log;
  auto* task = new CUcAVThreadTaskImpl(&sink, 7);
  ASSERT_TRUE(task->IsStarted());
  while (!sink.ready.load()) std::this_thread::yield();
  delete task;
  EXPECT_EQ(1u, log.Count("CUcAVThreadTask::OnThreadRun exit "));
  EXPECT_EQ(2u, log.Count("delete thread, id=7"));
}

TEST(MsgQueueWorkers, VideoThreadFollowsItsStatusWord) {
  ASSERT_NE(nullptr, CThreadManager::Instance());
  CUcVideoThreadTask idle(nullptr);
  EXPECT_EQ(10008, idle.Initialize(nullptr, VIDEO_THREAD_ENCODE));
  idle.SetVideoStatus(VIDEO_STATUS_PAUSE);
  idle.SetVideoStatus(VIDEO_STATUS_RUN);
  EXPECT_EQ(static_cast<DWORD>(VIDEO_STATUS_RUN), idle.GetVideoStatus());
  idle.SetVideoStatus(0x12);  // not a command
  EXPECT_EQ(static_cast<DWORD>(VIDEO_STATUS_RUN), idle.GetVideoStatus());

  Work work;
  auto* task = new CUcVideoThreadTask(nullptr);
  ASSERT_EQ(0, task->Initialize(&work, VIDEO_THREAD_ENCODE));
  task->SetVideoStatus(VIDEO_STATUS_PAUSE);
  task->SetVideoStatus(VIDEO_STATUS_RUN);
  ASSERT_EQ(0, task->Create(CThreadManager::TT_TASK, CThreadManager::TF_JOINABLE, -1));
  while (work.encodes.load() < 2) std::this_thread::yield();
  task->SetVideoStatus(VIDEO_STATUS_STOP);
  task->Join(0xFFFFFFFF);  // the loop ends by itself on the stop word
  EXPECT_EQ(0x900000u, task->GetVideoStatus());
  EXPECT_FALSE(task->IsVideoFlagStoped());
  delete task;
}
