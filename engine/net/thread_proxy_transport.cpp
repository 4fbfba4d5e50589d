#include "engine/net/thread_proxy_transport.h"

#include "engine/base/data_package.h"
#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/net/msg_del.h"
#include "engine/net/net_result_codes.h"
#include "engine/net/transport_options.h"
#include "engine/thread/assert_as.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"

// ---- messages to the network thread ----

// Carries every send made on other threads since the last one ran: one message for a burst.
// The proxy owns it and posts it again for each burst, holding a reference while it travels.
class CThreadProxyTransport::CSendDataMsg : public IMsg {
 public:
  explicit CSendDataMsg(CThreadProxyTransport* proxy) : m_threadProxy(proxy) {}
  int OnMsgHandled() override {
    UC_ASSERT_AS(m_threadProxy->OnNetworkThread(),
                 "IsEqualCurrentThread(m_threadProxy->m_networkThread->GetId())");
    return m_threadProxy->SendPending_n();
  }
  void OnDestory() override { m_threadProxy->ReleaseReference(); }

 private:
  CThreadProxyTransport* m_threadProxy;
};

class CThreadProxyTransport::CDisconnectMsg : public IMsg {
 public:
  CDisconnectMsg(CThreadProxyTransport* proxy, int reason) : m_threadProxy(proxy), m_reason(reason) {}
  int OnMsgHandled() override {
    UC_ASSERT_AS(m_threadProxy->OnNetworkThread(),
                 "IsEqualCurrentThread(m_threadProxy->m_networkThread->GetId())");
    return m_threadProxy->Disconnect_n(m_reason);
  }

 private:
  CSmartPointer<CThreadProxyTransport> m_threadProxy;
  int m_reason;
};

// An option for the lower transport, run on the network thread while the asker waits.
class CThreadProxyTransport::COptionMsg : public IMsg {
 public:
  COptionMsg(CThreadProxyTransport* proxy, bool set, unsigned int id, void* arg)
      : m_threadProxy(proxy), m_set(set), m_id(id), m_arg(arg) {}
  int OnMsgHandled() override { return m_threadProxy->Option_n(m_set, m_id, m_arg); }

 private:
  CSmartPointer<CThreadProxyTransport> m_threadProxy;
  bool m_set;
  unsigned int m_id;
  void* m_arg;
};

// ---- messages to the user thread ----

class CThreadProxyTransport::COnReceiveMsg : public IMsg {
 public:
  COnReceiveMsg(CThreadProxyTransport* proxy, CDataPackage* package)
      : m_threadProxy(proxy), m_package(package) {}
  ~COnReceiveMsg() override {
    if (m_package) m_package->DestroyPackage();
  }
  int OnMsgHandled() override {
    CThreadProxyTransport* proxy = m_threadProxy.Get();
    if (!proxy->IsFlagStopped() && proxy->m_sink && m_package) proxy->m_sink->OnReceive(*m_package, proxy);
    return RV_OK;
  }

 private:
  CSmartPointer<CThreadProxyTransport> m_threadProxy;
  CDataPackage* m_package;
};

class CThreadProxyTransport::COnSendMsg : public IMsg {
 public:
  explicit COnSendMsg(CThreadProxyTransport* proxy) : m_threadProxy(proxy) {}
  int OnMsgHandled() override {
    CThreadProxyTransport* proxy = m_threadProxy.Get();
    if (!proxy->IsFlagStopped() && proxy->m_sink) proxy->m_sink->OnSend(proxy);
    return RV_OK;
  }

 private:
  CSmartPointer<CThreadProxyTransport> m_threadProxy;
};

class CThreadProxyTransport::COnDisconnectMsg : public IMsg {
 public:
  COnDisconnectMsg(CThreadProxyTransport* proxy, int reason) : m_threadProxy(proxy), m_reason(reason) {}
  int OnMsgHandled() override {
    CThreadProxyTransport* proxy = m_threadProxy.Get();
    if (proxy->IsFlagStopped()) {
      LOG_WARN("stopped. proxy=" << static_cast<void*>(proxy));
      return RV_OK;
    }
    proxy->SetStopFlag();
    if (proxy->m_sink) proxy->m_sink->OnDisconnect(m_reason, proxy);
    return RV_OK;
  }

 private:
  CSmartPointer<CThreadProxyTransport> m_threadProxy;
  int m_reason;
};

// ---- the proxy ----

CThreadProxyTransport::CThreadProxyTransport(unsigned int type, ITransport* lower, CThreadWrapper* userThread,
                                             CThreadWrapper* networkThread)
    : m_type(type),
      m_lowerTransport(lower),
      m_userThread(userThread),
      m_networkThread(networkThread),
      m_sendDataMsg(new CSendDataMsg(this)) {
  m_lowerRaw.store(lower, std::memory_order_release);
  m_hasLower.store(lower != nullptr, std::memory_order_release);
  if (lower) lower->GetOption(TP_OPT_TRANSPORT_PEER_ADDR, &m_peerAddr);
  if (userThread) Reset2ThreadId(userThread->GetId());
  SetStartFlag();
}

CThreadProxyTransport::~CThreadProxyTransport() {
  UC_ASSERT_AS(OnNetworkThread(), "IsEqualCurrentThread(m_networkThread->GetId())");
  if (ITransport* lower = m_lowerTransport.Get()) {
    lower->Disconnect(0);
    m_lowerTransport = nullptr;
  }
  for (size_t i = m_waitingHead; i < m_waiting.size(); ++i)
    if (m_waiting[i].m_package) m_waiting[i].m_package->DestroyPackage();
  for (CPendingSend& item : m_pending)
    if (item.m_package) item.m_package->DestroyPackage();
  for (CPendingSend& item : m_sending)
    if (item.m_package) item.m_package->DestroyPackage();
}

bool CThreadProxyTransport::OnNetworkThread() const {
  return m_networkThread && IsEqualCurrentThread(m_networkThread->GetId());
}

int CThreadProxyTransport::PostToNetwork(IMsg* msg) {
  IMsgQueue* queue = m_networkThread ? m_networkThread->GetMsgQueue() : nullptr;
  if (!queue) {
    msg->OnDestory();
    return RV_ERROR_NULL_OBJECT;
  }
  return queue->Post(msg, IMsgQueue::MP_NORMAL);
}

int CThreadProxyTransport::PostToUser(IMsg* msg) {
  IMsgQueue* queue = m_userThread ? m_userThread->GetMsgQueue() : nullptr;
  if (!queue) {
    msg->OnDestory();
    return RV_ERROR_NULL_OBJECT;
  }
  return queue->Post(msg, IMsgQueue::MP_NORMAL);
}

int CThreadProxyTransport::OpenWithSink(ITransportSink* sink) {
  UC_ASSERT_AS(sink != nullptr, "inSink != NULL");
  m_sink = sink;
  return RV_OK;
}

int CThreadProxyTransport::SendData(CDataPackage& data) {
  if (!IsUsable()) return RV_ERROR_CHECK_FAILED;
  if (m_needOnSend.load(std::memory_order_acquire)) return RV_ERROR_WOULD_BLOCK;
  if (OnNetworkThread()) return SendToLower(data, DF_PLAIN, -1, 0);
  return QueueFromUser(data, DF_PLAIN, -1, 0);
}

int CThreadProxyTransport::SendDataByUDP(CDataPackage& data, DataFlag flag, int ttl, unsigned char channel) {
  if (!IsUsable()) return RV_ERROR_CHECK_FAILED;
  if (flag == DF_RELIABLE && m_needOnSend.load(std::memory_order_acquire)) return RV_ERROR_WOULD_BLOCK;
  if (flag == DF_PLAIN || (m_type & 1)) return SendData(data);
  if (OnNetworkThread()) return SendToLower(data, flag, ttl, channel);
  return QueueFromUser(data, flag, ttl, channel);
}

int CThreadProxyTransport::QueueFromUser(CDataPackage& data, DataFlag flag, int ttl, unsigned char channel) {
  const unsigned length = data.GetPackageLength();
  CDataPackage* copy = nullptr;
  if (length > kInlineSendMax) {
    copy = data.DuplicatePackage();
    if (!copy) return RV_ERROR_NO_MEMORY;
  }
  bool post = false;
  {
    CLockObjT<CMutexWrapper> guard(m_pendingMutex);
    CPendingSend item{copy, 0, 0, flag, ttl, channel};
    if (!copy) {
      item.m_offset = m_pendingBytes.size();
      item.m_length = length;
      m_pendingBytes.resize(item.m_offset + length);
      data.Peek(m_pendingBytes.data() + item.m_offset, length, 0);
    }
    m_pending.push_back(item);
    post = !m_flushPosted;
    m_flushPosted = true;
  }
  if (!post) return RV_OK;
  // Every send goes through the one queue in order; a burst travels in one message.
  AddReference();
  return PostToNetwork(m_sendDataMsg.get());
}

int CThreadProxyTransport::SendPending_n() {
  {
    CLockObjT<CMutexWrapper> guard(m_pendingMutex);
    m_sending.swap(m_pending);
    m_sendingBytes.swap(m_pendingBytes);
    m_flushPosted = false;
  }
  if (IsWaiting_n() && !m_needOnSend.load(std::memory_order_acquire)) {
    // Sends wait with the flag clear only after a forced send; this burst joins them, so the
    // user is owed an OnSend again.
    UC_ASSERT_AS(m_forcedPastWait.load(std::memory_order_acquire), "m_threadProxy->m_needOnSend");
    m_needOnSend.store(true, std::memory_order_release);
  }
  int rv = RV_OK;
  size_t i = 0;
  for (; i < m_sending.size(); ++i) {
    // Sends the user made before a Disconnect were accepted: they go out ahead of it.
    if (!m_hasLower.load(std::memory_order_acquire)) {
      if (m_sending[i].m_package) m_sending[i].m_package->DestroyPackage();
      rv = RV_ERROR_CHECK_FAILED;
      continue;
    }
    if (IsWaiting_n()) break;  // behind what waits, so all the rest waits too
    rv = SendRecord_n(m_sending, i, m_sendingBytes);
    if (rv == RV_ERROR_WOULD_BLOCK) {
      if (!m_needOnSend.exchange(true, std::memory_order_acq_rel))
        LOG_THIS_INFO("m_threadProxy=" << static_cast<void*>(this) << ", can't send now");
      break;
    }
    if (rv != RV_OK) LOG_THIS_ERROR("send data failed! rv=" << rv << " proxy=" << static_cast<void*>(this));
    if (m_sending[i].m_package) m_sending[i].m_package->DestroyPackage();
  }
  if (i < m_sending.size()) {
    WaitRest_n(i);
    rv = RV_ERROR_WOULD_BLOCK;
  }
  m_sending.clear();
  m_sendingBytes.clear();
  GiveBackRoom(m_sending, m_sendingBytes);
  return rv;
}

void CThreadProxyTransport::WaitRest_n(size_t from) {
  if (!IsWaiting_n()) {
    // Nothing waits yet: the burst's own runs become the waiting ones, nothing copied.
    m_waiting.clear();
    m_waitingBytes.clear();
    m_waiting.swap(m_sending);
    m_waitingBytes.swap(m_sendingBytes);
    m_waitingHead = from;
    return;
  }
  for (size_t k = from; k < m_sending.size(); ++k) {
    CPendingSend item = m_sending[k];
    if (!item.m_package) {
      const char* bytes = m_sendingBytes.data() + item.m_offset;
      item.m_offset = m_waitingBytes.size();
      m_waitingBytes.insert(m_waitingBytes.end(), bytes, bytes + item.m_length);
    }
    m_waiting.push_back(item);
  }
}

int CThreadProxyTransport::SendRecord_n(std::vector<CPendingSend>& sends, size_t index,
                                        const std::vector<char>& bytes) {
  ITransport* lower = m_lowerTransport.Get();
  CPendingSend item = sends[index];
  if (item.m_package) {
    // The package keeps its unsent rest itself.
    return item.m_dataFlag != DF_PLAIN
               ? lower->SendDataByUDP(*item.m_package, item.m_dataFlag, item.m_ttl, item.m_channel)
               : lower->SendData(*item.m_package);
  }
  static char s_empty = 0;
  char* at = item.m_length ? const_cast<char*>(bytes.data()) + item.m_offset : &s_empty;
  // The lower transport copies whatever it keeps of a wrapped window.
  CDataPackage window(item.m_length, at, CDataPackage::DONT_DELETE, item.m_length);
  int rv = item.m_dataFlag != DF_PLAIN ? lower->SendDataByUDP(window, item.m_dataFlag, item.m_ttl, item.m_channel)
                                       : lower->SendData(window);
  if (rv == RV_ERROR_WOULD_BLOCK) {
    // The record is moved past what the lower transport took.
    const unsigned left = window.GetPackageLength();
    sends[index].m_offset += item.m_length - left;
    sends[index].m_length = left;
  }
  return rv;
}

void CThreadProxyTransport::GiveBackRoom(std::vector<CPendingSend>& sends, std::vector<char>& bytes) {
  if (sends.capacity() > kKeptSends) std::vector<CPendingSend>().swap(sends);
  if (bytes.capacity() > kKeptBytes) std::vector<char>().swap(bytes);
}

int CThreadProxyTransport::SendToLower(CDataPackage& data, DataFlag flag, int ttl, unsigned char channel) {
  // The caller's package stays as it is: the lower transport works on a copy.
  CDataPackage* copy = data.DuplicatePackage();
  if (!copy) return RV_ERROR_NO_MEMORY;
  if (IsWaiting_n()) {
    // Items left behind by TP_OPT_TRANSPORT_FORCE_SEND go first: sends keep their order.
    Buffer_n(copy, flag, ttl, channel);
    return RV_OK;
  }
  ITransport* lower = m_lowerTransport.Get();
  int rv = flag != DF_PLAIN ? lower->SendDataByUDP(*copy, flag, ttl, channel) : lower->SendData(*copy);
  if (rv == RV_OK) {
    copy->DestroyPackage();
    return RV_OK;
  }
  if (flag != DF_PLAIN)
    LOG_THIS_INFO("CThreadProxyTransport::SendDataByUDP, rv =" << rv);
  else
    LOG_THIS_INFO("rv =" << rv);
  if (rv != RV_ERROR_WOULD_BLOCK) {
    // A refused send is no back-pressure: no OnSend would ever lift the wait.
    LOG_THIS_ERROR("send data failed! rv=" << rv << " transport=" << static_cast<void*>(lower));
    copy->DestroyPackage();
    return rv;
  }
  m_needOnSend.store(true, std::memory_order_release);
  Buffer_n(copy, flag, ttl, channel);
  return RV_OK;
}

void CThreadProxyTransport::Buffer_n(CDataPackage* package, DataFlag flag, int ttl, unsigned char channel) {
  m_waiting.push_back(CPendingSend{package, 0, 0, flag, ttl, channel});
}

void CThreadProxyTransport::OnSend(ITransport*) {
  if (!m_closing && (IsFlagStopped() || (m_userThread && m_userThread->IsStopped()))) return;
  if (!m_lowerTransport.Get()) return;
  while (IsWaiting_n()) {
    int rv = SendRecord_n(m_waiting, m_waitingHead, m_waitingBytes);
    if (rv == RV_ERROR_WOULD_BLOCK) return;  // the record keeps its unsent rest for the next OnSend
    // A refused item would block every later one for good: it is dropped.
    if (rv != RV_OK) LOG_THIS_ERROR("send data failed! rv=" << rv << " proxy=" << static_cast<void*>(this));
    if (CDataPackage* package = m_waiting[m_waitingHead].m_package) package->DestroyPackage();
    ++m_waitingHead;
  }
  m_waiting.clear();
  m_waitingBytes.clear();
  m_waitingHead = 0;
  GiveBackRoom(m_waiting, m_waitingBytes);
  m_forcedPastWait.store(false, std::memory_order_release);
  if (m_closing) {
    FinishClose_n();
    return;
  }
  if (m_needOnSend.exchange(false, std::memory_order_acq_rel)) {
    PostToUser(new COnSendMsg(this));
    LOG_THIS_INFO("can send now");
  }
}

void CThreadProxyTransport::OnReceive(CDataPackage& data, ITransport*) {
  if (IsFlagStopped() || (m_userThread && m_userThread->IsStopped())) return;
  // The lower transport lends a buffer that its next read overwrites.
  CDataPackage* copy = data.DuplicatePackage();
  if (copy) PostToUser(new COnReceiveMsg(this, copy));
}

void CThreadProxyTransport::OnDisconnect(int reason, ITransport* from) {
  if (m_closing) {
    // The peer went before it took everything: what waits is lost.
    m_hasLower.store(false, std::memory_order_release);
    m_lowerRaw.store(nullptr, std::memory_order_release);
    m_lowerTransport = nullptr;
    FinishClose_n();
    return;
  }
  bool userStopped = m_userThread && m_userThread->IsStopped();
  if (IsFlagStopped() || userStopped) {
    LOG_THIS_INFO("stoppedFlag=" << IsFlagStopped() << " userThread->IsStopped()=" << userStopped);
    // The user's close may still be on its way here: it must find the lower transport gone, not
    // wait for a drain that a closed connection never ends.
    if (from == m_lowerTransport.Get()) {
      m_hasLower.store(false, std::memory_order_release);
      m_lowerRaw.store(nullptr, std::memory_order_release);
      m_lowerTransport = nullptr;
    }
    return;
  }
  UC_ASSERT_AS(from == m_lowerTransport.Get(), "inTransport == m_lowerTransport.Get()");
  m_hasLower.store(false, std::memory_order_release);
  m_lowerRaw.store(nullptr, std::memory_order_release);
  m_lowerTransport = nullptr;
  PostToUser(new COnDisconnectMsg(this, reason));
}

int CThreadProxyTransport::Disconnect(int reason) {
  UC_ASSERT_AS(m_userThread && IsEqualCurrentThread(m_userThread->GetId()),
               "IsEqualCurrentThread(m_userThread->GetId())");
  if (IsFlagStopped()) return RV_OK;
  SetStopFlag();
  m_sink = nullptr;
  LOG_THIS_INFO("CThreadProxyTransport::Disconnect, reason=" << reason << " transport="
                                                             << static_cast<void*>(m_lowerRaw.load()));
  if (reason == RV_OK) return PostToNetwork(new CDisconnectMsg(this, reason));
  // An abort answers whether accepted data was dropped, which only the network thread knows.
  // It runs behind every send the user made before it, as they share the one queue.
  if (OnNetworkThread()) return Disconnect_n(reason);
  IMsgQueue* queue = m_networkThread ? m_networkThread->GetMsgQueue() : nullptr;
  return queue ? queue->Send(new CDisconnectMsg(this, reason)) : RV_ERROR_NULL_OBJECT;
}

int CThreadProxyTransport::Disconnect_n(int reason) {
  ITransport* lower = m_lowerTransport.Get();
  if (!lower) return RV_ERROR_NULL_OBJECT;  // the lower transport ended first and was released
  if (reason == RV_OK && IsWaiting_n()) {
    // Held by itself until the drain ends, whatever the user releases meanwhile.
    m_closing = true;
    AddReference();
    m_closeTimer.Schedule(this, CTimeValueWrapper(kCloseDrainSeconds, 0), 1);
    return RV_OK;
  }
  const size_t lost = DropWaiting_n();
  int rv = lower->Disconnect(reason);  // still held until the proxy goes
  if (lost == 0) return rv;
  LOG_THIS_WARN("disconnected with " << lost << " accepted bytes unsent, reason=" << reason);
  return RV_ERROR_NETWORK_DATA_UNSENT;
}

void CThreadProxyTransport::FinishClose_n() {
  m_closing = false;
  m_closeTimer.Cancel();
  if (const size_t lost = DropWaiting_n())
    LOG_THIS_ERROR("closed with " << lost << " accepted bytes unsent: the peer did not take them");
  if (ITransport* lower = m_lowerTransport.Get()) lower->Disconnect(RV_OK);
  ReleaseReference();  // the close's own reference; the deletion, if it was the last, follows
}

size_t CThreadProxyTransport::DropWaiting_n() {
  size_t lost = 0;
  for (size_t i = m_waitingHead; i < m_waiting.size(); ++i) {
    CDataPackage* package = m_waiting[i].m_package;
    lost += package ? package->GetPackageLength() : m_waiting[i].m_length;
    if (package) package->DestroyPackage();
  }
  m_waiting.clear();
  m_waitingBytes.clear();
  m_waitingHead = 0;
  GiveBackRoom(m_waiting, m_waitingBytes);
  return lost;
}

int CThreadProxyTransport::Option_n(bool set, unsigned int id, void* arg) {
  ITransport* lower = m_lowerTransport.Get();
  if (IsFlagStopped() || !lower) return RV_ERROR_CHECK_FAILED;
  return set ? lower->SetOption(id, arg) : lower->GetOption(id, arg);
}

int CThreadProxyTransport::SetOption(unsigned int id, void* arg) {
  if (!IsUsable()) return RV_ERROR_CHECK_FAILED;
  if (id == TP_OPT_BIND_THREAD) return RV_ERROR_INVALID_ARG;  // the proxy itself never moves
  if (id == TP_OPT_TRANSPORT_FORCE_SEND) {
    // Marked first, so that the network thread never sees the flag clear unexplained.
    m_forcedPastWait.store(true, std::memory_order_release);
    if (m_needOnSend.exchange(false, std::memory_order_acq_rel)) LOG_THIS_INFO("force send");
    return RV_OK;
  }
  if (OnNetworkThread()) return Option_n(true, id, arg);
  IMsgQueue* queue = m_networkThread->GetMsgQueue();
  return queue ? queue->Send(new COptionMsg(this, true, id, arg)) : RV_ERROR_NULL_OBJECT;
}

int CThreadProxyTransport::GetOption(unsigned int id, void* arg) {
  if (!IsUsable()) return RV_ERROR_CHECK_FAILED;
  switch (id) {
    case TP_OPT_TRANSPORT_PEER_ADDR:
      *static_cast<CNetAddress*>(arg) = m_peerAddr;
      return RV_OK;
    case TP_OPT_TRANSPORT_LOWER:
      *static_cast<ITransport**>(arg) = m_lowerRaw.load(std::memory_order_acquire);
      return RV_OK;
    case TP_OPT_BIND_THREAD:
      *static_cast<OS_THREAD_ID*>(arg) = m_networkThread->GetId();
      return RV_OK;
    default:
      break;
  }
  if (OnNetworkThread()) return Option_n(false, id, arg);
  IMsgQueue* queue = m_networkThread->GetMsgQueue();
  return queue ? queue->Send(new COptionMsg(this, false, id, arg)) : RV_ERROR_NULL_OBJECT;
}

void CThreadProxyTransport::OnReferenceDestory() {
  SetStopFlag();
  CThreadManager* manager = CThreadManager::Instance();
  CThreadWrapper* current = manager ? manager->GetCurrentThread() : nullptr;
  // Deferred to this thread's next timer pass, so a release from inside our own calls returns
  // through them first; a thread without timers hands the deletion straight on.
  if (current && current->GetTimerQueue()) {
    int rv = m_deleteTimer.Schedule(this, CTimeValueWrapper::s_zero, 1);
    if (rv == RV_OK || rv == RV_ERROR_FOUND) return;
  }
  (new CMsgDelT<CThreadProxyTransport>(this))->Launch(m_networkThread);
}

void CThreadProxyTransport::OnTimer(CTimerWrapper* timer) {
  if (timer == &m_closeTimer) {
    LOG_THIS_ERROR("the graceful close ran out of time after " << kCloseDrainSeconds << " s");
    FinishClose_n();
    return;
  }
  if (OnNetworkThread()) {
    delete this;
    return;
  }
  (new CMsgDelT<CThreadProxyTransport>(this))->Launch(m_networkThread);
}
