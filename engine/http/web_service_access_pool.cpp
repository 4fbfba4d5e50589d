#include "engine/http/web_service_access_pool.h"

#include <algorithm>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/time_value_wrapper.h"
#include "engine/http/http_text.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"

namespace {

// A request made on another thread, carried to the owner thread.
class CRequestEvent : public IMsg {
 public:
  CRequestEvent(CWebServiceAccessPool::CRequestItem* item, CWebServiceAccessPool* pool,
                unsigned int requestId)
      : m_item(item), m_pool(pool), m_requestId(requestId) {}
  ~CRequestEvent() override { delete m_item; }
  int OnMsgHandled() override {
    if (!m_pool) return 0;
    m_pool->EnterRequest(m_requestId, m_item);
    m_item = nullptr;
    return 0;
  }

 private:
  CWebServiceAccessPool::CRequestItem* m_item;
  CWebServiceAccessPool* m_pool;
  unsigned int m_requestId;
};

}  // namespace

extern "C" IWebServiceAccessPool* CreateWebAccessPool() {
  return new CWebServiceAccessPool();
}

extern "C" void DestroyWebAccessPool(IWebServiceAccessPool* pool) {
  delete static_cast<CWebServiceAccessPool*>(pool);
}

CWebServiceAccessPool::CWebServiceAccessPool() = default;

CWebServiceAccessPool::~CWebServiceAccessPool() {
  m_timer.Cancel();
  m_retryTimer.Cancel();
  for (CWebRequest* conn : m_idleConns) delete conn;
  for (CWebRequest* conn : m_busyConns) delete conn;
  for (auto& entry : m_requests) delete entry.second;
}

time_t CWebServiceAccessPool::Now() {
  return static_cast<time_t>(CTimeValueWrapper::TimeOfDay().GetSec());
}

int CWebServiceAccessPool::Init(const std::string& url, DWORD maxConnections, BOOL bRetryOnFailure) {
  if (m_main_msg_queue || m_timer.IsScheduled()) {
    UC_ASSERT(!m_main_msg_queue && !m_timer.IsScheduled());
    return RV_ERROR_FAILURE;
  }
  m_maxConnections = maxConnections ? maxConnections : kDefaultMaxConnections;
  m_ownerThread = GetCurrentThreadId();
  CThreadManager* manager = CThreadManager::Instance();
  CThreadWrapper* thread = manager ? manager->GetCurrentThread() : nullptr;
  m_main_msg_queue = thread ? thread->GetMsgQueue() : nullptr;
  if (!m_main_msg_queue) UC_ASSERT(FALSE);
  m_timer.Schedule(this, CTimeValueWrapper(kCheckSeconds, 0), 0);
  {
    CLockObjT<CRecursiveMutexWrapper> guard(m_idLock);
    m_nextRequestId = 1;
  }
  m_bRetryOnFailure = bRetryOnFailure ? 1 : 0;
  m_strBaseUrl = url;
  return 0;
}

unsigned int CWebServiceAccessPool::Request(const std::string& url, IWebServiceAccessPoolSink* sink,
                                            const std::string& body) {
  unsigned int id;
  {
    CLockObjT<CRecursiveMutexWrapper> guard(m_idLock);
    id = m_nextRequestId;
    m_nextRequestId = m_nextRequestId + 1 == 0xFFFFFFFFu ? 1 : m_nextRequestId + 1;
  }
  auto* item = new CRequestItem{url, sink, body, 0};
  if (IsEqualCurrentThread(m_ownerThread) && m_main_msg_queue) {
    m_requests[id] = item;
    Request_i(id, item, nullptr);
    return id;
  }
  if (!m_main_msg_queue) {
    delete item;
    return 0;
  }
  m_main_msg_queue->Post(new CRequestEvent(item, this, id), IMsgQueue::MP_NORMAL);
  return id;
}

void CWebServiceAccessPool::EnterRequest(unsigned int requestId, CRequestItem* item) {
  m_requests[requestId] = item;
  Request_i(requestId, item, nullptr);
}

bool CWebServiceAccessPool::SameAddress(CWebRequest* conn, const std::string& url) {
  return conn->IsSameAddress(url) != 0;
}

CWebRequest* CWebServiceAccessPool::TakeIdle(const std::string& url) {
  for (auto it = m_idleConns.begin(); it != m_idleConns.end(); ++it) {
    // With a base address every connection goes to it; otherwise only one to the same host
    // and port may carry the request.
    if (!m_strBaseUrl.empty() || SameAddress(*it, url)) {
      CWebRequest* conn = *it;
      m_idleConns.erase(it);
      m_busyConns.push_back(conn);
      return conn;
    }
  }
  return nullptr;
}

CWebRequest* CWebServiceAccessPool::NewConnection(unsigned int id, const std::string& url) {
  CWebRequest* conn = new CWebRequest(m_strBaseUrl.empty() ? url : m_strBaseUrl, this, id);
  m_busyConns.push_back(conn);
  return conn;
}

void CWebServiceAccessPool::Aim(CWebRequest* conn, unsigned int id, const CRequestItem& item) {
  if (!m_strBaseUrl.empty()) {
    conn->SetExPath(item.strUrl);
  } else {
    // The same host and port: the connection stays, the request's own path applies.
    conn->ResetURL(item.strUrl);
  }
  conn->SetRequestId(id);
}

bool CWebServiceAccessPool::Request_i(unsigned int id, CRequestItem* item, CWebRequest* conn) {
  if (!conn) {
    conn = TakeIdle(item->strUrl);
    if (conn) {
      Aim(conn, id, *item);
    } else {
      if (m_idleConns.size() + m_busyConns.size() >= m_maxConnections && m_strBaseUrl.empty() &&
          !m_idleConns.empty()) {
        // Full, and only connections to other addresses are free: the oldest makes room.
        DeleteConnection(m_idleConns.front());
      }
      if (m_idleConns.size() + m_busyConns.size() >= m_maxConnections) {
        item->bStarted = 0;
        return false;
      }
      conn = NewConnection(id, item->strUrl);
      if (!m_strBaseUrl.empty()) conn->SetExPath(item->strUrl);
    }
  } else {
    Aim(conn, id, *item);
  }
  item->bStarted = 1;
  conn->SendRequest(item->strBody);
  return true;
}

void CWebServiceAccessPool::DeleteConnection(CWebRequest* conn) {
  m_idleConns.remove(conn);
  m_busyConns.remove(conn);
  delete conn;
}

void CWebServiceAccessPool::Release(CWebRequest* conn) {
  for (auto& entry : m_requests) {
    if (entry.second->bStarted) continue;
    if (!m_strBaseUrl.empty() || SameAddress(conn, entry.second->strUrl)) {
      Request_i(entry.first, entry.second, conn);
      return;
    }
    // The next waiting request goes elsewhere: this connection gives it room.
    DeleteConnection(conn);
    Request_i(entry.first, entry.second, nullptr);
    return;
  }
  m_busyConns.remove(conn);
  m_idleConns.push_back(conn);
}

void CWebServiceAccessPool::OnResponse(int result, CDataPackage* answer, CWebRequest* request) {
  const unsigned int id = request->GetRequestId();
  auto found = m_requests.find(id);
  if (result != 0 && m_bRetryOnFailure && found != m_requests.end()) {
    // Tried again after a short wait rather than at once, so a dead server is not hammered.
    m_retryDue.insert(id);
    if (!m_retryTimer.IsScheduled())
      m_retryTimer.Schedule(this, CTimeValueWrapper(0, kRetryDelayMs * 1000), 1);
    return;
  }
  if (found != m_requests.end()) {
    CRequestItem* item = found->second;
    m_requests.erase(found);
    IWebServiceAccessPoolSink* sink = item->sink;
    delete item;
    Release(request);
    if (sink) sink->OnRequestResult(result, answer ? answer->FlattenPackage() : std::string(), id);
    return;
  }
  Release(request);
}

int CWebServiceAccessPool::Cancel(unsigned int requestId) {
  auto found = m_requests.find(requestId);
  if (found == m_requests.end()) return RV_ERROR_NOT_FOUND;
  const bool started = found->second->bStarted != 0;
  delete found->second;
  m_requests.erase(found);
  m_retryDue.erase(requestId);
  if (!started) return 0;
  for (CWebRequest* conn : m_busyConns) {
    if (conn->GetRequestId() == requestId) {
      conn->Close();
      Release(conn);
      break;
    }
  }
  return 0;
}

void CWebServiceAccessPool::OnTimer(CTimerWrapper* timer) {
  if (timer == &m_retryTimer) {
    std::set<unsigned int> due;
    due.swap(m_retryDue);
    for (unsigned int id : due) {
      auto found = m_requests.find(id);
      if (found == m_requests.end()) continue;
      for (CWebRequest* conn : m_busyConns) {
        if (conn->GetRequestId() == id) {
          conn->SendRequest(found->second->strBody);
          break;
        }
      }
    }
    return;
  }
  const time_t now = Now();
  for (CWebRequest* conn : m_busyConns) {
    const time_t sent = conn->GetSendTime();
    if (sent != 0 && now - sent >= kAnswerSeconds) {
      auto found = m_requests.find(conn->GetRequestId());
      if (found == m_requests.end()) continue;
      LOG_THIS_WARN("no answer for " << static_cast<long long>(now - sent)
                                     << "s, sending again, id=" << found->first);
      conn->Close();
      conn->SendRequest(found->second->strBody);
    }
  }
  std::list<CWebRequest*> stale;
  for (CWebRequest* conn : m_idleConns) {
    if (now - conn->GetIdleSince() >= kIdleSeconds) stale.push_back(conn);
  }
  for (CWebRequest* conn : stale) DeleteConnection(conn);
}
