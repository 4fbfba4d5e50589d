#include "engine/upload/upload_service.h"

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/time_value_wrapper.h"
#include "engine/http/http_text.h"
#include "engine/http/http_url.h"

CUploadService::CUploadService(IUploadServiceSink* sink, const std::string& strAlbAddress, LONGLONG userid,
                               LONGLONG siteid, const std::string& confid, ServiceType /*service*/,
                               const std::string& strUploadSvr)
    : m_pSink(sink),
      m_strAlbAddress(strAlbAddress),
      m_userid(userid),
      m_siteid(siteid),
      m_confid(confid),
      m_strUploadSvr(strUploadSvr) {
  if (m_strUploadSvr.find("http://") == std::string::npos) return;
  m_bQuery = true;
  CSmartPointer<CHttpUrl> url(new CHttpUrl());
  if (!url->Initialize(m_strUploadSvr)) {
    LOG_THIS_WARN("CUploadService::CUploadService, not a URL: " << CHttpText::LogExcerpt(m_strUploadSvr, 200));
    return;
  }
  if (url->m_path.empty() || url->m_path == "/") {
    m_strUploadSvr += m_strUploadSvr.back() == '/' ? "nodes/pick?role=ul" : "/nodes/pick?role=ul";
  }
}

CUploadService::~CUploadService() {
  m_retryTimer.Cancel();
  m_queue.clear();
  m_nodeRequest = nullptr;
  m_current = nullptr;
}

void CUploadService::SetPacing(unsigned blocksPerBurst, unsigned intervalMs) {
  m_blocksPerBurst = blocksPerBurst;
  m_burstIntervalMs = intervalMs;
}

bool CUploadService::IsBusy() const {
  return (m_current && !m_current->CanUpload()) || m_nodeRequest || m_retryTimer.IsScheduled();
}

int CUploadService::Upload(const std::string& strFile, int nUploadType, BOOL bUrgent,
                           const std::string& strDescription) {
  const bool wasEmpty = m_queue.empty();
  auto info = std::make_unique<CUploadInfo>();
  info->strFile = strFile;
  info->nUploadType = nUploadType;
  info->bUrgent = bUrgent;
  info->strDescription = strDescription;
  m_queue.push_back(std::move(info));
  // A running upload has already left the queue: the new one waits for its end.
  if (wasEmpty && !IsBusy()) BeginUpload(std::string());
  return RV_OK;
}

void CUploadService::BeginUpload(const std::string& address) {
  std::string node = address;
  while (!m_queue.empty()) {
    if (node.empty()) {
      if (m_bQuery) {
        QueryUploadSvr();
        return;
      }
      node = m_strUploadSvr;
    }
    CUploadFile* upload = new CUploadFile(node, this);
    upload->SetPacing(m_blocksPerBurst, m_burstIntervalMs);
    m_current = upload;  // the previous uploader is released and closes itself
    CUploadInfo* front = m_queue.front().get();
    const std::string file = front->strFile;
    const int rv = upload->UploadFile(front->strFile, front->nUploadType, front->bUrgent, front->strDescription);
    if (rv != RV_OK) {
      LOG_THIS_WARN("CUploadService::BeginUpload, can't start, rv=" << rv << ", file=" << file);
      // Reported while the entry is still queued, as for an upload that started.
      if (m_pSink) m_pSink->OnUploadStatus(file, -1, 0);
    }
    // The sink may have cancelled entries meanwhile: remove this one only if it is still there.
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
      if (it->get() == front) {
        m_queue.erase(it);
        break;
      }
    }
    if (rv == RV_OK) return;
    // The next entry gets an address of its own (a node pick of its own).
    node.clear();
  }
}

void CUploadService::Next() {
  if (!m_queue.empty() && !IsBusy()) BeginUpload(std::string());
}

void CUploadService::QueryUploadSvr() {
  IHttpRequest* request = CreateHttpRequest();
  m_nodeRequest = request;  // replaces (and releases) the previous request
  const int rv = request->Get(m_strUploadSvr, this, kNodePickRetries, 0);
  if (rv != RV_OK) {
    LOG_THIS_WARN("CUploadService::QueryUploadSvr, can't ask, rv=" << rv << ", url="
                                                                   << CHttpText::LogExcerpt(m_strUploadSvr, 200));
    m_nodeRequest = nullptr;
    m_retryTimer.Schedule(this, CTimeValueWrapper(kNodePickPauseSeconds, 0), 1);
  }
}

void CUploadService::OnRequestEnd(int result, IHttpRequest* request, CDataPackage& data) {
  if (request != m_nodeRequest.Get()) return;
  // Released once this call is over: the request may be replaced below.
  CSmartPointer<IHttpRequest> hold(request);
  m_nodeRequest = nullptr;
  if (result != RV_OK) {
    LOG_THIS_WARN("CUploadService::OnRequestEnd, node pick failed, result=" << result);
    // A service that answers at once with an error would otherwise be asked without pause.
    if (!m_queue.empty()) m_retryTimer.Schedule(this, CTimeValueWrapper(kNodePickPauseSeconds, 0), 1);
    return;
  }
  const std::string body = data.FlattenPackage();
  const std::string key = "\"upload_url\"";
  const size_t at = body.find(key);
  if (at == std::string::npos) {
    LOG_THIS_WARN("CUploadService::OnRequestEnd,wrong return-" << CHttpText::LogExcerpt(body, 200));
    return;
  }
  const size_t colon = body.find(':', at + key.size());
  if (colon == std::string::npos) {
    LOG_THIS_WARN("CUploadService::OnRequestEnd,wrong1 return-" << CHttpText::LogExcerpt(body, 200));
    return;
  }
  const size_t brace = body.find('}', colon + 1);
  if (brace == std::string::npos || brace == colon + 1) {
    // Without a node (an empty value as well) nothing can start: the front entry waits.
    LOG_THIS_WARN("CUploadService::OnRequestEnd,wrong2 return-" << CHttpText::LogExcerpt(body, 200));
    return;
  }
  BeginUpload(body.substr(colon + 1, brace - colon - 1));
}

void CUploadService::OnTimer(CTimerWrapper*) {
  if (!m_queue.empty() && !m_nodeRequest) QueryUploadSvr();
}

int CUploadService::Cancel(const std::string& strFile) {
  if (m_current && m_current->Cancel(strFile) == RV_OK) {
    Next();
    return RV_OK;
  }
  for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
    if ((*it)->strFile == strFile) {
      m_queue.erase(it);
      break;
    }
  }
  if (m_queue.empty()) m_retryTimer.Cancel();
  return RV_OK;
}

void CUploadService::OnUploadStatus(const std::string& strFile, int nStatus, int percent,
                                    const std::string& playfile) {
  if (m_pSink) m_pSink->OnUploadStatus(strFile, nStatus, percent);
  if (nStatus == 2 && !playfile.empty() && m_pSink) m_pSink->OnUploadFinish(strFile, playfile);
  // After a finish and after a failure alike: the queue must not stall behind a failed upload.
  if (nStatus == 2 || nStatus == -1) Next();
}
