// CWebServiceAccessPool: several web-service requests at once over a bounded set of reusable
// CWebRequest connections. A caller hands over an address (or a path below the base address),
// a body and a sink, gets an identifier at once and later the answer with it. Requests beyond
// the connection limit wait and start in the order of their identifiers; a connection is reused
// only for a request to its own host and port; idle connections close after a minute.
//
// Threads: the pool belongs to the thread that called Init; Request may be called from any
// engine thread (the work is posted to the owner), everything else on the owner thread.
// Destroy it on the owner thread, once no request posted from another thread can be pending.
#pragma once

#include <cstdint>
#include <ctime>
#include <list>
#include <map>
#include <set>
#include <string>

#include "engine/base/engine_types.h"
#include "engine/base/export.h"
#include "engine/base/mutex_wrapper.h"
#include "engine/http/web_request.h"
#include "engine/thread/msg_queue.h"
#include "engine/thread/thread_id.h"
#include "engine/thread/timer_wrapper.h"

class IWebServiceAccessPoolSink {
 public:
  // result: 0 status 200, 1 connection failed, 2 another status or no usable answer.
  virtual void OnRequestResult(int result, const std::string& answer, unsigned int requestId) = 0;

 protected:
  ~IWebServiceAccessPoolSink() = default;
};

class IWebServiceAccessPool {
 public:
  virtual int Init(const std::string& url, DWORD maxConnections, BOOL bRetryOnFailure) = 0;
  virtual unsigned int Request(const std::string& url, IWebServiceAccessPoolSink* sink,
                               const std::string& body) = 0;
  virtual int Cancel(unsigned int requestId) = 0;

 protected:
  ~IWebServiceAccessPool() = default;
};

extern "C" {
CORVANE_EXPORT IWebServiceAccessPool* CreateWebAccessPool();
CORVANE_EXPORT void DestroyWebAccessPool(IWebServiceAccessPool* pool);
}

class CWebServiceAccessPool : public IWebServiceAccessPool, public CTimerWrapperSink, public IHttpResponse {
 public:
  static constexpr DWORD kDefaultMaxConnections = 16;
  static constexpr unsigned kCheckSeconds = 15;
  static constexpr time_t kAnswerSeconds = 60;
  static constexpr time_t kIdleSeconds = 60;
  static constexpr unsigned kRetryDelayMs = 500;

  struct CRequestItem {
    std::string strUrl;
    IWebServiceAccessPoolSink* sink;
    std::string strBody;
    BYTE bStarted;
  };

  CWebServiceAccessPool();
  virtual ~CWebServiceAccessPool();

  int Init(const std::string& url, DWORD maxConnections, BOOL bRetryOnFailure) override;
  unsigned int Request(const std::string& url, IWebServiceAccessPoolSink* sink,
                       const std::string& body) override;
  int Cancel(unsigned int requestId) override;

  void OnTimer(CTimerWrapper* timer) override;
  void OnResponse(int result, CDataPackage* answer, CWebRequest* request) override;

  // Enters an item made on another thread and starts it (the owner thread's half of Request).
  void EnterRequest(unsigned int requestId, CRequestItem* item);

  size_t IdleCount() const { return m_idleConns.size(); }
  size_t BusyCount() const { return m_busyConns.size(); }

 private:
  // Starts a request on conn (a connection just freed) or on one of the pool's; false when it
  // has to wait.
  bool Request_i(unsigned int id, CRequestItem* item, CWebRequest* conn);
  CWebRequest* TakeIdle(const std::string& url);
  CWebRequest* NewConnection(unsigned int id, const std::string& url);
  void Aim(CWebRequest* conn, unsigned int id, const CRequestItem& item);
  // Hands a connection whose request ended to the next waiting request, or makes it idle.
  void Release(CWebRequest* conn);
  void DeleteConnection(CWebRequest* conn);
  bool SameAddress(CWebRequest* conn, const std::string& url);
  static time_t Now();

  DWORD m_maxConnections = kDefaultMaxConnections;
  unsigned int m_nextRequestId = 1;
  OS_THREAD_ID m_ownerThread{};
  IMsgQueue* m_main_msg_queue = nullptr;
  std::list<CWebRequest*> m_idleConns;
  std::list<CWebRequest*> m_busyConns;
  std::map<unsigned int, CRequestItem*> m_requests;
  std::set<unsigned int> m_retryDue;  // failed requests waiting for their resend
  CTimerWrapper m_timer;
  CTimerWrapper m_retryTimer;
  CRecursiveMutexWrapper m_idLock;
  BYTE m_bRetryOnFailure = 0;
  std::string m_strBaseUrl;
};
