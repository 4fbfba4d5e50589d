// CUdpRecvBufferRTT: receives channel data (data whose value fades with time). It drops late
// copies and duplicates, asks for gaps, and hands the data to the upper sink either at once
// (immediate mode) or in number order with a bounded hold (ordered mode, m_dwMaxDelay ms).
// Numbers at or beyond the next expected number plus the sender's ring size are dropped: the
// sender could not resend what lies between, and holding them would let a peer grow the list.
//
// Owned by its connection; everything, the 300 ms timer included, runs on the connection's
// network thread. Held payloads are owned here.
#pragma once

#include <map>

#include "engine/base/data_package.h"
#include "engine/thread/timer_wrapper.h"
#include "engine/tp/seq_number.h"
#include "engine/tp/udp_buffer_owner.h"

class CTPPduRUDPChannelData;

class CUdpRecvBufferRTT : public CTimerWrapperSink {
 public:
  static constexpr DWORD kTimerPeriod = 300;   // ms
  static constexpr DWORD kWindow = 512;        // the sender's ring
  static constexpr DWORD kMaxGapRequest = 40;  // numbers asked for per gap and per NACK walk
  static constexpr DWORD kWriteOffMs = 10000;  // immediate mode gives a gap up after this
  static constexpr DWORD kAckInterval = 1000;  // ms between ACKs at most
  static constexpr DWORD kMinDelay = 300;
  static constexpr DWORD kMaxDelay = 800;

  class CSaveData {
   public:
    CSaveData(DWORD sn, DWORD arrival, CDataPackage* payload)
        : m_sn(sn), m_arrival(arrival), m_lastRequest(arrival), m_data(payload) {}
    ~CSaveData() {
      if (m_data) m_data->DestroyPackage();
    }
    CSaveData(CSaveData&& other) noexcept
        : m_sn(other.m_sn),
          m_arrival(other.m_arrival),
          m_lastRequest(other.m_lastRequest),
          m_data(other.m_data) {
      other.m_data = nullptr;
    }
    // Frees this record's payload and takes a duplicate of the other's.
    CSaveData& operator=(const CSaveData& other);
    CSaveData(const CSaveData&) = delete;

    DWORD m_sn = 0;
    DWORD m_arrival = 0;
    DWORD m_lastRequest = 0;
    CDataPackage* m_data = nullptr;  // owned duplicate in ordered mode, none in immediate mode
  };

  explicit CUdpRecvBufferRTT(IUdpBufferOwner* owner);
  ~CUdpRecvBufferRTT() override;
  CUdpRecvBufferRTT(const CUdpRecvBufferRTT&) = delete;
  CUdpRecvBufferRTT& operator=(const CUdpRecvBufferRTT&) = delete;

  // Takes a received channel PDU; the caller deletes it afterwards. 0.
  int RecvData(const CTPPduRUDPChannelData* pdu);
  void SendAck(BYTE unused = 0);
  // Releases held data in ordered mode.
  void OnTimer(CTimerWrapper* timer) override;
  void SetRTT(DWORD) {}
  // The connection moves to another thread: the timer leaves the old thread, and is armed
  // again on the new one (if it was running) by ReattachTimer there.
  void DetachTimer();
  void ReattachTimer();

  void SetOrdered(bool ordered) { m_bOrdered = ordered; }
  void SetMaxDelay(DWORD ms) { m_dwMaxDelay = ms; }
  bool IsOrdered() const { return m_bOrdered; }
  DWORD GetMaxDelay() const { return m_dwMaxDelay; }
  DWORD GetCallbackSN() const { return m_nCallbackSN; }
  DWORD GetMissNum() const { return m_dwMissNum; }
  DWORD GetRepeatNum() const { return m_dwRepeatNum; }
  DWORD GetDroppedAhead() const { return m_dwDroppedAhead; }
  DWORD GetDelay() const { return m_dwDelay; }
  size_t GetRecordCount() const { return m_records.size(); }

 private:
  void CheckRepeat();
  void Repeat(DWORD sn);
  // Ordered mode: delivers the records from the front while they follow without a gap.
  void ReleaseInOrder();

  IUdpBufferOwner* m_pTP = nullptr;
  bool m_bOrdered = false;
  DWORD m_dwMaxDelay = 1000;
  DWORD m_nCallbackSN = 0;
  std::map<DWORD, CSaveData, SeqOrder> m_records;  // numbers at or above m_nCallbackSN, oldest first
  DWORD m_dwRecvNum = 0;
  DWORD m_dwRepeatNum = 0;
  DWORD m_dwMissNum = 0;
  DWORD m_dwDroppedAhead = 0;
  DWORD m_dwDelay = kMinDelay;
  DWORD m_nextStatTime = 0;
  DWORD m_dwDumpRecvNum = 0;
  DWORD m_dwDumpRepeatNum = 0;
  DWORD m_lastAckTime = 0;
  bool m_bFirstTaken = false;
  bool m_bTimerStarted = false;
  CTimerWrapper m_timer;
};
