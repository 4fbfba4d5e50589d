#include "engine/http/http_client_via_proxy.h"

#include <cstring>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/http/http_manager.h"
#include "engine/net/proxy/proxy_manager.h"
#include "engine/net/proxy/proxy_result_codes.h"
#include "engine/thread/assert_as.h"

CHttpClientViaProxy::CHttpClientViaProxy(CHttpUrl* url, unsigned int flags)
    : CHttpClient(url, flags), m_proxyManager(CProxyManager::Instance()) {
  UC_ASSERT_AS(OS_BIT_ENABLED(flags, CHttpManager::FLAG_VIA_PROXY),
               "OS_BIT_ENABLED(inFlag, CHttpManager::FLAG_VIA_PROXY)");
  UC_ASSERT_AS(m_url && m_url->GetScheme() == CHttpUrl::s_schemeHttp,
               "m_url->GetScheme() == CHttpUrl::s_schemeHttp");
}

CHttpClientViaProxy::~CHttpClientViaProxy() {
  CHttpClientViaProxy::Close_t(0);
}

int CHttpClientViaProxy::AsyncOpen(IHttpClientSink* sink) {
  if (!sink) {
    LOG_THIS_ERROR("no sink");
    return RV_ERROR_INVALID_ARG;
  }
  if (m_routeFound) {
    // A redirect or an authorization asks for a new connection: the route that worked.
    return CHttpClient::AsyncOpen(sink);
  }
  return OpenAttempt(sink);
}

int CHttpClientViaProxy::OpenAttempt(IHttpClientSink* sink) {
  UC_ASSERT_AS(!m_sinkTemp || m_sinkTemp == sink, "!m_sinkTemp || m_sinkTemp == inSink");
  m_sinkTemp = sink;
  int attempt = m_openCount++;
  if (attempt == 0) {
    UC_ASSERT_AS(!m_proxyInfo, "!m_proxyInfo");
    m_directTimer.Schedule(this, CTimeValueWrapper(kDirectSeconds, 0), 1);
    return CHttpClient::AsyncOpen(sink);
  }
  m_proxyInfo = nullptr;
  if (!m_proxyManager || !m_url) return RV_ERROR_FAILURE;
  CHttpProxyInfo* info = nullptr;
  IGetProxyInfo::NextReturn rv = m_proxyManager->GetProxyInfo(m_url->m_hostName, m_url->m_port, info);
  CSmartPointer<CHttpProxyInfo> proxy(info);
  if (info) info->ReleaseReference();
  if (rv == IGetProxyInfo::NR_PENDING) {
    m_proxyManager->AddObserver(this);
    return 0;
  }
  if (rv != IGetProxyInfo::NR_FOUND) {
    LOG_THIS_WARN("GetProxyInfo() none. addr=" << m_url->m_hostName << " port=" << m_url->m_port);
    return RV_ERROR_FAILURE;
  }
  if (proxy) {
    // What failed already is not tried again: the manager has nothing new.
    if (AlreadyTried(*proxy)) {
      LOG_THIS_WARN("proxy tried already, ip=" << proxy->m_proxyHost << ", port=" << proxy->m_proxyPort);
      return RV_ERROR_NOT_FOUND;
    }
    m_tried.push_back(proxy);
  }
  m_proxyInfo = proxy.Get();
  SetRequestMethod_i(m_requestHead.m_method);
  if (m_proxyInfo && !m_proxyInfo->m_userName.empty()) m_firstTryPending = false;
  return CHttpClient::AsyncOpen(sink);
}

bool CHttpClientViaProxy::AlreadyTried(const CHttpProxyInfo& info) const {
  for (const auto& tried : m_tried)
    if (tried->Equal(info) && tried->GetProxyType() == info.GetProxyType()) return true;
  return false;
}

void CHttpClientViaProxy::OnConnectIndication(int reason, ITransport* transport,
                                              IAcceptorConnectorId* inRequestId) {
  UC_ASSERT_AS(m_connector.Get() == inRequestId, "m_connector.Get() == inRequestId");
  m_directTimer.Cancel();
  // The sink may release us from its callback.
  CSmartPointer<CHttpClientViaProxy> hold(this);
  int outcome = reason;
  if (reason != 0) {
    UC_ASSERT_AS(!transport, "!inTrpt");
    m_connector = nullptr;
    if (m_openCount < 2) {
      // The direct attempt failed: on to the proxies.
      outcome = OpenAttempt(m_sinkTemp);
      if (outcome == 0) return;
    } else if (reason != RV_ERROR_NETWORK_PROXY_SERVER_ERROR) {
      if (m_proxyManager &&
          m_proxyManager->ClearCacheProxy(m_url->m_hostName, m_url->m_port) == RV_ERROR_FOUND) {
        outcome = OpenAttempt(m_sinkTemp);
        if (outcome == 0) return;
      } else {
        outcome = RV_ERROR_NOT_FOUND;
      }
    }
  } else {
    outcome =
        transport ? transport->OpenWithSink(static_cast<CHttpBase*>(this)) : RV_ERROR_NETWORK_SOCKET_ERROR;
    if (outcome == 0) {
      m_transport = transport;
      m_routeFound = true;
    }
  }

  if (!m_connectReported) {
    m_connectReported = true;
    if (HttpSink()) {
      HttpSink()->OnConnect(outcome, this);
    } else {
      LOG_THIS_WARN("no sink, outcome=" << outcome);
    }
    return;
  }
  if (outcome != 0) {
    IHttpClientSink* sink = HttpSink();
    Disconnect(outcome);
    if (sink) sink->OnDisconnect(outcome, this);
    return;
  }
  // A new connection for a redirect or an authorization: the head goes out again with the body.
  m_parserResponse.Clear();
  m_bSendHead = true;
  CDataPackage body(static_cast<unsigned>(m_requestBody.size()),
                    m_requestBody.empty() ? nullptr : m_requestBody.data(),
                    m_requestBody.empty() ? 0u : static_cast<unsigned>(CDataPackage::DONT_DELETE),
                    static_cast<unsigned>(m_requestBody.size()));
  SendData(body);
}

void CHttpClientViaProxy::OnObserve(const char* topic, void* data) {
  if (!topic || std::strcmp(topic, CProxyManager::kTopic) != 0) {
    CHttpClient::OnObserve(topic, data);
    return;
  }
  int rv = OpenAttempt(m_sinkTemp);
  if (rv != 0 && m_sinkTemp) m_sinkTemp->OnConnect(rv, this);
}

int CHttpClientViaProxy::Close_t(int reason) {
  m_directTimer.Cancel();
  m_openCount = 0;
  m_connectReported = false;
  m_routeFound = false;
  m_tried.clear();
  if (CProxyManager* manager = CProxyManager::Existing()) manager->RemoveObserver(this);
  return CHttpClient::Close_t(reason);
}

void CHttpClientViaProxy::OnTimer(CTimerWrapper*) {
  LOG_THIS_INFO("direct connect too slow, trying the proxies");
  if (!m_connector) {
    UC_ASSERT_AS(false, "m_connector.Get()");
    return;
  }
  CSmartPointer<IConnector> connector(m_connector.Get());
  connector->CancelConnect();
  OnConnectIndication(RV_ERROR_FAILURE, nullptr, connector.Get());
}
