// CArmCacheMgr: the conference's single cache of file blocks (document pages, whiteboard pages,
// transferred files). The owner of a file stores each block once on the server, in pieces of
// 16 KiB, one block in flight for the whole conference at a time, waiting for the server's
// confirm (asking about it every 20 s, sending it again after 300 s); every other client asks the
// server for the blocks it needs, urgent ones at once and the others paced by a request list,
// and takes them as pieces or fetches them from a URL the server names.
//
// The cache is bounded: when the blocks that can be fetched again (complete blocks of files this
// client asks for) exceed the cache limit, the least recently used of them are dropped; blocks of
// the client's own files stay, since only this client can send them again.
//
// Threads: engine main thread only (sessions, dispatched messages, the 200 ms timer and the
// downloads all report there); nothing is locked. Ownership: the conference creates the manager,
// holds it by reference, calls Clear() when it ends and releases it; the owner pointer is not
// owned. Data passed in stays the caller's (the cache keeps duplicates); data returned by
// GetCacheData stays the cache's, valid until the block is cancelled, evicted or cleared.
#pragma once

#include <list>
#include <map>
#include <string>

#include "engine/base/data_package.h"
#include "engine/base/engine_types.h"
#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/smart_pointer.h"
#include "engine/conference/arm_cache.h"
#include "engine/conference/request_list.h"
#include "engine/pdu/session_cache_pdu.h"
#include "engine/thread/reference_control_timer_delete.h"
#include "engine/thread/timer_wrapper.h"

class CHttpDownload;
class CUcPduBase;

// What the cache needs of the conference that owns it.
class IArmCacheOwner {
 public:
  // Sends one encoded message on the link the flag chooses; 0 when taken.
  virtual int SendData(CDataPackage& pkg, uint16 wFlag) = 0;
  // Tick of the last send the link refused; 0 after a successful one.
  virtual uint32 GetSendFailTick() const = 0;
  // Dispatches a message as if it had been received (a downloaded block as a 1028).
  virtual int HandleRoomData(CUcPduBase& pdu, uint8 bFromBuffer) = 0;

 protected:
  ~IArmCacheOwner() = default;
};

class CArmCacheMgr : public CReferenceControlTimerDeleteT<CSingleThreadMutexWrapper>, public CTimerWrapperSink {
 public:
  static constexpr uint32 kTimerMs = 200;
  static constexpr uint32 kPieceLen = 0x4000;
  static constexpr uint32 kWholePieceLimit = 0x6000;
  static constexpr uint32 kConfirmQueryMs = 20000;
  static constexpr uint32 kResendAfterMs = 300000;
  static constexpr uint32 kDefaultPiecesPerCall = 3;
  static constexpr uint32 kDefaultRefusedHoldMs = 30000;
  static constexpr uint32 kDefaultAskAgainMs = 20000;
  static constexpr uint32 kDefaultMaxBlockLen = 64u << 20;
  static constexpr uint64_t kDefaultCacheLimit = 256ull << 20;
  static constexpr uint32 kNone = 0xFFFFFFFF;

  struct CBlockID {
    uint32 dwFileHandle = kNone;
    uint32 dwBlockID = kNone;
    bool IsNone() const { return dwFileHandle == kNone && dwBlockID == kNone; }
    bool IsSet() const { return dwFileHandle != kNone || dwBlockID != kNone; }
    bool operator==(const CBlockID& o) const { return dwFileHandle == o.dwFileHandle && dwBlockID == o.dwBlockID; }
    bool operator<(const CBlockID& o) const {
      return dwFileHandle != o.dwFileHandle ? dwFileHandle < o.dwFileHandle : dwBlockID < o.dwBlockID;
    }
  };

  struct CUserInfo {
    uint32 dwUserID = 0;
    uint16 wSessionType = 0;
    uint8 bOwner = 0;
  };

  // The cache's settings; the defaults are the conference's. A piece count or a hold of 0
  // keeps the current value when set through SetSendPace.
  struct CSettings {
    uint32 dwPiecesPerCall = kDefaultPiecesPerCall;  // pieces handed to the link per call or tick
    uint32 dwRefusedHoldMs = kDefaultRefusedHoldMs;  // pieces wait this long after a refused send
    uint32 dwAskAgainMs = kDefaultAskAgainMs;        // an unanswered request is sent again
    uint32 dwMaxBlockLen = kDefaultMaxBlockLen;      // longest block taken from the server
    uint64_t qwCacheLimit = kDefaultCacheLimit;      // bytes of re-fetchable blocks kept
    uint32 dwMaxDownloadTries = 8;                   // tries of one URL download
  };

  // Starts the 200 ms timer on the calling (main) thread.
  explicit CArmCacheMgr(IArmCacheOwner* pConf);
  ~CArmCacheMgr() override;

  // The sending side.
  int SendCacheData(DWORD userId, DWORD fileHandle, DWORD blockId, CDataPackage& data, WORD sessionType, BOOL);
  int SetFirstCacheData(DWORD fileHandle, DWORD blockId);
  int CancelCacheData(DWORD fileHandle);
  int CancelAllCacheData(DWORD fileHandle, BOOL bRetrieve);
  int ResetFileHandleOwner(DWORD fileHandle, DWORD userId, BOOL bOwner, BOOL bForce2Svr);
  void SessionFailover(WORD sessionType, DWORD userId, BOOL bForce2Svr);
  int HandleCacheDataSendConfirm(DWORD fileHandle, DWORD blockId);
  int Failover(BOOL bRejoin);

  // The requesting side.
  int RequestCacheData(DWORD userId, DWORD fileHandle, DWORD blockId, CRPriority priority, WORD sessionType,
                       BOOL direct);
  int CancelRequestCacheData(DWORD fileHandle);
  int HandleCacheDataReveive(DWORD fileHandle, DWORD blockId, DWORD blockLen, DWORD pos, CDataPackage& data);
  int HandleCacheURL(DWORD fileHandle, DWORD blockId, const std::string& url, DWORD destId);
  int Re_RetrieveFile(DWORD fileHandle);

  // Blocks held.
  CArmCache* GetCache(DWORD fileHandle, DWORD blockId);
  CDataPackage* GetCacheData(DWORD fileHandle, DWORD blockId);

  // Ends the cache: stops the timer, drops the blocks, the queue and the downloads, and forgets
  // the owner.
  void Clear();

  void OnTimer(CTimerWrapper* timer) override;

  // From CHttpDownload: the block's data arrived (handed on as a received 1028), or the
  // download finished without any.
  void OnGetData(DWORD fileHandle, DWORD blockId, DWORD destId, CDataPackage& data, CHttpDownload* download);
  void OnDownloadDone(CHttpDownload* download);

  // Settings.
  const CSettings& GetSettings() const { return m_settings; }
  void SetSendPace(uint32 piecesPerCall, uint32 refusedHoldMs);
  void SetAskAgain(uint32 ms) { m_settings.dwAskAgainMs = ms; }
  void SetMaxBlockLen(uint32 len) { m_settings.dwMaxBlockLen = len; }
  void SetCacheLimit(uint64_t bytes);
  void SetMaxDownloadTries(uint32 n) { m_settings.dwMaxDownloadTries = n ? n : 1; }

  // State, for the layers above and for tests.
  const CBlockID& GetWaitingConfirmID() const { return m_waiting_confirmID; }
  const CBlockID& GetFirstID() const { return m_firstID; }
  const std::list<CBlockID>& GetSendList() const { return m_sendList; }
  size_t WaitPackageCount() const { return m_waitPackages.size(); }
  size_t CacheCount() const { return m_caches.size(); }
  size_t DownloadCount() const { return m_downloads.size(); }
  size_t DoneDownloadCount() const { return m_doneDownloads.size(); }
  const CHttpDownload* GetDownload(DWORD fileHandle, DWORD blockId) const;
  const CRequestList& GetRequestList() const { return m_requestList; }
  const CUserInfo* GetUserInfo(DWORD fileHandle) const;
  uint8 IsRequestDirect() const { return m_bRequestDirect; }
  // Bytes of the complete blocks that could be fetched again.
  uint64_t RefetchableBytes() const { return m_qwRefetchable; }

  // The timer step of the request list: 0 when a request went, else 10001.
  int SendRequest();
  void SendRequest(DWORD fileHandle, DWORD blockId, CRPriority priority);

 private:
  int SendCache();
  void SendWaitData();
  void ResendFile(DWORD fileHandle);
  void FreeWaitPackages();
  // Puts the block in flight back at the front of the queue.
  void RequeueInFlight();
  // Encodes a message into a package of its length and sends it.
  template <class P>
  int SendPdu(P& pdu, uint16 wFlag) {
    if (!m_pConf) return RV_ERROR_FAILURE;
    CDataPackage pkg(static_cast<unsigned>(pdu.GetLength()));
    int rv = pdu.Encode(pkg);
    if (rv != 0) {
      LOG_THIS_ERROR("CCacheMgr::SendPdu, can't encode type=" << pdu.GetType() << ", rv=" << rv);
      return rv;
    }
    return m_pConf->SendData(pkg, wFlag);
  }
  // A block whose requests went unanswered for a while is asked for again.
  void AskAgainOverdue();
  void MarkAsked(CArmCache& cache, CRPriority priority);
  bool IsRefetchable(const CArmCache& cache) const;
  void Touch(CArmCache& cache) { cache.m_useSeq = ++m_useSeq; }
  // Drops the least recently used re-fetchable blocks, but keep, over the limit.
  void Evict(const CArmCache* keep);
  // Removes one block, keeping the byte count of re-fetchable blocks right.
  std::map<CBlockID, CSmartPointer<CArmCache>>::iterator EraseCache(
      std::map<CBlockID, CSmartPointer<CArmCache>>::iterator it);
  void EraseFileCaches(DWORD fileHandle);

  std::map<uint32, CUserInfo> m_userInfos;
  std::map<CBlockID, CSmartPointer<CArmCache>> m_caches;
  std::list<CBlockID> m_sendList;
  std::list<CDataPackage*> m_waitPackages;
  CBlockID m_waiting_confirmID;
  CBlockID m_firstID;
  IArmCacheOwner* m_pConf = nullptr;
  uint32 m_dwLastSendCache = 0;
  uint32 m_dwConfirmWaitStart = 0;
  CRequestList m_requestList;
  CTimerWrapper m_timer;
  uint8 m_bRequestDirect = 1;
  std::list<CHttpDownload*> m_downloads;
  std::list<CHttpDownload*> m_doneDownloads;
  CSettings m_settings;
  uint64_t m_useSeq = 0;
  uint64_t m_qwRefetchable = 0;
};
