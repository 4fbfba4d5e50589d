// Three worker threads on the engine's message-queue threads, kept with the media workers;
// nothing in the engine makes them. CUcAVThreadTaskImpl runs a CUcAVThreadSink between
// message waits; CUcVideoThreadTask runs a CUcVideoObjSink while its status word says run.
#pragma once

#include <atomic>

#include "engine/base/mutex_wrapper.h"
#include "engine/thread/msg_queue_task.h"
#include "engine/media/kernel/av_thread_task.h"

class CUcAVThreadTaskImpl : public CMsgQueueTask {
 public:
  // Starts a joinable task thread at once; the sink is not owned.
  CUcAVThreadTaskImpl(CUcAVThreadSink* sink, int id);
  // The owner's thread: stops the thread and waits for its end.
  ~CUcAVThreadTaskImpl() override;
  void OnThreadRun() override;
  bool IsStarted() const { return m_bStarted; }

 private:
  CUcAVThreadSink* m_pSink = nullptr;
  int m_nId = 0;
  bool m_bStarted = false;
};

enum video_thread_type { VIDEO_THREAD_ENCODE = 0, VIDEO_THREAD_OTHER = 1, VIDEO_THREAD_DECODE = 2 };

enum : DWORD {
  VIDEO_STATUS_ENDED = 0x100000,
  VIDEO_STATUS_RESUME = 0x200000,
  VIDEO_STATUS_PAUSE = 0x400000,
  VIDEO_STATUS_STOP = 0x800000,
  VIDEO_STATUS_RUN = 0x1000000,
};

// Non-zero asks the thread to back off.
class CUcVideoObjSink {
 public:
  virtual int OnEncodeThreadRun() = 0;
  virtual int OnDecodeThreadRun() = 0;

 protected:
  ~CUcVideoObjSink() = default;
};

class CUcVideoEncodeDecodeThreadTask : public CMsgQueueTask {
 public:
  explicit CUcVideoEncodeDecodeThreadTask(IMsgQueue* queue) : m_pQueue(queue) {}
  ~CUcVideoEncodeDecodeThreadTask() override = default;
  IACEReactor* GetReactor() override { return nullptr; }
  ITimerQueue* GetTimerQueue() override { return nullptr; }
  // Any thread.
  virtual bool IsVideoFlagStoped();
  virtual void SetVideoStatus(DWORD status);
  DWORD GetVideoStatus() const { return m_dwStatus.load(); }

 protected:
  [[maybe_unused]] IMsgQueue* m_pQueue = nullptr;
  std::atomic<DWORD> m_dwStatus{0};  // written under the lock, read by the loop without it
  CMutexWrapper m_statusLock;
};

class CUcVideoThreadTask : public CUcVideoEncodeDecodeThreadTask {
 public:
  explicit CUcVideoThreadTask(IMsgQueue* queue) : CUcVideoEncodeDecodeThreadTask(queue) {}
  ~CUcVideoThreadTask() override = default;
  void OnThreadInit() override { CMsgQueueTask::OnThreadInit(); }
  void OnThreadRun() override;
  // 10008 without a work object.
  virtual int Initialize(CUcVideoObjSink* sink, video_thread_type type);
  virtual void OnEncodeProc();

 private:
  video_thread_type m_type = VIDEO_THREAD_ENCODE;
  CUcVideoObjSink* m_pEngItem = nullptr;
  bool m_bBackOff = false;
};
