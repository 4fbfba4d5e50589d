#include "engine/tp/tp_mgr.h"

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/singleton_t.h"
#include "engine/base/time_value_wrapper.h"
#include "engine/net/connector_wrapper.h"
#include "engine/net/detection_connector.h"
#include "engine/net/net_address.h"
#include "engine/net/proxy/proxy_manager.h"
#include "engine/net/tcp_acceptor.h"
#include "engine/net/thread_proxy_acceptor.h"
#include "engine/net/thread_proxy_connector.h"
#include "engine/net/udp_acceptor.h"
#include "engine/thread/assert_as.h"

CTPMgr* CTPMgr::Instance() {
  // The load balancer first: every connection made here is counted by it.
  CNetworkThreadManager::Instance();
  return CSingletonT<CTPMgr>::Instance();
}

int CTPMgr::Connect(unsigned int type, IConnector*& out, ThreadStrategy strategy) {
  UC_ASSERT_AS(out == nullptr, "outConnector==NULL");
  IConnector* inner = nullptr;
  int rv = RV_OK;
  if (type < 0x10000) {
    rv = CreateBaseConnector(type, inner, strategy);
  } else {
    rv = CreateTPConnector(type, inner, strategy);
  }
  if (rv != RV_OK) return rv;
  CThreadProxyConnector* proxy = new CThreadProxyConnector(type, strategy, inner);
  proxy->AddReference();
  inner->ReleaseReference();  // the proxy holds its own
  out = proxy;
  return RV_OK;
}

int CTPMgr::CreateBaseConnector(unsigned int type, IConnector*& out, ThreadStrategy) {
  UC_ASSERT_AS(OS_BIT_DISABLED(type, CT_ATTR_MASK), "OS_BIT_DISABLED(inConnType, CT_ATTR_MASK)");
  switch (type) {
    case CT_TCP:
    case CT_UDP:
    case CT_PROXY: {
      CConnectorWrapper* wrapper = new CConnectorWrapper();
      wrapper->AddReference();
      int rv = wrapper->Initialize(type);
      if (rv != RV_OK) {
        wrapper->ReleaseReference();
        return rv;
      }
      out = wrapper;
      return RV_OK;
    }
    case CT_PROXY_THEN_TCP: {
      CDetectionConnector* detection = new CDetectionConnector(this);
      detection->AddReference();
      CTimeValueWrapper zero;
      // The address given later to AsyncConnect is copied into both attempts.
      detection->AddConnection(CT_PROXY, CNetAddress::s_NullNetAddress, &zero);
      detection->AddConnection(CT_TCP, CNetAddress::s_NullNetAddress, &zero);
      out = detection;
      return RV_OK;
    }
    default:
      LOG_ERROR("invalid type=" << type);
      return RV_ERROR_INVALID_ARG;
  }
}

int CTPMgr::SetProxyInfo(const std::string& host, uint16 port, const std::string& user,
                         const std::string& password) {
  return CProxyManager::Instance()->SetApplicationProxy(host, port, user, password);
}

bool CTPMgr::HaveProxy() { return CProxyManager::Instance()->HaveProxy(); }

int CTPMgr::MConnect(IDetectionConnector*& out) {
  UC_ASSERT_AS(out == nullptr, "outConnector==NULL");
  CDetectionConnector* detection = new CDetectionConnector(this);
  detection->AddReference();
  out = detection;
  return RV_OK;
}

int CTPMgr::Listen(unsigned int type, IAcceptor*& out, ThreadStrategy threadStrategy, LBStrategy lbStrategy) {
  LOG_INFO("type=" << type << ", inThreadStrategy=" << threadStrategy
                   << ", inLBStrategy=" << static_cast<int>(lbStrategy));
  UC_ASSERT_AS(out == nullptr, "outAcceptor==NULL");
  IAcceptor* inner = nullptr;
  int rv = RV_OK;
  if (type < 0x10000) {
    rv = CreateBaseAcceptor(type, inner, threadStrategy, lbStrategy);
  } else {
    rv = CreateTPAcceptor(type, inner, threadStrategy, lbStrategy);
  }
  if (rv != RV_OK) return rv;
  CThreadProxyAcceptor* proxy = new CThreadProxyAcceptor(type, threadStrategy, lbStrategy, inner);
  proxy->AddReference();
  inner->ReleaseReference();
  out = proxy;
  return RV_OK;
}

int CTPMgr::CreateBaseAcceptor(unsigned int type, IAcceptor*& out, ThreadStrategy, LBStrategy) {
  UC_ASSERT_AS(OS_BIT_DISABLED(type, CT_ATTR_MASK), "OS_BIT_DISABLED(inConnType, CT_ATTR_MASK)");
  IAcceptor* acceptor = nullptr;
  if (type == CT_TCP) {
    acceptor = new CTcpAcceptor();
  } else if (type == CT_UDP) {
    acceptor = new CUdpAcceptor();
  } else {
    LOG_ERROR("invalid type=" << type);
    return RV_ERROR_INVALID_ARG;
  }
  acceptor->AddReference();
  out = acceptor;
  return RV_OK;
}
