// CThreadProxyTransport: a transport for an object on a user thread (the main thread or a task
// thread) in front of a lower transport that stays on its network thread. The user's calls
// travel to the network thread as posted messages and the lower transport's events travel back
// the same way, so the user's sink is called only on the user thread, in the order the events
// happened. Data the lower transport did not take waits in the proxy's own buffer on the
// network thread; the user is then owed one OnSend. Reference counted from any thread; always
// deleted on the network thread, after every message for it has run.
//
// Disconnect(0) is a graceful close: what SendData accepted still goes out before the lower
// transport closes, for at most kCloseDrainSeconds behind a peer that does not read. Any other
// reason aborts: the lower transport closes at once, and the call answers
// RV_ERROR_NETWORK_DATA_UNSENT when accepted data was dropped (it waits for the network thread).
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "engine/base/mutex_wrapper.h"
#include "engine/base/reference_control.h"
#include "engine/base/smart_pointer.h"
#include "engine/net/net_address.h"
#include "engine/net/transport.h"
#include "engine/thread/stop_flag.h"
#include "engine/thread/timer_wrapper.h"

class CDataPackage;
class CThreadWrapper;

class CThreadProxyTransport : public ITransport,
                              public ITransportSink,
                              public CReferenceControlT<CMutexWrapper>,
                              public CStopFlag,
                              public CTimerWrapperSink {
 public:
  // Made on a network thread; lower already has, or is about to get, this proxy as its sink.
  CThreadProxyTransport(unsigned int type, ITransport* lower, CThreadWrapper* userThread,
                        CThreadWrapper* networkThread);
  ~CThreadProxyTransport() override;

  DWORD AddReference() override { return CReferenceControlT<CMutexWrapper>::AddReference(); }
  DWORD ReleaseReference() override { return CReferenceControlT<CMutexWrapper>::ReleaseReference(); }

  // User thread.
  int OpenWithSink(ITransportSink* sink) override;
  ITransportSink* GetSink() const override { return m_sink; }
  // The caller's package is never changed: the proxy sends copies.
  int SendData(CDataPackage& data) override;
  int SendDataByUDP(CDataPackage& data, DataFlag flag, int ttl, unsigned char channel) override;
  // Ids other than those answered here reach the lower transport on the network thread.
  int SetOption(unsigned int id, void* arg) override;
  int GetOption(unsigned int id, void* arg) override;
  // User thread; see above.
  int Disconnect(int reason) override;

  // The longest a graceful close waits for the peer to take what was accepted.
  static constexpr int kCloseDrainSeconds = 30;

  // Network thread: the lower transport's events.
  void OnReceive(CDataPackage& data, ITransport* from) override;
  void OnSend(ITransport* from) override;
  void OnDisconnect(int reason, ITransport* from) override;

  void OnTimer(CTimerWrapper* timer) override;

  CThreadWrapper* GetNetworkThread() const { return m_networkThread; }
  CThreadWrapper* GetUserThread() const { return m_userThread; }

 protected:
  void OnReferenceDestory() override;

 private:
  // A send on its way or waiting: a short one from another thread as bytes in the byte run
  // beside it, any other as an owned copy (m_package).
  struct CPendingSend {
    CDataPackage* m_package = nullptr;  // owned; null when the bytes are in the run
    size_t m_offset = 0;
    unsigned m_length = 0;
    DataFlag m_dataFlag;
    int m_ttl = 0;
    unsigned char m_channel = 0;
  };
  // Sends up to this long travel as bytes: copying them costs less than two allocations
  // made here and freed on the network thread.
  static constexpr unsigned kInlineSendMax = 2048;
  // What the two runs keep between bursts; a larger burst's room is given back.
  static constexpr size_t kKeptBytes = 64 * 1024;
  static constexpr size_t kKeptSends = 1024;
  class CSendDataMsg;
  class CDisconnectMsg;
  class COptionMsg;
  class COnReceiveMsg;
  class COnSendMsg;
  class COnDisconnectMsg;

  bool OnNetworkThread() const;
  int PostToNetwork(IMsg* msg);
  int PostToUser(IMsg* msg);
  // Network thread: one send to the lower transport; what it leaves is buffered.
  int SendToLower(CDataPackage& data, DataFlag flag, int ttl, unsigned char channel);
  // Network thread: an owned copy joins the sends waiting for OnSend.
  void Buffer_n(CDataPackage* package, DataFlag flag, int ttl, unsigned char channel);
  // Network thread: sends[index] to the lower transport; a record in bytes is moved past
  // what the lower took when it would block.
  int SendRecord_n(std::vector<CPendingSend>& sends, size_t index, const std::vector<char>& bytes);
  // Network thread: m_sending from `from` on joins what waits.
  void WaitRest_n(size_t from);
  bool IsWaiting_n() const { return m_waitingHead < m_waiting.size(); }
  static void GiveBackRoom(std::vector<CPendingSend>& sends, std::vector<char>& bytes);
  int Option_n(bool set, unsigned int id, void* arg);
  // User thread: a copy joins the sends waiting for the network thread.
  int QueueFromUser(CDataPackage& data, DataFlag flag, int ttl, unsigned char channel);
  // Network thread: every waiting send, in order.
  int SendPending_n();
  // Network thread: the user's Disconnect; a graceful one with sends waiting starts to drain.
  int Disconnect_n(int reason);
  // Network thread: the close after the drain (or its time-out, or the lower transport's end).
  void FinishClose_n();
  // Network thread: drops every waiting send; the bytes that did not go out.
  size_t DropWaiting_n();
  bool IsUsable() const { return !IsFlagStopped() && m_hasLower.load(std::memory_order_acquire); }

  ITransportSink* m_sink = nullptr;
  unsigned int m_type = 0;
  CSmartPointer<ITransport> m_lowerTransport;  // network thread only
  std::atomic<ITransport*> m_lowerRaw{nullptr};
  std::atomic<bool> m_hasLower{false};
  CThreadWrapper* m_userThread = nullptr;
  CThreadWrapper* m_networkThread = nullptr;
  CTimerWrapper m_deleteTimer;
  CTimerWrapper m_closeTimer;  // network thread: ends a graceful close that cannot drain
  bool m_closing = false;      // network thread only: a graceful close waits for the drain
  // Network thread only: the sends behind a blocked lower transport, from m_waitingHead on,
  // in order; OnSend takes them.
  std::vector<CPendingSend> m_waiting;
  std::vector<char> m_waitingBytes;
  size_t m_waitingHead = 0;
  std::atomic<bool> m_needOnSend{false};
  // TP_OPT_TRANSPORT_FORCE_SEND cleared m_needOnSend: sends may wait with it clear.
  std::atomic<bool> m_forcedPastWait{false};
  CMutexWrapper m_pendingMutex;
  // Sends from other threads not yet on the network thread; guarded by m_pendingMutex. The
  // network thread swaps them with its own pair, so their room goes back and forth and a
  // steady stream of sends allocates nothing.
  std::vector<CPendingSend> m_pending;
  std::vector<char> m_pendingBytes;
  std::vector<CPendingSend> m_sending;  // network thread only: the burst being sent
  std::vector<char> m_sendingBytes;
  bool m_flushPosted = false;  // m_sendDataMsg is on its way; guarded by m_pendingMutex
  std::unique_ptr<CSendDataMsg> m_sendDataMsg;  // posted again for every burst
  CNetAddress m_peerAddr;
};
