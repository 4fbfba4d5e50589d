#include "engine/http/web_request.h"

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/time_value_wrapper.h"
#include "engine/http/http_base.h"
#include "engine/http/http_client_maker.h"
#include "engine/http/http_text.h"
#include "engine/net/transport_options.h"

time_t CWebRequest::Now() {
  return static_cast<time_t>(CTimeValueWrapper::TimeOfDay().GetSec());
}

CWebRequest::CWebRequest(const std::string& url, IHttpResponse* sink, DWORD requestId)
    : m_pSink(sink), m_url(new CHttpUrl()), m_requestId(requestId) {
  bool brv = m_url->Initialize(url);
  UC_ASSERT(brv);
  m_strBasePath = m_url->m_path;
  m_idleSince = Now();
}

CWebRequest::~CWebRequest() {
  DropClient();
  m_url = nullptr;
  m_resendTimer.Cancel();
}

void CWebRequest::DropClient() {
  if (!m_client) return;
  m_client->Disconnect(0);
  m_client = nullptr;
}

int CWebRequest::SendRequest(const std::string& body) {
  if (m_status == ST_SENT) return RV_ERROR_WRONG_STATE;
  m_strRequest = body;
  m_bSendData = 1;
  return SendRequest_i();
}

int CWebRequest::SendRequest() {
  return SendRequest(std::string());
}

int CWebRequest::SendRequest_i() {
  if (m_status == ST_NONE) {
    DropClient();
    const uint16_t port = m_url->m_port;
    const CHttpManager::HTTP_FLAG flag =
        (port == 80 || port == 443 || port == 8080) ? CHttpManager::FLAG_VIA_PROXY : 0;
    IHttpClient* client = nullptr;
    int rv = MakeHttpClient(client, m_url.Get(), flag);
    if (rv) {
      LOG_THIS_ERROR("no client, rv=" << rv);
      return rv;
    }
    m_client = client;
    client->ReleaseReference();
    rv = m_client->AsyncOpen(this);
    if (rv) {
      LOG_THIS_ERROR("AsyncOpen failed, rv=" << rv);
      return rv;
    }
    m_status = ST_CONNECTING;
    m_sendTime = Now();
  } else if (m_status == ST_IDLE) {
    m_status = ST_SENT;
    m_sendTime = Now();
    if (!m_strRequest.empty()) {
      m_client->SetRequestMethod("Post");
      if (!m_strPath.empty()) m_client->SetPath(m_strPath);
      CDataPackage body(static_cast<unsigned>(m_strRequest.size()), m_strRequest.data(),
                        CDataPackage::DONT_DELETE, static_cast<unsigned>(m_strRequest.size()));
      m_client->SendData(body);
    } else {
      m_client->SetRequestMethod("Get");
      if (!m_strPath.empty()) m_client->SetPath(m_strPath);
      CDataPackage empty(0);
      m_client->SendData(empty);
    }
  }
  m_idleSince = 0;
  return 0;
}

int CWebRequest::Close() {
  DropClient();
  m_resendTimer.Cancel();
  m_status = ST_NONE;
  m_bSendData = 0;
  m_sendTime = 0;
  m_idleSince = Now();
  return 0;
}

int CWebRequest::SetExPath(const std::string& exPath) {
  std::string path;
  if (exPath.empty()) {
    path = m_strBasePath;
  } else if (m_strBasePath == "/") {
    path = exPath;
  } else {
    path = m_strBasePath + exPath;
  }
  m_url->m_path = path.empty() ? std::string("/") : path;
  m_url->m_asciiSpec.clear();
  if (m_client) m_client->SetPath(m_url->m_path);
  m_strPath = m_url->m_path;
  return 0;
}

BOOL CWebRequest::ResetURL(const std::string& url) {
  BOOL ok = m_url->Initialize(url) ? TRUE : FALSE;
  m_strBasePath = m_url->m_path;
  m_strPath.clear();
  return ok;
}

BOOL CWebRequest::IsSameAddress(const std::string& url) {
  if (!m_url) {
    UC_ASSERT(m_url.Get());
    return FALSE;
  }
  CHttpUrl other;
  if (!other.Initialize(url)) {
    UC_ASSERT(!"IsSameAddress: url does not parse");
    return FALSE;
  }
  return (CHttpText::EqualsNoCase(other.m_hostName, m_url->m_hostName) && other.m_port == m_url->m_port &&
          other.GetScheme() == m_url->GetScheme())
             ? TRUE
             : FALSE;
}

BOOL CWebRequest::CanSendRequest(time_t timeout) {
  if (m_status == ST_IDLE || (m_status == ST_NONE && !m_resendTimer.IsScheduled())) {
    if (m_bSendData) UC_ASSERT(!m_bSendData);
    return TRUE;
  }
  if (timeout != 0 && m_sendTime != 0 && Now() - m_sendTime >= timeout) {
    LOG_THIS_WARN("answer overdue, waited " << static_cast<long long>(Now() - m_sendTime) << "s");
    if (m_bDropOnTimeout && m_bSendData && !m_strRequest.empty()) m_bSendData = 0;
    OnDisconnect(RV_ERROR_TIMEOUT, nullptr);
  }
  return FALSE;
}

void CWebRequest::OnConnect(int result, IHttpClient* client) {
  if (client != m_client.Get()) return;
  if (result == 0) {
    int noDelay = 0;
    m_client->SetOption(TP_OPT_TRANSPORT_TCP_NODELAY, &noDelay);
    // Also after a redirect or an authorization the client asks for the request again here.
    m_status = ST_IDLE;
    SendRequest_i();
    return;
  }
  LOG_THIS_WARN("connect failed, result=" << result);
  m_status = ST_NONE;
  m_idleSince = Now();
  m_sendTime = 0;
  // The outcome is told once.
  const bool wanted = m_bSendData != 0;
  m_bSendData = 0;
  if (wanted && m_pSink) m_pSink->OnResponse(RESULT_CONNECT_FAILED, nullptr, this);
}

void CWebRequest::OnReceive(CDataPackage& data, ITransport* transport) {
  if (transport != static_cast<ITransport*>(m_client.Get())) return;
  CDataPackage* answer = data.DuplicatePackage();
  unsigned char keepAlive = 0;
  if (transport->GetOption(TP_OPT_HTTP_KEEP_ALIVE, &keepAlive) != 0) keepAlive = 0;
  int result = RESULT_BAD_ANSWER;
  if (m_status == ST_SENT) {
    m_status = ST_IDLE;
    int status = -1;
    m_client->GetResponseStatus(status);
    if (status == 200) {
      result = RESULT_OK;
    } else {
      LOG_THIS_WARN("CWebRequest::OnReceive, m_status=" << m_status << ", nStatus=" << status);
    }
  } else {
    LOG_THIS_WARN("CWebRequest::OnReceive, WRONG STAUS, m_status=" << m_status);
  }
  m_sendTime = 0;
  if (result == RESULT_BAD_ANSWER || !keepAlive) {
    DropClient();
    m_status = ST_NONE;
  }
  if (m_bSendData) {
    m_bSendData = 0;
    m_idleSince = Now();
    CDataPackage empty(0);
    if (m_pSink) m_pSink->OnResponse(result, answer ? answer : &empty, this);
  }
  if (answer) answer->DestroyPackage();
}

void CWebRequest::OnDisconnect(int reason, ITransport* transport) {
  if (transport && transport != static_cast<ITransport*>(m_client.Get())) return;
  LOG_THIS_INFO("CWebRequest::OnDisconnect,inReason=" << reason << ",m_bSendData=" << m_bSendData);
  DropClient();
  m_status = ST_NONE;
  m_sendTime = 0;
  m_idleSince = Now();
  if (reason == RV_ERROR_HTTP_MESSAGE_REFUSED) {
    const bool wanted = m_bSendData != 0;
    m_bSendData = 0;
    if (wanted && m_pSink) m_pSink->OnResponse(RESULT_BAD_ANSWER, nullptr, this);
    return;
  }
  if (m_bSendData) m_resendTimer.Schedule(this, CTimeValueWrapper(kResendSeconds, 0), 1);
}

void CWebRequest::OnTimer(CTimerWrapper*) {
  if (m_bSendData && m_status == ST_NONE) SendRequest_i();
}

void CWebRequest::OnSend(ITransport*) {
  UC_ASSERT(FALSE);
}
