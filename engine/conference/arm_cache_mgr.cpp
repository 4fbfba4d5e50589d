// The sending side of the file-block cache: blocks stored on the server one at a time, their
// pieces, confirms, queries and re-sends; the timer; the blocks held and their eviction. The
// requesting side is arm_cache_request.cpp.
#include "engine/conference/arm_cache_mgr.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/tick_count.h"
#include "engine/base/time_value_wrapper.h"
#include "engine/conference/http_download.h"
#include "engine/thread/assert_as.h"

namespace {

// Stores blocks on the server one at a time and keeps the map of blocks held. SendCacheData queues
// a block id; SendCache takes the front id, marks it in flight in m_waiting_confirmID and cuts its
// block into encoded pieces; SendWaitData hands these to the owner, a few per call, from SendCache
// at first and then from OnTimer. A matching confirm clears the id in flight and starts the next
// block. Code that gives up the block in flight clears the id, the confirm clock and the waiting
// pieces together before it calls SendCache.
constexpr uint16 kFlagCacheData = 6;
constexpr uint16 kFlagCommand = 1;

// The tick as a stamp: 0 marks "not set" in the stamps, so a tick of 0 counts as 1.
uint32 Stamp() {
  const uint32 now = get_tick_count();
  return now ? now : 1;
}

// Whether more than ms have passed from since to now, in wrapping ticks (a stamp just ahead of
// now, as 1 is of tick 0, has not passed).
bool Passed(uint32 now, uint32 since, uint32 ms) {
  // The unsigned difference stays right when the tick wraps: from 0xFFFFFFF0 to 0x10 is 32 ms. A
  // gap above 0x7FFFFFFF ms (about 24.8 days) turns negative and reads as not passed.
  return static_cast<int32_t>(now - since) > static_cast<int32_t>(ms);
}

}  // namespace

CArmCacheMgr::CArmCacheMgr(IArmCacheOwner* pConf) : m_pConf(pConf) {
  m_timer.Schedule(this, CTimeValueWrapper(0, kTimerMs * 1000), 0);
}

CArmCacheMgr::~CArmCacheMgr() {
  // Clear leaves pieces already cut in m_waitPackages, so they are destroyed separately here.
  Clear();
  FreeWaitPackages();
}

void CArmCacheMgr::SetSendPace(uint32 piecesPerCall, uint32 refusedHoldMs) {
  if (piecesPerCall) m_settings.dwPiecesPerCall = piecesPerCall;
  if (refusedHoldMs) m_settings.dwRefusedHoldMs = refusedHoldMs;
}

void CArmCacheMgr::SetCacheLimit(uint64_t bytes) {
  m_settings.qwCacheLimit = bytes;
  // With no block to keep, a lower limit can drop any re-fetchable block at once, and pointers got
  // earlier from GetCacheData for it die with it.
  Evict(nullptr);
}

const CArmCacheMgr::CUserInfo* CArmCacheMgr::GetUserInfo(DWORD fileHandle) const {
  auto it = m_userInfos.find(fileHandle);
  return it == m_userInfos.end() ? nullptr : &it->second;
}

const CHttpDownload* CArmCacheMgr::GetDownload(DWORD fileHandle, DWORD blockId) const {
  // Searches running downloads only; a cancelled or finished one waiting in m_doneDownloads is not
  // found.
  for (const CHttpDownload* d : m_downloads)
    if (d->GetFileHandle() == fileHandle && d->GetBlockID() == blockId) return d;
  return nullptr;
}

// ---- blocks held ----

CArmCache* CArmCacheMgr::GetCache(DWORD fileHandle, DWORD blockId) {
  auto it = m_caches.find(CBlockID{fileHandle, blockId});
  // The pointer is borrowed from the map's reference, so it must not be kept past a call that may
  // erase the block.
  return it == m_caches.end() ? nullptr : it->second.Get();
}

CDataPackage* CArmCacheMgr::GetCacheData(DWORD fileHandle, DWORD blockId) {
  CArmCache* cache = GetCache(fileHandle, blockId);
  if (!cache || !cache->IsWholeData()) return nullptr;
  // Reading a block counts as a use and moves it to the back of the eviction order; GetCache alone
  // does not.
  Touch(*cache);
  return cache->GetData();
}

bool CArmCacheMgr::IsRefetchable(const CArmCache& cache) const {
  if (!cache.IsWholeData()) return false;
  auto it = m_userInfos.find(cache.GetFileHandle());
  // A file without user info counts as not re-fetchable, since there is no user id to ask with.
  return it != m_userInfos.end() && !it->second.bOwner;
}

std::map<CArmCacheMgr::CBlockID, CSmartPointer<CArmCache>>::iterator CArmCacheMgr::EraseCache(
    std::map<CBlockID, CSmartPointer<CArmCache>>::iterator it) {
  // Goes by the flag set when the bytes were counted, not by IsRefetchable, whose answer changes
  // once the file's user info is erased. That way the same length is taken off that was added.
  if (it->second->m_bRefetchable) m_qwRefetchable -= it->second->GetBlockLen();
  return m_caches.erase(it);
}

void CArmCacheMgr::EraseFileCaches(DWORD fileHandle) {
  // The map sorts by file handle and then block id, so a file's blocks lie side by side starting
  // at block 0 or the first one after it.
  auto it = m_caches.lower_bound(CBlockID{fileHandle, 0});
  while (it != m_caches.end() && it->first.dwFileHandle == fileHandle) it = EraseCache(it);
}

void CArmCacheMgr::Evict(const CArmCache* keep) {
  while (m_qwRefetchable > m_settings.qwCacheLimit) {
    auto oldest = m_caches.end();
    for (auto it = m_caches.begin(); it != m_caches.end(); ++it) {
      // Skips the block to keep and blocks that were not counted; erasing those would not bring
      // the total down.
      if (!it->second->m_bRefetchable || it->second.Get() == keep) continue;
      if (oldest == m_caches.end() || it->second->m_useSeq < oldest->second->m_useSeq) oldest = it;
    }
    // Nothing left to drop: the kept block alone may exceed the limit, and the total then stays
    // above it.
    if (oldest == m_caches.end()) return;
    LOG_THIS_INFO("CCacheMgr::Evict, filehandle=" << oldest->first.dwFileHandle
                                                  << ", blockid=" << oldest->first.dwBlockID);
    EraseCache(oldest);
  }
}

// ---- sending ----

int CArmCacheMgr::SendCacheData(DWORD userId, DWORD fileHandle, DWORD blockId, CDataPackage& data,
                                WORD sessionType, BOOL) {
  const CBlockID id{fileHandle, blockId};
  // For a block already held the new data is ignored; its id is queued again and the held bytes
  // are what goes out.
  if (m_caches.count(id)) {
    UC_ASSERT_AS(false, "FALSE");
  } else {
    CSmartPointer<CArmCache> cache(new CArmCache(fileHandle, blockId));
    // Passing the full length at position 0 makes the block whole in one step, which SendCache
    // requires before it will cut it.
    cache->ReceiveData(data, data.GetPackageLength(), 0);
    Touch(*cache);
    m_caches[id] = cache;
  }
  m_sendList.push_back(id);
  if (!m_userInfos.count(fileHandle)) m_userInfos[fileHandle] = CUserInfo{userId, sessionType, 1};
  SendCache();
  return 0;
}

void CArmCacheMgr::FreeWaitPackages() {
  for (CDataPackage* pkg : m_waitPackages) pkg->DestroyPackage();
  m_waitPackages.clear();
}

void CArmCacheMgr::RequeueInFlight() {
  // Needs a block in flight, or an unset id would enter the queue. The pieces are freed because
  // SendCache cuts the block again from offset 0, and leftovers would go out as well.
  m_sendList.push_front(m_waiting_confirmID);
  m_waiting_confirmID = CBlockID{};
  m_dwConfirmWaitStart = 0;
  FreeWaitPackages();
}

int CArmCacheMgr::SendCache() {
  if (m_waiting_confirmID.IsSet()) {
    LOG_THIS_INFO("CCacheMgr::SendCache, wrong status, filehandle=" << m_waiting_confirmID.dwFileHandle << ", blockid="
                                                                    << m_waiting_confirmID.dwBlockID);
    // The clock runs from the last piece the link took, not from the last query. Until 300000 ms
    // have passed, or if no piece ever went out, the caller gets a wrong-state result and its
    // block stays queued.
    if (m_dwLastSendCache == 0 || !Passed(get_tick_count(), m_dwLastSendCache, kResendAfterMs))
      return RV_ERROR_WRONG_STATE;
    LOG_THIS_WARN("CCacheMgr::SendCache, too long, send the block again");
    RequeueInFlight();
  }
  if (m_sendList.empty()) return 0;
  const CBlockID id = m_sendList.front();
  CArmCache* cache = GetCache(id.dwFileHandle, id.dwBlockID);
  if (!cache || !cache->IsWholeData()) {
    UC_ASSERT_AS(false, "pCache && pCache->IsWholeData()");
    return RV_ERROR_WRONG_STATE;
  }
  m_waiting_confirmID = id;
  m_sendList.pop_front();
  const std::string flat = cache->GetData() ? cache->GetData()->FlattenPackage() : std::string();
  const uint32 total = static_cast<uint32>(flat.size());
  auto info = m_userInfos.find(id.dwFileHandle);
  // The user id is looked up when the block is cut, so blocks still queued pick up a new id after
  // ResetFileHandleOwner.
  const uint32 userId = info == m_userInfos.end() ? 0 : info->second.dwUserID;
  uint32 offset = 0;
  // Runs at least once, so an empty block still yields one piece of length 0.
  do {
    const uint32 rest = total - offset;
    // Avoids a tiny last piece: 40000 bytes give 16384 and then 23616, as 23616 is below 24576;
    // exactly 24576 gives 16384 and 8192. When a block is split, its last piece is thus at least
    // 8192 bytes.
    const uint32 len = rest >= kWholePieceLimit ? kPieceLen : rest;
    CDataPackage piece(len, flat.data() + offset, CDataPackage::DONT_DELETE, len);
    CUcSvrSessSendCacheData pdu(userId, id.dwFileHandle, id.dwBlockID, total, offset, piece);
    CDataPackage pkg(static_cast<unsigned>(pdu.GetLength()));
    if (pdu.Encode(pkg) != 0) {
      LOG_THIS_ERROR("CCacheMgr::SendCache, can't encode the piece, offset=" << offset);
      break;
    }
    // The encoded piece is linked behind pkg and belongs to the message: keep a chain of our own.
    m_waitPackages.push_back(pkg.DuplicatePackage());
    offset += len;
  } while (offset < total);
  SendWaitData();
  return 0;
}

void CArmCacheMgr::SendWaitData() {
  const uint32 now = get_tick_count();
  if (!m_waitPackages.empty()) {
    if (!m_pConf) return;
    const uint32 failTick = m_pConf->GetSendFailTick();
    // After a refused send the pieces are held back, unless a block has been put first: a set
    // m_firstID lifts the hold.
    if (m_firstID.IsNone() && failTick != 0 && !Passed(now, failTick, m_settings.dwRefusedHoldMs)) return;
    // At the default of 3 pieces each 200 ms tick sends about 48 KiB. A refused piece stays at the
    // front, and the next call resumes with it, keeping the order.
    for (uint32 n = 0; n < m_settings.dwPiecesPerCall && !m_waitPackages.empty(); ++n) {
      CDataPackage* pkg = m_waitPackages.front();
      if (m_pConf->SendData(*pkg, kFlagCacheData) != 0) break;
      pkg->DestroyPackage();
      m_waitPackages.pop_front();
      m_dwLastSendCache = Stamp();
      // The wait for the confirm starts only once the last piece is out, so a slow upload does not
      // trigger queries.
      if (m_waitPackages.empty()) m_dwConfirmWaitStart = Stamp();
    }
    return;
  }
  if (m_waiting_confirmID.IsSet() && m_dwConfirmWaitStart != 0 && Passed(now, m_dwConfirmWaitStart, kConfirmQueryMs)) {
    LOG_THIS_INFO("CCacheMgr::SendWaitData, still not get confirm, send a query, filehandle="
                  << m_waiting_confirmID.dwFileHandle << ", blockid=" << m_waiting_confirmID.dwBlockID);
    auto info = m_userInfos.find(m_waiting_confirmID.dwFileHandle);
    CUcSvrCacheDataQueryRqst query(info == m_userInfos.end() ? 0 : info->second.dwUserID,
                                   m_waiting_confirmID.dwFileHandle, m_waiting_confirmID.dwBlockID);
    SendPdu(query, kFlagCommand);
    // Restarts the clock, so the next query is another 20 s away instead of on the next tick.
    m_dwConfirmWaitStart = Stamp();
  }
}

int CArmCacheMgr::HandleCacheDataSendConfirm(DWORD fileHandle, DWORD blockId) {
  if (m_waiting_confirmID.IsSet()) {
    // A confirm for another block must not release the one in flight. With nothing in flight, any
    // confirm passes and just starts the queue.
    if (fileHandle != m_waiting_confirmID.dwFileHandle) return RV_ERROR_WRONG_STATE;
    if (fileHandle != kNone && blockId != m_waiting_confirmID.dwBlockID) return RV_ERROR_WRONG_STATE;
  }
  m_waiting_confirmID = CBlockID{};
  m_dwConfirmWaitStart = 0;
  if (m_firstID == CBlockID{fileHandle, blockId}) m_firstID = CBlockID{};
  return SendCache();
}

int CArmCacheMgr::SetFirstCacheData(DWORD fileHandle, DWORD blockId) {
  const CBlockID id{fileHandle, blockId};
  if (m_sendList.empty()) {
    if (fileHandle != m_waiting_confirmID.dwFileHandle)
      return RequestCacheData(0, fileHandle, blockId, static_cast<CRPriority>(0), 0, m_bRequestDirect);
    m_firstID = id;
    // With m_firstID now set, waiting pieces of this block go out even during the hold after a
    // refused send.
    if (blockId == m_waiting_confirmID.dwBlockID) SendWaitData();
    return 0;
  }
  m_firstID = id;
  if (m_sendList.front() == id) return 0;
  auto it = std::find(m_sendList.begin(), m_sendList.end(), id);
  if (it != m_sendList.end()) {
    m_sendList.erase(it);
    m_sendList.push_front(id);
    // If another block is in flight this normally returns at once, and the moved block goes out
    // next after the confirm.
    SendCache();
    return 0;
  }
  RequestCacheData(0, fileHandle, blockId, static_cast<CRPriority>(0), 0, m_bRequestDirect);
  return 0;
}

int CArmCacheMgr::CancelCacheData(DWORD fileHandle) {
  CancelAllCacheData(fileHandle, 0);
  m_requestList.CancelRequest(fileHandle);
  if (m_waiting_confirmID.IsSet() && m_waiting_confirmID.dwFileHandle == fileHandle) {
    // The cancelled block's remaining pieces must not go out ahead of the next block.
    m_waiting_confirmID = CBlockID{};
    m_dwConfirmWaitStart = 0;
    FreeWaitPackages();
    SendCache();
  }
  return 0;
}

int CArmCacheMgr::CancelAllCacheData(DWORD fileHandle, BOOL bRetrieve) {
  EraseFileCaches(fileHandle);
  uint32 userId = kNone;
  auto info = m_userInfos.find(fileHandle);
  if (info != m_userInfos.end()) {
    // Taken before the entry is erased, because the cancel message below needs it. An unknown file
    // sends no message.
    userId = info->second.dwUserID;
    m_userInfos.erase(info);
  }
  if (!bRetrieve) m_sendList.remove_if([fileHandle](const CBlockID& id) { return id.dwFileHandle == fileHandle; });
  m_requestList.CancelRequest(fileHandle);
  if (userId == kNone || !m_pConf) return 0;
  if (bRetrieve) {
    CUcSvrCancelRequestCacheDataRqst rqst(userId, fileHandle, kNone);
    return SendPdu(rqst, kFlagCommand);
  }
  CUcSvrCancelCacheDataRqst rqst(userId, fileHandle);
  return SendPdu(rqst, kFlagCommand);
}

int CArmCacheMgr::ResetFileHandleOwner(DWORD fileHandle, DWORD userId, BOOL bOwner, BOOL bForce2Svr) {
  auto info = m_userInfos.find(fileHandle);
  if (info == m_userInfos.end()) return 0;
  info->second.dwUserID = userId;
  if (!bOwner) {
    Re_RetrieveFile(fileHandle);
  } else if (bForce2Svr) {
    // Queues all held blocks of the file again, including those already confirmed; the branch
    // below repeats only the one in flight.
    ResendFile(fileHandle);
  } else if (m_waiting_confirmID.IsNone() || m_waiting_confirmID.dwFileHandle == fileHandle) {
    if (m_waiting_confirmID.IsSet()) {
      m_sendList.push_front(m_waiting_confirmID);
      m_waiting_confirmID = CBlockID{};
      // The pieces already made carry the old user id; the block is cut again.
      m_dwConfirmWaitStart = 0;
      FreeWaitPackages();
    }
    SendCache();
  }
  return 0;
}

void CArmCacheMgr::SessionFailover(WORD sessionType, DWORD userId, BOOL bForce2Svr) {
  std::vector<std::pair<uint32, uint8>> files;
  // The files are collected first, so the walk over m_userInfos is over before the resets start
  // sending.
  for (const auto& info : m_userInfos)
    if (info.second.wSessionType == sessionType) files.emplace_back(info.first, info.second.bOwner);
  for (const auto& file : files) ResetFileHandleOwner(file.first, userId, file.second, bForce2Svr);
}

void CArmCacheMgr::ResendFile(DWORD fileHandle) {
  m_sendList.remove_if([fileHandle](const CBlockID& id) { return id.dwFileHandle == fileHandle; });
  for (auto it = m_caches.lower_bound(CBlockID{fileHandle, 0});
       it != m_caches.end() && it->first.dwFileHandle == fileHandle; ++it) {
    // The block in flight is queued here with the others, so below it is only cleared; pushing it
    // to the front as well would send it twice.
    UC_ASSERT_AS(it->second->IsWholeData(), "pCache->IsWholeData()");
    m_sendList.push_back(it->first);
  }
  if (m_waiting_confirmID.IsSet() && m_waiting_confirmID.dwFileHandle == fileHandle) {
    m_waiting_confirmID = CBlockID{};
    m_dwConfirmWaitStart = 0;
    FreeWaitPackages();
  }
  SendCache();
}

int CArmCacheMgr::Failover(BOOL) {
  if (m_waiting_confirmID.IsSet()) {
    RequeueInFlight();
    SendCache();
  }
  return 0;
}

// ---- the timer and the end ----

void CArmCacheMgr::OnTimer(CTimerWrapper*) {
  // Holds a reference for the whole tick, as the calls out may make the owner release the manager.
  CSmartPointer<CArmCacheMgr> self(this);
  SendWaitData();
  SendRequest();
  AskAgainOverdue();
  std::list<CHttpDownload*> done;
  // Finished downloads are deleted here rather than in their own callbacks, where the object would
  // still be running.
  done.swap(m_doneDownloads);
  for (CHttpDownload* d : done) delete d;
}

void CArmCacheMgr::Clear() {
  m_timer.Cancel();
  // Reset by hand, because clearing the map bypasses EraseCache.
  m_qwRefetchable = 0;
  m_caches.clear();
  m_sendList.clear();
  std::list<CHttpDownload*> downloads;
  // The lists are emptied before the deletes, so a look-up during a delete does not meet a dead
  // download.
  downloads.swap(m_downloads);
  downloads.splice(downloads.end(), m_doneDownloads);
  for (CHttpDownload* d : downloads) delete d;
  // From here on SendPdu fails and SendWaitData sends nothing.
  m_pConf = nullptr;
}
