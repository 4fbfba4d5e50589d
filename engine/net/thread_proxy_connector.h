// CThreadProxyConnector: the front of every connector the TP manager hands out. The user calls
// it on its own thread; it starts the real connector on a network thread, applies the time
// limit there, binds the new transport to that thread and, for a user outside the network
// threads, delivers the result on the user's thread with a CThreadProxyTransport in front of
// the real transport. A cancel that crosses a result on its way is settled on the user's
// thread. The reference count may be touched from any thread; the proxy is deleted on its
// network thread once that is known.
#pragma once

#include <atomic>
#include <string>

#include "engine/base/mutex_wrapper.h"
#include "engine/base/reference_control.h"
#include "engine/base/smart_pointer.h"
#include "engine/net/connector.h"
#include "engine/net/net_address.h"
#include "engine/thread/timer_queue.h"

class CThreadWrapper;

class CThreadProxyConnector : public IConnector,
                              public IAcceptorConnectorSink,
                              public CReferenceControlT<CMutexWrapper>,
                              public ITimerHandler {
 public:
  CThreadProxyConnector(unsigned int type, ThreadStrategy strategy, IConnector* inner);
  ~CThreadProxyConnector() override;

  DWORD AddReference() override { return CReferenceControlT<CMutexWrapper>::AddReference(); }
  DWORD ReleaseReference() override { return CReferenceControlT<CMutexWrapper>::ReleaseReference(); }
  int IsConnector() const override { return 1; }

  // User thread.
  void AsyncConnect(IAcceptorConnectorSink* sink, const CNetAddress& peer, CTimeValueWrapper* timeout,
                    const std::string& text, CNetAddress* local) override;
  void CancelConnect() override;

  // Network thread: the inner connector's result, and the time limit.
  void OnConnectIndication(int result, ITransport* transport, IAcceptorConnectorId* id) override;
  void OnTimeout(const CTimeValueWrapper& now, void* arg) override;

  void AsyncConnect_i(const CNetAddress& peer, CTimeValueWrapper* timeout, const std::string& text,
                      CNetAddress* local);
  void CancelConnect_i();
  // User thread: the result message arrived.
  void DeliverIndication(int result, ITransport* transport);

  IConnector* GetInnerConnector() const { return m_inner.Get(); }

 protected:
  void OnReferenceDestory() override;

 private:
  class CAsyncConnectMsg;
  class CCancelConnectMsg;

  bool IsUserOnNetworkThread() const;
  void CancelTimer();

  IAcceptorConnectorSink* m_sink = nullptr;  // user thread
  unsigned int m_type = 0;
  ThreadStrategy m_strategy;
  CSmartPointer<IConnector> m_inner;  // network thread
  std::atomic<CThreadWrapper*> m_userThread{nullptr};
  std::atomic<CThreadWrapper*> m_networkThread{nullptr};
  std::atomic<bool> m_stopped{true};
  bool m_reported = false;        // network thread: the current attempt has its result
  bool m_timerScheduled = false;  // network thread
};
