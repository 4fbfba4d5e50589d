// CWebServiceAccess: the client of the meeting's web service; its making, and the operations that
// queue a request each, on the owner thread (web_service_access_send.cpp sends the queue).
#include "engine/http/web_service_access.h"

#include <cinttypes>
#include <cstdio>

#include "engine/base/config_reader.h"
#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/time_value_wrapper.h"
#include "engine/base/util_api.h"
#include "engine/http/http_text.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"

const char* const CWebServiceAccess::s_xmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

extern "C" IWebServiceAccess* CreateWebAccess() {
  return new CWebServiceAccess();
}

extern "C" void DestroyWebAccess(IWebServiceAccess* access) {
  delete access;
}

namespace {

std::string Number(unsigned long long value) {
  char text[24];
  snprintf(text, sizeof(text), "%llu", value);
  return text;
}

std::string Attribute(const char* name, const std::string& value) {
  return std::string(" ") + name + "=\"" + CWebServiceAccess::EscapeXml(value) + "\"";
}

// The calls other threads hand to the owner thread, each with copies of its arguments.
class CSubmitQuestionMsg : public IMsg {
 public:
  CSubmitQuestionMsg(const std::string& confId, LONGLONG siteId, LONGLONG userId, const std::string& question,
                     CWebServiceAccess* access)
      : m_confId(confId), m_siteId(siteId), m_userId(userId), m_question(question), m_access(access) {}
  int OnMsgHandled() override { return m_access->SumbitQuestion(m_confId, m_siteId, m_userId, m_question); }

 private:
  std::string m_confId;
  LONGLONG m_siteId;
  LONGLONG m_userId;
  std::string m_question;
  CWebServiceAccess* m_access;
};

class CAnswerMsg : public IMsg {
 public:
  CAnswerMsg(const std::string& confId, LONGLONG siteId, const std::string& questionId,
             const std::string& answer, LONGLONG userId, BYTE published, const std::string& userName,
             CWebServiceAccess* access)
      : m_confId(confId),
        m_siteId(siteId),
        m_questionId(questionId),
        m_answer(answer),
        m_userId(userId),
        m_published(published),
        m_userName(userName),
        m_access(access) {}
  int OnMsgHandled() override {
    return m_access->Answer(m_confId, m_siteId, m_questionId, m_answer, m_userId, m_published, m_userName);
  }

 private:
  std::string m_confId;
  LONGLONG m_siteId;
  std::string m_questionId;
  std::string m_answer;
  LONGLONG m_userId;
  BYTE m_published;
  std::string m_userName;
  CWebServiceAccess* m_access;
};

class CConfStatusMsg : public IMsg {
 public:
  CConfStatusMsg(const std::string& confId, ServiceType serviceType, LONGLONG siteId, int status,
                 CWebServiceAccess* access)
      : m_confId(confId), m_serviceType(serviceType), m_siteId(siteId), m_status(status), m_access(access) {}
  int OnMsgHandled() override {
    return m_access->ReportConfStatus(m_confId, m_serviceType, m_siteId, m_status);
  }

 private:
  std::string m_confId;
  ServiceType m_serviceType;
  LONGLONG m_siteId;
  int m_status;
  CWebServiceAccess* m_access;
};

class CRecordMsg : public IMsg {
 public:
  CRecordMsg(const std::string& confId, ServiceType serviceType, LONGLONG siteId, const std::string& svrIp,
             const std::string& file, CWebServiceAccess* access)
      : m_confId(confId),
        m_serviceType(serviceType),
        m_siteId(siteId),
        m_svrIp(svrIp),
        m_file(file),
        m_access(access) {}
  int OnMsgHandled() override {
    return m_access->ReportRecord(m_confId, m_serviceType, m_siteId, m_svrIp, m_file);
  }

 private:
  std::string m_confId;
  ServiceType m_serviceType;
  LONGLONG m_siteId;
  std::string m_svrIp;
  std::string m_file;
  CWebServiceAccess* m_access;
};

class CVodEndMsg : public IMsg {
 public:
  CVodEndMsg(CWebServiceAccess* access, const std::string& text) : m_access(access), m_text(text) {}
  int OnMsgHandled() override { return m_access->ReportVodEnd(m_text); }

 private:
  CWebServiceAccess* m_access;
  std::string m_text;
};

class CPostMsgByPathEvent : public IMsg {
 public:
  CPostMsgByPathEvent(const std::string& path, const std::string& message, CWebServiceAccess* access)
      : m_path(path), m_message(message), m_access(access) {}
  int OnMsgHandled() override { return m_access ? m_access->PostMessageByPath(m_path, m_message) : 0; }

 private:
  std::string m_path;
  std::string m_message;
  CWebServiceAccess* m_access;
};

class CGetMsg : public IMsg {
 public:
  CGetMsg(const std::string& message, CWebServiceAccess* access) : m_message(message), m_access(access) {}
  int OnMsgHandled() override { return m_access ? m_access->SendMessageByGet(m_message) : 0; }

 private:
  std::string m_message;
  CWebServiceAccess* m_access;
};

}  // namespace

CWebServiceAccess::CWebServiceAccess() = default;

CWebServiceAccess::~CWebServiceAccess() {
  delete m_httprequest;
  m_httprequest = nullptr;
  m_checkTimer.Cancel();
  m_nextTimer.Cancel();
}

time_t CWebServiceAccess::Now() {
  return static_cast<time_t>(CTimeValueWrapper::TimeOfDay().GetSec());
}

std::string CWebServiceAccess::EscapeXml(const std::string& text) {
  std::string out;
  CUtilAPI::XMLSCEncode(text, out);
  return out;
}

std::string CWebServiceAccess::Cdata(const std::string& text) {
  std::string out = "<![CDATA[";
  size_t at = 0;
  for (size_t end; (end = text.find("]]>", at)) != std::string::npos; at = end + 2) {
    // "]]" closes one section, ">" opens the next: the text comes out whole.
    out.append(text, at, end + 2 - at);
    out += "]]><![CDATA[";
  }
  out.append(text, at, std::string::npos);
  out += "]]>";
  return out;
}

bool CWebServiceAccess::OnOwnerThread() const {
  return m_haveOwner && IsEqualCurrentThread(m_ownerThread);
}

template <class M, class... A>
bool CWebServiceAccess::PostToOwner(A&&... args) {
  if (OnOwnerThread()) return false;
  if (m_ownerQueue) {
    m_ownerQueue->Post(new M(std::forward<A>(args)...), IMsgQueue::MP_NORMAL);
  } else {
    LOG_THIS_WARN("no owner queue, call dropped");
  }
  return true;
}

int CWebServiceAccess::Init(const std::string& strurl, IWebServiceAccessSink* sink, BOOL bRetryOnFailure,
                            BOOL bDump, DWORD dwSendTimeout, BOOL bDropOnTimeout) {
  // The address is used as given: an https service is reached over TLS on its own port.
  m_strURL = strurl;
  if (m_httprequest) {
    m_httprequest->Close();
    m_sendingKind = SK_NONE;
  } else {
    m_checkTimer.Schedule(this, CTimeValueWrapper(kCheckSeconds, 0), 0);
    m_httprequest = new CWebRequest(m_strURL, this, 0xFFFFFFFF);
  }
  m_httprequest->m_bDropOnTimeout = bDropOnTimeout ? 1 : 0;
  m_sink = sink;
  m_lastActive = Now();
  m_strStatusReport.clear();
  m_strRecordReport.clear();
  m_strAnswerReport.clear();
  m_idleCount = 0;
  m_ownerThread = GetCurrentThreadId();
  m_haveOwner = true;
  CThreadManager* manager = CThreadManager::Instance();
  CThreadWrapper* thread = manager ? manager->GetCurrentThread() : nullptr;
  m_ownerQueue = thread ? thread->GetMsgQueue() : nullptr;
  m_bRetryOnFailure = bRetryOnFailure ? 1 : 0;
  m_bDump = bDump ? 1 : 0;
  if (m_bDump) {
    m_lastDumpTime = Now();
    char name[40];
    snprintf(name, sizeof(name), "/webaccess_%x.log",
             static_cast<unsigned>(reinterpret_cast<uintptr_t>(this) & 0xFFFFFFFFu));
    m_strDumpFile = std::string(CConfigReader::GetProcRunHome()) + name;
  }
  m_sendTimeout = dwSendTimeout;
  return 0;
}

int CWebServiceAccess::ResetURL(const std::string& url) {
  if (!m_httprequest) {
    UC_ASSERT(m_httprequest);
    return RV_ERROR_FAILURE;
  }
  if (url == m_strURL) return 0;
  m_strURL = url;
  return m_httprequest->ResetURL(url);
}

int CWebServiceAccess::SumbitQuestion(const std::string& confId, LONGLONG siteId, LONGLONG userId,
                                      const std::string& question) {
  m_lastActive = Now();
  if (PostToOwner<CSubmitQuestionMsg>(confId, siteId, userId, question, this)) return 0;
  std::string doc = std::string(s_xmlDeclaration) + "<qaSubmit><siteId>" +
                    Number(static_cast<uint64_t>(siteId)) + "</siteId><confId>" + EscapeXml(confId) +
                    "</confId><userId>" + Number(static_cast<uint64_t>(userId)) + "</userId><question>" +
                    Cdata(question) + "</question></qaSubmit>";
  m_questions.push_back(doc);
  m_idleCount = 0;
  if (!m_httprequest) {
    UC_ASSERT(m_httprequest);
    return RV_ERROR_WRONG_STATE;
  }
  return 0;
}

int CWebServiceAccess::Answer(const std::string& confId, LONGLONG siteId, const std::string& strQuestionID,
                              const std::string& strAnswer, LONGLONG userId, BOOL published,
                              const std::string& userName) {
  m_lastActive = Now();
  if (PostToOwner<CAnswerMsg>(confId, siteId, strQuestionID, strAnswer, userId, static_cast<BYTE>(published),
                              userName, this))
    return 0;
  LOG_THIS_INFO("CWebServiceAccess::Answer, strQuestionID=" << CHttpText::LogExcerpt(strQuestionID)
                                                            << ", strAnswer="
                                                            << CHttpText::LogExcerpt(strAnswer));
  if (m_strAnswerReport.empty()) {
    m_strAnswerReport.reserve(65536);
    m_strAnswerReport = std::string(s_xmlDeclaration) + "<qaAnswer" +
                        Attribute("siteId", Number(static_cast<uint64_t>(siteId))) +
                        Attribute("confId", confId) + ">";
  }
  m_strAnswerReport += "<answer" + Attribute("id", strQuestionID) +
                       Attribute("userId", Number(static_cast<uint64_t>(userId))) +
                       Attribute("published", published ? "true" : "false") + ">";
  if (!strAnswer.empty()) m_strAnswerReport += Cdata(strAnswer);
  if (!userName.empty()) m_strAnswerReport += "<username>" + Cdata(userName) + "</username>";
  m_strAnswerReport += "</answer>";
  m_idleCount = 0;
  return 0;
}

int CWebServiceAccess::ReportConfStatus(const std::string& confId, ServiceType serviceType, LONGLONG siteId,
                                        int status) {
  m_lastActive = Now();
  if (PostToOwner<CConfStatusMsg>(confId, serviceType, siteId, status, this)) return 0;
  if (m_strStatusReport.empty()) {
    m_strStatusReport.reserve(65536);
    m_strStatusReport = std::string(s_xmlDeclaration) + "<confStatusReport>";
  }
  m_strStatusReport +=
      "<confStatus" + Attribute("siteId", Number(static_cast<uint64_t>(siteId))) +
      Attribute("confId", confId) + Attribute("servicetype", Number(static_cast<uint32_t>(serviceType))) +
      Attribute("status", Number(static_cast<uint64_t>(static_cast<int64_t>(status)))) + "/>";
  m_idleCount = 0;
  return 0;
}

int CWebServiceAccess::ReportRecord(const std::string& strConfID, ServiceType serviceType, LONGLONG siteId,
                                    const std::string& svrIp, const std::string& filenamewithpath) {
  m_lastActive = Now();
  if (PostToOwner<CRecordMsg>(strConfID, serviceType, siteId, svrIp, filenamewithpath, this)) return 0;
  LOG_THIS_INFO("CWebServiceAccess::ReportRecord, strConfID=" << CHttpText::LogExcerpt(strConfID)
                                                              << ", filenamewithpath="
                                                              << CHttpText::LogExcerpt(filenamewithpath));
  if (m_strRecordReport.empty()) {
    m_strRecordReport.reserve(65536);
    m_strRecordReport = std::string(s_xmlDeclaration) + "<confRecordReport>";
  }
  m_strRecordReport += "<record" + Attribute("siteId", Number(static_cast<uint64_t>(siteId))) +
                       Attribute("confId", strConfID) +
                       Attribute("servicetype", Number(static_cast<uint32_t>(serviceType))) +
                       Attribute("svrip", svrIp) + Attribute("file", filenamewithpath) + "/>";
  m_idleCount = 0;
  return 0;
}

int CWebServiceAccess::ReportVodEnd(const std::string& text) {
  m_lastActive = Now();
  if (PostToOwner<CVodEndMsg>(this, text)) return 0;
  if (m_strVodEnd.empty()) {
    m_strVodEnd.reserve(65536);
    m_strVodEnd = "<tkCreation>";
  }
  m_strVodEnd += text;
  m_idleCount = 0;
  return 0;
}

int CWebServiceAccess::PostMessage(const std::string& tag, const std::string& message, BOOL urgent) {
  m_lastActive = Now();
  CPostMsg msg{tag, message, 0};
  if (urgent) {
    m_postMsgs.push_front(msg);
  } else {
    m_postMsgs.push_back(msg);
  }
  ++m_postMsgCount;
  if (m_postMsgCount % 10 == 0)
    LOG_THIS_INFO("CWebServiceAccess::PostMessage,post msg num=" << m_postMsgCount);
  TrySendData();
  return 0;
}

int CWebServiceAccess::PostMessageByPath(const std::string strPath, const std::string& strMessage) {
  m_lastActive = Now();
  LOG_THIS_INFO("PostMessageByPath,strPath=" << CHttpText::LogExcerpt(strPath, 200)
                                             << ",strMessage=" << CHttpText::LogExcerpt(strMessage, 200));
  if (PostToOwner<CPostMsgByPathEvent>(strPath, strMessage, this)) return 0;
  m_postMsgs.push_back(CPostMsg{strPath, strMessage, 1});
  ++m_postMsgCount;
  TrySendData();
  return 0;
}

int CWebServiceAccess::CancelPostMessage(const std::string& tag) {
  for (auto it = m_postMsgs.begin(); it != m_postMsgs.end(); ++it) {
    if (it->path == tag) {
      m_postMsgs.erase(it);
      if (m_postMsgCount > 0) --m_postMsgCount;
      return 0;
    }
  }
  return RV_ERROR_NOT_FOUND;
}

int CWebServiceAccess::SendMessageByGet(const std::string& strMessage) {
  if (strMessage.empty()) {
    UC_ASSERT(strMessage.length());
    return RV_ERROR_INVALID_ARG;
  }
  m_lastActive = Now();
  LOG_THIS_INFO("CWebServiceAccess::SendMessageByGet, strMessage=" << CHttpText::LogExcerpt(strMessage, 200));
  if (PostToOwner<CGetMsg>(strMessage, this)) return 0;
  m_getPaths.push_back(strMessage);
  TrySendData();
  return 0;
}

BOOL CWebServiceAccess::IsTimeOut(unsigned int seconds) {
  return Now() - m_lastActive >= static_cast<time_t>(seconds) ? TRUE : FALSE;
}

int CWebServiceAccess::PendingRequestNum() {
  return static_cast<int>(m_questions.size() + m_postMsgs.size() + m_getPaths.size());
}
