#include "engine/http/net_http_request.h"

#include <cstdio>
#include <limits>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/tick_count.h"
#include "engine/http/http_client_maker.h"
#include "engine/http/http_text.h"

extern "C" IHttpRequest* CreateHttpRequest() {
  return new CNetHttpRequest();
}

CNetHttpRequest::CNetHttpRequest() = default;

CNetHttpRequest::~CNetHttpRequest() {
  m_timer.Cancel();
  DropClient();
  DropBody();
  DropReceived();
  m_url = nullptr;
}

void CNetHttpRequest::DropClient() {
  if (!m_http_get) return;
  // Disconnect first: a client released while connected would still report to us until it
  // is deleted on its timer.
  m_http_get->Disconnect(0);
  m_http_get = nullptr;
}

void CNetHttpRequest::DropReceived() {
  if (m_recvData) m_recvData->DestroyPackage();
  m_recvData = nullptr;
}

void CNetHttpRequest::DropBody() {
  if (m_data) m_data->DestroyPackage();
  m_data = nullptr;
}

DWORD CNetHttpRequest::GetRecvLen(BYTE withRange) {
  return withRange ? m_dwRecvLen + m_rangeStart : m_dwRecvLen;
}

DWORD CNetHttpRequest::GetContentLength(BYTE withRange) {
  if (withRange && m_dwLength != 0xFFFFFFFF) return m_dwLength + m_rangeStart;
  return m_dwLength;
}

int CNetHttpRequest::Get(const std::string& url, IHttpRequestSink* sink, DWORD retries, DWORD rangeStart) {
  m_strUrl = url;
  if (m_url) {
    LOG_THIS_WARN("wrong status,save url=" << CHttpText::LogExcerpt(m_url->GetAsciiSpec(), 200)
                                           << ",strURL=" << CHttpText::LogExcerpt(url, 200));
    return RV_ERROR_WRONG_STATE;
  }
  CSmartPointer<CHttpUrl> parsed(new CHttpUrl());
  bool bOK = parsed->Initialize(url);
  if (!bOK) {
    UC_ASSERT(bOK);
    return RV_ERROR_FAILURE;
  }
  m_bGet = true;
  m_url = parsed.Get();
  m_rangeStart = rangeStart;
  // The request state is set before the first send: a kept connection sends at once.
  m_sink = sink;
  m_retries = retries;
  m_dwLength = 0xFFFFFFFF;
  DropReceived();
  DropBody();
  m_bStream = false;
  m_dwRecvLen = 0;
  if (m_http_get) {
    Send();
  } else {
    int rv = Connect();
    if (rv) {
      LOG_THIS_WARN("wrong url=" << CHttpText::LogExcerpt(url, 200));
      m_url = nullptr;
      return rv;
    }
  }
  return 0;
}

int CNetHttpRequest::StreamGet(const std::string& url, IHttpRequestSink* sink, DWORD rangeStart) {
  int rv = Get(url, sink, 1, rangeStart);
  if (rv == 0) m_bStream = true;
  return rv;
}

int CNetHttpRequest::Post(const std::string& url, CDataPackage& body, IHttpRequestSink* sink, DWORD retries) {
  if (m_url) {
    UC_ASSERT(m_url.Get() == nullptr);
    return RV_ERROR_WRONG_STATE;
  }
  m_strUrl = url;
  CSmartPointer<CHttpUrl> parsed(new CHttpUrl());
  bool bOK = parsed->Initialize(url);
  if (!bOK) {
    UC_ASSERT(bOK);
    return RV_ERROR_FAILURE;
  }
  m_bGet = false;
  m_url = parsed.Get();
  m_sink = sink;
  m_retries = retries;
  DropBody();
  m_data = body.DuplicatePackage();
  m_dwLength = 0xFFFFFFFF;
  DropReceived();
  m_bStream = false;
  m_dwRecvLen = 0;
  m_rangeStart = 0;
  if (m_http_get) {
    Send();
    return 0;
  }
  int rv = Connect();
  if (rv) {
    m_url = nullptr;
    DropBody();
  }
  return rv;
}

int CNetHttpRequest::Connect() {
  if (!m_url) {
    UC_ASSERT(m_url.Get());
    return RV_ERROR_FAILURE;
  }
  DropClient();
  IHttpClient* client = nullptr;
  int rv = MakeHttpClient(client, m_url.Get(), CHttpManager::FLAG_VIA_PROXY);
  if (rv) {
    UC_ASSERT(RV_SUCCEEDED(rv));
    return rv;
  }
  m_http_get = client;
  client->ReleaseReference();  // the smart pointer keeps the factory's reference
  rv = m_http_get->AsyncOpen(this);
  if (rv) {
    LOG_THIS_WARN("AsyncOpen failed, rv=" << rv);
    DropClient();
  }
  return rv;
}

int CNetHttpRequest::Send() {
  if (!m_http_get) {
    UC_ASSERT(m_http_get.Get());
    return RV_ERROR_WRONG_STATE;
  }
  if (m_retries) --m_retries;
  m_http_get->SetPath(m_url->m_path);
  if (m_rangeStart) {
    char range[32];
    snprintf(range, sizeof(range), "bytes=%u-", m_rangeStart);
    m_http_get->SetOrAddRequestHeader("RANGE", range);
  } else {
    m_http_get->SetOrAddRequestHeader("RANGE", "");
  }
  if (m_bGet) {
    m_http_get->SetRequestMethod("GET");
    CDataPackage empty(0);
    return m_http_get->SendData(empty);
  }
  m_http_get->SetRequestMethod("POST");
  if (!m_data) UC_ASSERT(m_data);
  m_http_get->SetOrAddRequestHeader("Content-Type", "application/x-www-form-urlencoded");
  if (!m_data) {
    CDataPackage empty(0);
    return m_http_get->SendData(empty);
  }
  m_data->SavePackageReadPtr();
  int rv = m_http_get->SendData(*m_data);
  m_data->RewindPackage(1);  // a retry sends the same bytes
  return rv;
}

void CNetHttpRequest::OnConnect(int result, IHttpClient* client) {
  LOG_THIS_INFO("inResult=" << result);
  if (client != m_http_get.Get()) return;  // a client dropped meanwhile
  if (result) {
    DropClient();
    if (m_retries) {
      --m_retries;
      m_watchdogArmed = false;
      m_timer.Schedule(this, CTimeValueWrapper(kRetryDelaySeconds, 0), 1);
      return;
    }
    CDataPackage empty(0);
    End(RV_ERROR_FAILURE, empty);
    return;
  }
  unsigned char on = 1;
  if (m_bGet) m_http_get->SetOption(TP_OPT_HTTP_NO_CONTENT_LENGTH, &on);
  if (m_bStream) m_http_get->SetOption(TP_OPT_HTTP_PART_CALLBACK, &on);
  Send();
  DropReceived();
  m_dwRecvLen = 0;
  m_startTick = get_tick_count();
  m_bw = -1;
  m_timer.Cancel();
  m_watchdogArmed = true;
  m_timer.Schedule(this, CTimeValueWrapper(kAnswerWatchdogSeconds, 0), 1);
}

void CNetHttpRequest::OnTimer(CTimerWrapper*) {
  if (!m_url) return;
  if (m_watchdogArmed && m_retries == 0) {
    // No answer began and no attempt is left: resending for ever would never end.
    m_watchdogArmed = false;
    LOG_THIS_WARN("no answer within " << kAnswerWatchdogSeconds
                                      << "s, url=" << CHttpText::LogExcerpt(m_strUrl, 200));
    DropClient();
    CDataPackage empty(0);
    End(RV_ERROR_TIMEOUT, empty);
    return;
  }
  m_watchdogArmed = false;
  Connect();
}

void CNetHttpRequest::OnReceive(CDataPackage& data, ITransport* transport) {
  if (transport != static_cast<ITransport*>(m_http_get.Get())) return;
  m_timer.Cancel();
  m_watchdogArmed = false;
  unsigned char keepAlive = 0;
  if (transport->GetOption(TP_OPT_HTTP_KEEP_ALIVE, &keepAlive) != 0) keepAlive = 0;
  int status = -1;
  m_http_get->GetResponseStatus(status);
  int result;
  if (status == 200 || status == 206) {
    if (m_dwLength == 0xFFFFFFFF) {
      std::string length;
      unsigned long long value = 0;
      if (m_http_get->GetResponseHeader("Content-Length", length) == 0 &&
          CHttpText::ParseDecimal(length, value) && value < 0xFFFFFFFFull) {
        m_dwLength = static_cast<DWORD>(value);
      } else {
        m_dwLength = 0;
      }
    }
    m_dwRecvLen += data.GetPackageLength();
    if (!m_bStream && (m_dwRecvLen > kMaxBodyBytes || m_dwLength > kMaxBodyBytes ||
                       data.GetPackageLength() > kMaxBodyBytes)) {
      LOG_THIS_WARN("answer body above " << kMaxBodyBytes << " bytes refused, length=" << m_dwLength
                                         << ",received=" << m_dwRecvLen);
      DropReceived();
      DropClient();
      CDataPackage empty(0);
      End(RV_ERROR_HTTP_BODY_TOO_LARGE, empty);
      return;
    }
    if (!m_bStream) {
      if (CDataPackage* piece = data.DuplicatePackage()) {
        if (m_recvData) {
          m_recvData->Append(piece);
        } else {
          m_recvData = piece;
        }
      }
      if (m_dwLength != 0 && m_dwRecvLen < m_dwLength) return;
    }
    result = 0;
  } else if (status == 416) {
    result = 0;
  } else {
    result = RV_ERROR_HTTP_UNEXPECTED_STATUS;
  }

  LOG_THIS_INFO("finished,rv=" << result);
  if (!(m_bStream && keepAlive)) DropClient();
  m_url = nullptr;
  DropBody();
  if (!m_sink) return;
  if (m_dwRecvLen > 20480) {
    DWORD elapsed = get_tick_count() - m_startTick;
    if (elapsed == 0) elapsed = 1;
    // A fast transfer (about 270 KB within one millisecond) would not fit: it saturates.
    const double bw = static_cast<double>(m_dwRecvLen) * 1000.0 / elapsed * 8.0;
    m_bw = bw >= static_cast<double>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                      : static_cast<int>(bw);
  }
  IHttpRequestSink* sink = m_sink;
  if (m_recvData) {
    sink->OnRequestEnd(result, this, *m_recvData);
  } else if (status == 416) {
    CDataPackage empty(0);
    sink->OnRequestEnd(result, this, empty);
  } else if (m_bStream && result == 0) {
    sink->OnRequestEnd(m_dwRecvLen < m_dwLength ? 1 : 0, this, data);
  } else if (!m_bStream && data.GetPackageLength() > kMaxBodyBytes) {
    // An error answer's text is held to the same cap: the status is what tells.
    CDataPackage empty(0);
    sink->OnRequestEnd(result, this, empty);
  } else {
    sink->OnRequestEnd(result, this, data);
  }
}

void CNetHttpRequest::OnDisconnect(int reason, ITransport* transport) {
  if (transport != static_cast<ITransport*>(m_http_get.Get())) return;
  LOG_THIS_INFO("m_dwRecvLen=" << m_dwRecvLen << ",m_dwLength=" << m_dwLength << ",reason=" << reason);
  DropClient();
  // A kept connection that closes between requests ends nothing.
  if (!m_url) return;
  if (m_retries) {
    m_timer.Cancel();
    m_watchdogArmed = false;
    m_timer.Schedule(this, CTimeValueWrapper(kRetryDelaySeconds, 0), 1);
    return;
  }
  CDataPackage empty(0);
  End(RV_ERROR_FAILURE, empty);
}

void CNetHttpRequest::OnSend(ITransport*) {
  UC_ASSERT(!"CNetHttpRequest::OnSend");
}

void CNetHttpRequest::End(int result, CDataPackage& body) {
  m_timer.Cancel();
  m_watchdogArmed = false;
  m_url = nullptr;
  DropBody();
  if (m_sink) m_sink->OnRequestEnd(result, this, body);
}
