#include "engine/net/transport_base.h"

#include <netinet/in.h>

#include <climits>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/net/msg_del.h"
#include "engine/net/net_result_codes.h"
#include "engine/net/socket_wrapper.h"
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
  UC_ASSERT(handle != OS_INVALID_HANDLE);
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
