// CWebServiceAccess: the engine's outbox to the conference web service. Messages for one
// address wait in queues and go out one at a time over a single CWebRequest; each posted
// message's outcome reaches the IWebServiceAccessSink. It builds the question, answer, status,
// recording and media-on-demand end documents itself (reports of one kind made within one
// timer period travel together), takes ready-made documents for the base address or a path
// below it, and GET paths. An "https" address stays https (TLS, server verified).
//
// Threads: the object belongs to the engine thread that called Init. The report operations,
// PostMessageByPath and SendMessageByGet may be called from other engine threads (the call is
// posted to the owner); the others only on the owner thread. Destroy it on the owner thread, and
// only when nothing posted from another thread can still be pending for it.
#pragma once

#include <cstdint>
#include <ctime>
#include <list>
#include <string>

#include "engine/base/engine_types.h"
#include "engine/base/export.h"
#include "engine/http/web_request.h"
#include "engine/thread/msg_queue.h"
#include "engine/thread/thread_id.h"
#include "engine/thread/timer_wrapper.h"

typedef int64_t LONGLONG;
// The service type numbers the caller supplies; written as their numeric value. Only declared
// here, so the meeting records' own declaration of the same type can sit beside it.
enum ServiceType : uint32_t;

class IWebServiceAccessSink {
 public:
  virtual void OnSubmitQuestion(int /*result*/, const std::string& /*qaId*/) {}
  virtual void OnPostMessageResult(int result, const std::string& tag, const std::string& answer) = 0;
  virtual ~IWebServiceAccessSink() = default;
};

class IWebServiceAccess {
 public:
  virtual int Init(const std::string& strurl, IWebServiceAccessSink* sink, BOOL bRetryOnFailure, BOOL bDump,
                   DWORD dwSendTimeout, BOOL bDropOnTimeout) = 0;
  virtual int ResetURL(const std::string& url) = 0;
  virtual int SumbitQuestion(const std::string& confId, LONGLONG siteId, LONGLONG userId,
                             const std::string& question) = 0;
  virtual int Answer(const std::string& confId, LONGLONG siteId, const std::string& strQuestionID,
                     const std::string& strAnswer, LONGLONG userId, BOOL published,
                     const std::string& userName) = 0;
  virtual int ReportConfStatus(const std::string& confId, ServiceType serviceType, LONGLONG siteId,
                               int status) = 0;
  virtual int ReportRecord(const std::string& strConfID, ServiceType serviceType, LONGLONG siteId,
                           const std::string& svrIp, const std::string& filenamewithpath) = 0;
  virtual int ReportVodEnd(const std::string& text) = 0;
  virtual int PostMessage(const std::string& tag, const std::string& message, BOOL urgent) = 0;
  virtual int PostMessageByPath(const std::string strPath, const std::string& strMessage) = 0;
  virtual int CancelPostMessage(const std::string& tag) = 0;
  virtual int SendMessageByGet(const std::string& strMessage) = 0;
  virtual BOOL IsTimeOut(unsigned int seconds) = 0;
  virtual const std::string& GetInitURL() = 0;
  virtual int PendingRequestNum() = 0;
  virtual ~IWebServiceAccess() = default;
};

extern "C" {
CORVANE_EXPORT IWebServiceAccess* CreateWebAccess();
CORVANE_EXPORT void DestroyWebAccess(IWebServiceAccess* access);
}

class CWebServiceAccess : public IWebServiceAccess, public CTimerWrapperSink, public IHttpResponse {
 public:
  static constexpr unsigned kCheckSeconds = 5;
  static constexpr unsigned kRetryDelayMs = 500;
  static constexpr int kIdleChecksBeforeClose = 4;
  static constexpr time_t kDumpEverySeconds = 300;
  enum SendingKind { SK_QUESTION = 0, SK_POST = 1, SK_GET = 2, SK_POST_BY_PATH = 3, SK_NONE = 4 };

  CWebServiceAccess();
  ~CWebServiceAccess() override;

  int Init(const std::string& strurl, IWebServiceAccessSink* sink, BOOL bRetryOnFailure, BOOL bDump,
           DWORD dwSendTimeout, BOOL bDropOnTimeout) override;
  int ResetURL(const std::string& url) override;
  int SumbitQuestion(const std::string& confId, LONGLONG siteId, LONGLONG userId,
                     const std::string& question) override;
  int Answer(const std::string& confId, LONGLONG siteId, const std::string& strQuestionID,
             const std::string& strAnswer, LONGLONG userId, BOOL published,
             const std::string& userName) override;
  int ReportConfStatus(const std::string& confId, ServiceType serviceType, LONGLONG siteId,
                       int status) override;
  int ReportRecord(const std::string& strConfID, ServiceType serviceType, LONGLONG siteId,
                   const std::string& svrIp, const std::string& filenamewithpath) override;
  int ReportVodEnd(const std::string& text) override;
  int PostMessage(const std::string& tag, const std::string& message, BOOL urgent) override;
  int PostMessageByPath(const std::string strPath, const std::string& strMessage) override;
  int CancelPostMessage(const std::string& tag) override;
  int SendMessageByGet(const std::string& strMessage) override;
  BOOL IsTimeOut(unsigned int seconds) override;
  const std::string& GetInitURL() override { return m_strURL; }
  int PendingRequestNum() override;

  void OnTimer(CTimerWrapper* timer) override;
  void OnResponse(int result, CDataPackage* answer, CWebRequest* request) override;

  // Texts of the documents (used by the builders; exposed for their tests).
  static std::string EscapeXml(const std::string& text);
  static std::string Cdata(const std::string& text);
  static const char* const s_xmlDeclaration;
  const std::string& GetDumpFile() const { return m_strDumpFile; }
  CWebRequest* GetRequest() const { return m_httprequest; }

 private:
  struct CPostMsg {
    std::string path;
    std::string message;
    BYTE byPath;
  };

  // On another thread, hands the call to the owner and answers true (the caller returns 0).
  template <class M, class... A>
  bool PostToOwner(A&&... args);
  bool OnOwnerThread() const;
  // Sends at most one thing; true when the request is busy or something went out.
  bool TrySendData();
  void Dump();
  static time_t Now();

  std::string m_strURL;
  IWebServiceAccessSink* m_sink = nullptr;
  CWebRequest* m_httprequest = nullptr;
  std::string m_strStatusReport;
  std::string m_strRecordReport;
  std::string m_strVodEnd;
  std::string m_strAnswerReport;
  std::string m_strRetry;
  std::list<CPostMsg> m_postMsgs;
  std::list<std::string> m_questions;
  std::list<std::string> m_getPaths;
  CTimerWrapper m_checkTimer;
  CTimerWrapper m_nextTimer;
  int32_t m_idleCount = 0;
  int32_t m_sendingKind = SK_NONE;
  OS_THREAD_ID m_ownerThread{};
  bool m_haveOwner = false;
  IMsgQueue* m_ownerQueue = nullptr;
  std::string m_strSendingTag;
  BYTE m_bRetryOnFailure = 0;
  BYTE m_bDump = 0;
  time_t m_lastDumpTime = 0;
  std::string m_strDumpFile;
  uint32_t m_sendTimeout = 0;
  time_t m_lastActive = 0;
  int32_t m_postMsgCount = 0;
};
