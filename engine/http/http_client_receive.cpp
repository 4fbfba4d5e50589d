// CHttpClient, the answer: parsing the response, handing its body to the sink, reusing the
// connection, and following redirects.
#include "engine/http/http_client.h"

#include "engine/base/log_wrapper.h"
#include "engine/http/http_text.h"
#include "engine/net/net_address.h"
#include "engine/net/net_result_codes.h"

namespace {

bool SameOrigin(CHttpUrl& a, CHttpUrl& b) {
  return a.GetScheme() == b.GetScheme() && CHttpText::EqualsNoCase(a.m_hostName, b.m_hostName) &&
         a.m_port == b.m_port;
}

}  // namespace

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
