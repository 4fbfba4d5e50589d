// CNetHttpRequest: one HTTP GET or POST at a time with the whole answer body handed over in
// memory (or, with StreamGet, piece by piece). It opens its own client, retries lost
// connections within a caller-chosen budget, restarts a request whose answer does not begin
// within 60 seconds while budget is left (a time-out ends it once none is), and reports the end
// once through IHttpRequestSink::OnRequestEnd. A body held in memory is capped (kMaxBodyBytes).
//
// Threads: the object belongs to the engine thread that uses it; the reference count is plain,
// its timer and client report there. Made by CreateHttpRequest with count 0; the caller takes
// the first reference. Releasing the last reference cancels a request silently.
#pragma once

#include <string>

#include "engine/base/data_package.h"
#include "engine/base/engine_types.h"
#include "engine/base/export.h"
#include "engine/base/reference_control.h"
#include "engine/base/smart_pointer.h"
#include "engine/http/http_interfaces.h"
#include "engine/http/http_url.h"
#include "engine/thread/timer_wrapper.h"

// An in-memory request got an answer status other than 200, 206 and 416.
#define RV_ERROR_HTTP_UNEXPECTED_STATUS 20014
// An in-memory request's answer body is (or says it is) above CNetHttpRequest::kMaxBodyBytes.
#define RV_ERROR_HTTP_BODY_TOO_LARGE 20015

class IHttpRequest;

class IHttpRequestSink {
 public:
  // The last thing the request does in that call: the sink may release the request or start
  // the next one. The body belongs to the request.
  virtual void OnRequestEnd(int result, IHttpRequest* request, CDataPackage& body) = 0;

 protected:
  ~IHttpRequestSink() = default;
};

class IHttpRequest : public IReferenceControl {
 public:
  virtual ~IHttpRequest() = default;
  virtual int Get(const std::string& url, IHttpRequestSink* sink, DWORD retries, DWORD rangeStart) = 0;
  virtual int StreamGet(const std::string& url, IHttpRequestSink* sink, DWORD rangeStart) = 0;
  virtual int Post(const std::string& url, CDataPackage& body, IHttpRequestSink* sink, DWORD retries) = 0;
  virtual int GetBW() = 0;
  virtual DWORD GetRecvLen(BYTE withRange) = 0;
  virtual DWORD GetContentLength(BYTE withRange) = 0;
  virtual CDataPackage* GetRecvData() = 0;
  virtual const std::string& GetURL() = 0;
};

extern "C" CORVANE_EXPORT IHttpRequest* CreateHttpRequest();

class CNetHttpRequest : public IHttpRequest,
                        public CReferenceControlT<CSingleThreadMutexWrapper>,
                        public IHttpClientSink,
                        public CTimerWrapperSink {
 public:
  static constexpr unsigned kAnswerWatchdogSeconds = 60;
  static constexpr unsigned kRetryDelaySeconds = 1;
  // The largest body gathered in memory: the callers' answers are short JSON texts (a balance, a
  // gift's result, an upload node), a few hundred bytes. A longer or longer-announced answer ends
  // the request with RV_ERROR_HTTP_BODY_TOO_LARGE and an empty body; an unexpected status's longer
  // text is reported empty. StreamGet gathers nothing and is not capped.
  static constexpr DWORD kMaxBodyBytes = 1u << 20;

  CNetHttpRequest();
  ~CNetHttpRequest() override;

  DWORD AddReference() override { return CReferenceControlT::AddReference(); }
  DWORD ReleaseReference() override { return CReferenceControlT::ReleaseReference(); }

  int Get(const std::string& url, IHttpRequestSink* sink, DWORD retries, DWORD rangeStart) override;
  int StreamGet(const std::string& url, IHttpRequestSink* sink, DWORD rangeStart) override;
  int Post(const std::string& url, CDataPackage& body, IHttpRequestSink* sink, DWORD retries) override;
  int GetBW() override { return m_bw; }
  DWORD GetRecvLen(BYTE withRange) override;
  DWORD GetContentLength(BYTE withRange) override;
  CDataPackage* GetRecvData() override { return m_recvData; }
  const std::string& GetURL() override { return m_strUrl; }

  void OnConnect(int result, IHttpClient* client) override;
  void OnReceive(CDataPackage& data, ITransport* transport) override;
  void OnSend(ITransport* transport) override;
  void OnDisconnect(int reason, ITransport* transport) override;
  void OnTimer(CTimerWrapper* timer) override;

 private:
  int Connect();
  int Send();
  void DropClient();
  void DropReceived();
  void DropBody();
  // Makes the object idle and tells the sink (the last thing done in the call).
  void End(int result, CDataPackage& body);

  CSmartPointer<CHttpUrl> m_url;  // the busy marker
  CSmartPointer<IHttpClient> m_http_get;
  std::string m_strUrl;
  DWORD m_retries = 0;
  CTimerWrapper m_timer;
  bool m_watchdogArmed = false;  // the timer is the answer watchdog, not the retry delay
  IHttpRequestSink* m_sink = nullptr;
  CDataPackage* m_data = nullptr;
  bool m_bGet = true;
  DWORD m_dwLength = 0xFFFFFFFF;
  CDataPackage* m_recvData = nullptr;
  bool m_bStream = false;
  DWORD m_dwRecvLen = 0;
  DWORD m_startTick = 0;
  int m_bw = -1;
  DWORD m_rangeStart = 0;
};
