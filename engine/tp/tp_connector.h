// CTPConnectorT: puts TP on top of a plain connector. Each AsyncConnect makes a new TP client
// of ClientType, which becomes the lower connector's sink, runs the TP handshake once the lower
// connection is up and reports the outcome to this connector's sink with this connector as id.
// The TP connector itself neither retries nor times out (the thread-proxy connector above it
// applies the time limit and cancels it).
//
// Threads: AsyncConnect and CancelConnect run on one network thread (the thread-proxy layer
// moves them there); the reference count is under the connector's own mutex.
// Ownership: holds a counted reference to the lower connector and to the client of the current
// attempt, also after that client was handed out as the connected transport. The client keeps a
// plain pointer back, which the connector clears before it lets the client go.
#pragma once

#include <string>

#include "engine/base/log_wrapper.h"
#include "engine/base/mutex_wrapper.h"
#include "engine/base/reference_control.h"
#include "engine/base/result_codes.h"
#include "engine/base/smart_pointer.h"
#include "engine/net/connector.h"
#include "engine/net/net_address.h"
#include "engine/net/transport.h"
#include "engine/thread/network_thread_manager.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"
#include "engine/tp/tp_thread.h"

template <class ClientType>
class CTPConnectorT : public IConnector, public CReferenceControlT<CMutexWrapper> {
 public:
  CTPConnectorT(IConnector* lower, unsigned int type) : m_lowerConnector(lower), m_type(type) {}

  ~CTPConnectorT() override { ReleaseClient(); }

  DWORD AddReference() override { return CReferenceControlT<CMutexWrapper>::AddReference(); }
  DWORD ReleaseReference() override { return CReferenceControlT<CMutexWrapper>::ReleaseReference(); }
  int IsConnector() const override { return 1; }

  void AsyncConnect(IAcceptorConnectorSink* sink, const CNetAddress& address, CTimeValueWrapper* timeout,
                    const std::string& text, CNetAddress* local) override {
    m_networkThread = TPCurrentThread();
    if (!TPIsNetworkThread(m_networkThread)) {
      CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__,
                                  "m_networkThread->GetType()==CThreadManager::TT_NETWORK");
    }
    m_sink = sink;
    ReleaseClient();
    m_client = new ClientType(this, m_networkThread, text);
    if (m_lowerConnector) m_lowerConnector->AsyncConnect(m_client.Get(), address, timeout, text, local);
  }

  void CancelConnect() override {
    if (m_networkThread && !IsEqualCurrentThread(m_networkThread->GetId())) {
      CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__,
                                  "IsEqualCurrentThread(m_networkThread->GetId())");
    }
    LOG_THIS_INFO("m_client =" << static_cast<const void*>(m_client.Get()));
    ReleaseClient();
    if (m_lowerConnector) m_lowerConnector->CancelConnect();
  }

  // What the client reads of its connector.
  IConnector* GetBaseConnector() const { return m_lowerConnector.Get(); }
  IAcceptorConnectorSink* GetSink() const { return m_sink; }
  unsigned int GetType() const { return m_type; }

 private:
  void ReleaseClient() {
    if (!m_client) return;
    m_client->CancelHandShake();
    m_client->DetachConnector();
    m_client = nullptr;
  }

  IAcceptorConnectorSink* m_sink = nullptr;
  CSmartPointer<IConnector> m_lowerConnector;
  unsigned int m_type = 0;
  CSmartPointer<ClientType> m_client;
  CThreadWrapper* m_networkThread = nullptr;
};
