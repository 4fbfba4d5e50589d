/*
 * Fetches one file block over HTTP and hands the result to the cache manager, retrying failures
 * with a growing pause. Start creates a fresh download object for each try, OnDownloadResult takes
 * its outcome, and the timer leads back to Start until a try succeeds or the tries run out. The
 * manager learns of the end through either OnGetData or OnDownloadDone.
 */
#include "engine/conference/http_download.h"

#include <strings.h>

#include "engine/base/log_wrapper.h"
#include "engine/base/time_value_wrapper.h"
#include "engine/conference/arm_cache_mgr.h"

CHttpDownload::CHttpDownload(DWORD fileHandle, DWORD blockId, DWORD destId, const std::string& url,
                             CArmCacheMgr* pMgr, uint32 maxTries)
    : m_dwFileHandle(fileHandle),
      m_dwBlockID(blockId),
      m_dwDestID(destId),
      m_strURL(url),
      m_pMgr(pMgr),
      m_dwMaxTries(maxTries ? maxTries : 1) {}

CHttpDownload::~CHttpDownload() {
  m_retryTimer.Cancel();
  if (m_pGetFile) m_pGetFile->Cancel();
  m_pGetFile = nullptr;
}

bool CHttpDownload::IsFetchableURL(const std::string& url) {
  return strncasecmp(url.c_str(), "http://", 7) == 0 || strncasecmp(url.c_str(), "https://", 8) == 0;
}

void CHttpDownload::Start() {
  ++m_dwTries;
  m_pGetFile = CreateHttpGetFile();
  // The download object's own retry would try every second for ever; the back-off is here.
  int rv = m_pGetFile ? m_pGetFile->Downlaod(m_strURL, this, std::string(), 0, 0) : RV_ERROR_NULL_OBJECT;
  if (rv != 0) {
    LOG_THIS_WARN("CHttpDownload::Start, can't start, filehandle=" << m_dwFileHandle << ", blockid=" << m_dwBlockID
                                                                   << ", rv=" << rv);
    m_pGetFile = nullptr;
    // A null file marks a failure to start; it passes the stale-result test and so falls under the
    // same retry limit and pause as a failed transfer.
    OnDownloadResult(rv, nullptr);
  }
}

BOOL CHttpDownload::ResetURL(DWORD fileHandle, DWORD blockId, const std::string& url) {
  if (fileHandle != m_dwFileHandle || blockId != m_dwBlockID) return 0;
  // A new address takes effect at the next Start; a download already running keeps the old one.
  if (url != m_strURL) m_strURL = url;
  return 1;
}

void CHttpDownload::OnDownloadResult(int result, IHttpGetFile* file) {
  // The download object may be released here: it has done its last work.
  CSmartPointer<IHttpGetFile> keep(m_pGetFile);
  if (file && file != m_pGetFile.Get()) return;
  m_pGetFile = nullptr;
  if (result != 0) {
    if (m_dwTries >= m_dwMaxTries) {
      LOG_THIS_WARN("CHttpDownload::OnDownloadResult, giving up, filehandle=" << m_dwFileHandle << ", blockid="
                                                                              << m_dwBlockID << ", tries=" << m_dwTries
                                                                              << ", result=" << result);
      if (m_pMgr) m_pMgr->OnDownloadDone(this);
      return;
    }
    LOG_THIS_INFO("CHttpDownload::OnDownloadResult, failed, filehandle=" << m_dwFileHandle << ", blockid=" << m_dwBlockID
                                                                         << ", result=" << result
                                                                         << ", retry in ms=" << m_dwNextRetryMs);
    // The pause is split into seconds and microseconds: 2500 ms becomes 2 s and 500000 us.
    m_retryTimer.Schedule(this, CTimeValueWrapper(m_dwNextRetryMs / 1000, (m_dwNextRetryMs % 1000) * 1000), 1);
    // The pause just scheduled is the old value; the doubled one serves the next failure, held at
    // kMaxRetryMs.
    m_dwNextRetryMs = m_dwNextRetryMs * 2 > kMaxRetryMs ? kMaxRetryMs : m_dwNextRetryMs * 2;
    return;
  }
  // m_pGetFile is already null, so the data is reached through keep, which holds the download
  // object until the manager's call returns.
  CDataPackage* data = keep ? keep->GetFileData() : nullptr;
  if (!m_pMgr) return;
  if (data && data->GetPackageLength() > 0)
    m_pMgr->OnGetData(m_dwFileHandle, m_dwBlockID, m_dwDestID, *data, this);
  else
    m_pMgr->OnDownloadDone(this);  // nothing to deliver; the cache asks the server again
}

void CHttpDownload::OnTimer(CTimerWrapper*) {
  Start();
}
