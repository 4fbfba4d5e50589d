// CThreadProxyAcceptor: lets a listener on any engine thread use an acceptor that lives on a
// network thread. It starts and stops the wrapped acceptor there, picks the network thread of
// every accepted connection, binds the transport to it and tells the listener's sink: on the
// listener's own thread through a CThreadProxyTransport (thread strategy 0, listener off the
// network threads), otherwise on the chosen network thread with the network transport.
// StartListen and StopListen run on the listener's thread; after StopListen returns the sink
// is not called any more. Deleted on its network thread.
#pragma once

#include <atomic>

#include "engine/base/mutex_wrapper.h"
#include "engine/base/reference_control.h"
#include "engine/base/smart_pointer.h"
#include "engine/net/connector.h"
#include "engine/thread/network_thread_manager.h"
#include "engine/thread/stop_flag.h"

class CThreadWrapper;

class CThreadProxyAcceptor : public IAcceptor,
                             public IAcceptorConnectorSink,
                             public CReferenceControlT<CMutexWrapper>,
                             public CStopFlag {
 public:
  CThreadProxyAcceptor(unsigned int type, ThreadStrategy threadStrategy, LBStrategy lbStrategy,
                       IAcceptor* acceptor);
  ~CThreadProxyAcceptor() override;

  DWORD AddReference() override { return CReferenceControlT<CMutexWrapper>::AddReference(); }
  DWORD ReleaseReference() override { return CReferenceControlT<CMutexWrapper>::ReleaseReference(); }
  int IsConnector() const override { return 0; }

  // From a thread off the network threads this waits until the network thread has started
  // the wrapped acceptor. 0, RV_ERROR_ALREADY_OPEN while listening, or the wrapped acceptor's failure.
  int StartListen(IAcceptorConnectorSink* sink, const CNetAddress& address) override;
  int StopListen(int reason) override;

  // Network thread: one accepted connection from the wrapped acceptor.
  void OnConnectIndication(int result, ITransport* transport, IAcceptorConnectorId* id) override;
  // The thread the sink is told on: one connection, unless listening stopped meanwhile.
  void DeliverIndication(int result, ITransport* transport);

  int StartListen_i(const CNetAddress& address);
  int StopListen_i(int reason);

 protected:
  void OnReferenceDestory() override;

 private:
  class CStartListenMsg;
  class CStopListenMsg;

  // Calls the sink unless StopListen came first; StopListen waits for a call under way.
  void CallSink(int result, ITransport* transport);

  IAcceptorConnectorSink* m_sink = nullptr;  // guarded by m_sinkMutex
  CRecursiveMutexWrapper m_sinkMutex;
  unsigned int m_type = 0;
  ThreadStrategy m_threadStrategy;
  LBStrategy m_lbStrategy;
  CSmartPointer<IAcceptor> m_acceptor;
  std::atomic<CThreadWrapper*> m_userThread{nullptr};
  std::atomic<CThreadWrapper*> m_networkThread{nullptr};
};
