// The TP rows of the connection factory and its thread-binding operations.
#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/net/bind_thread_opt_param.h"
#include "engine/net/transport.h"
#include "engine/net/transport_options.h"
#include "engine/thread/assert_as.h"
#include "engine/tp/tcp_tp_client.h"
#include "engine/tp/tcp_tp_server.h"
#include "engine/tp/tp_mgr.h"
#include "engine/tp/tp_thread.h"
#include "engine/tp/udp_tp_client.h"
#include "engine/tp/udp_tp_server.h"

namespace {

constexpr unsigned int kTPOverTcp = CT_ATTR_TP | CT_TCP;

bool IsTPOverTcp(unsigned int type) {
  return (type & kTPOverTcp) == kTPOverTcp;
}

constexpr unsigned int kTPOverUdp = CT_ATTR_TP_RUDP | CT_UDP;

bool IsTPOverUdp(unsigned int type) {
  return (type & kTPOverUdp) == kTPOverUdp;
}

// The TP connector or acceptor (with its sink) of one TP kind, each with one reference.
template <class Client>
IConnector* NewTPConnector(IConnector* base, unsigned int type) {
  IConnector* tp = new CTPConnectorT<Client>(base, type);
  tp->AddReference();
  return tp;
}

template <class Server>
IAcceptor* NewTPAcceptor(IAcceptor* base, unsigned int type, LBStrategy lbStrategy) {
  CTPAcceptorSinkT<Server>* sink = new CTPAcceptorSinkT<Server>();
  sink->AddReference();
  CTPAcceptorT<Server>* acceptor = new CTPAcceptorT<Server>(base, sink, type, lbStrategy);
  acceptor->AddReference();
  sink->ReleaseReference();  // the acceptor holds its own
  return acceptor;
}

}  // namespace

int CTPMgr::CreateTPConnector(unsigned int type, IConnector*& out, ThreadStrategy strategy) {
  IConnector* base = nullptr;
  int rv = CreateBaseConnector(type & 0xFFFF, base, strategy);
  if (rv != RV_OK) return rv;
  IConnector* tp = nullptr;
  if (IsTPOverTcp(type)) {
    tp = NewTPConnector<CTcpTPClient>(base, type);
  } else if (IsTPOverUdp(type)) {
    tp = NewTPConnector<CUdpTPClient>(base, type);
  } else {
    LOG_ERROR("can't create the connector, type=" << type);
    base->ReleaseReference();
    return RV_ERROR_INVALID_ARG;
  }
  base->ReleaseReference();  // the TP connector holds its own
  out = tp;
  return RV_OK;
}

int CTPMgr::CreateTPAcceptor(unsigned int type, IAcceptor*& out, ThreadStrategy threadStrategy,
                             LBStrategy lbStrategy) {
  IAcceptor* base = nullptr;
  int rv = CreateBaseAcceptor(type & 0xFFFF, base, threadStrategy, lbStrategy);
  if (rv != RV_OK) return rv;
  IAcceptor* acceptor = nullptr;
  if (IsTPOverTcp(type)) {
    acceptor = NewTPAcceptor<CTcpTPServer>(base, type, lbStrategy);
  } else if (IsTPOverUdp(type)) {
    acceptor = NewTPAcceptor<CUdpTPServer>(base, type, lbStrategy);
  } else {
    LOG_ERROR("invalid type=" << type);
    base->ReleaseReference();
    return RV_ERROR_INVALID_ARG;
  }
  base->ReleaseReference();
  out = acceptor;
  return RV_OK;
}

int CTPMgr::GetBindThreadId(ITransport& transport, OS_THREAD_ID& id) {
  return transport.GetOption(TP_OPT_BIND_THREAD, &id);
}

int CTPMgr::GetThreadLoad(OS_THREAD_ID id, DWORD& load) {
  return CNetworkThreadManager::Instance()->GetThreadLoad(id, load);
}

int CTPMgr::GetThreadOfLeastLoad(OS_THREAD_ID& id, DWORD* load) {
  CNetworkThreadManager::Instance()->GetThreadOfLeastLoad(id, load);
  return RV_OK;
}

int CTPMgr::Rebind(ITransport& transport, OS_THREAD_ID newThread, IMsg* msg) {
  OS_THREAD_ID current{};
  int rv = GetBindThreadId(transport, current);
  if (rv != RV_OK) {
    LOG_WARN("GetBindThreadId failed! rv=" << rv << " trpt=" << static_cast<const void*>(&transport));
    return rv;
  }
  if (IsThreadEqual(current, newThread)) return RV_OK;
  DWORD strategy = 0;
  if (transport.GetOption(TP_OPT_LB_STRATEGY, &strategy) != RV_OK) strategy = 0;
  std::string group;
  if (transport.GetOption(TP_OPT_LB_GROUP_ID, &group) != RV_OK) group.clear();
  CThreadManager* manager = CThreadManager::Instance();
  CThreadWrapper* thread = manager ? manager->GetNetworkThread(newThread) : nullptr;
  if (!thread) {
    LOG_WARN("network thread not found! threadid=" << newThread);
    return RV_ERROR_NOT_FOUND;
  }
  CBindThreadOptParam param(thread, static_cast<LBStrategy>(strategy), group);
  if (msg) param.AddMsg(msg);
  LOG_INFO("bind thread,transport=" << static_cast<const void*>(&transport) << ",thread=" << newThread);
  return transport.SetOption(TP_OPT_BIND_THREAD, &param);
}

int CTPMgr::GetThreadOfLeastLeadWithGroupID(const std::string& groupId, OS_THREAD_ID& id, BOOL increase,
                                            DWORD* load) {
  CThreadWrapper* pThread = TPCurrentThread();
  if (!TPIsNetworkThread(pThread)) {
    UC_ASSERT_AS(false, "pThread->GetType()==CThreadManager::TT_NETWORK");
    return RV_ERROR_WRONG_STATE;
  }
  CNetworkThreadManager::Instance()->GetThreadOfLeastLeadWithGroupID(groupId, id, increase, load);
  return RV_OK;
}

int CTPMgr::ResetGroupIDWithThread(const std::string& groupId) {
  CThreadWrapper* pThread = TPCurrentThread();
  if (!TPIsNetworkThread(pThread)) {
    UC_ASSERT_AS(false, "pThread->GetType()==CThreadManager::TT_NETWORK");
    return RV_ERROR_WRONG_STATE;
  }
  CNetworkThreadManager::Instance()->ResetGroupIDWithThread(groupId);
  return RV_OK;
}

int CTPMgr::GetLocalIPList(std::vector<std::string>&) {
  return RV_OK;
}
