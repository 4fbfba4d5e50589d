/*
 * Carries the owner's request as the path of an HTTP GET and turns the response into one call on
 * the owner. Connect builds the URLs once; Connect_i opens a client for each and can be run again
 * from the same URLs. A single timer serves every wait, so each event cancels or replaces the wait
 * before it, and OnTimer restarts the exchange with Stop and then Connect_i. Only the retry delay
 * and the busy count carry over from one exchange to the next.
 */
#include "engine/selection/http_ping_transport.h"

#include "engine/base/data_package.h"
#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/time_value_wrapper.h"
#include "engine/http/http_manager.h"
#include "engine/net/transport_options.h"
#include "engine/selection/arm_ping.h"
#include "engine/selection/ping_answer.h"
#include "engine/thread/assert_as.h"

namespace {

// Splits a delay into whole seconds and millionths: 0.5 gives 0 and 500000, 8 gives 8 and 0.
CTimeValueWrapper Seconds(double seconds) {
  const long whole = static_cast<long>(seconds);
  return CTimeValueWrapper(whole, static_cast<long>((seconds - whole) * 1000000));
}

// The returned URL carries one reference, which the caller gives up once its smart pointer holds
// the object. Null means the text did not parse.
CHttpUrl* NewUrl(const std::string& text) {
  CHttpUrl* url = new CHttpUrl();
  url->AddReference();
  if (!url->Initialize(text)) {
    url->ReleaseReference();
    return nullptr;
  }
  return url;
}

}  // namespace

CHttpPingTransport::CHttpPingTransport(CArmPing* owner) : m_pPing(owner) {}

CHttpPingTransport::~CHttpPingTransport() {
  Stop();
}

int CHttpPingTransport::Connect(const std::string& address, const std::string& backup) {
  // A primary that does not parse cannot start: no connection would ever end the retries.
  m_url = nullptr;
  CHttpUrl* url = NewUrl(address);
  if (!url) {
    LOG_THIS_WARN("CHttpPingTransport::Connect, the address does not parse: " << address);
    return RV_ERROR_INVALID_ARG;
  }
  m_url = url;
  url->ReleaseReference();
  m_urlBackup = nullptr;
  // A backup that is empty, equal to the primary or unparsable is left out, and the ping goes on
  // with the primary alone.
  if (!backup.empty() && backup != address) {
    if (CHttpUrl* other = NewUrl(backup)) {
      m_urlBackup = other;
      other->ReleaseReference();
    }
  }
  // The flattened request replaces whatever path the configured addresses had, in both URLs.
  if (m_pPing && m_pPing->m_pRequest) {
    std::string path = m_pPing->m_pRequest->FlattenPackage();
    if (path.empty()) path = "/";
    for (CHttpUrl* u : {m_url.Get(), m_urlBackup.Get()}) {
      if (!u) continue;
      u->m_path = path;
      u->m_asciiSpec.clear();
    }
  }
  LOG_THIS_INFO("CHttpPingTransport::Connect, address=" << address << ", backup=" << backup);
  return Connect_i();
}

// Fills the slot before AsyncOpen, so a callback can already tell the two clients apart. When
// opening fails the slot stays filled; Connect_i empties it.
int CHttpPingTransport::OpenClient(CSmartPointer<IHttpClient>& held, CHttpUrl* url) {
  if (held) held->Disconnect(0);
  held = nullptr;
  const int port = url->m_port;
  // An https URL is always reached directly, over TLS (the factory sends only http by proxy).
  const CHttpManager::HTTP_FLAG flag =
      port == 80 || port == 443 || port == 8080 ? CHttpManager::FLAG_VIA_PROXY : 0;
  IHttpClient* client = nullptr;
  int rv = CHttpManager::Instance()->Client(client, url, flag);
  if (rv != RV_OK || !client) return rv != RV_OK ? rv : RV_ERROR_FAILURE;
  held = client;
  client->ReleaseReference();
  return client->AsyncOpen(this);
}

// The primary decides the return value; a backup that cannot be opened only leaves its slot empty.
int CHttpPingTransport::Connect_i() {
  if (!m_url) return RV_ERROR_FAILURE;
  int rv = OpenClient(m_client, m_url.Get());
  if (rv != RV_OK) {
    UC_ASSERT(RV_SUCCEEDED(rv));
    m_client = nullptr;
    return rv;
  }
  if (m_urlBackup && OpenClient(m_clientBackup, m_urlBackup.Get()) != RV_OK) m_clientBackup = nullptr;
  m_timer.Schedule(this, CTimeValueWrapper(30, 0), 1);
  return RV_OK;
}

// Keeps the URLs and the retry delay, which the next Connect_i and the next busy answer need.
int CHttpPingTransport::Stop() {
  m_timer.Cancel();
  if (m_client) m_client->Disconnect(0);
  if (m_clientBackup) m_clientBackup->Disconnect(0);
  m_client = nullptr;
  m_clientBackup = nullptr;
  return RV_OK;
}

// Compares the scheme the client was opened with and the one it has now: https then http gives
// true, while a URL that began as http gives false wherever it leads.
bool CHttpPingTransport::LeftTls(IHttpClient* client) const {
  const CHttpUrl* first =
      m_clientBackup && static_cast<IHttpClient*>(m_clientBackup.Get()) == client ? m_urlBackup.Get() : m_url.Get();
  if (!first || first->GetScheme() != CHttpUrl::s_schemeHttps) return false;
  CHttpUrl* now = nullptr;
  if (client->GetUrl(now) != RV_OK || !now) return false;
  const bool left = now->GetScheme() != CHttpUrl::s_schemeHttps;
  now->ReleaseReference();
  return left;
}

void CHttpPingTransport::OnConnect(int result, IHttpClient* client) {
  m_timer.Cancel();
  if (result == RV_OK && LeftTls(client)) {
    LOG_THIS_WARN("CHttpPingTransport::OnConnect, an https load balancer redirected to plain http: refused");
    // A refused redirect becomes an ordinary connect failure and so takes the same 1 s retry.
    result = RV_ERROR_FAILURE;
  }
  if (result != RV_OK) {
    m_timer.Schedule(this, CTimeValueWrapper(1, 0), 1);
    return;
  }
  int nodelay = 0;
  client->SetOption(TP_OPT_TRANSPORT_TCP_NODELAY, &nodelay);
  // The request already travels in the URL, so the package sent is empty.
  CDataPackage empty(0);
  client->SendData(empty);
  m_timer.Schedule(this, CTimeValueWrapper(60, 0), 1);
}

void CHttpPingTransport::OnReceive(CDataPackage& data, ITransport* transport) {
  m_timer.Cancel();
  IHttpClient* client = static_cast<IHttpClient*>(transport);
  int status = 0;
  if (client) client->GetResponseStatus(status);
  // The owner may release this object from inside its handler; this reference keeps it alive until
  // the method returns.
  CSmartPointer<CHttpPingTransport> hold(this);
  if (status != 200) {
    LOG_THIS_WARN("CHttpPingTransport::OnReceive,wrong status=" << status);
    if (m_pPing) m_pPing->HandleResponse(RV_ERROR_FAILURE, "", "", static_cast<IPOwner>(0), "", "", "", "");
    return;
  }
  const CPingAnswer answer = CPingAnswer::Read(data.FlattenPackage());
  if (answer.isPingInfo) {
    if (m_pPing) m_pPing->HandlePingInfo(answer.pingInfo);
    return;
  }
  if (answer.code == 81) {
    // Stop comes before Schedule because it cancels the timer. The current delay is used first and
    // doubled afterwards: 4 is below 5 and becomes 8, and 8 stays.
    Stop();
    m_timer.Schedule(this, Seconds(m_dRetryDelay), 1);
    if (m_dRetryDelay < kDoubleBelow) m_dRetryDelay *= 2;
    ++m_busyCount;
    return;
  }
  if (m_pPing)
    m_pPing->HandleResponse(answer.code, answer.connectSvr, answer.topSvr, answer.ipOwner, answer.idcID,
                            answer.config, answer.hostID, answer.otherSvrs);
}

void CHttpPingTransport::OnSend(ITransport*) {
  UC_ASSERT_AS(false, "FALSE");
}

// Losing either connection restarts both, since OnTimer stops the two clients before it opens them
// again.
void CHttpPingTransport::OnDisconnect(int reason, ITransport*) {
  LOG_THIS_INFO("CHttpPingTransport::OnDisconnect, reason=" << reason);
  m_timer.Cancel();
  m_timer.Schedule(this, CTimeValueWrapper(1, 0), 1);
}

void CHttpPingTransport::OnTimer(CTimerWrapper*) {
  Stop();
  Connect_i();
}
