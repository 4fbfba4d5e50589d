// CTcpTransport: the byte transport over one connected, non-blocking TCP socket. A connector
// or acceptor creates it on a network thread and hands it over; from then on it belongs to that
// thread: its reactor reports the socket, it reads into the thread's shared receive buffer and
// calls its sink there. Sends go out at once on the caller's stack; what the socket does not
// take stays with the caller (10013, then OnSend). TP_OPT_BIND_THREAD moves it to another
// network thread. Reference counted (CTransportBase); the caller of the constructor takes the
// first reference.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "engine/base/mutex_wrapper.h"
#include "engine/net/net_address.h"
#include "engine/net/socket_wrapper.h"
#include "engine/net/transport_base.h"
#include "engine/thread/network_thread_manager.h"
#include "engine/thread/timer_wrapper.h"

class CBindThreadOptParam;
class CThreadWrapper;

class CTcpTransport : public CTransportBase, public CTimerWrapperSink {
 public:
  static constexpr unsigned kRecvSize = 131072;
  static constexpr int kSocketBufferSize = 65535;

  explicit CTcpTransport(CThreadWrapper* thread);
  ~CTcpTransport() override;

  // 0: all sent, data untouched. RV_ERROR_WOULD_BLOCK: data holds exactly the unsent rest, OnSend follows.
  // RV_ERROR_CHECK_FAILED: no socket. RV_ERROR_NETWORK_SOCKET_ERROR: the socket failed; OnDisconnect(20001)
  // follows.
  int SendData(CDataPackage& data) override;
  int SetOption(unsigned int id, void* arg) override;
  int GetOption(unsigned int id, void* arg) override;

  OS_HANDLE GetHandle() const override { return m_socket.GetHandle(); }
  int OnInput(OS_HANDLE handle) override;
  int OnOutput(OS_HANDLE handle) override;
  void OnTimer(CTimerWrapper* timer) override;

  int RegisterHandler() override;
  int Open_t() override;
  int Close_t(int reason) override;
  int OnThreadBound() override;
  CThreadWrapper* GetOwnerThread() const override { return m_thread.load(std::memory_order_acquire); }
  void RemoveHandler();

  // Connectors and acceptors put the connected socket here before handing the transport on.
  CTcpSocket& GetSocket() { return m_socket; }
  // For tests: the thread whose timer queue holds the input poll (null while none is armed).
  CThreadWrapper* GetPollThread() const {
    return m_pollTimer.IsScheduled() ? m_pollTimer.GetOwnerThread() : nullptr;
  }

 private:
  int BindThread(CBindThreadOptParam* param);
  void UseThread(CThreadWrapper* thread);
  void ArmPoll();
  void StopPoll();
  int SetBufferOption(int option, void* arg, const char* name);

  std::atomic<CThreadWrapper*> m_thread{nullptr};
  char* m_recvBuffer = nullptr;
  std::unique_ptr<char[]> m_ownBuffer;  // for a thread without a network-thread record
  CTcpSocket m_socket;
  bool m_sendBlocked = false;
  CNetAddress m_peerAddr;
  CTimerWrapper m_closeTimer;
  CRecursiveMutexWrapper m_bindMutex;
  CTimerWrapper m_pollTimer;
};
