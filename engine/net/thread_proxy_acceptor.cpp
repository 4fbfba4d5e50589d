/*
 * Puts a listening acceptor on a network thread while its user may live on another thread, and
 * spreads accepted connections over the network threads. StartListen notes the caller's thread and
 * a network thread, then has StartListen_i run on the latter with this object as the acceptor's
 * sink. Connections then come to OnConnectIndication, which picks a thread, binds the transport to
 * it and passes the news on to CallSink, directly or as a message. CallSink checks the stop flag
 * and m_sink, which StopListen resets, so connections that arrive too late are disconnected.
 */
#include "engine/net/thread_proxy_acceptor.h"

#include <string>

#include "engine/base/event_wrapper.h"
#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/net/bind_thread_opt_param.h"
#include "engine/net/connection_ready_msg.h"
#include "engine/net/msg_del.h"
#include "engine/net/net_address.h"
#include "engine/net/thread_proxy_transport.h"
#include "engine/net/transport_options.h"
#include "engine/thread/assert_as.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"

namespace {

CThreadWrapper* AcceptorThread() {
  CThreadManager* manager = CThreadManager::Instance();
  return manager ? manager->GetCurrentThread() : nullptr;
}

}  // namespace

class CThreadProxyAcceptor::CStartListenMsg : public IMsg {
 public:
  CStartListenMsg(CThreadProxyAcceptor* proxy, const CNetAddress& address)
      : m_threadProxy(proxy), m_address(address) {}
  int OnMsgHandled() override { return m_threadProxy->StartListen_i(m_address); }

 private:
  CSmartPointer<CThreadProxyAcceptor> m_threadProxy;
  CNetAddress m_address;
};

// StopListen posts this without waiting, so the user may let go of the proxy before it runs; the
// smart pointer keeps the proxy alive until then.
class CThreadProxyAcceptor::CStopListenMsg : public IMsg {
 public:
  CStopListenMsg(CThreadProxyAcceptor* proxy, int reason) : m_threadProxy(proxy), m_reason(reason) {}
  int OnMsgHandled() override { return m_threadProxy->StopListen_i(m_reason); }

 private:
  CSmartPointer<CThreadProxyAcceptor> m_threadProxy;
  int m_reason;
};

CThreadProxyAcceptor::CThreadProxyAcceptor(unsigned int type, ThreadStrategy threadStrategy,
                                           LBStrategy lbStrategy, IAcceptor* acceptor)
    : m_type(type), m_threadStrategy(threadStrategy), m_lbStrategy(lbStrategy), m_acceptor(acceptor) {}

CThreadProxyAcceptor::~CThreadProxyAcceptor() = default;

int CThreadProxyAcceptor::StartListen_i(const CNetAddress& address) {
  return m_acceptor ? m_acceptor->StartListen(this, address) : RV_ERROR_NULL_OBJECT;
}

int CThreadProxyAcceptor::StopListen_i(int reason) {
  return m_acceptor ? m_acceptor->StopListen(reason) : RV_OK;
}

int CThreadProxyAcceptor::StartListen(IAcceptorConnectorSink* sink, const CNetAddress& address) {
  if (!IsFlagStopped()) {
    UC_ASSERT_AS(false, "CStopFlag::IsFlagStopped()");
    return RV_ERROR_ALREADY_OPEN;
  }
  UC_ASSERT_AS(sink != nullptr, "inSink != NULL");
  CThreadWrapper* current = AcceptorThread();
  m_userThread.store(current, std::memory_order_release);
  {
    // Set before the wrapped acceptor can report anything.
    CLockObjT<CRecursiveMutexWrapper> guard(m_sinkMutex);
    m_sink = sink;
  }
  // Also before listening starts: CallSink disconnects whatever arrives while the flag says
  // stopped.
  SetStartFlag();
  int rv = RV_OK;
  if (current && current->GetType() == CThreadManager::TT_NETWORK) {
    m_networkThread.store(current, std::memory_order_release);
    rv = StartListen_i(address);
  } else {
    CThreadManager* manager = CThreadManager::Instance();
    CThreadWrapper* network = manager ? manager->GetDefaultNetworkThread() : nullptr;
    m_networkThread.store(network, std::memory_order_release);
    IMsgQueue* queue = network ? network->GetMsgQueue() : nullptr;
    rv = queue ? queue->Send(new CStartListenMsg(this, address)) : RV_ERROR_NULL_OBJECT;
  }
  if (rv != RV_OK) {
    LOG_THIS_WARN("CThreadProxyAcceptor::StartListen, listen failed. rv=" << rv);
    // Takes back the flag and the sink, so that a later StartListen is not turned away as already
    // open.
    SetStopFlag();
    CLockObjT<CRecursiveMutexWrapper> guard(m_sinkMutex);
    m_sink = nullptr;
    return rv;
  }
  return RV_OK;
}

int CThreadProxyAcceptor::StopListen(int reason) {
  CThreadWrapper* user = m_userThread.load(std::memory_order_acquire);
  UC_ASSERT_AS(user && IsEqualCurrentThread(user->GetId()), "curThreadId==m_userThread->GetId()");
  if (IsFlagStopped()) return RV_OK;
  SetStopFlag();
  {
    // CallSink holds this mutex during the user's callback, so a callback running on another
    // thread ends before the sink is cleared. The mutex is recursive, so the sink may also call
    // StopListen from inside its callback.
    CLockObjT<CRecursiveMutexWrapper> guard(m_sinkMutex);
    m_sink = nullptr;
  }
  CThreadWrapper* network = m_networkThread.load(std::memory_order_acquire);
  if (!network) return RV_OK;
  if (IsEqualCurrentThread(network->GetId())) return StopListen_i(reason);
  if (network->IsStopped()) return RV_OK;
  IMsgQueue* queue = network->GetMsgQueue();
  return queue ? queue->Post(new CStopListenMsg(this, reason), IMsgQueue::MP_NORMAL) : RV_ERROR_NULL_OBJECT;
}

void CThreadProxyAcceptor::CallSink(int result, ITransport* transport) {
  CLockObjT<CRecursiveMutexWrapper> guard(m_sinkMutex);
  if (IsFlagStopped() || !m_sink) {
    LOG_THIS_WARN("stopped. m_threadProxy=" << static_cast<void*>(this));
    if (transport) transport->Disconnect(RV_ERROR_NOT_OPEN);
    return;
  }
  m_sink->OnConnectIndication(result, transport, this);
}

void CThreadProxyAcceptor::OnConnectIndication(int result, ITransport* transport, IAcceptorConnectorId*) {
  UC_ASSERT_AS(RV_SUCCEEDED(result), "RV_SUCCEEDED(inResult)");
  if (!transport) return;
  // Keeps the transport alive to the end of this method, also on the paths where no sink takes it.
  CSmartPointer<ITransport> hold(transport);
  CThreadWrapper* network = m_networkThread.load(std::memory_order_acquire);
  CThreadWrapper* user = m_userThread.load(std::memory_order_acquire);
  std::string groupId;
  if (m_lbStrategy == LB_GROUP_ID && transport->GetOption(TP_OPT_LB_GROUP_ID, &groupId) != RV_OK)
    groupId.clear();
  // LoadBalance gets the listening thread as its starting value and may replace it; on failure the
  // connection stays on the listening thread.
  CThreadWrapper* chosen = network;
  int rv = CNetworkThreadManager::Instance()->LoadBalance(chosen, m_lbStrategy, groupId);
  if (rv != RV_OK || !chosen) {
    UC_ASSERT(RV_SUCCEEDED(rv));
    chosen = network;
  }
  bool needProxy =
      m_threadStrategy == TS_USER_THREAD && user && user->GetType() != CThreadManager::TT_NETWORK;
  CBindThreadOptParam param(chosen, m_lbStrategy, groupId);
  if (needProxy) {
    CSmartPointer<CThreadProxyTransport> proxy(new CThreadProxyTransport(m_type, transport, user, chosen));
    if (transport->OpenWithSink(proxy.Get()) != RV_OK) return;  // dropped; nobody is told
    CEventWrapper* event = nullptr;
    // Only another thread may wait: this one has yet to reach Signal() below, so waiting on itself
    // would never end.
    if (chosen != network) {
      // The chosen thread waits after binding until the indication is queued for the user,
      // so it comes before any event of the new connection.
      event = new CEventWrapper(0, 0, nullptr);
      param.m_event = event;
    }
    transport->SetOption(TP_OPT_BIND_THREAD, &param);
    IMsg* msg = new COnConnectIndicationMsgT<CThreadProxyAcceptor>(this, result, proxy.Get());
    IMsgQueue* queue = user->GetMsgQueue();
    if (queue)
      queue->Post(msg, IMsgQueue::MP_NORMAL);
    else
      msg->OnDestory();
    // Reached with or without a queue, since the chosen thread waits for it either way.
    if (event) event->Signal();
    return;
  }
  if (chosen == network) {
    transport->SetOption(TP_OPT_BIND_THREAD, &param);
    CallSink(result, transport);
    return;
  }
  // The message goes along with the bind request, so that the indication follows the binding on
  // the chosen thread.
  param.AddMsg(new COnConnectIndicationMsgT<CThreadProxyAcceptor>(this, result, transport));
  transport->SetOption(TP_OPT_BIND_THREAD, &param);
}

// Goes through the same check as a direct call: an indication queued before StopListen but handled
// after it ends in a disconnect.
void CThreadProxyAcceptor::DeliverIndication(int result, ITransport* transport) {
  CallSink(result, transport);
}

// The last reference may go on another thread, but the proxy is deleted on the network thread,
// where the wrapped acceptor calls it. Before the first StartListen there is no such thread, and
// it is deleted on the spot.
void CThreadProxyAcceptor::OnReferenceDestory() {
  UC_ASSERT_AS(IsFlagStopped(), "CStopFlag::m_stoppedFlag");
  CThreadWrapper* network = m_networkThread.load(std::memory_order_acquire);
  // Never started: no network thread to go to.
  if (!network || IsEqualCurrentThread(network->GetId())) {
    delete this;
    return;
  }
  (new CMsgDelT<CThreadProxyAcceptor>(this))->Launch(network);
}
