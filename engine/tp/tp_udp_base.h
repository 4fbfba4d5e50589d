// CTPUdpBase: the TP connection over a UDP transport (connection type 0x40002), the common base
// of CUdpTPClient and CUdpTPServer. Beside the plain data of CTPBase it carries a reliable,
// ordered stream (sequence numbers, split messages, ACK and NACK resends, through the stream
// buffers) and channel data (numbered per channel, resent from a ring, held a bounded time by
// the receiver), RTT and RTT2 probes, and a disconnect request sent five times.
//
// Every TP message travels alone in one datagram: each datagram is parsed on its own, its
// lengths are checked against its own bytes, and bytes after the message are discarded.
//
// Threads: one network thread (m_bindThread); the user's calls, the lower transport's callbacks
// and all timers (the connection's and its buffers') run there without locks.
// Ownership: reference counted as CTPBase; the four buffers are members.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "engine/tp/send_buffer_ttl.h"
#include "engine/tp/tp_base.h"
#include "engine/tp/udp_buffer_owner.h"
#include "engine/tp/udp_recv_buffer.h"
#include "engine/tp/udp_recv_buffer_rtt.h"
#include "engine/tp/udp_send_buffer.h"

class CTPPduRUDPData;

enum : unsigned int {
  TP_OPT_UDP_SEND_BUFFER = 1010,    // get u32: bytes the stream's resend buffer keeps
  TP_OPT_UDP_MAX_PACK_SIZE = 1030,  // set u16: largest payload of one data PDU, at most 1450
  TP_OPT_UDP_MAX_DELAY = 1031,      // set u16: longest hold of channel data in ms
  TP_OPT_UDP_ORDERED = 1032,        // set u8: channel data in number order (with the hold)
};

class CTPUdpBase : public CTPBase, public IUdpBufferOwner {
 public:
  static constexpr DWORD kConnType = 0x40002;
  static constexpr uint16 kDefaultMaxPackSize = 1360;
  static constexpr uint16 kMaxPackSizeCap = 1450;
  static constexpr DWORD kSendBufferLimit = 262144;
  static constexpr DWORD kRTT2IntervalMs = 60000;
  static constexpr int kDisconnRepeat = 5;

  CTPUdpBase(CThreadWrapper* thread, const std::string& text, BOOL isServer);
  ~CTPUdpBase() override;

  // Unreliable data: one plain data PDU. RV_ERROR_WRONG_STATE for an empty package or a link that is not
  // open, RV_ERROR_INVALID_ARG for a package not shorter than m_nMaxPackSize; else the lower transport's
  // result.
  int SendData(CDataPackage& data) override;
  // Flag 0 or ttl 0: unreliable; flag 3: the reliable stream; any other flag: channel data.
  int SendDataByUDP(CDataPackage& data, DataFlag flag, int ttl, unsigned char channel) override;
  int SetOption(unsigned int option, void* value) override;
  int GetOption(unsigned int option, void* value) override;

  // The receive loop, one datagram per call.
  void OnReceive(CDataPackage& data, ITransport* lower) override;

  // The reliable stream, any length: 0; RV_ERROR_WRONG_STATE when not open or empty; RV_ERROR_WOULD_BLOCK
  // while the resend buffer is full (OnSend follows once an acknowledgement makes room).
  int SendReliableData(CDataPackage& data);
  // One channel PDU, never split: 0; RV_ERROR_WRONG_STATE when not open, RV_ERROR_INVALID_ARG when longer
  // than m_nMaxPackSize. The caller's package is not consumed.
  int SendReliableData(CDataPackage& data, int ttl, BYTE channel);

  // IUdpBufferOwner
  int SendPduData(CDataPackage& pdu) override;
  void DeliverToSink(CDataPackage& payload) override;
  bool IsIdle() const override { return m_status == CS_IDLE; }
  void OnBufferFailure(int reason) override { OnDisconnect(reason, nullptr); }

  // Empty here; the client and the server take the lower connect or accept.
  void OnConnectIndication(int, ITransport*, IAcceptorConnectorId*) override {}
  // Loss of the lower transport; the client and the server replace it.
  void OnDisconnect(int reason, ITransport* lower) override;
  void OnTimer(CTimerWrapper*) override {}

  static DWORD GetLiveCount() { return s_udp_num.load(); }

 protected:
  void OnRecvDisconn() override;
  void OnRecvRTT() override;
  void OnRecvRTT2(unsigned char type, CDataPackage* buffer) override;
  int SendRTT() override;
  int SendRTT2() override;
  int SendDisconn(int reason) override;

  // One periodic expiry while open (both ends): probe, traffic report, and on 120 s of silence
  // the link-loss teardown, reported as 20004.
  void OnPeriodicTimer(bool requireLastRecv);
  // Sends an encoded control PDU straight to the lower transport, counted as sent.
  int SendControl(CDataPackage& pdu);
  // Moves the buffers' timers along with the connection (option 1014).
  int RebindBuffers(void* value);
  void ReattachBufferTimers();

  uint16 m_nMaxPackSize = kDefaultMaxPackSize;
  DWORD m_dwSendSN = 0;
  std::vector<DWORD> m_channelSN;
  CUdpSendBuffer m_send_buffer;
  CUdpRecvBuffer m_recv_buffer;
  CSendBufferTTL m_send_bufferrtt;
  CUdpRecvBufferRTT m_recv_bufferrtt;
  DWORD m_nextRTT2Time = 0;
  bool m_bReceived = false;  // m_dwLastRecvTime holds an arrival (a tick of 0 is one too)

 private:
  class CReattachTimersMsg;

  // Parses the one message of a datagram held in m_recvBuffer.
  void ParseDatagram(ITransport* lower);
  // The messages whose checks and decoding take more than a line; headerComplete: the datagram
  // holds the type's whole fixed header.
  void RecvConnReqDatagram(ITransport* lower, bool headerComplete);
  void RecvDataDatagram(ITransport* lower, bool headerComplete);
  void RecvReliableDatagram(ITransport* lower, bool headerComplete);
  // Stream data (types 8, 9) and channel data (14, 15); false when the message is invalid.
  bool RecvStreamData();
  bool RecvChannelData();
  bool RecvAck();
  // An invalid message: with sendDisconn the peer is told first (a message out of state).
  void InvalidPdu(ITransport* lower, bool sendDisconn);
  // Logs a failed check of this connection's code.
  static void Assertion(const char* function, int line, const char* expression);

  static std::atomic<DWORD> s_udp_num;
};
