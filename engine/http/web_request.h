// CWebRequest: one reusable HTTP connection to one web-service address that carries one
// request at a time, a POST with a text body or a GET. It connects on demand, keeps the
// connection while the server allows it, connects again and resends after a lost connection,
// and hands every outcome to its owner through IHttpResponse.
//
// Not reference counted: the owner creates it with new and deletes it. Used on the owner's
// engine thread only; its client and its resend timer report there.
#pragma once

#include <ctime>
#include <string>

#include "engine/base/data_package.h"
#include "engine/base/engine_types.h"
#include "engine/base/smart_pointer.h"
#include "engine/http/http_interfaces.h"
#include "engine/http/http_url.h"
#include "engine/thread/timer_wrapper.h"

class CWebRequest;

class IHttpResponse {
 public:
  // result 0: status 200; 1: the connection failed; 2: another status, an answer nobody
  // waited for, or one that did not parse. answer belongs to the request and lives for the call.
  virtual void OnResponse(int result, CDataPackage* answer, CWebRequest* request) = 0;

 protected:
  ~IHttpResponse() = default;
};

class CWebRequest : public IHttpClientSink, public CTimerWrapperSink {
 public:
  enum Status { ST_NONE = 0, ST_CONNECTING = 1, ST_IDLE = 2, ST_SENT = 3 };
  enum Result { RESULT_OK = 0, RESULT_CONNECT_FAILED = 1, RESULT_BAD_ANSWER = 2 };
  static constexpr unsigned kResendSeconds = 1;

  CWebRequest(const std::string& url, IHttpResponse* sink, DWORD requestId);
  ~CWebRequest() override;
  CWebRequest(const CWebRequest&) = delete;
  CWebRequest& operator=(const CWebRequest&) = delete;

  // A POST of body (a GET when it is empty); RV_ERROR_WRONG_STATE while an answer is awaited.
  int SendRequest(const std::string& body);
  int SendRequest();
  // Drops the connection and forgets the request under way. Always 0.
  int Close();
  // The next request's path: the base path followed by exPath (exPath alone below "/").
  int SetExPath(const std::string& exPath);
  BOOL ResetURL(const std::string& url);
  BOOL IsSameAddress(const std::string& url);
  // Whether a request may be sent now; with a non-zero timeout an answer overdue by that many
  // seconds drops the connection (and resends, or abandons a POST with m_bDropOnTimeout).
  BOOL CanSendRequest(time_t timeout);

  void OnConnect(int result, IHttpClient* client) override;
  void OnReceive(CDataPackage& data, ITransport* transport) override;
  void OnSend(ITransport* transport) override;
  void OnDisconnect(int reason, ITransport* transport) override;
  void OnTimer(CTimerWrapper* timer) override;

  DWORD GetRequestId() const { return m_requestId; }
  void SetRequestId(DWORD id) { m_requestId = id; }
  int GetStatus() const { return m_status; }
  time_t GetSendTime() const { return m_sendTime; }
  time_t GetIdleSince() const { return m_idleSince; }
  const std::string& GetRequestBody() const { return m_strRequest; }
  const std::string& GetPath() const { return m_strPath; }
  CHttpUrl* GetUrl() const { return m_url.Get(); }

  IHttpResponse* m_pSink = nullptr;
  BYTE m_bSendData = 0;
  BYTE m_bDropOnTimeout = 0;

 private:
  int SendRequest_i();
  void DropClient();
  static time_t Now();

  CSmartPointer<IHttpClient> m_client;
  CSmartPointer<CHttpUrl> m_url;
  std::string m_strRequest;
  int m_status = ST_NONE;
  std::string m_strPath;
  std::string m_strBasePath;
  time_t m_sendTime = 0;
  time_t m_idleSince = 0;
  DWORD m_requestId = 0;
  CTimerWrapper m_resendTimer;
};
