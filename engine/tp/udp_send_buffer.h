// CUdpSendBuffer: keeps every reliable-stream PDU sent until the peer acknowledges it, and sends
// again what the peer reports missing (NACK), what a resend-asking ACK names, and, on its own
// one-second timer, what has waited 1.5 s without any acknowledgement advancing.
//
// Owned by its connection, which it reaches through the owner pointer; everything, the timer
// included, runs on the connection's network thread. Kept PDUs are duplicates that share their
// bytes with the datagrams sent.
#pragma once

#include <deque>

#include "engine/base/data_package.h"
#include "engine/thread/timer_wrapper.h"
#include "engine/tp/udp_buffer_owner.h"

class CTPPduNACK;

class CUdpSendBuffer : public CTimerWrapperSink {
 public:
  static constexpr DWORD kResendInterval = 1500;   // ms
  static constexpr DWORD kTimerPeriod = 1000;      // ms
  static constexpr DWORD kMaxResendBytes = 32768;  // per timer pass, NACK or resend-asking ACK
  static constexpr int kMaxTimerResends = 6;       // per timer pass

  CUdpSendBuffer(DWORD maxBuffer, IUdpBufferOwner* owner);
  ~CUdpSendBuffer() override;
  CUdpSendBuffer(const CUdpSendBuffer&) = delete;
  CUdpSendBuffer& operator=(const CUdpSendBuffer&) = delete;

  // Keeps a duplicate of the encoded PDU and consumes the caller's package; 0.
  int AddData(CDataPackage& pdu, DWORD sn);
  // Applies an ACK (type 11) or a NACK (type 10); true while there is room.
  bool Ack(const CTPPduNACK* nack);
  // The resend pass.
  void OnTimer(CTimerWrapper* timer) override;
  // Frees every kept PDU and stops the timer.
  void Clear();
  // The connection moves to another thread: the timer leaves the old thread, and is armed
  // again on the new one (if it was running) by ReattachTimer there.
  void DetachTimer();
  void ReattachTimer();

  bool IsFull() const { return m_dwCurrentBuffer >= m_dwMaxBuffer; }
  DWORD GetCurrentBuffer() const { return m_dwCurrentBuffer; }
  DWORD GetMaxBuffer() const { return m_dwMaxBuffer; }
  size_t GetKeptCount() const { return m_kept.size(); }
  DWORD GetResendCount() const { return m_dwResendCount; }

 private:
  struct CSaveData {
    CDataPackage* m_data = nullptr;  // owned duplicate of the encoded PDU
    DWORD m_sn = 0;
    DWORD m_len = 0;
    DWORD m_sendTime = 0;  // tick of the last sending
  };

  // Sends a kept PDU again and leaves it ready for the next time; returns its length.
  DWORD Resend(CSaveData& sd, DWORD now);
  void FreeFront();

  IUdpBufferOwner* m_pTP = nullptr;
  std::deque<CSaveData> m_kept;  // in sending order, so ascending numbers
  DWORD m_dwMaxBuffer = 0;
  DWORD m_dwCurrentBuffer = 0;
  DWORD m_dwLastSN = 0;
  CTimerWrapper m_timer;
  bool m_bTimerStarted = false;
  DWORD m_dwResendInterval = kResendInterval;
  DWORD m_lastProgressTime = 0;
  DWORD m_dwAckSN = 0;
  DWORD m_dwResendCount = 0;  // PDUs sent again, for the link's statistics
};
