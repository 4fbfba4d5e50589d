// CTPMgr: the one factory through which the engine opens and accepts network connections. A
// caller names the kind of connection by a ConnType value and receives a reference-counted
// connector or acceptor, always behind a thread proxy so that results and transports reach it
// on its own thread. Process-wide; Connect, Listen and MConnect may be called from any engine
// thread (they only build objects).
#pragma once

#include <string>
#include <vector>

#include "engine/net/connector.h"
#include "engine/thread/network_thread_manager.h"
#include "engine/thread/thread_id.h"

class IMsg;
class ITransport;

class CTPMgr : public IConnectorFactory {
 public:
  static CTPMgr* Instance();

  CTPMgr() = default;
  virtual ~CTPMgr() = default;

  // out must be null; on success it holds a CThreadProxyConnector with one reference for the
  // caller. Otherwise the factory's code, out untouched.
  int Connect(unsigned int type, IConnector*& out, ThreadStrategy strategy) override;
  // out must be null; on success a CThreadProxyAcceptor with one reference for the caller.
  int Listen(unsigned int type, IAcceptor*& out, ThreadStrategy threadStrategy, LBStrategy lbStrategy);
  // The application's proxy (an HTTP proxy with credentials) for every proxied connection;
  // the proxy manager's answer (0, or RV_ERROR_FAILURE without host or port).
  int SetProxyInfo(const std::string& host, uint16 port, const std::string& user,
                   const std::string& password);
  bool HaveProxy();
  // A bare detection connector (no thread proxy), one reference for the caller. Always 0.
  int MConnect(IDetectionConnector*& out);

  // The base step of Connect: 1 and 2 a connector wrapper, 33 a detection connector trying
  // the proxy and then direct TCP; one reference for the caller.
  int CreateBaseConnector(unsigned int type, IConnector*& out, ThreadStrategy strategy = TS_USER_THREAD);
  // The base step of Listen: 1 a TCP acceptor, 2 a UDP acceptor; one reference for the caller.
  int CreateBaseAcceptor(unsigned int type, IAcceptor*& out, ThreadStrategy threadStrategy = TS_USER_THREAD,
                         LBStrategy lbStrategy = LB_CURRENT_THREAD);

  // The TP step of Connect (attribute bits): a TP connector over the base connector of the low
  // half; TP over TCP for (type & 0x10001) == 0x10001. One reference for the caller.
  int CreateTPConnector(unsigned int type, IConnector*& out, ThreadStrategy strategy = TS_USER_THREAD);
  // The TP step of Listen: a TP acceptor over the base acceptor; one reference for the caller.
  int CreateTPAcceptor(unsigned int type, IAcceptor*& out, ThreadStrategy threadStrategy = TS_USER_THREAD,
                       LBStrategy lbStrategy = LB_CURRENT_THREAD);

  // Thread binding over the network-thread load balancer. Any thread unless stated.
  // The network thread the transport is bound to (its option 1014).
  int GetBindThreadId(ITransport& transport, OS_THREAD_ID& id);
  int GetThreadLoad(OS_THREAD_ID id, DWORD& load);
  int GetThreadOfLeastLoad(OS_THREAD_ID& id, DWORD* load);
  // Moves the transport to another network thread; msg (may be null) runs there afterwards.
  // Called on the thread the transport is bound to.
  int Rebind(ITransport& transport, OS_THREAD_ID newThread, IMsg* msg);
  // Network threads only (else RV_ERROR_WRONG_STATE).
  int GetThreadOfLeastLeadWithGroupID(const std::string& groupId, OS_THREAD_ID& id, BOOL increase,
                                      DWORD* load);
  int ResetGroupIDWithThread(const std::string& groupId);
  // Leaves the list untouched; 0.
  int GetLocalIPList(std::vector<std::string>& list);
};
