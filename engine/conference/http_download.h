// CHttpDownload: one block of the file-block cache fetched from the URL the server gave for it,
// into memory. A failed download is tried again after a delay that doubles from 1 s up to a
// cap, at most a set number of times; a finished one (with data, without data, or given up)
// reports to the cache manager, which deletes it on its next timer tick, never inside this
// object's own callback.
//
// Threads: engine main thread only (the download and the retry timer report there).
// Ownership: the cache manager owns it; it holds its running download by reference.
#pragma once

#include <string>

#include "engine/base/engine_types.h"
#include "engine/base/smart_pointer.h"
#include "engine/http/http_get_file.h"
#include "engine/thread/timer_wrapper.h"

class CArmCacheMgr;

class CHttpDownload : public IHttpGetFileSink, public CTimerWrapperSink {
 public:
  static constexpr uint32 kFirstRetryMs = 1000;
  static constexpr uint32 kMaxRetryMs = 30000;
  static constexpr uint32 kDefaultMaxTries = 8;

  CHttpDownload(DWORD fileHandle, DWORD blockId, DWORD destId, const std::string& url, CArmCacheMgr* pMgr,
                uint32 maxTries = kDefaultMaxTries);
  ~CHttpDownload() override;

  // Starts (or starts again) the download; its end may report to the manager at once.
  void Start();

  // false for another block; true otherwise, keeping url for the retries when it is new.
  BOOL ResetURL(DWORD fileHandle, DWORD blockId, const std::string& url);

  void OnDownloadResult(int result, IHttpGetFile* file) override;
  void OnDownloadPercent(BYTE, IHttpGetFile*) override {}
  void OnTimer(CTimerWrapper* timer) override;

  DWORD GetFileHandle() const { return m_dwFileHandle; }
  DWORD GetBlockID() const { return m_dwBlockID; }
  const std::string& GetURL() const { return m_strURL; }
  uint32 GetTries() const { return m_dwTries; }
  bool IsRunning() const { return m_pGetFile.Get() != nullptr; }
  bool IsRetryPending() const { return m_retryTimer.IsScheduled(); }
  // Whether the URL is one this cache fetches: http or https only.
  static bool IsFetchableURL(const std::string& url);

 private:
  CSmartPointer<IHttpGetFile> m_pGetFile;
  DWORD m_dwFileHandle = 0;
  DWORD m_dwBlockID = 0;
  DWORD m_dwDestID = 0;
  std::string m_strURL;
  CArmCacheMgr* m_pMgr = nullptr;
  CTimerWrapper m_retryTimer;
  uint32 m_dwTries = 0;
  uint32 m_dwMaxTries = kDefaultMaxTries;
  uint32 m_dwNextRetryMs = kFirstRetryMs;
};
