#include "engine/net/connector_wrapper.h"

#include <cstring>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/net/net_address.h"
#include "engine/net/net_result_codes.h"
#include "engine/net/proxy_connector_hook.h"
#include "engine/net/proxy_query.h"
#include "engine/net/tcp_connector.h"
#include "engine/net/udp_connector.h"
#include "engine/thread/assert_as.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"

CConnectorWrapper::~CConnectorWrapper() {
  Close_i();
  delete m_connector;
}

int CConnectorWrapper::Initialize(ConnType type) {
  if (m_connector) {
    UC_ASSERT_AS(false, "m_connector==NULL");
    return RV_ERROR_ALREADY_OPEN;
  }
  switch (type) {
    case CT_TCP:
      m_connector = new CTcpConnector<CConnectorWrapper, CTcpTransport, CTcpSocket>(*this);
      return RV_OK;
    case CT_UDP:
      m_connector = new CUdpConnector<CConnectorWrapper, CUdpTransport, CUdpSocket>(*this);
      return RV_OK;
    case CT_PROXY:
      if (ProxyConnectorMaker make = g_proxyConnectorMaker.load(std::memory_order_acquire)) {
        m_connector = make(*this);
        return RV_OK;
      }
      LOG_THIS_ERROR("no proxy connector in this program");
      return RV_ERROR_NOT_IMPLEMENTED;
    default:
      LOG_THIS_ERROR("invalid type=" << type);
      return RV_ERROR_INVALID_ARG;
  }
}

void CConnectorWrapper::AsyncConnect(IAcceptorConnectorSink* sink, const CNetAddress& peer,
                                     CTimeValueWrapper*, const std::string&, CNetAddress* local) {
  UC_ASSERT(m_closed);
  m_closed = false;
  m_sink = sink;
  CNetAddress target = peer;
  if (IProxyQuery* query = IProxyQuery::s_tcp_proxy.load(std::memory_order_acquire)) {
    char proxyHost[IProxyQuery::kHostSize];
    memset(proxyHost, 0, sizeof(proxyHost));
    uint16 proxyPort = 0;
    std::string host =
        target.IsResolved() ? CNetAddress::IpAddr4BytesToString(target.GetIpAddr()) : target.GetHostName();
    if (query->QueryProxy(host.c_str(), target.GetPort(), proxyHost, proxyPort) && proxyPort != 0) {
      proxyHost[sizeof(proxyHost) - 1] = '\0';
      target.Set(proxyHost, proxyPort);
      LOG_THIS_INFO("proxy ip=" << proxyHost << ",port=" << proxyPort);
    }
  }
  int rv = m_connector ? m_connector->Connect(target, local) : -1;
  if (rv != -1) return;
  // Reported from this thread's next timer pass, after AsyncConnect has returned.
  CThreadManager* manager = CThreadManager::Instance();
  m_timerThread = manager ? manager->GetCurrentThread() : nullptr;
  ITimerQueue* queue = m_timerThread ? m_timerThread->GetTimerQueue() : nullptr;
  if (!queue || queue->Schedule(this, nullptr, CTimeValueWrapper::s_zero, 1) != RV_OK) {
    LOG_THIS_ERROR("can't schedule the failure report");
    m_timerThread = nullptr;
  }
}

void CConnectorWrapper::OnTimeout(const CTimeValueWrapper&, void*) {
  m_timerThread = nullptr;  // fired: nothing left to cancel
  Close_i();
  if (m_sink) m_sink->OnConnectIndication(RV_ERROR_NETWORK_CONNECT_ERROR, nullptr, this);
}

void CConnectorWrapper::OnConnectIndication(int result, ITransport* transport, IInternalConnector* worker) {
  UC_ASSERT_AS(worker == m_connector, "inRequestId == m_connector");
  Close_i();
  // The sink may release us during the call: nothing of ours is touched after it.
  if (m_sink) m_sink->OnConnectIndication(result, transport, this);
}

void CConnectorWrapper::CancelConnect() {
  Close_i();
  m_sink = nullptr;
}

void CConnectorWrapper::Close_i() {
  if (m_closed) return;
  m_closed = true;
  if (m_connector) m_connector->Close();
  if (m_timerThread) {
    if (ITimerQueue* queue = m_timerThread->GetTimerQueue()) queue->Cancel(this);
    m_timerThread = nullptr;
  }
}
