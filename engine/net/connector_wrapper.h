// CConnectorWrapper: the connector for the base connection types 1 (TCP), 2 (UDP) and 32
// (through a proxy). It owns one socket-level worker, starts it and passes its one result on;
// a worker that cannot start is reported as RV_ERROR_NETWORK_CONNECT_ERROR from a zero-delay timer, after
// AsyncConnect has returned. AsyncConnect runs on a network thread (one with a reactor and timers); the
// reference count may be touched from any thread, and the last release deletes at once.
#pragma once

#include "engine/base/mutex_wrapper.h"
#include "engine/base/reference_control.h"
#include "engine/net/connector.h"
#include "engine/thread/timer_queue.h"

class CThreadWrapper;

class CConnectorWrapper : public IConnector, public ITimerHandler, public CReferenceControlT<CMutexWrapper> {
 public:
  CConnectorWrapper() = default;
  ~CConnectorWrapper() override;

  DWORD AddReference() override { return CReferenceControlT<CMutexWrapper>::AddReference(); }
  DWORD ReleaseReference() override { return CReferenceControlT<CMutexWrapper>::ReleaseReference(); }
  int IsConnector() const override { return 1; }

  // Once, right after construction: 0; RV_ERROR_ALREADY_OPEN when a worker exists; RV_ERROR_INVALID_ARG for
  // another type; RV_ERROR_NOT_IMPLEMENTED for type 32 in a program without the proxy connector layer.
  int Initialize(ConnType type);

  // timeout and text are not used here (the thread proxy applies the time limit).
  void AsyncConnect(IAcceptorConnectorSink* sink, const CNetAddress& peer, CTimeValueWrapper* timeout,
                    const std::string& text, CNetAddress* local) override;
  void CancelConnect() override;
  void OnTimeout(const CTimeValueWrapper& now, void* arg) override;

  // The worker's one result.
  void OnConnectIndication(int result, ITransport* transport, IInternalConnector* worker);

 private:
  void Close_i();

  IAcceptorConnectorSink* m_sink = nullptr;
  CThreadWrapper* m_timerThread = nullptr;
  IInternalConnector* m_connector = nullptr;
  bool m_closed = true;
};
