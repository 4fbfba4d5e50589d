// CAVBuffer: the jitter buffer for session audio and video (session app data 1015) while the
// local user only listens. It holds the messages of the buffered kinds (low byte of the data
// flag: 2 audio of RTP version 3; 3, 4, 5 video; 8 the video decoder configuration) in
// timestamp order and hands them back to its owner at the pace of their timestamps, after a
// start-up delay that adapts between 500 and 3000 ms. The first 10 s after creation everything
// passes through.
//
// The list is bounded: beyond kMaxEntries entries, or a span of more than kMaxSpanMs between the
// oldest and the newest timestamp, the oldest entries are dropped (counted in GetDropped).
//
// Ticks come from the engine's tick count (get_tick_count), so the fake clock drives it.
//
// Threads: engine main thread only (Recv from the owner's dispatch, the 50 ms timer on the same
// thread). Ownership: the owner creates and deletes the buffer and is not owned; entries hold a
// reference to their message. The owner may delete the buffer from inside a release.
#pragma once

#include <list>
#include <memory>

#include "engine/base/engine_types.h"
#include "engine/base/smart_pointer.h"
#include "engine/pdu/session_pdu.h"
#include "engine/thread/timer_wrapper.h"

class CUcPduBase;

// What the buffer needs of the conference: the receiver of released messages (bFromBuffer 1:
// not to be buffered again), the conference clock (ms) and the desktop-sharing channels.
class IAVBufferOwner {
 public:
  virtual int HandleRoomData(CUcPduBase& pdu, uint8 bFromBuffer) = 0;
  virtual uint32 GetConfTime() = 0;
  virtual uint8 IsASChannel(uint32 channelId) = 0;

 protected:
  ~IAVBufferOwner() = default;
};

class CAVBuffer : public CTimerWrapperSink {
 public:
  static constexpr uint32 kTickMs = 50;
  static constexpr uint32 kMinDelayMs = 500;
  static constexpr uint32 kMaxDelayMs = 3000;
  static constexpr uint32 kPassThroughMs = 10000;
  static constexpr uint32 kStatPeriodMs = 10000;
  static constexpr uint32 kStartEntries = 11;
  static constexpr uint32 kFlushKeepAV = 100;
  static constexpr size_t kMaxEntries = 2000;
  static constexpr uint32 kMaxSpanMs = 10000;
  static constexpr uint32 kNone = 0xFFFFFFFF;

  struct CSaveData {
    CSmartPointer<CUcSvrSessAppData> m_pData;
    uint32 m_dwTimeStamp = 0;
    uint8 m_byKind = 0;
  };

  // Schedules the 50 ms tick; pOwner must outlive the buffer.
  explicit CAVBuffer(IAVBufferOwner* pOwner);
  // Cancels the tick and drops what is held without delivering it.
  ~CAVBuffer() override;
  CAVBuffer(const CAVBuffer&) = delete;
  CAVBuffer& operator=(const CAVBuffer&) = delete;

  // Takes one received message: 0 when it was buffered, else the owner's result for the
  // message passed on at once.
  int Recv(CUcSvrSessAppData& data);
  // Hands back what is held (of kinds 2 and 3 only the first 100) and fills again with the
  // initial delay.
  void NoData();
  void OnTimer(CTimerWrapper* timer) override;

  // The timestamp the buffer orders a message of this kind by: the RTP timestamp, or for audio
  // whose RTP version is 3 the little-endian value at the start of the RTP payload. False when
  // the bytes cannot hold it.
  static bool ReadTimeStamp(const CDataPackage& data, uint8 kind, uint32& timeStamp);
  // Whether that timestamp is on the conference clock. Audio of RTP version 2 (the Speex path)
  // is not: its RTP timestamp counts the codec's samples (16 a millisecond) from the sender's
  // own origin. Ordered by it, beside video on the conference clock and under the span bound,
  // such audio never played and was dropped nearly whole; it passes on at once instead.
  static bool OnConferenceClock(const CDataPackage& data, uint8 kind);

  // State for the owner, tests and measurements.
  uint32 GetDelay() const { return m_dwDelayTime; }
  uint8 IsPlaying() const { return m_bPlaying; }
  size_t GetSize() const { return m_saveList.size(); }
  const std::list<CSaveData>& GetList() const { return m_saveList; }
  // Entries dropped by the bounds and by flushes.
  uint32 GetDropped() const { return m_dwDropped; }
  uint32 GetFlushDropped() const { return m_dwFlushDropped; }

 private:
  int Pass(CUcSvrSessAppData& data);
  // Removes the oldest entry and delivers it; false when the buffer was deleted meanwhile.
  bool ReleaseFront();
  void ReleaseAll();
  void Bound();

  IAVBufferOwner* m_pOwner = nullptr;
  std::list<CSaveData> m_saveList;
  CTimerWrapper m_timer;
  uint32 m_dwDelayTime = kMinDelayMs;
  uint32 m_dwLastDataTick = 0;
  uint32 m_dwNextStatTick = 0;
  uint8 m_bPlaying = 0;
  uint32 m_dwAnchorTick = kNone;
  uint32 m_dwAnchorStamp = 0;
  uint32 m_dwEmptySince = kNone;
  uint32 m_dwStartTick = 0;
  uint32 m_dwEarlyCount = 0;
  uint32 m_dwDropped = 0;
  uint32 m_dwFlushDropped = 0;
  // Expires when the buffer goes, so a release loop notices its owner deleted it.
  std::shared_ptr<char> m_life = std::make_shared<char>(0);
};
