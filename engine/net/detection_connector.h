// CDetectionConnector: tries several ways of reaching a peer one after the other and reports
// the first that works, or the last failure when every way failed, exactly once. The time
// allowed is shared equally among the attempts, each of which also has a fixed 10-second
// guard. Each attempt's connector comes from the factory with thread strategy 0, so it reports
// on the thread that runs the detection connector. Everything runs on that one thread; the
// last release deletes the object at that thread's next timer pass.
#pragma once

#include <list>
#include <string>

#include "engine/base/mutex_wrapper.h"
#include "engine/base/reference_control.h"
#include "engine/base/smart_pointer.h"
#include "engine/base/time_value_wrapper.h"
#include "engine/net/connector.h"
#include "engine/net/net_address.h"
#include "engine/net/transport.h"
#include "engine/thread/reference_control_timer_delete.h"
#include "engine/thread/timer_wrapper.h"

class CDetectionConnector : public IDetectionConnector,
                            public CReferenceControlTimerDeleteT<CSingleThreadMutexWrapper>,
                            public CTimerWrapperSink {
 public:
  static const CTimeValueWrapper kAttemptGuard;

  // The factory that makes each attempt's connector; not owned, outlives the connector.
  explicit CDetectionConnector(IConnectorFactory* factory);
  ~CDetectionConnector() override;

  DWORD AddReference() override {
    return CReferenceControlTimerDeleteT<CSingleThreadMutexWrapper>::AddReference();
  }
  DWORD ReleaseReference() override {
    return CReferenceControlTimerDeleteT<CSingleThreadMutexWrapper>::ReleaseReference();
  }
  int IsConnector() const override { return 1; }

  // Every attempt gets peer as its target; local is not used.
  void AsyncConnect(IAcceptorConnectorSink* sink, const CNetAddress& peer, CTimeValueWrapper* timeout,
                    const std::string& text, CNetAddress* local) override;
  void CancelConnect() override;
  // Always 0; delay is not used.
  int AddConnection(unsigned int type, const CNetAddress& peer, CTimeValueWrapper* delay) override;
  // Without attempts the sink hears RV_ERROR_INVALID_ARG, once, after the call has returned.
  void StartDetectionConnect(IAcceptorConnectorSink* sink, CTimeValueWrapper* timeout,
                             const std::string& text) override;
  // Starts the next attempt, as a failed attempt does.
  void OnConnectFailed() { StartNext(); }
  void OnTimer(CTimerWrapper* timer) override;

  // For tests.
  const CTimeValueWrapper& GetPerAttemptTime() const { return m_perAttempt; }
  size_t GetAttemptCount() const { return m_conns.size(); }

 private:
  class CConnectorItem;

  void StartNext();
  // Counts one failure; true when every attempt has failed.
  bool IsAllFailed();
  void OnItemResult(CConnectorItem* item, int result, ITransport* transport);
  void CancelAll(CConnectorItem* except);

  std::list<CSmartPointer<CConnectorItem>> m_conns;
  IAcceptorConnectorSink* m_sink = nullptr;
  int m_failedCount = 0;
  int m_attemptCount = 0;
  CTimeValueWrapper m_perAttempt;
  std::string m_text;
  CTimerWrapper m_timer;  // carries a failure found while starting, after the call returned
  int m_pendingResult = 0;
  IConnectorFactory* m_factory = nullptr;
};
