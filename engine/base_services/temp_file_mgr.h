// CTempFileMgr: removes files and folders now or after a delay, and keeps trying for a while
// when a removal fails. It owns a task thread: the list of pending removals lives on that
// thread only, and requests from other threads are posted to it. There is no timer: pending
// removals are tried whenever a request reaches the task thread, and every one of them once
// more when the manager is destroyed (at engine shutdown, through the singleton clean-up).
#pragma once

#include <ctime>
#include <list>
#include <memory>
#include <string>

#include "engine/base/engine_types.h"
#include "engine/base/singleton_t.h"
#include "engine/thread/msg_queue.h"
#include "engine/thread/thread_id.h"

class CThreadWrapper;
class CTimerWrapper;

class CTempFileMgr {
 public:
  struct CFileInfo {
    std::string name;  // without trailing "/"
    BOOL bPath = FALSE;
    time_t due = 0;  // seconds since the epoch, the system clock
    uint16_t attempts = 0;
  };

  // A request for the task thread; a delay of 0 cancels.
  class CRemoveFileMsg : public IMsg {
   public:
    CRemoveFileMsg(CTempFileMgr* manager, const std::string& name, BOOL bPath, DWORD delay)
        : m_pManager(manager), m_strName(name), m_bPath(bPath), m_dwDelay(delay) {}
    int OnMsgHandled() override;

   private:
    CTempFileMgr* m_pManager = nullptr;
    std::string m_strName;
    BOOL m_bPath = FALSE;
    DWORD m_dwDelay = 0;
  };

  static constexpr time_t kRecentSeconds = 120;  // a file modified this recently is left alone
  static constexpr uint16_t kMaxAttempts = 5;

  static CTempFileMgr* Instance() { return CSingletonT<CTempFileMgr>::Instance(); }

  // Starts the task thread; the first engine call of the process adopts its caller as the
  // engine main thread.
  CTempFileMgr();
  virtual ~CTempFileMgr();
  CTempFileMgr(const CTempFileMgr&) = delete;
  CTempFileMgr& operator=(const CTempFileMgr&) = delete;

  // Any thread. Delay 0 removes on the caller's thread and returns the removal's result;
  // otherwise the removal is scheduled (0). RV_ERROR_FAILURE for an empty name.
  int RemoveFile(const std::string& strFileName, BOOL bPath, DWORD dwAfterSecond2Remove);
  // Any thread. Cancels a scheduled removal; for a folder also empties it now, keeping it.
  int UnRemoveFile(const std::string& strFileName, BOOL bPath);
  // One removal attempt, on the caller's thread.
  int RemoveFile_i(const std::string& name, BOOL bPath);
  // Task thread (or after it ended): tries every pending removal once and forgets them all.
  void RemoveAll();
  // Task thread: one pass over the pending removals.
  void OnTimer(CTimerWrapper* timer);

  // For tests: the task thread, and on it the pending removals.
  CThreadWrapper* GetThread() const { return m_pThread; }
  const std::list<std::unique_ptr<CFileInfo>>& GetPending() const { return m_files; }

 private:
  bool OnTaskThread() const;
  int Post(const std::string& name, BOOL bPath, DWORD delay);

  std::list<std::unique_ptr<CFileInfo>> m_files;
  OS_THREAD_ID m_threadId{};
  IMsgQueue* m_pMsgQueue = nullptr;
  CThreadWrapper* m_pThread = nullptr;
};
