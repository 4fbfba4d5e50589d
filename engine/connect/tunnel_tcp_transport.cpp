#include "engine/connect/tunnel_tcp_transport.h"

#include "engine/base/data_package.h"
#include "engine/thread/thread_id.h"
#include "engine/thread/thread_wrapper.h"

int CTunnelTcpTransport::OnInput(OS_HANDLE handle) {
  if (!m_early.empty() && m_sink) {
    std::string early;
    early.swap(m_early);
    unsigned length = static_cast<unsigned>(early.size());
    CDataPackage package(length, early.data(), CDataPackage::DONT_DELETE, length);
    m_sink->OnReceive(package, this);
    // The sink may have closed us or moved us to another thread meanwhile.
    CThreadWrapper* thread = GetOwnerThread();
    if (GetHandle() == OS_INVALID_HANDLE || !thread || !IsEqualCurrentThread(thread->GetId())) return -1;
  }
  return CTcpTransport::OnInput(handle);
}
