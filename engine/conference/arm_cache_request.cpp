// corvane: own unit (its file-local names are also those of another unit in its library)
// The requesting side of the file-block cache: requests sent at once or paced by the request
// list, requests asked again when no answer comes, received pieces, and blocks fetched from the
// URL the server names.
#include <algorithm>
#include <memory>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/tick_count.h"
#include "engine/conference/arm_cache_mgr.h"
#include "engine/conference/http_download.h"

namespace {

// Gets blocks of other clients' files from the server. RequestCacheData puts an empty block in
// m_caches as a placeholder and either asks at once or queues the request for the timer's
// SendRequest. Answers fill the block through HandleCacheDataReveive; a URL answer starts a
// download whose data is dispatched through the owner as a received message. The ask tick in each
// block ties this together: it is set when a request is sent, renewed by accepted pieces, and
// zeroed when the block is whole or too long, and AskAgainOverdue goes by it.
constexpr uint16 kFlagCommand = 1;
constexpr uint32 kDownloadPriority = 2;

}  // namespace

int CArmCacheMgr::RequestCacheData(DWORD userId, DWORD fileHandle, DWORD blockId, CRPriority priority,
                                   WORD sessionType, BOOL direct) {
  // One mode for the whole manager: the last call decides it, also for queued requests and repeats
  // of other files.
  m_bRequestDirect = direct ? 1 : 0;
  if (!m_userInfos.count(fileHandle)) {
    // Returns before a block is created, so an unknown file leaves no trace. For a known file the
    // user id and session type passed in are ignored.
    if (userId == 0) return RV_ERROR_NOT_FOUND;
    m_userInfos[fileHandle] = CUserInfo{userId, sessionType, 0};
  }
  const CBlockID id{fileHandle, blockId};
  // Block 1 at priority 2 is sent at once; block 7 at priority 2 is queued, but at priority 1 it
  // is sent.
  const bool urgent = blockId < 2 || priority <= 1;
  auto it = m_caches.find(id);
  bool askNow = false;
  if (it != m_caches.end()) {
    askNow = !it->second->IsWholeData() && urgent;
  } else {
    // The empty entry is needed before any answer comes, since HandleCacheDataReveive refuses
    // pieces of a block that has none.
    it = m_caches.emplace(id, CSmartPointer<CArmCache>(new CArmCache(fileHandle, blockId))).first;
    askNow = urgent;
  }
  CArmCache& cache = *it->second;
  Touch(cache);
  if (!askNow) {
    if (cache.IsWholeData()) return 0;
    m_requestList.AddRequest(fileHandle, blockId, priority);
    return RV_ERROR_WOULD_BLOCK;
  }
  m_requestList.SetCurrentRequest(fileHandle, blockId, m_bRequestDirect);
  SendRequest(fileHandle, blockId, priority);
  // Drops a queued request for the same block, so the timer does not ask a second time.
  m_requestList.RemoveRequest(fileHandle, blockId);
  return RV_ERROR_WOULD_BLOCK;
}

void CArmCacheMgr::SendRequest(DWORD fileHandle, DWORD blockId, CRPriority priority) {
  const uint32 userId = m_userInfos[fileHandle].dwUserID;
  int rv = 0;
  if (m_bRequestDirect) {
    CUcSvrRequestCacheDataRqst rqst(userId, fileHandle, blockId, 0, 0, priority);
    rv = SendPdu(rqst, kFlagCommand);
  } else {
    CUcSvrRequestCacheDataRqstEx rqst(userId, fileHandle, blockId, 0, 0, priority, static_cast<BlockType>(1));
    rv = SendPdu(rqst, kFlagCommand);
  }
  if (rv != 0)
    LOG_THIS_WARN("CCacheMgr::SendRequest, send failed, filehandle=" << fileHandle << ", blockid=" << blockId
                                                                     << ", rv=" << rv);
  // Marked even when the send failed, so that AskAgainOverdue tries again after the usual wait.
  if (CArmCache* cache = GetCache(fileHandle, blockId)) MarkAsked(*cache, priority);
}

void CArmCacheMgr::MarkAsked(CArmCache& cache, CRPriority priority) {
  // Tick 0 means "not asked": a request sent at tick 0 counts from tick 1.
  const uint32 now = get_tick_count();
  cache.m_dwAskTick = now ? now : 1;
  cache.m_dwAskPriority = priority;
}

int CArmCacheMgr::SendRequest() {
  uint32 file = 0, block = 0;
  CRPriority priority{};
  int rv = m_requestList.GetNextRequest(file, block, priority);
  if (rv != 0) return rv;
  SendRequest(file, block, priority);
  return 0;
}

void CArmCacheMgr::AskAgainOverdue() {
  const uint32 now = get_tick_count();
  for (auto& entry : m_caches) {
    CArmCache& cache = *entry.second;
    // Tick 0 also covers blocks still waiting in the request list; those are left to the list's
    // own pace.
    if (cache.IsWholeData() || cache.m_dwAskTick == 0 ||
        static_cast<int32_t>(now - cache.m_dwAskTick) <= static_cast<int32_t>(m_settings.dwAskAgainMs))
      continue;
    // The old tick is kept, so if the download ends without data, the next timer tick asks the
    // server again.
    if (GetDownload(entry.first.dwFileHandle, entry.first.dwBlockID)) continue;  // being fetched
    LOG_THIS_INFO("CCacheMgr::AskAgainOverdue, no answer, ask again, filehandle=" << entry.first.dwFileHandle
                                                                                 << ", blockid=" << entry.first.dwBlockID);
    // Stamps the block anew, so the next repeat is a full dwAskAgainMs away.
    SendRequest(entry.first.dwFileHandle, entry.first.dwBlockID, static_cast<CRPriority>(cache.m_dwAskPriority));
  }
}

int CArmCacheMgr::CancelRequestCacheData(DWORD fileHandle) {
  for (auto it = m_downloads.begin(); it != m_downloads.end();) {
    if ((*it)->GetFileHandle() != fileHandle) {
      ++it;
      continue;
    }
    // Moved, not deleted, as the call may come from within the download's own callback; OnTimer
    // deletes it. Data it still delivers is dropped by OnGetData, which looks in m_downloads.
    m_doneDownloads.push_back(*it);
    it = m_downloads.erase(it);
  }
  return CancelAllCacheData(fileHandle, 1);
}

int CArmCacheMgr::HandleCacheDataReveive(DWORD fileHandle, DWORD blockId, DWORD blockLen, DWORD pos,
                                         CDataPackage& data) {
  CArmCache* cache = GetCache(fileHandle, blockId);
  // Late pieces of a cancelled or evicted block end here and do not bring it back.
  if (!cache) return RV_ERROR_NOT_FOUND;
  // An empty piece leaves the block and its ask tick untouched.
  if (data.GetPackageLength() == 0) return RV_ERROR_WOULD_BLOCK;
  const int rv = cache->ReceiveData(data, blockLen, pos, m_settings.dwMaxBlockLen);
  if (rv == RV_ERROR_FOUND) return rv;  // already complete: delivered once
  if (rv == RV_ERROR_CHECK_FAILED) {
    if (blockLen > m_settings.dwMaxBlockLen) {
      LOG_THIS_ERROR("CCacheMgr::HandleCacheDataReveive, block too long, filehandle="
                     << fileHandle << ", blockid=" << blockId << ", blocklen=" << blockLen);
      cache->m_dwAskTick = 0;  // asking again would bring the same block
      return rv;
    }
    // The bytes held were dropped; the server sends the block again from its start. One
    // request per start, so a burst of stray pieces asks only once.
    if (!cache->m_bAskedAgain) {
      cache->m_bAskedAgain = 1;
      SendRequest(fileHandle, blockId, static_cast<CRPriority>(0));
    }
    return rv;
  }
  if (pos == 0) cache->m_bAskedAgain = 0;
  Touch(*cache);
  if (rv != 0) {
    // Progress renews the tick, so a long transfer counts as unanswered only after dwAskAgainMs
    // without a piece. A block that was not asked for keeps tick 0.
    if (cache->m_dwAskTick) MarkAsked(*cache, static_cast<CRPriority>(cache->m_dwAskPriority));
    return rv;
  }
  cache->m_dwAskTick = 0;
  if (IsRefetchable(*cache)) {
    cache->m_bRefetchable = 1;
    // Added once per block, because further pieces of a whole block return above. EraseCache takes
    // the same length off again.
    m_qwRefetchable += cache->GetBlockLen();
    // The new block is exempt, or the caller could be told it is complete when it is already gone.
    // With a limit of 100, 90 held and 30 arriving, the oldest blocks go until the total is 100 or
    // less.
    Evict(cache);
  }
  return 0;
}

int CArmCacheMgr::Re_RetrieveFile(DWORD fileHandle) {
  for (auto it = m_caches.lower_bound(CBlockID{fileHandle, 0});
       it != m_caches.end() && it->first.dwFileHandle == fileHandle; ++it)
    if (!it->second->IsWholeData()) m_requestList.AddRequest(fileHandle, it->first.dwBlockID, static_cast<CRPriority>(2));
  return 0;
}

int CArmCacheMgr::HandleCacheURL(DWORD fileHandle, DWORD blockId, const std::string& url, DWORD destId) {
  if (url.empty()) return 0;
  if (!CHttpDownload::IsFetchableURL(url)) {
    LOG_THIS_WARN("CCacheMgr::HandleCacheURL, not an http or https address, filehandle=" << fileHandle
                                                                                         << ", blockid=" << blockId);
    return RV_ERROR_INVALID_ARG;
  }
  for (CHttpDownload* d : m_downloads)
    if (d->ResetURL(fileHandle, blockId, url)) return 0;
  auto* download = new CHttpDownload(fileHandle, blockId, destId, url, this, m_settings.dwMaxDownloadTries);
  // Listed before Start, since a download that reports back during Start is recognised only if it
  // is in m_downloads.
  m_downloads.push_back(download);
  download->Start();
  return 0;
}

void CArmCacheMgr::OnGetData(DWORD fileHandle, DWORD blockId, DWORD destId, CDataPackage& data,
                             CHttpDownload* download) {
  // Handling the message may release the manager; this reference keeps it alive until the end of
  // the call.
  CSmartPointer<CArmCacheMgr> self(this);
  const bool current = std::find(m_downloads.begin(), m_downloads.end(), download) != m_downloads.end();
  if (m_pConf && current) {
    // Delivered exactly as if the server had sent the whole block in one answer.
    CSmartPointer<CUcPduBase> pdu(new CUcSvrRequestCacheDataRspn(0, destId, fileHandle, blockId, 0,
                                                                 data.GetPackageLength(), data, 0,
                                                                 static_cast<CRPriority>(kDownloadPriority)));
    m_pConf->HandleRoomData(*pdu, 0);
  }
  // If the handler cancelled the file, the download has already moved to the done list. It is then
  // not found here, and so is not added twice and deleted twice.
  OnDownloadDone(download);
}

void CArmCacheMgr::OnDownloadDone(CHttpDownload* download) {
  for (auto it = m_downloads.begin(); it != m_downloads.end(); ++it) {
    if (*it == download) {
      m_downloads.erase(it);
      m_doneDownloads.push_back(download);
      return;
    }
  }
}
