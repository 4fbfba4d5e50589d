#include "engine/http/http_client.h"

#include <cstring>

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

namespace {

// The data of the notice arrives under this topic.
const char kAuthInfoTopic[] = "AuthInfoGetter";
const int kGetterCancelled = 20007;

bool SameOrigin(CHttpUrl& a, CHttpUrl& b) {
  return a.GetScheme() == b.GetScheme() && CHttpText::EqualsNoCase(a.m_hostName, b.m_hostName) &&
         a.m_port == b.m_port;
}

std::string UrlText(CHttpUrl* url) {
  return url ? CHttpText::LogExcerpt(url->GetAsciiSpec(), 200) : std::string("(null)");
}

}  // namespace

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
  m_isAuthing = false;  // a credentials answer that comes later is stale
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

// ---- receiving ----

bool CHttpClient::IsTunnelResponse() const {
  int status = m_responseHead.m_statusCode;
  return status == 101 || (m_requestHead.m_method == CHttpAtomList::Connect && status >= 200 && status < 300);
}

bool CHttpClient::ResponseAllowsReuse() {
  if (m_bStreamBroken || m_parserResponse.IsReadingUntilClose()) return false;
  std::string value;
  bool keepAlive = false;
  if (m_responseHead.GetHeader(CHttpAtomList::Connection, value)) {
    if (CHttpText::HasToken(value, "close")) return false;
    keepAlive = CHttpText::HasToken(value, "keep-alive");
  }
  if (m_proxyInfo && m_responseHead.GetHeader(CHttpAtomList::Proxy_Connection, value)) {
    if (CHttpText::HasToken(value, "close")) return false;
    keepAlive = keepAlive || CHttpText::HasToken(value, "keep-alive");
  }
  // HTTP/1.0 closes unless it says otherwise.
  return m_responseHead.m_httpVersion != 10 || keepAlive;
}

int CHttpClient::ParserHttpProtocol_t(CDataPackage& data) {
  for (;;) {
    if (m_bResponseFinished) {
      m_bResponseFinished = false;
      m_parserResponse.Clear();
    }
    if (m_parserResponse.IsFinished()) return 0;
    int rv = m_parserResponse.Analyse(data);
    int status = m_responseHead.m_statusCode;
    if (rv) {
      // A proxy's 407 is acted on as soon as its head is read.
      if (rv == RV_ERROR_WOULD_BLOCK && status == 407 && m_proxyInfo && m_responseHead.HaveAllHeaders())
        return AuthorizationStep(false, false);
      return rv;
    }
    // An interim answer (100 Continue and the like) precedes the real one.
    if (status >= 100 && status < 200 && status != 101 && m_parserResponse.IsFinished()) {
      m_bResponseFinished = false;
      m_parserResponse.Clear();
      if (data.GetPackageLength()) continue;
      return RV_ERROR_WOULD_BLOCK;
    }
    return HandleResponse(data, m_parserResponse.IsFinished());
  }
}

int CHttpClient::HandleResponse(CDataPackage& data, bool complete) {
  int status = m_responseHead.m_statusCode;
  switch (status) {
    case 301:
    case 302:
    case 307:
      return Redirect();
    case 401:
      LOG_THIS_INFO("status=" << status);
      return AuthorizationStep(true, complete);
    case 407:
      if (m_proxyInfo) return AuthorizationStep(false, complete);
      LOG_THIS_WARN("unhandled status=" << status
                                        << ", text=" << CHttpText::LogExcerpt(m_responseHead.m_reasonPhrase));
      break;
    case 101:
    case 200:
    case 206:
      break;
    case 501:
    case 502:
    case 503:
    case 505:
      m_authRetries = 0;
      LOG_THIS_WARN("status=" << status << ", text=" << CHttpText::LogExcerpt(m_responseHead.m_reasonPhrase));
      break;
    default:
      LOG_THIS_WARN("unhandled status=" << status
                                        << ", text=" << CHttpText::LogExcerpt(m_responseHead.m_reasonPhrase));
      break;
  }
  return Deliver(data);
}

int CHttpClient::Deliver(CDataPackage& data) {
  bool complete = m_parserResponse.IsFinished();
  if (complete) {
    m_redirectCount = 0;
    if (data.GetPackageLength() && !IsTunnelResponse()) {
      // Bytes behind a complete response that no request asked for: the stream is out of step.
      LOG_THIS_WARN("bytes after the response dropped, len=" << data.GetPackageLength());
      data.AdvancePackageReadPtr(data.GetPackageLength());
      m_bStreamBroken = true;
    }
  }
  std::string& content = m_parserResponse.Content();
  CDataPackage body(static_cast<unsigned>(content.size()), content.empty() ? nullptr : content.data(),
                    content.empty() ? 0u : static_cast<unsigned>(CDataPackage::DONT_DELETE),
                    static_cast<unsigned>(content.size()));
  if (!m_sink) {
    UC_ASSERT(m_sink);
    return 0;
  }
  m_sink->OnReceive(body, this);
  m_parserResponse.TakenContent();
  return 0;
}

// ---- redirects ----

std::string CHttpClient::ResolveLocation(CHttpUrl& base, const std::string& location) {
  std::string loc = location;
  CHttpText::TrimSpaces(loc);
  size_t scheme = loc.find("://");
  size_t slash = loc.find('/');
  if (scheme != std::string::npos && (slash == std::string::npos || scheme < slash)) return loc;
  std::string origin = base.GetScheme() + "://" + base.GetNameAndPort(0);
  if (loc.compare(0, 2, "//") == 0) return base.GetScheme() + ":" + loc;
  if (!loc.empty() && loc[0] == '/') return origin + loc;
  std::string path = base.m_path;
  size_t cut = path.find_first_of("?#");
  if (cut != std::string::npos) path.resize(cut);
  if (!loc.empty() && loc[0] == '?') return origin + path + loc;
  size_t last = path.rfind('/');
  return origin + (last == std::string::npos ? std::string("/") : path.substr(0, last + 1)) + loc;
}

int CHttpClient::Redirect() {
  int status = m_responseHead.m_statusCode;
  std::string location;
  if (!m_responseHead.GetHeader(CHttpAtomList::Location, location) || location.empty()) {
    LOG_THIS_INFO("have no redirect address, status=" << status);
    return RV_ERROR_FAILURE;
  }
  if (++m_redirectCount > kMaxRedirects) {
    LOG_THIS_WARN("too many redirects, count=" << m_redirectCount);
    return RV_ERROR_FAILURE;
  }
  LOG_THIS_INFO("redirect to " << CHttpText::LogExcerpt(location, 200));
  CSmartPointer<CHttpUrl> url(new CHttpUrl());
  if (!url->Initialize(ResolveLocation(*m_url, location)) || url->GetScheme() == CHttpUrl::s_schemeFile) {
    LOG_THIS_WARN("redirect refused, status=" << status);
    return RV_ERROR_FAILURE;
  }
  if (m_proxyInfo && url->GetScheme() == CHttpUrl::s_schemeHttps) {
    LOG_THIS_WARN("https redirect through a proxy refused");
    return RV_ERROR_FAILURE;
  }
  bool sameOrigin = SameOrigin(*m_url, *url);
  m_url = url.Get();

  DropConnection();
  m_bResponseFinished = false;
  m_parserResponse.Clear();
  if (!sameOrigin) {
    // What the first server was given stays with it.
    m_requestHead.SetHeader(CHttpAtomList::Authorization, "");
    m_requestHead.SetHeader(CHttpAtomList::Cookie, "");
    m_serverAuthInfo = nullptr;
    m_authRealm.clear();
    if (m_isWWWAuth) {
      m_authenticator = nullptr;
      m_authRetries = 3;
      m_firstTryPending = true;
    }
  }
  m_requestHead.SetHeader(CHttpAtomList::Host, m_url->GetNameAndPort(0));
  m_requestHead.m_requestUri = RequestUriFor(m_requestHead.m_method == CHttpAtomList::Connect, true);
  m_bSendHead = true;
  int rv = AsyncOpen(HttpSink());
  return rv ? rv : RV_ERROR_WOULD_BLOCK;
}

// ---- authorization ----

int CHttpClient::AuthorizationStep(bool www, bool complete) {
  UC_ASSERT(!m_isAuthing);
  m_isAuthing = true;
  // The connection carries the repeated request only when this answer ended cleanly on it.
  m_authMayReuse = complete && ResponseAllowsReuse();
  int rv;
  {
    CSmartPointer<CHttpClient> hold(this);
    rv = ProcessAuthorization(www);
  }
  m_isAuthing = false;
  if (!m_sink) {
    LOG_THIS_WARN("channel is closed when dialog.");
    return RV_ERROR_WOULD_BLOCK;
  }
  if (rv == 0) {
    rv = DoAuthorizationOpen_i(m_authMayReuse);
    return rv ? rv : RV_ERROR_WOULD_BLOCK;
  }
  if (rv == RV_ERROR_NEED_AUTH) {
    m_isAuthing = true;
    return RV_ERROR_WOULD_BLOCK;
  }
  CHttpProxyInfo* holder = www ? m_serverAuthInfo.Get() : m_proxyInfo.Get();
  if (holder) {
    holder->m_userName.clear();
    holder->m_password.clear();
  }
  return rv;
}

int CHttpClient::ProcessAuthorization(bool www) {
  CHttpProxyInfo* holder = TakeAuthHolder(www);
  int rv = CountAuthAttempt(www, holder);
  if (rv) return rv;
  std::string challenge;
  rv = ChooseChallenge(www, challenge);
  if (rv) return rv;
  rv = AnswerChallenge(www, holder, challenge);
  if (rv && rv != RV_ERROR_NEED_AUTH) m_authenticator = nullptr;
  LOG_THIS_INFO("CHttpClient::ProcessAuthorization() rv = " << rv);
  return rv;
}

CHttpProxyInfo* CHttpClient::TakeAuthHolder(bool www) {
  if (www && !m_serverAuthInfo) {
    if (!m_proxyInfo)
      LOG_THIS_ERROR("there is no proxy, should be www authorization, url=" << UrlText(m_url.Get()));
    // The server's credentials get a description of their own, for this origin only.
    m_serverAuthInfo = new CHttpProxyInfo();
    m_serverAuthInfo->Initialize(m_url->GetNameAndPort(0), CHttpProxyInfo::HTTP_PROXY);
  }
  CHttpProxyInfo* holder = www ? m_serverAuthInfo.Get() : m_proxyInfo.Get();
  if (www != m_isWWWAuth) {
    // Server and proxy exchanges count their attempts apart.
    m_isWWWAuth = www;
    m_authenticator = nullptr;
    m_authRetries = 3;
    m_firstTryPending = www ? true : holder->m_userName.empty();
  }
  return holder;
}

int CHttpClient::CountAuthAttempt(bool www, CHttpProxyInfo* holder) {
  if (!m_authenticator || !m_authenticator->HaveAuthenticateComplete()) return 0;
  holder->m_userName.clear();
  holder->m_password.clear();
  bool firstTry = m_firstTryPending && m_authenticator->AllowFirstTryWithoutUserName();
  m_authenticator = nullptr;
  m_requestHead.SetHeader(www ? CHttpAtomList::Authorization : CHttpAtomList::Proxy_Authorization, "");
  m_firstTryPending = false;
  if (m_authRetries <= 0 && !firstTry) {
    LOG_THIS_WARN("exceed auth times.");
    return RV_ERROR_FAILURE;
  }
  if (m_authRetries > 0) --m_authRetries;
  return 0;
}

int CHttpClient::ChooseChallenge(bool www, std::string& challenge) {
  std::string all;
  m_responseHead.GetHeader(www ? CHttpAtomList::WWW_Authenticate : CHttpAtomList::Proxy_Authenticate, all);
  if (m_authenticator) {
    challenge = all;
    return 0;
  }
  size_t at = 0;
  while (at <= all.size() && !m_authenticator) {
    size_t lf = all.find('\n', at);
    std::string line = all.substr(at, lf == std::string::npos ? std::string::npos : lf - at);
    CHttpText::TrimSpaces(line);
    m_authenticator = IAuthenticator::GetAuthenticatorFromScheme(IAuthenticator::GetSchemeFromChallenge(line));
    if (m_authenticator) challenge = line;
    if (lf == std::string::npos) break;
    at = lf + 1;
  }
  if (!m_authenticator) {
    LOG_THIS_ERROR("unknown strChallengeAll=" << CHttpText::LogExcerpt(all));
    return RV_ERROR_NOT_FOUND;
  }
  return 0;
}

int CHttpClient::AnswerChallenge(bool www, CHttpProxyInfo* holder, const std::string& challenge) {
  m_authScheme = IAuthenticator::GetSchemeFromChallenge(challenge);
  m_authChallenge = challenge;
  if (m_authenticator->AreCredentialsReusable()) holder->m_reuseScheme = m_authScheme;

  // Credentials given for one realm are not offered to another.
  std::string realm = IAuthenticator::GetRealmFromChallenge(challenge);
  if (!holder->m_userName.empty() && !m_authRealm.empty() && realm != m_authRealm) {
    holder->m_userName.clear();
    holder->m_password.clear();
  }
  if (!holder->m_userName.empty()) return AddAuthInfo(challenge, www);
  if (m_firstTryPending && m_authenticator->AllowFirstTryWithoutUserName()) {
    LOG_THIS_INFO("First Try Without User Name");
    return AddAuthInfo(challenge, www);
  }
  LOG_THIS_WARN("need input user name and password.");
  IHttpAuthInfoSource* source = IHttpAuthInfoSource::Instance();
  int answer = source ? source->GetAuthInfo(challenge, holder, www, this) : IHttpAuthInfoSource::GR_FAILED;
  switch (answer) {
    case IHttpAuthInfoSource::GR_OK:
      m_authRealm = realm;
      return AddAuthInfo(challenge, www);
    case IHttpAuthInfoSource::GR_CANCELLED:
      m_authRetries = 0;
      return kGetterCancelled;
    case IHttpAuthInfoSource::GR_PENDING:
      return RV_ERROR_NEED_AUTH;
    default:
      return RV_ERROR_FAILURE;
  }
}

int CHttpClient::AddAuthInfo(const std::string& text, bool www) {
  CHttpProxyInfo* holder = www ? m_serverAuthInfo.Get() : m_proxyInfo.Get();
  if (!holder) {
    UC_ASSERT(m_proxyInfo);
    return RV_ERROR_FAILURE;
  }
  if (!m_authenticator) {
    m_authenticator =
        IAuthenticator::GetAuthenticatorFromScheme(IAuthenticator::GetSchemeFromChallenge(text));
    if (!m_authenticator) return RV_ERROR_NOT_FOUND;
  }
  std::string credentials = m_authenticator->GenerateCredentials(
      this, text.c_str(), holder->m_userName.c_str(), holder->m_password.c_str());
  // Text from the challenge or the user must not split the request.
  if (credentials.empty() || CHttpText::HasLineBreakOrNul(credentials)) return RV_ERROR_FAILURE;
  m_requestHead.SetHeader(www ? CHttpAtomList::Authorization : CHttpAtomList::Proxy_Authorization,
                          credentials);
  return 0;
}

int CHttpClient::DoAuthorizationOpen_i(bool mayReuse) {
  LOG_THIS_INFO("DoAuthorizationOpen_i, reuse=" << mayReuse);
  m_parserResponse.Clear();
  m_bResponseFinished = false;
  m_bSendHead = true;
  if (mayReuse && IsTransportAlive()) {
    CDataPackage body(static_cast<unsigned>(m_requestBody.size()),
                      m_requestBody.empty() ? nullptr : m_requestBody.data(),
                      m_requestBody.empty() ? 0u : static_cast<unsigned>(CDataPackage::DONT_DELETE),
                      static_cast<unsigned>(m_requestBody.size()));
    int rv = SendData(body);
    LOG_THIS_INFO("rv = " << rv);
    return rv;
  }
  DropConnection();
  return AsyncOpen(HttpSink());
}

void CHttpClient::OnObserve(const char* topic, void* data) {
  if (!topic || std::strcmp(topic, kAuthInfoTopic) != 0 || !data) return;
  UC_ASSERT(m_isAuthing);
  const CAuthInfoAnswer* answer = static_cast<const CAuthInfoAnswer*>(data);
  LOG_THIS_INFO("result=" << answer->result << ", user=" << answer->userName);
  if (!m_isAuthing || !m_sink) return;  // the owner left meanwhile
  m_isAuthing = false;
  int rv = RV_ERROR_FAILURE;
  if (answer->result == IHttpAuthInfoSource::GR_OK) {
    m_authenticator = nullptr;
    CHttpProxyInfo* holder = m_isWWWAuth ? m_serverAuthInfo.Get() : m_proxyInfo.Get();
    if (holder) {
      holder->m_userName = answer->userName;
      holder->m_password = answer->password;
    }
    m_authRealm = IAuthenticator::GetRealmFromChallenge(m_authChallenge);
    rv = AddAuthInfo(m_authChallenge, m_isWWWAuth);
    if (rv == 0) rv = DoAuthorizationOpen_i(m_authMayReuse);
  }
  if (rv) CHttpBase::OnDisconnect(rv, m_transport.Get());
}

void CHttpClient::OnDisconnect(int reason, ITransport* transport) {
  if (m_proxyInfo && m_firstTryPending && m_authenticator &&
      m_authenticator->AllowFirstTryWithoutUserName()) {
    LOG_THIS_WARN("NTLM again!");
    UC_ASSERT(!m_isAuthing);
    m_firstTryPending = false;
    m_authenticator = nullptr;
    m_requestHead.SetHeader(CHttpAtomList::Proxy_Authorization, "");
    if (DoAuthorizationOpen_i(false) == 0) return;
  }
  if (m_isAuthing) {
    LOG_THIS_WARN("dialog auth, don't callback OnDisconnect().");
    DropConnection();
    return;
  }
  if (m_parserResponse.IsReadingUntilClose()) {
    // The close ends a body that had no other framing.
    m_parserResponse.FinishAtClose();
    CDataPackage nothing(0);
    int rv = HandleResponse(nothing, true);
    if (rv == RV_ERROR_WOULD_BLOCK) return;  // acted on: a new connection or request is under way
    if (rv) reason = RV_ERROR_HTTP_MESSAGE_REFUSED;
  }
  CHttpBase::OnDisconnect(reason, transport);
}
