#include "engine/net/detection_connector.h"

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/net/net_result_codes.h"
#include "engine/thread/assert_as.h"

const CTimeValueWrapper CDetectionConnector::kAttemptGuard(10, 0);

// One attempt: its connection type, target and connector, and its 10-second guard.
class CDetectionConnector::CConnectorItem : public IAcceptorConnectorSink,
                                            public CTimerWrapperSink,
                                            public CReferenceControlT<CSingleThreadMutexWrapper> {
 public:
  CConnectorItem(CDetectionConnector* owner, unsigned int type, const CNetAddress& address)
      : m_type(type), m_address(address), m_owner(owner) {}
  ~CConnectorItem() override = default;

  void OnConnectIndication(int result, ITransport* transport, IAcceptorConnectorId* id) override {
    m_result = result;
    m_transport = transport;
    m_timer.Cancel();
    UC_ASSERT_AS(m_connector.Get() == id, "m_connector.Get() == inRequestId");
    m_owner->OnItemResult(this, result, transport);
  }

  void OnTimer(CTimerWrapper*) override {
    LOG_WARN("connect timeout,address=" << m_address.GetWholeAddress(true, 80));
    if (m_connector) m_connector->CancelConnect();
    OnConnectIndication(RV_ERROR_FAILURE, nullptr, m_connector.Get());
  }

  void SetConnector(IConnector* connector) {
    UC_ASSERT_AS(!m_connector.Get() && connector, "!m_connector.Get() && pConnector");
    m_connector = connector;
  }

  void AsyncConnect(CTimeValueWrapper* limit, const std::string& text) {
    m_started = true;
    m_timer.Schedule(this, kAttemptGuard, 1);
    m_connector->AsyncConnect(this, m_address, limit, text, nullptr);
  }

  void CancelConnect() {
    m_transport = nullptr;
    if (m_connector) m_connector->CancelConnect();
    m_started = false;
    m_timer.Cancel();
  }

  // Before a new start: a fresh connector is made for the attempt when it runs.
  void Reset() {
    CancelConnect();
    m_connector = nullptr;
    m_result = 0;
  }

  CSmartPointer<IConnector> m_connector;
  int m_result = 0;
  CSmartPointer<ITransport> m_transport;
  unsigned int m_type;
  CNetAddress m_address;
  CDetectionConnector* m_owner;
  CTimerWrapper m_timer;
  bool m_started = false;
};

CDetectionConnector::CDetectionConnector(IConnectorFactory* factory) : m_factory(factory) {}

CDetectionConnector::~CDetectionConnector() {
  m_sink = nullptr;
  m_timer.Cancel();
  CancelAll(nullptr);
}

int CDetectionConnector::AddConnection(unsigned int type, const CNetAddress& peer, CTimeValueWrapper*) {
  m_conns.push_back(new CConnectorItem(this, type, peer));
  return RV_OK;
}

void CDetectionConnector::AsyncConnect(IAcceptorConnectorSink* sink, const CNetAddress& peer,
                                       CTimeValueWrapper* timeout, const std::string& text, CNetAddress*) {
  for (auto& item : m_conns) item->m_address = peer;
  StartDetectionConnect(sink, timeout, text);
}

void CDetectionConnector::StartDetectionConnect(IAcceptorConnectorSink* sink, CTimeValueWrapper* timeout,
                                                const std::string& text) {
  m_timer.Cancel();
  for (auto& item : m_conns) item->Reset();
  m_sink = sink;
  m_text = text;
  m_failedCount = 0;
  m_attemptCount = static_cast<int>(m_conns.size());
  if (m_conns.empty()) {
    UC_ASSERT_AS(false, "!m_conns.empty()");
    m_pendingResult = RV_ERROR_INVALID_ARG;
    m_timer.Schedule(this, CTimeValueWrapper::s_zero, 1);
    return;
  }
  if (timeout) {
    int64 total = timeout->GetSec() * 1000 + timeout->GetUsec() / 1000;
    int32_t each = static_cast<int32_t>(static_cast<uint64>(total) / static_cast<uint64>(m_conns.size()));
    m_perAttempt = CTimeValueWrapper(each / 1000, (each % 1000) * 1000);
  }
  StartNext();
}

void CDetectionConnector::StartNext() {
  for (auto& entry : m_conns) {
    CConnectorItem* item = entry.Get();
    if (item->m_started) continue;
    if (!item->m_connector) {
      IConnector* connector = nullptr;
      int rv = m_factory ? m_factory->Connect(item->m_type, connector, TS_USER_THREAD) : RV_ERROR_NULL_OBJECT;
      if (rv != RV_OK || !connector) {
        // A refused attempt counts as failed; the walk goes on.
        item->m_started = true;
        item->m_result = rv != RV_OK ? rv : RV_ERROR_NULL_OBJECT;
        if (IsAllFailed()) {
          m_pendingResult = item->m_result;
          m_timer.Schedule(this, CTimeValueWrapper::s_zero, 1);
          return;
        }
        continue;
      }
      item->SetConnector(connector);
      connector->ReleaseReference();  // the factory's reference; the attempt holds its own
    }
    CTimeValueWrapper limit = m_perAttempt;
    item->AsyncConnect(limit == CTimeValueWrapper::s_zero ? nullptr : &limit, m_text);
    return;
  }
}

bool CDetectionConnector::IsAllFailed() {
  return ++m_failedCount >= m_attemptCount;
}

void CDetectionConnector::OnItemResult(CConnectorItem* item, int result, ITransport* transport) {
  // The sink may release us during its call; we are deleted only at the next timer pass.
  if (result == RV_OK) {
    if (m_sink) m_sink->OnConnectIndication(RV_OK, transport, this);
    CancelAll(item);
    return;
  }
  if (!IsAllFailed()) {
    StartNext();
    return;
  }
  IAcceptorConnectorSink* sink = m_sink;
  if (sink) sink->OnConnectIndication(result, nullptr, this);
  CancelAll(nullptr);
}

void CDetectionConnector::OnTimer(CTimerWrapper* timer) {
  if (timer != &m_timer) {
    StartNext();
    return;
  }
  // A failure found while starting: told now, after the start has returned.
  if (m_sink) m_sink->OnConnectIndication(m_pendingResult, nullptr, this);
  CancelAll(nullptr);
}

void CDetectionConnector::CancelConnect() {
  m_timer.Cancel();
  CancelAll(nullptr);
}

void CDetectionConnector::CancelAll(CConnectorItem* except) {
  for (auto& entry : m_conns)
    if (entry.Get() != except) entry->CancelConnect();
}
