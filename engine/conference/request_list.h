// CRequestList: the block requests of the file-block cache that may wait. The cache's timer
// takes one at a time, only of the file around a position (the block the user looks at), at a
// pace that slows from one per 5 s to one per 15 s and then starts again at 5 s: first a block
// within 2 of the position (released as urgent), else, with the wide window, one within 5.
// With the wide window and nothing left near the position, the position moves to the oldest
// waiting request, so no request is stranded.
//
// Threads: engine main thread only (part of CArmCacheMgr). Plain value type.
#pragma once

#include <list>

#include "engine/base/engine_types.h"
#include "engine/pdu/session_cache_pdu.h"

class CRequestList {
 public:
  static constexpr uint32 kNone = 0xFFFFFFFF;
  static constexpr uint32 kFirstIntervalMs = 5000;
  static constexpr uint32 kIntervalStepMs = 1000;
  static constexpr uint32 kLastIntervalMs = 15000;

  struct CRequestInfo {
    uint32 dwFileHandle = 0;
    uint32 dwBlockID = 0;
    CRPriority priority{};
  };

  CRequestList();

  // A request for a block already waiting only changes its priority.
  void AddRequest(uint32 file, uint32 block, CRPriority priority);
  void RemoveRequest(uint32 file, uint32 block);
  void SetCurrentRequest(uint32 file, uint32 block, uint8 wide);
  // 0 with the next request due now (it leaves the list), or 10001.
  int GetNextRequest(uint32& file, uint32& block, CRPriority& priority);
  void CancelRequest(uint32 file);

  const std::list<CRequestInfo>& Requests() const { return m_requests; }
  uint32 CurrentFile() const { return m_curFile; }
  uint32 CurrentBlock() const { return m_curBlock; }
  uint32 Interval() const { return m_dwInterval; }
  uint8 IsWide() const { return m_bWide; }

 private:
  // The first request of the position's file within reach blocks of the position.
  std::list<CRequestInfo>::iterator FindNear(uint32 reach);

  std::list<CRequestInfo> m_requests;
  uint32 m_curFile = kNone;
  uint32 m_curBlock = kNone;
  uint32 m_dwLastTick = 0;
  uint32 m_dwInterval = kFirstIntervalMs;
  uint8 m_bWide = 1;
};
