// CUdpConnector: the UDP worker behind the connector wrapper. It resolves the peer's name
// through the DNS manager (asynchronously, told on this thread), takes a transport for the
// pair from the process-wide UDP port manager and hands it to its owner from a zero-delay
// timer, so the result always comes after Connect has returned. Runs on the network thread
// that calls Connect; the owner outlives it.
#pragma once

#include <string.h>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/net/connector.h"
#include "engine/net/dns_manager.h"
#include "engine/net/net_address.h"
#include "engine/net/net_result_codes.h"
#include "engine/net/observer.h"
#include "engine/net/udp_port.h"
#include "engine/net/udp_transport.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"
#include "engine/thread/timer_queue.h"

template <class Upper, class TransportType = CUdpTransport, class SocketType = CUdpSocket>
class CUdpConnector : public IInternalConnector, public ITimerHandler, public IObserver {
 public:
  explicit CUdpConnector(Upper& owner) : m_owner(owner), m_portManager(CUdpPortManager::Instance()) {}
  ~CUdpConnector() override { Close(); }

  int Connect(const CNetAddress& peer, CNetAddress* local) override {
    if (local && local != &m_local) m_local = *local;
    m_hasLocal = m_hasLocal || local != nullptr;
    const CNetAddress* target = &peer;
    if (!peer.IsResolved()) {
      if (&peer != &m_peer) m_peer = peer;
      CDnsRecord* record = nullptr;
      int rv = CDnsManager::Instance()->AsyncResolve(record, m_peer.GetHostName(), this, FALSE, nullptr);
      if (rv == RV_ERROR_ANSWER_LATER) {
        m_resolving = true;
        return 0;
      }
      if (rv != RV_OK) return -1;
      m_peer.SetIpAddr(record->GetFirstAddress());
      record->ReleaseReference();
      if (m_resolving) {
        CDnsManager::Instance()->CancelResolve(this);
        m_resolving = false;
      }
      target = &m_peer;
    }
    CUdpTransport* transport = nullptr;
    if (m_portManager->Connect(*target, m_hasLocal ? &m_local : nullptr, transport) != RV_OK) return -1;
    m_transport = transport;
    CThreadManager* manager = CThreadManager::Instance();
    m_thread = manager ? manager->GetCurrentThread() : nullptr;
    ITimerQueue* queue = m_thread ? m_thread->GetTimerQueue() : nullptr;
    int rv = queue ? queue->Schedule(this, nullptr, CTimeValueWrapper::s_zero, 1) : RV_ERROR_NULL_OBJECT;
    if (rv != RV_OK && rv != RV_ERROR_FOUND) {
      // Without the completion timer no result could follow: fail the start instead.
      UC_ASSERT(RV_SUCCEEDED(rv));
      m_thread = nullptr;
      Close();
      return -1;
    }
    return 0;
  }

  int Close() override {
    if (m_thread) {
      if (ITimerQueue* queue = m_thread->GetTimerQueue()) queue->Cancel(this);
      m_thread = nullptr;
    }
    // A transport not handed over yet would sit on its port with no user: take it off.
    if (TransportType* transport = m_transport) {
      m_transport = nullptr;
      transport->Disconnect(0);
    }
    if (m_resolving) {
      CDnsManager::Instance()->CancelResolve(this);
      m_resolving = false;
    }
    return 0;
  }

  void OnTimeout(const CTimeValueWrapper&, void*) override {
    m_thread = nullptr;
    TransportType* transport = m_transport;
    m_transport = nullptr;
    m_owner.OnConnectIndication(0, transport, this);
  }

  void OnObserve(const char* topic, void* result) override {
    if (!topic || strcmp(topic, "DnsManager") != 0)
      CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__,
                                  "strcmp(inTopic, \"DnsManager\") == 0");
    m_resolving = false;  // the registration was used up by this call
    int answer = result ? *static_cast<int*>(result) : RV_ERROR_FAILURE;
    if (answer != 0 || Connect(m_peer, m_hasLocal ? &m_local : nullptr) == -1) {
      Close();
      m_owner.OnConnectIndication(RV_ERROR_NETWORK_DNS_FAILURE, nullptr, this);
    }
  }

 private:
  CThreadWrapper* m_thread = nullptr;
  Upper& m_owner;
  TransportType* m_transport = nullptr;  // held by its port, not by us
  CNetAddress m_peer;
  CNetAddress m_local;
  bool m_hasLocal = false;
  bool m_resolving = false;
  CUdpPortManager* m_portManager = nullptr;
};
