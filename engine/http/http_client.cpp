// CHttpClient: its making, the transport face its user sends through, building the request and
// connecting (directly, through a tunnel or TLS).
#include "engine/http/http_client.h"

#include "engine/base/log_wrapper.h"
#include "engine/net/proxy/http_auth_info_source.h"
#include "engine/http/http_text.h"
#include "engine/http/tls_connector.h"
#include "engine/net/net_address.h"
#include "engine/net/net_result_codes.h"
#include "engine/net/transport_options.h"
#include "engine/tp/tp_mgr.h"

const char* const CHttpClient::s_userAgent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_10_5) AppleWebKit/600.8.9 (KHTML, like Gecko) Version/8.0.8 "
    "Safari/600.8.9";

std::string CHttpClient::UrlText(CHttpUrl* url) {
  return url ? CHttpText::LogExcerpt(url->GetAsciiSpec(), 200) : std::string("(null)");
}

CHttpClient::CHttpClient(CHttpUrl* url, CHttpProxyInfo* proxy)
    : CHttpBase(this, 0), m_proxyInfo(proxy), m_url(url), m_parserResponse(m_responseHead, this) {
  UC_ASSERT(m_url);
  LOG_THIS_INFO("URL=" << UrlText(url) << ",ProxyInfo=" << static_cast<const void*>(proxy)
                       << ", Proxy=" << (proxy ? proxy->m_proxyHost : std::string()) << ":"
                       << (proxy ? proxy->m_proxyPort : 0));
  if (proxy && !proxy->m_userName.empty()) m_firstTryPending = false;
  SetDefaultHeaders();
}

CHttpClient::CHttpClient(CHttpUrl* url, unsigned int /*flags*/)
    : CHttpBase(this, 0), m_url(url), m_parserResponse(m_responseHead, this) {
  UC_ASSERT(m_url);
  SetDefaultHeaders();
}

CHttpClient::~CHttpClient() {
  m_sink = nullptr;
  m_requestBody.clear();
  CHttpClient::Close_t(0);
}

void CHttpClient::SetDefaultHeaders() {
  m_requestHead.m_httpVersion = 11;
  if (!m_url) return;
  SetRequestMethod_i(CHttpAtomList::Get);
  m_requestHead.SetHeader(CHttpAtomList::Host, m_url->GetNameAndPort(0));
  m_requestHead.SetHeader(CHttpAtomList::Accept, "*/*");
  m_requestHead.SetHeader(CHttpAtomList::User_Agent, s_userAgent);
}

// ---- ITransport ----

int CHttpClient::OpenWithSink(ITransportSink*) {
  UC_ASSERT(!"CHttpClient::OpenWithSink");
  return RV_ERROR_UNEXPECTED;
}

int CHttpClient::SendData(CDataPackage& data) {
  if (!m_transport) {
    UC_ASSERT(m_transport);
    return RV_ERROR_NOT_OPEN;
  }
  if (!m_bSendHead) {
    if (!data.GetPackageLength()) {
      UC_ASSERT(FALSE);
      return RV_ERROR_INVALID_ARG;
    }
    return SendData_i(data);
  }
  if (!m_bNoContentLength) {
    int rv = SetContentLength_i(m_requestHead, &data);
    if (rv) return rv;
  }
  std::string head = m_requestHead.Flatten();
  head += CHttpHeaderMgr::s_httpHeaderNewLine;
  // The response parser needs the method: HEAD answers and CONNECT's 2xx have no body.
  m_parserResponse.m_requestMethod = m_requestHead.m_method;
  m_bStreamBroken = false;

  CDataPackage whole(static_cast<unsigned>(head.size()), head.data(), CDataPackage::DONT_DELETE,
                     static_cast<unsigned>(head.size()));
  CDataPackage* body = data.GetPackageLength() ? data.DuplicatePackage() : nullptr;
  // Kept for a repetition after a challenge: this request's own body, not an earlier one's.
  m_requestBody = data.FlattenPackage();
  if (body) whole.Append(body);
  int rv = SendData_i(whole);
  if (body) body->DestroyPackage();
  if (rv) {
    LOG_THIS_ERROR("it's impossible that sending first packet failed!");
    return rv;
  }
  if (m_bPartSend) m_bSendHead = false;
  return 0;
}

int CHttpClient::SetOption(unsigned int id, void* value) {
  if (!value && id != TP_OPT_TRANSPORT_FORCE_SEND) return RV_ERROR_INVALID_ARG;
  switch (id) {
    case TP_OPT_HTTP_IGNORE_LENGTH:
      m_parserResponse.m_bIgnoreLength = *static_cast<unsigned char*>(value) != 0;
      return 0;
    case TP_OPT_HTTP_PART_CALLBACK:
      m_parserResponse.m_bPartCallback = *static_cast<unsigned char*>(value) != 0;
      return 0;
    default:
      return SetOption_i(id, value);
  }
}

int CHttpClient::GetOption(unsigned int id, void* value) {
  if (!value) return RV_ERROR_INVALID_ARG;
  switch (id) {
    case TP_OPT_HTTP_IGNORE_LENGTH:
      *static_cast<unsigned char*>(value) = m_parserResponse.m_bIgnoreLength;
      return 0;
    case TP_OPT_HTTP_KEEP_ALIVE:
      *static_cast<unsigned char*>(value) = ResponseAllowsReuse() ? 1 : 0;
      return 0;
    case TP_OPT_TRANSPORT_TRAN_TYPE:
      *static_cast<int*>(value) = TRANSPORT_TYPE_HTTP;
      return 0;
    default:
      return GetOption_i(id, value);
  }
}

int CHttpClient::Disconnect(int reason) {
  m_sink = nullptr;
  m_requestBody.clear();
  m_isAuthing = false;  // a credentials answer arriving after this is stale
  m_redirectCount = 0;
  return Close_t(reason);
}

// ---- request building ----

std::string CHttpClient::RequestUriFor(bool connect, bool cutFragment) {
  std::string uri;
  if (connect) {
    uri = m_url->GetNameAndPort(1);
  } else if (m_proxyInfo) {
    uri = m_url->GetAsciiSpec();
  } else {
    uri = m_url->m_path;
  }
  if (cutFragment) {
    size_t hash = uri.find('#');
    if (hash != std::string::npos) uri.resize(hash);
  }
  return uri;
}

int CHttpClient::SetRequestMethod_i(const CHttpAtom& method) {
  if (m_url) m_requestHead.m_requestUri = RequestUriFor(method == CHttpAtomList::Connect, true);
  return m_requestHead.SetMethod(method) ? 0 : RV_ERROR_FAILURE;
}

int CHttpClient::SetRequestMethod(const std::string& method) {
  CHttpAtom atom = CHttpAtomList::Instance()->ResolveAtom(method, 0);
  if (atom.empty()) return RV_ERROR_NOT_FOUND;
  return SetRequestMethod_i(atom);
}

int CHttpClient::SetPath(const std::string& inPath) {
  if (inPath.empty()) {
    UC_ASSERT(!inPath.empty());
    return RV_ERROR_NOT_FOUND;
  }
  if (CHttpText::HasLineBreakOrNul(inPath)) return RV_ERROR_INVALID_ARG;
  if (!m_url) return RV_ERROR_NOT_OPEN;
  m_url->m_path = inPath;
  m_url->m_asciiSpec.clear();
  if (m_requestHead.m_method == CHttpAtomList::Connect) {
    LOG_THIS_INFO("in connect, it should be wrong");
    m_requestHead.m_requestUri = inPath;
  } else {
    m_requestHead.m_requestUri = m_proxyInfo ? m_url->GetAsciiSpec() : inPath;
  }
  return 0;
}

int CHttpClient::SetOrAddRequestHeader(const std::string& name, const std::string& value) {
  // A line break or NUL would let a caller's text split the request.
  if (CHttpText::HasLineBreakOrNul(name) || CHttpText::HasLineBreakOrNul(value)) return RV_ERROR_INVALID_ARG;
  CHttpAtom atHead = CHttpAtomList::Instance()->ResolveAtom(name, 1);
  if (atHead.empty()) {
    UC_ASSERT(atHead.get());
    return RV_ERROR_NOT_FOUND;
  }
  return m_requestHead.SetHeader(atHead, value) ? 0 : RV_ERROR_FAILURE;
}

int CHttpClient::GetRequestMethod(std::string& method) {
  if (m_requestHead.m_method.empty()) return RV_ERROR_FAILURE;
  method = m_requestHead.m_method.get();
  return 0;
}

int CHttpClient::GetRequestUri(std::string& uri) {
  uri = m_requestHead.m_requestUri;
  return 0;
}

int CHttpClient::GetUrl(CHttpUrl*& url) {
  if (!m_url) return RV_ERROR_NOT_OPEN;
  url = m_url.Get();
  url->AddReference();
  return 0;
}

int CHttpClient::GetResponseStatus(int& status) {
  status = m_responseHead.m_statusCode;
  return status == -1 ? RV_ERROR_FAILURE : 0;
}

int CHttpClient::GetResponseHeader(const std::string& name, std::string& value) {
  if (CHttpText::TrimmedView(name).empty()) {
    UC_ASSERT(!"atHead.get()");
    return RV_ERROR_NOT_FOUND;
  }
  // Looked up by text: a caller's lookup needs no new atom.
  return m_responseHead.GetHeaderByName(name, value) ? 0 : RV_ERROR_FAILURE;
}

int CHttpClient::GetSPN(std::string& out) {
  out = "HTTP/";
  out += m_proxyInfo ? m_proxyInfo->m_proxyHost : (m_url ? m_url->m_hostName : std::string());
  return 0;
}

bool CHttpClient::IsTransportAlive() {
  if (!m_transport) return false;
  unsigned char alive = 0;
  return m_transport->GetOption(TP_OPT_TRANSPORT_SOCK_ALIVE, &alive) == 0 && alive;
}

int CHttpClient::TransferTransport(ITransport*& out, unsigned char forgetSink) {
  out = m_transport.Get();
  if (out) out->AddReference();
  m_transport = nullptr;
  if (m_pendingData) {
    m_pendingData->DestroyPackage();
    m_pendingData = nullptr;
  }
  if (forgetSink) {
    m_sink = nullptr;
    m_parserResponse.Clear();
  }
  return out ? 0 : RV_ERROR_NOT_OPEN;
}

// ---- connecting ----

int CHttpClient::AsyncOpen(IHttpClientSink* inSink) {
  UC_ASSERT(!m_isAuthing);
  if (!inSink) {
    UC_ASSERT(inSink);
    return RV_ERROR_INVALID_ARG;
  }
  if (!m_url) return RV_ERROR_NOT_OPEN;
  bool https = m_url->GetScheme() == CHttpUrl::s_schemeHttps;
  if (m_proxyInfo && https && m_requestHead.m_method != CHttpAtomList::Connect) {
    // Through a proxy an https request would travel in plain text; it needs a tunnel.
    LOG_THIS_WARN("https through a proxy refused, url=" << UrlText(m_url.Get()));
    return RV_ERROR_NOT_IMPLEMENTED;
  }
  if (inSink != m_sink) {
    if (m_sink) UC_ASSERT(!m_sink);
    m_sink = inSink;
    // Credentials a proxy accepted before go out with the first request.
    if (m_proxyInfo && !m_proxyInfo->m_reuseScheme.empty() && !m_proxyInfo->m_userName.empty() &&
        !m_authenticator) {
      m_isWWWAuth = false;
      AddAuthInfo(m_proxyInfo->m_reuseScheme, false);
    }
  }
  CNetAddress address;
  if (m_proxyInfo) {
    m_requestHead.SetHeader(CHttpAtomList::Proxy_Connection, "keep-alive");
    m_requestHead.SetHeader(CHttpAtomList::Connection, "");
    address.Set(m_proxyInfo->m_proxyHost.c_str(), m_proxyInfo->m_proxyPort);
  } else {
    m_requestHead.SetHeader(CHttpAtomList::Connection, "keep-alive");
    m_requestHead.SetHeader(CHttpAtomList::Proxy_Connection, "");
    // Proxy credentials never go to a server.
    m_requestHead.SetHeader(CHttpAtomList::Proxy_Authorization, "");
    address.Set(m_url->m_hostName.c_str(), m_url->m_port);
  }
  m_bSendHead = true;
  return Connect_i(address);
}

int CHttpClient::Connect_i(const CNetAddress& address) {
  if (m_connector) {
    UC_ASSERT(!m_connector);
    m_connector->CancelConnect();
    m_connector = nullptr;
  }
  LOG_THIS_INFO("addr=" << address.GetWholeAddress(false, 80));
  IConnector* tcp = nullptr;
  int rv = CTPMgr::Instance()->Connect(CT_TCP, tcp, TS_USER_THREAD);
  if (rv) return rv;
  if (m_url->GetScheme() == CHttpUrl::s_schemeHttps && !m_proxyInfo) {
    m_connector = new CTlsConnector(tcp, m_url->m_hostName);
  } else {
    m_connector = tcp;
  }
  tcp->ReleaseReference();
  CTimeValueWrapper timeout(kConnectTimeoutSeconds, 0);
  m_connector->AsyncConnect(this, address, &timeout, std::string(), nullptr);
  return 0;
}

void CHttpClient::OnConnectIndication(int reason, ITransport* transport, IAcceptorConnectorId* inRequestId) {
  UC_ASSERT(m_connector.Get() == inRequestId);
  UC_ASSERT(!m_transport);
  int result = reason;
  if (reason) {
    LOG_THIS_WARN("reason=" << reason);
  } else if (transport) {
    result = transport->OpenWithSink(static_cast<CHttpBase*>(this));
    if (result == 0) {
      m_transport = transport;
      int noDelay = 1;
      transport->SetOption(TP_OPT_TRANSPORT_TCP_NODELAY, &noDelay);
    }
  } else {
    result = RV_ERROR_NETWORK_SOCKET_ERROR;
  }
  if (!m_sink) {
    UC_ASSERT(m_sink);
    return;
  }
  HttpSink()->OnConnect(result, this);
}

void CHttpClient::DropConnection() {
  if (m_connector) {
    m_connector->CancelConnect();
    m_connector = nullptr;
  }
  if (m_transport) {
    m_transport->Disconnect(0);
    m_transport = nullptr;
  }
  if (m_pendingData) {
    m_pendingData->DestroyPackage();
    m_pendingData = nullptr;
  }
  m_bSendBlocked = false;
}

int CHttpClient::Close_t(int reason) {
  if (m_connector) {
    m_connector->CancelConnect();
    m_connector = nullptr;
  }
  if (IHttpAuthInfoSource* source = IHttpAuthInfoSource::Instance()) source->InterruptGetAuthInfo(this);
  return CHttpBase::Close_t(reason);
}
