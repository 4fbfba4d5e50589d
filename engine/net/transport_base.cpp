#include "engine/net/transport_base.h"

#include <netinet/in.h>

#include <climits>

#include "engine/base/data_package.h"
#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/tick_count.h"
#include "engine/net/bind_thread_msg.h"
#include "engine/net/bind_thread_opt_param.h"
#include "engine/net/msg_del.h"
#include "engine/net/net_result_codes.h"
#include "engine/net/socket_wrapper.h"
#include "engine/net/transport_options.h"
#include "engine/thread/assert_as.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"

int CTransportBase::OpenWithSink(ITransportSink* sink) {
  UC_ASSERT_RETURN(sink, RV_ERROR_INVALID_ARG);
  ITransportSink* previous = m_sink;
  m_sink = sink;
  if (previous) return RV_OK;
  int rv = Open_t();
  if (rv == RV_OK) return RV_OK;
  Close_t(0);
  m_sink = nullptr;
  return rv;
}

int CTransportBase::Disconnect(int reason) {
  int rv = Close_t(reason);
  m_sink = nullptr;
  return rv;
}

int CTransportBase::OnClose(OS_HANDLE, MASK) {
  Close_t(0);
  // Forgotten before the call, so the sink may release or disconnect us from inside it.
  ITransportSink* tmpSink = m_sink;
  m_sink = nullptr;
  if (tmpSink)
    tmpSink->OnDisconnect(RV_ERROR_NETWORK_SOCKET_ERROR, this);
  else
    UC_ASSERT(tmpSink);
  return 0;
}

void CTransportBase::OnReferenceDestory() {
  CThreadManager* manager = CThreadManager::Instance();
  CThreadWrapper* current = manager ? manager->GetCurrentThread() : nullptr;
  CThreadWrapper* owner = GetOwnerThread();
  if (owner && owner != current) {
    // Its socket, reactor registration and timers belong to the owner: delete it there.
    (new CMsgDelT<CTransportBase>(this))->Launch(owner);
    return;
  }
  if (current && current->GetTimerQueue()) {
    CReferenceControlTimerDeleteT<CMutexWrapper>::OnReferenceDestory();
    return;
  }
  delete this;
}

int CTransportBase::SetTos2Socket(CSocketWrapper& socket, void* value) {
  if (socket.SetOption(IPPROTO_IP, IP_TOS, value, sizeof(int)) == -1) {
    LOG_ERROR("SetOption(IP_TOS) failed! err=" << errno);
    return RV_ERROR_NETWORK_SOCKET_ERROR;
  }
  return RV_OK;
}

int CTransportBase::SetQos2Socket(int handle, int) {
  UC_ASSERT_AS(handle != OS_INVALID_HANDLE, "inSocket != OS_INVALID_HANDLE");
  return RV_ERROR_NOT_IMPLEMENTED;
}

void CTransportBase::CRate::Update(DWORD now, DWORD minElapsedMs, bool orEqual) {
  DWORD elapsed = now - m_tick;  // wraps with the tick count
  if (elapsed < minElapsedMs || (!orEqual && elapsed == minElapsedMs) || elapsed == 0) return;
  uint64 rate = m_bytes * 1000u / elapsed;
  m_rate = rate > INT_MAX ? INT_MAX : static_cast<DWORD>(rate);
  m_tick = now;
  m_bytes = 0;
}

int CTransportBase::CountLoadOn(const CBindThreadOptParam& param) {
  CNetworkThreadManager* balancer = CNetworkThreadManager::Instance();
  int rv = balancer->IncreaseThreadLoad(param.m_thread->GetId(), param.m_strategy, param.m_groupId, FALSE);
  if (rv != RV_OK) {
    LOG_THIS_ERROR("TP_OPT_BIND_THREAD, IncreaseThreadLoad failed! threadid=" << param.m_thread->GetId());
    return rv;
  }
  ReleaseLoad();
  m_threadLoadCounted = true;
  m_loadThreadId = param.m_thread->GetId();
  m_lbStrategy = param.m_strategy;
  m_groupId = param.m_groupId;
  return RV_OK;
}

void CTransportBase::ReleaseLoad() {
  if (!m_threadLoadCounted) return;
  m_threadLoadCounted = false;
  CNetworkThreadManager::Instance()->DecreaseThreadLoad(m_loadThreadId, m_lbStrategy, m_groupId, FALSE,
                                                        FALSE);
}

int CTransportBase::PostBindMsg(CBindThreadOptParam& param) {
  COnBindThreadMsg* msg = new COnBindThreadMsg(this, param.m_event, std::move(param.m_msgs));
  param.m_event = nullptr;
  param.m_msgs.clear();
  IMsgQueue* queue = param.m_thread->GetMsgQueue();
  if (!queue) {
    msg->OnDestory();
    return RV_ERROR_NULL_OBJECT;
  }
  return queue->Post(msg, IMsgQueue::MP_NORMAL);
}

int CTransportBase::GetRateOption(unsigned int id, void* arg) {
  CRate& rate = id == TP_OPT_TRANSPORT_SEND_RATE ? m_send : m_recv;
  rate.Update(get_tick_count(), 1000, false);
  *static_cast<int*>(arg) = static_cast<int>(rate.m_rate);
  return RV_OK;
}

unsigned CTransportBase::DescribeForSend(const CDataPackage& data, iovec* iov, std::string& flat,
                                         unsigned& total) {
  const CDataPackage* rest = nullptr;
  unsigned count = data.FillIov(iov, kMaxIov, total, rest);
  if (!rest) return count;
  flat = data.FlattenPackage();
  iov[0].iov_base = flat.data();
  iov[0].iov_len = flat.size();
  total = static_cast<unsigned>(flat.size());
  return 1;
}
