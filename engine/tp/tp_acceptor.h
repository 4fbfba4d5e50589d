// CTPAcceptorT and its sink CTPAcceptorSinkT put TP on top of a plain acceptor: for every
// accepted transport the sink makes a new TP server of ServerType, which runs the server side of
// the handshake and then reports itself to the acceptor's sink as the new connection.
//
// Threads: StartListen and StopListen run on one network thread (the thread-proxy acceptor moves
// them there); every server is bound to it. Reference counts are under each object's mutex.
// Ownership: the acceptor and its sink hold counted references to each other until StopListen
// releases the sink (or a failed StartListen breaks the cycle), so the owner calls StopListen before it drops
// its reference. A server holds a counted reference to its acceptor.
#pragma once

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

template <class ServerType>
class CTPAcceptorT;

template <class ServerType>
class CTPAcceptorSinkT : public IAcceptorConnectorSink, public CReferenceControlT<CMutexWrapper> {
 public:
  CTPAcceptorSinkT() = default;

  // From the lower acceptor: one new TP server per accepted transport.
  void OnConnectIndication(int result, ITransport* transport, IAcceptorConnectorId* id) override {
    if (result != 0) {
      CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__, "RV_SUCCEEDED(inResult)");
      return;
    }
    if (!m_acceptor) return;
    // Nobody holds the server yet: it lives by its own steps until its handshake is reported.
    ServerType* server = new ServerType(m_acceptor.Get(), m_acceptor->GetNetworkThread());
    server->OnConnectIndication(result, transport, id);
  }

  DWORD AddReference() { return CReferenceControlT<CMutexWrapper>::AddReference(); }
  DWORD ReleaseReference() { return CReferenceControlT<CMutexWrapper>::ReleaseReference(); }

  void SetAcceptor(CTPAcceptorT<ServerType>* acceptor) { m_acceptor = acceptor; }

 private:
  CSmartPointer<CTPAcceptorT<ServerType>> m_acceptor;
};

template <class ServerType>
class CTPAcceptorT : public IAcceptor, public CReferenceControlT<CMutexWrapper> {
 public:
  typedef CTPAcceptorSinkT<ServerType> Sink;

  CTPAcceptorT(IAcceptor* lower, Sink* sink, unsigned int type, LBStrategy lbStrategy)
      : m_lowerAcceptor(lower), m_tpSink(sink), m_type(type), m_lbStrategy(lbStrategy) {
    if (sink) sink->SetAcceptor(this);
  }

  ~CTPAcceptorT() override = default;

  DWORD AddReference() override { return CReferenceControlT<CMutexWrapper>::AddReference(); }
  DWORD ReleaseReference() override { return CReferenceControlT<CMutexWrapper>::ReleaseReference(); }
  int IsConnector() const override { return 0; }

  int StartListen(IAcceptorConnectorSink* sink, const CNetAddress& address) override {
    m_networkThread = TPCurrentThread();
    if (!TPIsNetworkThread(m_networkThread)) {
      CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__,
                                  "m_networkThread->GetType()==CThreadManager::TT_NETWORK");
    }
    if (!m_lowerAcceptor || !m_tpSink) return RV_ERROR_NULL_OBJECT;
    m_sink = sink;
    m_tpSink->SetAcceptor(this);  // again, after a failed listen on another address
    const int rv = m_lowerAcceptor->StartListen(m_tpSink.Get(), address);
    if (rv != RV_OK) {
      // Undone here, as the plain acceptors undo a failed listen: the thread proxy sends no
      // StopListen after one, and the sink and this acceptor would keep each other for good. The
      // sink stays, so that the owner may try another address with this acceptor.
      CSmartPointer<CTPAcceptorT> self(this);
      m_sink = nullptr;
      m_tpSink->SetAcceptor(nullptr);
    }
    return rv;
  }

  int StopListen(int reason) override {
    if (m_networkThread && !IsEqualCurrentThread(m_networkThread->GetId())) {
      CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__,
                                  "IsEqualCurrentThread(m_networkThread->GetId())");
    }
    // Releasing the sink may release the last other reference to this acceptor.
    CSmartPointer<CTPAcceptorT> self(this);
    m_sink = nullptr;
    // Breaks the cycle with the sink; the sink's last release lets go of this acceptor.
    m_tpSink = nullptr;
    if (!m_lowerAcceptor) return RV_ERROR_NULL_OBJECT;
    return m_lowerAcceptor->StopListen(reason);
  }

  // What the servers read of their acceptor.
  IAcceptorConnectorSink* GetSink() const { return m_sink; }
  CThreadWrapper* GetNetworkThread() const { return m_networkThread; }
  LBStrategy GetLBStrategy() const { return m_lbStrategy; }
  unsigned int GetType() const { return m_type; }

 private:
  IAcceptorConnectorSink* m_sink = nullptr;
  CSmartPointer<IAcceptor> m_lowerAcceptor;
  CSmartPointer<Sink> m_tpSink;
  unsigned int m_type = 0;
  LBStrategy m_lbStrategy;
  CThreadWrapper* m_networkThread = nullptr;
};
