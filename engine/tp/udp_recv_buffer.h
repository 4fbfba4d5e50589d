// CUdpRecvBuffer: puts received reliable-stream PDUs back in order, drops duplicates, joins
// split messages, hands each complete message to the upper sink, and tells the peer what
// arrived (ACK) and what is missing (NACK). A gap whose first number stays missing for 120 s
// ends the link with 20016.
//
// What a peer can make it hold is bounded: PDUs ahead of a gap only up to kMaxHeldBytes of
// payload and kMaxHeldPdus entries (beyond that they are dropped and come back on request), and
// a split message only up to kMaxMessageSize.
//
// Owned by its connection; everything, the 400 ms timer included, runs on the connection's
// network thread. Held PDUs are owned here.
#pragma once

#include <map>

#include "engine/base/data_package.h"
#include "engine/thread/timer_wrapper.h"
#include "engine/tp/seq_number.h"
#include "engine/tp/udp_buffer_owner.h"

class CTPPduRUDPData;

class CUdpRecvBuffer : public CTimerWrapperSink {
 public:
  static constexpr DWORD kTimerPeriod = 400;          // ms
  static constexpr DWORD kAckBytes = 8192;            // delivered payload that calls for an ACK
  static constexpr unsigned kMaxRequestNum = 17;      // numbers in one NACK
  static constexpr DWORD kGiveUpMs = 120000;          // a gap open this long ends the link
  static constexpr DWORD kMinRequestInterval = 300;   // ms
  static constexpr DWORD kMaxRequestInterval = 1500;  // ms
  static constexpr DWORD kMaxMessageSize = 16 * 1024 * 1024;
  static constexpr DWORD kMaxHeldBytes = 2 * 1024 * 1024;
  static constexpr size_t kMaxHeldPdus = 4096;

  explicit CUdpRecvBuffer(IUdpBufferOwner* owner);
  ~CUdpRecvBuffer() override;
  CUdpRecvBuffer(const CUdpRecvBuffer&) = delete;
  CUdpRecvBuffer& operator=(const CUdpRecvBuffer&) = delete;

  // Takes ownership of a received stream PDU (type 8 or 9); RV_ERROR_INVALID_ARG for none, else 0.
  int RecvData(CTPPduRUDPData* pdu);
  // Sends an ACK or a NACK when one is due; force: an ACK also when nothing is missing.
  void CheckRequest(BYTE force);
  void OnTimer(CTimerWrapper* timer) override;
  // Stops the timer and frees the held PDUs and the partial message.
  void Clear();
  // The connection moves to another thread: the timer leaves the old thread, and is armed
  // again on the new one (if it was running) by ReattachTimer there.
  void DetachTimer();
  void ReattachTimer();
  void SetRTT(DWORD) {}

  // The first piece of a split message carries data and announces a total no smaller than
  // itself (equal: a message that fits its first piece) and within kMaxMessageSize.
  static bool IsValidSplit(DWORD pieceLength, DWORD totalLength) {
    return pieceLength > 0 && totalLength >= pieceLength && totalLength <= kMaxMessageSize;
  }

  DWORD GetCallbackSN() const { return m_nCallbackSN; }
  size_t GetHeldCount() const { return m_held.size(); }
  DWORD GetHeldBytes() const { return m_dwHeldBytes; }
  DWORD GetRequestInterval() const { return m_dwReqeustInterval; }
  DWORD GetDroppedAhead() const { return m_dwDroppedAhead; }
  DWORD GetDuplicates() const { return m_dwRepeatTotal; }

 private:
  struct CRecvData {
    CTPPduRUDPData* m_pdu = nullptr;  // owned
    DWORD m_tick = 0;                 // arrival, later the last request for the gap before it
  };

  // Delivers one in-order PDU and deletes it.
  void Callback(CTPPduRUDPData* pdu);
  void CheckRepeat();
  void DropLarge();
  void Duplicate(CTPPduRUDPData* pdu, const char* text);

  IUdpBufferOwner* m_pTP = nullptr;
  std::map<DWORD, CRecvData, SeqOrder> m_held;
  DWORD m_dwHeldBytes = 0;
  DWORD m_nCallbackSN = 0;
  CDataPackage* m_large_data = nullptr;  // owned chain
  DWORD m_dwLargeLen = 0;
  DWORD m_dwLargeGot = 0;
  CTimerWrapper m_timer;
  bool m_bTimerStarted = false;
  DWORD m_lastArrival = 0;
  DWORD m_dwAckBytes = 0;
  DWORD m_dwReqeustInterval = kMinRequestInterval;
  DWORD m_nextStatTime = 0;
  DWORD m_dwDumpRecvNum = 0;
  DWORD m_dwDumpRepeatNum = 0;
  bool m_bGiveUpSet = false;
  DWORD m_giveUpTime = 0;  // tick deadline for m_dwGiveUpSN
  DWORD m_dwGiveUpSN = 0;
  DWORD m_dwDroppedAhead = 0;
  DWORD m_dwRepeatTotal = 0;
};
