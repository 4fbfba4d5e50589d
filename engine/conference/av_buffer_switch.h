// CAVBufferSwitch: the conference's jitter-buffer switch and its list of desktop-sharing
// channels, for CArmConf to hold: BufferAV(1) makes the buffer unless there is one, BufferAV(0)
// has it hand back what it holds and then deletes it, Drop deletes it without hand-back (leave,
// link loss) and forgets the sharing channels. The dispatch offers each message to Take first:
// while the buffer exists, session app data (1015) not coming from the buffer goes into it.
// Released messages go back to the conference's HandleRoomData with bFromBuffer 1.
//
// Threads: engine main thread only. Ownership: owns the buffer; the conference is not owned and
// must outlive the switch. The switch may be turned off from inside a release.
#pragma once

#include <memory>
#include <vector>

#include "engine/conference/av_buffer.h"

class CArmConf;

class CAVBufferSwitch final : public IAVBufferOwner {
 public:
  explicit CAVBufferSwitch(CArmConf* pConf) : m_pConf(pConf) {}
  ~CAVBufferSwitch();
  CAVBufferSwitch(const CAVBufferSwitch&) = delete;
  CAVBufferSwitch& operator=(const CAVBufferSwitch&) = delete;

  void BufferAV(uint8 bBuffer);
  void Drop();
  void ASChannel(uint32 channelId, uint8 bAdd);
  // True when the buffer took the message; rv is then its result.
  bool Take(CUcPduBase& pdu, uint8 bFromBuffer, int& rv);
  CAVBuffer* GetBuffer() const { return m_buffer.get(); }

  // IAVBufferOwner
  int HandleRoomData(CUcPduBase& pdu, uint8 bFromBuffer) override;
  uint32 GetConfTime() override;
  uint8 IsASChannel(uint32 channelId) override;

 private:
  CArmConf* m_pConf = nullptr;
  std::unique_ptr<CAVBuffer> m_buffer;
  std::vector<uint32> m_asChannels;
};
