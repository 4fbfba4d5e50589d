// CHttpClient, authorization: answering a server's or proxy's challenge, asking the user for
// credentials and opening again with them, and the close that ends such an exchange.
#include "engine/http/http_client.h"

#include <cstring>

#include "engine/base/log_wrapper.h"
#include "engine/net/proxy/http_auth_info_source.h"
#include "engine/http/http_text.h"
#include "engine/net/net_address.h"
#include "engine/net/net_result_codes.h"

namespace {

// The data of the notice arrives under this topic.
const char kAuthInfoTopic[] = "AuthInfoGetter";
const int kGetterCancelled = 20007;

}  // namespace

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
