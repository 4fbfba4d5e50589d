// corvane: own unit (its file-local names are also those of another unit in its library)
#include "engine/net/thread_proxy_connector.h"

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/time_value_wrapper.h"
#include "engine/net/bind_thread_opt_param.h"
#include "engine/net/connection_ready_msg.h"
#include "engine/net/msg_del.h"
#include "engine/net/net_result_codes.h"
#include "engine/net/thread_proxy_transport.h"
#include "engine/net/transport_options.h"
#include "engine/thread/assert_as.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"

namespace {

CThreadWrapper* CurrentThread() {
  CThreadManager* manager = CThreadManager::Instance();
  return manager ? manager->GetCurrentThread() : nullptr;
}

}  // namespace

class CThreadProxyConnector::CAsyncConnectMsg : public IMsg {
 public:
  CAsyncConnectMsg(CThreadProxyConnector* proxy, const CNetAddress& peer, const std::string& text,
                   const CTimeValueWrapper* timeout, const CNetAddress* local)
      : m_proxy(proxy),
        m_peer(peer),
        m_text(text),
        m_timeout(timeout ? *timeout : CTimeValueWrapper::s_zero),
        m_local(local ? *local : CNetAddress::s_NullNetAddress) {}
  int OnMsgHandled() override {
    m_proxy->AsyncConnect_i(m_peer, &m_timeout, m_text, &m_local);
    return RV_OK;
  }

 private:
  CSmartPointer<CThreadProxyConnector> m_proxy;
  CNetAddress m_peer;
  std::string m_text;
  CTimeValueWrapper m_timeout;
  CNetAddress m_local;
};

class CThreadProxyConnector::CCancelConnectMsg : public IMsg {
 public:
  explicit CCancelConnectMsg(CThreadProxyConnector* proxy) : m_proxy(proxy) {}
  int OnMsgHandled() override {
    m_proxy->CancelConnect_i();
    return RV_OK;
  }

 private:
  CSmartPointer<CThreadProxyConnector> m_proxy;
};

CThreadProxyConnector::CThreadProxyConnector(unsigned int type, ThreadStrategy strategy, IConnector* inner)
    : m_type(type), m_strategy(strategy), m_inner(inner) {}

CThreadProxyConnector::~CThreadProxyConnector() {
  CancelTimer();
}

bool CThreadProxyConnector::IsUserOnNetworkThread() const {
  CThreadWrapper* user = m_userThread.load(std::memory_order_acquire);
  return user && user->GetType() == CThreadManager::TT_NETWORK;
}

void CThreadProxyConnector::CancelTimer() {
  if (!m_timerScheduled) return;
  m_timerScheduled = false;
  CThreadWrapper* network = m_networkThread.load(std::memory_order_acquire);
  if (network && network->GetTimerQueue()) network->GetTimerQueue()->Cancel(this);
}

void CThreadProxyConnector::AsyncConnect(IAcceptorConnectorSink* sink, const CNetAddress& peer,
                                         CTimeValueWrapper* timeout, const std::string& text,
                                         CNetAddress* local) {
  UC_ASSERT_AS(sink != nullptr, "inSink != NULL");
  UC_ASSERT_AS(m_stopped.load(std::memory_order_acquire), "m_stoppedFlag");
  m_sink = sink;
  CThreadWrapper* current = CurrentThread();
  m_userThread.store(current, std::memory_order_release);
  m_stopped.store(false, std::memory_order_release);
  if (current && current->GetType() == CThreadManager::TT_NETWORK) {
    m_networkThread.store(current, std::memory_order_release);
    AsyncConnect_i(peer, timeout, text, local);
    return;
  }
  CThreadManager* manager = CThreadManager::Instance();
  CThreadWrapper* network = manager ? manager->GetDefaultNetworkThread() : nullptr;
  m_networkThread.store(network, std::memory_order_release);
  IMsgQueue* queue = network ? network->GetMsgQueue() : nullptr;
  if (!queue) {
    LOG_THIS_ERROR("no network thread");
    return;
  }
  queue->Post(new CAsyncConnectMsg(this, peer, text, timeout, local), IMsgQueue::MP_NORMAL);
}

void CThreadProxyConnector::AsyncConnect_i(const CNetAddress& peer, CTimeValueWrapper* timeout,
                                           const std::string& text, CNetAddress* local) {
  if (!m_inner) return;  // cancelled before the start arrived
  m_reported = false;
  CSmartPointer<CThreadProxyConnector> hold(this);
  m_inner->AsyncConnect(this, peer, timeout, text, local);
  if (m_reported || !timeout || *timeout <= CTimeValueWrapper::s_zero) return;
  CThreadWrapper* network = m_networkThread.load(std::memory_order_acquire);
  if (network && network->GetTimerQueue() &&
      network->GetTimerQueue()->Schedule(this, nullptr, *timeout, 1) == RV_OK)
    m_timerScheduled = true;
}

void CThreadProxyConnector::OnTimeout(const CTimeValueWrapper&, void*) {
  m_timerScheduled = false;
  if (m_stopped.load(std::memory_order_acquire) || m_reported || !m_inner) return;
  CSmartPointer<IConnector> inner = m_inner;
  inner->CancelConnect();
  OnConnectIndication(RV_ERROR_NETWORK_CONNECT_TIMEOUT, nullptr, inner.Get());
}

void CThreadProxyConnector::OnConnectIndication(int result, ITransport* transport, IAcceptorConnectorId*) {
  CancelTimer();
  m_reported = true;
  CThreadWrapper* network = m_networkThread.load(std::memory_order_acquire);
  CThreadWrapper* user = m_userThread.load(std::memory_order_acquire);
  if (m_strategy == TS_USER_THREAD && !IsUserOnNetworkThread()) {
    CSmartPointer<CThreadProxyTransport> wrapped;
    if (result == RV_OK && transport) {
      wrapped = new CThreadProxyTransport(m_type, transport, user, network);
      int rv = transport->OpenWithSink(wrapped.Get());
      if (rv != RV_OK) {
        wrapped = nullptr;
        result = rv;
      } else {
        CBindThreadOptParam param(network, LB_CURRENT_THREAD, std::string());
        LOG_THIS_INFO("bind thread,inTransport=" << static_cast<void*>(transport)
                                                 << ",thread=" << network->GetId());
        transport->SetOption(TP_OPT_BIND_THREAD, &param);
      }
    }
    // The message's reference keeps the wrapper until the user takes its own.
    IMsgQueue* queue = user ? user->GetMsgQueue() : nullptr;
    IMsg* msg = new COnConnectIndicationMsgT<CThreadProxyConnector>(this, result, wrapped.Get());
    if (queue)
      queue->Post(msg, IMsgQueue::MP_NORMAL);
    else
      msg->OnDestory();
    return;
  }
  if (result == RV_OK && transport) {
    CBindThreadOptParam param(network, LB_CURRENT_THREAD, std::string());
    LOG_THIS_INFO("bind thread, thread=" << network->GetId());
    transport->SetOption(TP_OPT_BIND_THREAD, &param);
  }
  IAcceptorConnectorSink* sink = m_sink;
  m_stopped.store(true, std::memory_order_release);
  m_sink = nullptr;
  // The user may release us during the call: nothing of ours is touched after it.
  if (sink) sink->OnConnectIndication(result, transport, this);
}

void CThreadProxyConnector::DeliverIndication(int result, ITransport* transport) {
  if (m_stopped.load(std::memory_order_acquire)) {
    LOG_THIS_WARN("stopped. m_threadProxy=" << static_cast<void*>(this));
    if (transport) transport->Disconnect(RV_ERROR_NOT_OPEN);
    return;
  }
  IAcceptorConnectorSink* sink = m_sink;
  m_stopped.store(true, std::memory_order_release);
  m_sink = nullptr;
  if (sink)
    sink->OnConnectIndication(result, transport, this);
  else
    UC_ASSERT(sink);
}

void CThreadProxyConnector::CancelConnect() {
  bool stopped = m_stopped.load(std::memory_order_acquire);
  LOG_THIS_INFO("m_stoppedflag=" << stopped);
  if (stopped) return;
  CThreadWrapper* user = m_userThread.load(std::memory_order_acquire);
  UC_ASSERT_AS(user && IsEqualCurrentThread(user->GetId()), "curThreadId==m_userThread->GetId()");
  m_stopped.store(true, std::memory_order_release);
  m_sink = nullptr;
  CThreadWrapper* network = m_networkThread.load(std::memory_order_acquire);
  if (!network) return;
  if (IsEqualCurrentThread(network->GetId())) {
    CancelConnect_i();
    return;
  }
  if (IMsgQueue* queue = network->GetMsgQueue())
    queue->Post(new CCancelConnectMsg(this), IMsgQueue::MP_NORMAL);
}

void CThreadProxyConnector::CancelConnect_i() {
  if (m_inner) {
    m_inner->CancelConnect();
    m_inner = nullptr;
  }
  CancelTimer();
}

void CThreadProxyConnector::OnReferenceDestory() {
  UC_ASSERT_AS(m_stopped.load(std::memory_order_acquire), "m_stoppedFlag");
  CThreadWrapper* network = m_networkThread.load(std::memory_order_acquire);
  if (network && !IsEqualCurrentThread(network->GetId())) {
    // Deleted there, after every message that was queued for it before.
    (new CMsgDelT<CThreadProxyConnector>(this))->Launch(network);
    return;
  }
  delete this;
}
