// _UCPacketData: one audio packet or PCM block of the AAC path. CUdpJitterBuffer: the received
// packets of one playout channel in sequence order, handed out one at a time: late ones are
// dropped, gaps reported, and a long queue thinned (one packet in 21, 16 or 11 is marked for
// dropping); a jump of more than 10 s of time stamp, 300 sequence numbers, or 501 packets
// queued restarts it. CLostRateStat counts events per window of 100 sequence numbers and logs
// the totals. No lock: the owning audio channel calls under its own.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "engine/base/engine_types.h"

class _UCPacketData {
 public:
  _UCPacketData() = default;
  _UCPacketData(const _UCPacketData& other) = default;
  _UCPacketData& operator=(const _UCPacketData& other) = default;
  virtual ~_UCPacketData() = default;

  DWORD recvsn = 0;  // only the low 16 bits are compared
  DWORD recvtm = 0;  // milliseconds of the sender's relative time stamp
  std::string data;
  DWORD packetpayload = 0;
};

class CLostRateStat {
 public:
  void SetKeyWord(const char* keyword);
  // Adds count to the window of seq.
  void RecvSeq(unsigned int seq, int count);
  // Counts the gap before seq itself.
  void RecvSeq(unsigned int seq);

  int Total() const { return m_nTotal; }
  unsigned int FirstSeq() const { return m_nFirst; }
  bool Restart() const { return m_bRestart; }

 private:
  void CloseWindowIfFull(unsigned int seq, bool counting);

  unsigned int m_nFirst = 0;
  int m_nTotal = 0;
  unsigned int m_nLast = 0;
  bool m_bRestart = true;
  char m_szKeyWord[255] = {};
};

class CUdpJitterBuffer {
 public:
  enum Result { kNone = 0, kInOrder = 1, kDiscard = 2, kAfterGap = 3 };

  CUdpJitterBuffer();
  ~CUdpJitterBuffer();
  CUdpJitterBuffer(const CUdpJitterBuffer&) = delete;
  CUdpJitterBuffer& operator=(const CUdpJitterBuffer&) = delete;

  // Stores a copy; always true.
  bool ReceivePacket(const _UCPacketData& packet);
  // The next packet (the caller owns it and deletes it) and the lost count; the result above.
  int GetPacket(_UCPacketData*& packet, int& lost);
  // Frees every packet and returns to the first-packet state; the statistics run on.
  void Clear();

  size_t Size() const { return m_lstPacket.size(); }
  const CLostRateStat& LostStat() const { return m_lostStat; }
  const CLostRateStat& DiscardStat() const { return m_discardStat; }

 private:
  std::list<_UCPacketData*> m_lstPacket;  // newest at the front
  DWORD m_lastPlayedSn = 0;
  DWORD m_lastPlayedTm = 0;
  DWORD m_lastRecvSn = 0;
  DWORD m_lastRecvTm = 0;
  bool m_bFirst = true;
  uint64_t m_ulLastDiscardPacket = 0;
  CLostRateStat m_lostStat;
  CLostRateStat m_discardStat;
  DWORD m_dwWindowEnd = 0;
  DWORD m_dwRecvNum = 0;
};
