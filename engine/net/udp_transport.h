// CUdpTransport: the transport of one UDP peer on a shared port (CUdpPort), which created it,
// keeps one reference on it and feeds it its peer's datagrams. Each SendData is one datagram
// and each datagram one OnReceive; nothing is queued and OnSend never comes. Socket work runs
// on the port's network thread; after TP_OPT_BIND_THREAD to another thread, sends travel to the
// network thread and datagrams travel to the bound thread as messages. Reference counted
// (CTransportBase); always deleted on the port's network thread.
#pragma once

#include <atomic>
#include <string>

#include "engine/net/net_address.h"
#include "engine/net/transport_base.h"
#include "engine/thread/network_thread_manager.h"
#include "engine/thread/timer_wrapper.h"

class CBindThreadOptParam;
class CThreadWrapper;
class CUdpPort;

class CUdpTransport : public CTransportBase, public CTimerWrapperSink {
 public:
  // Made only by CUdpPort, on its network thread.
  CUdpTransport(CUdpPort* port, const CNetAddress& peer, unsigned char accepted, CThreadWrapper* thread);
  ~CUdpTransport() override;

  // One datagram of the unread bytes; the package is left as it was. 0, RV_ERROR_NOT_OPEN (no port),
  // RV_ERROR_WOULD_BLOCK (would block: dropped), RV_ERROR_NETWORK_SOCKET_ERROR (failed: OnDisconnect(20001)
  // follows).
  int SendData(CDataPackage& data) override;
  int SetOption(unsigned int id, void* arg) override;
  int GetOption(unsigned int id, void* arg) override;

  int RegisterHandler() override { return 0; }
  int Open_t() override { return 0; }
  int Close_t(int reason) override;
  int OnThreadBound() override { return 0; }
  CThreadWrapper* GetOwnerThread() const override { return m_networkThread; }

  void OnTimer(CTimerWrapper* timer) override;

  // Network thread: a datagram of this transport's pair, in the thread's receive buffer.
  void OnReceiveCallback(char* data, unsigned int length, const CNetAddress& source);
  // Bound thread: delivery to the sink.
  void OnRecvData(CDataPackage& data, const CNetAddress& source);
  // Network thread: the send itself.
  int SendData_i(CDataPackage& data);
  // Network thread: the port closes and forgets this transport.
  void DetachFromPort() { m_port.store(nullptr, std::memory_order_release); }

  bool IsAccepted() const { return m_accepted != 0; }
  bool IsOnPort() const { return m_port.load(std::memory_order_acquire) != nullptr; }
  const CNetAddress& GetPeerAddr() const { return m_peerAddr; }

 private:
  class CUdpSendData;
  class CUdpRecvData;
  class CUdpPortClose;
  class COptionMsg;

  bool OnNetworkThread() const;
  int SetOption_n(unsigned int id, void* arg);
  int GetOption_n(unsigned int id, void* arg);
  int BindThread(CBindThreadOptParam* param);
  void LeavePort_n();

  std::atomic<CUdpPort*> m_port;
  CThreadWrapper* const m_networkThread;
  std::atomic<CThreadWrapper*> m_boundThread;
  CTimerWrapper m_closeTimer;
  CNetAddress m_peerAddr;
  unsigned char m_accepted = 0;
};
