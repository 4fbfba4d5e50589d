// CTPBase: one TP connection over one lower transport. To its user it is an ITransport that
// carries whole blocks; to the lower transport it is the sink. It frames every block the user
// sends as a TP data message, cuts what arrives back into messages, holds the bytes the lower
// transport has not taken yet (optionally within a byte budget per second), keeps the link
// alive, measures round-trip time and loss, and ends the link after 120 s of silence. The
// handshake and the timers' expiry belong to the subclasses (TCP client and server).
//
// Threads: a connection belongs to its bind thread (a network thread). The user's calls, the
// lower transport's callbacks and both timers run there without locks; only the reference count
// is under a mutex, and option 1018 may be set from any thread (it posts itself over).
// Ownership: the user, the factory and posted messages hold counted references; the last release
// deletes the connection later on its thread, and deletion disconnects the lower transport.
#pragma once

#include <atomic>
#include <string>

#include "engine/base/data_package.h"
#include "engine/base/mutex_wrapper.h"
#include "engine/base/smart_pointer.h"
#include "engine/net/bind_thread_opt_param.h"
#include "engine/net/connector.h"
#include "engine/net/transport.h"
#include "engine/thread/msg_queue.h"
#include "engine/thread/reference_control_timer_delete.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"
#include "engine/thread/timer_wrapper.h"
#include "engine/tp/tp_options.h"

class CTPBase : public ITransport,
                public ITransportSink,
                public IAcceptorConnectorSink,
                public CTimerWrapperSink,
                public CReferenceControlTimerDeleteT<CMutexWrapper> {
 public:
  enum Status : DWORD { CS_IDLE = 0, CS_CONNECTED = 1, CS_OPEN = 2 };

  static constexpr DWORD kLinkLossMs = 120000;
  static constexpr DWORD kReportIntervalMs = 120000;
  static constexpr DWORD kDefaultMaxRecvMessage = 16u << 20;

  CTPBase(CThreadWrapper* bindThread, const std::string& multicastId, unsigned char isServer);
  ~CTPBase() override;

  // ITransport
  DWORD AddReference() override;
  DWORD ReleaseReference() override;
  int OpenWithSink(ITransportSink* sink) override;
  ITransportSink* GetSink() const override { return m_sink; }
  int SendData(CDataPackage& data) override;
  int SendDataByUDP(CDataPackage& data, DataFlag flag, int ttl, unsigned char channel) override;
  int SetOption(unsigned int option, void* value) override;
  int GetOption(unsigned int option, void* value) override;
  int Disconnect(int reason) override;

  // ITransportSink, from the lower transport
  void OnReceive(CDataPackage& data, ITransport* lower) override;
  void OnSend(ITransport* lower) override;

  // The largest data message a connection accepts (a process-wide setting, read when a data
  // header arrives); a larger announced length is an invalid message. Any thread.
  static void SetMaxRecvMessageSize(DWORD bytes) { s_maxRecvMessage.store(bytes, std::memory_order_relaxed); }
  static DWORD GetMaxRecvMessageSize() { return s_maxRecvMessage.load(std::memory_order_relaxed); }

  // Flushes the pending bytes within the budget: 0 when none are left, RV_ERROR_WOULD_BLOCK when some are,
  // or the lower transport's failure.
  int SendData_i();
  // Takes the next received byte as the pending type; RV_ERROR_FAILURE for a type above 15.
  int GetPduType();
  int BindNetworkThread(CBindThreadOptParam& param);

  DWORD GetStatus() const { return m_status; }
  CThreadWrapper* GetBindThread() const { return m_bindThread.load(std::memory_order_acquire); }

 protected:
  virtual void OnRecvConnReq() {}
  virtual void OnRecvConnResp() {}
  virtual void OnRecvDisconn();
  virtual void OnRecvKeepAlive() {}
  virtual void OnRecvRTT();
  virtual void OnRecvRTT2(unsigned char type, CDataPackage* buffer);
  // Takes a round-trip sample unless it is only a little below the current value (noise);
  // true when the current value changed.
  bool TakeRTTSample(DWORD sample);
  // The share of sent bytes that did not arrive, in percent (0 when nothing is missing).
  static uint8 LossPercent(DWORD sent, DWORD arrived);
  virtual int SendKeepAlive();
  virtual int SendRTT();
  virtual int SendRTT2();
  virtual void Reset();
  virtual int SendDisconn(int reason);
  // Option 1016: the load-balancing strategy of the acceptor that made a server; 0 on a client.
  virtual DWORD GetLBStrategy() const { return 0; }

  // The last release: deleted later on the bind thread. A release on another thread (the
  // connection was moved away from the thread of the connector that still held it) hands the
  // deletion over to the bind thread.
  void OnReferenceDestory() override;

  // The steps of one keep-alive expiry while open: probe, traffic report, link loss.
  void OnKeepAliveTimer();
  // Every kReportIntervalMs, the traffic since the last report goes to the log.
  void ReportTraffic(DWORD now);
  // A link silent too long: the timer stops, the lower transport goes, the sink hears
  // RV_ERROR_NETWORK_CONNECT_ERROR once.
  void EndSilentLink();
  // The expiries both TCP ends handle alike: the budget refill, and m_timer while open. False
  // leaves the timer to the subclass (m_timer before the handshake completed).
  bool OnCommonTimer(CTimerWrapper* timer);
  // One budget refill (the one-second timer of option 1018).
  void OnBandwidthTimer();
  // Starts m_timer repeating with the keep-alive interval in whole seconds.
  int ScheduleKeepAlive();
  // Hands a short control message straight to the lower transport. When only part of it is
  // taken the rest is kept pending, so the stream never loses its framing; returns the lower
  // transport's result.
  int SendDirect(CDataPackage& pdu);
  // Appends an encoded control message behind the pending bytes and flushes.
  void QueueAndFlush(CDataPackage* pdu);
  // Logs an invalid message and ends the link with 10009.
  void OnInvalidPdu(ITransport* lower);
  void ResetParseState();
  static DWORD Now();

  std::string m_multicastId;
  // Written on the bind thread when the connection moves; read by option 1018 from any thread.
  std::atomic<CThreadWrapper*> m_bindThread;
  CDataPackage* m_recvBuffer = nullptr;
  CDataPackage* m_sendBuffer = nullptr;
  DWORD m_recvPduLen = 1;
  DWORD m_recvDataLen = 0;
  uint8 m_recvPduType = 0xFF;
  uint16 m_keepAliveInterval = 10000;
  bool m_bServer = false;
  ITransportSink* m_sink = nullptr;
  CSmartPointer<ITransport> m_lowerTransport;
  DWORD m_status = CS_IDLE;
  CTimerWrapper m_timer;
  DWORD m_dwLastSendTime = 0;
  DWORD m_dwLastRecvTime = 0;
  DWORD m_dwCurrentRTT = 50;
  DWORD m_connType = 0;
  bool m_bNeedOnSend = false;
  DWORD m_dwRecvTotal = 0;
  DWORD m_dwSendTotal = 0;
  DWORD m_dwLastSendSample = 0;
  DWORD m_dwLastPeerRecv = 0;
  uint8 m_byLossRate = 0;
  uint8 m_byRecentLossRate = 0;
  bool m_bRTT2 = false;
  DWORD m_dwNextReportTime = 0;
  DWORD m_dwReportSend = 0;
  DWORD m_dwReportRecv = 0;
  DWORD m_dwBandwidth = 0xFFFFFFFF;
  CTimerWrapper m_bwTimer;
  DWORD m_dwBudget = 0xFFFFFFFF;

 private:
  // Adds received bytes to m_recvBuffer: large blocks of shared memory are linked, everything
  // else is copied into m_recvSpare, so a peer trickling bytes costs bytes, not block headers.
  bool AppendReceived(CDataPackage& data);
  bool CopyReceived(const char* bytes, DWORD length);
  // Runs the receive loop over m_recvBuffer: true when it waits for more bytes, false when it
  // stopped (a connection request taken, the link ended, closed or moved by a callback).
  bool ParseReceived(ITransport* lower);
  // The steps of taking one message off the stream; the parse state says which is due.
  enum RecvStep : int32_t {
    RECV_TYPE = 1,    // the type byte
    RECV_HEADER = 2,  // the fixed header, then the whole message or its body
    RECV_BODY = 3,    // the rest of a connection request or data message of decoded length
  };
  // What a step leaves the loop to do: go on, or end waiting for bytes (true) or stopped (false).
  enum RecvResult : int32_t { RECV_NEXT = 1, RECV_WAIT = 2, RECV_STOP = 3 };
  RecvStep CurrentRecvStep() const;
  RecvResult ParseType(ITransport* lower);
  RecvResult ParseHeader(ITransport* lower, CThreadWrapper* thread);
  RecvResult ParseBody(ITransport* lower, CThreadWrapper* thread);
  // The body of a connection request and of a data message, once its length is decoded; thread
  // is the one the loop began on.
  RecvResult TakeConnReq(ITransport* lower);
  RecvResult TakeData(ITransport* lower, CThreadWrapper* thread);
  RecvResult InvalidReceived(ITransport* lower);
  // A delivery onto the lower transport's own memory (valid for the call only).
  void ReceiveLent(CDataPackage& data, ITransport* lower);
  // Bytes the message under way still lacks; 0 when not known.
  DWORD PendingNeed() const;
  void OnNoMemory(ITransport* lower);
  // Drops consumed headers at the front of the receive buffer; an emptied buffer is destroyed.
  void TrimRecvBuffer();
  void DeliverData(ITransport* lower);
  // After a parse over a borrowed delivery: what is left of it is copied in (false: no memory).
  bool AdoptBorrowedRest();
  void DropRecvBuffer();
  int SetKeepAliveOption(void* value);
  int SetBandwidthOption(void* value);
  int SetBindThreadOption(void* value);

  // Where received bytes that are copied are written; its read position is the next free byte.
  // Windows onto its block in m_recvBuffer are extended in place while they end there.
  CDataPackage* m_recvSpare = nullptr;
  // m_recvBuffer is, during one parse, the lower transport's delivery itself (not owned).
  bool m_bRecvBorrowed = false;

  static std::atomic<DWORD> s_maxRecvMessage;

  friend class CTPScheduleTimerMsg;
};

// Restarts a moved connection's keep-alive timer on its new thread.
class CTPScheduleTimerMsg : public IMsg {
 public:
  explicit CTPScheduleTimerMsg(CTPBase* tp) : m_tp(tp) {}
  int OnMsgHandled() override;

 private:
  CSmartPointer<CTPBase> m_tp;
};

// Applies option 1018 on the connection's own thread.
class CTPSetBWMsg : public IMsg {
 public:
  CTPSetBWMsg(DWORD bandwidth, CTPBase* tp) : m_dwBandwidth(bandwidth), m_tp(tp) {}
  int OnMsgHandled() override;

 private:
  DWORD m_dwBandwidth = 0;
  CSmartPointer<CTPBase> m_tp;
};
