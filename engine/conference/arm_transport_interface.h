// IArmTransport: one conference link (the command link or the data link) as CArmNet sees it;
// IArmNetSink: where CArmNet reports the events of both links (the conference). The send flag
// of every outgoing conference message chooses the link and how it is queued.
//
// Threads: engine main thread only. Ownership: links are reference counted (single thread);
// the sink is a raw pointer that nobody here owns.
#pragma once

#include <string>

#include "engine/base/data_package.h"
#include "engine/base/engine_types.h"
#include "engine/base/mutex_wrapper.h"
#include "engine/base/reference_control.h"

class CNetAddress;

// The send flag (u16): the low byte is the data kind.
enum : uint16 {
  ARM_KIND_CMD = 1,        // conference command
  ARM_KIND_AUDIO = 2,      // voice
  ARM_KIND_AUDIO2 = 3,     // voice
  ARM_KIND_CACHE_REQ = 6,  // file-block cache request
  ARM_KIND_BIND = 11,      // the data-link bind request
  ARM_FLAG_FORCE_A = 0x0100,  // queue rather than refuse; on voice also: use the command link
  ARM_FLAG_FORCE_B = 0x4000,  // queue rather than refuse
  ARM_FLAG_FORCE = ARM_FLAG_FORCE_A | ARM_FLAG_FORCE_B,
  ARM_FLAG_LOOPBACK = 0x8000,  // the local server echoes the message back
};

inline uint8 ArmKind(uint16 wFlag) {
  return static_cast<uint8>(wFlag & 0xFF);
}
inline bool ArmIsVoice(uint16 wFlag) {
  return ArmKind(wFlag) == ARM_KIND_AUDIO || ArmKind(wFlag) == ARM_KIND_AUDIO2;
}
inline bool ArmIsForced(uint16 wFlag) {
  return (wFlag & ARM_FLAG_FORCE) != 0;
}

class IArmTransport : public CReferenceControlT<CSingleThreadMutexWrapper> {
 public:
  ~IArmTransport() override = default;

  // Starts opening the link; readiness is reported to the owner later. 0 or a failure code.
  virtual int Connect(const CNetAddress& addr, const std::string& strOtherAddress) = 0;
  // 0 sent, RV_ERROR_NOT_IMPLEMENTED (10004) queued, another code refused.
  virtual int SendData(CDataPackage& pkg, uint16 wFlag) = 0;
  virtual uint8 CanSend() { return 1; }
  // bCmd 1: the command queue, 0: the voice queue is not empty.
  virtual uint8 Buffered(uint8 /*bCmd*/) { return 0; }
  // Send (bSend 1) or receive rate in bytes per second.
  virtual int GetBW(uint32& /*dwBW*/, uint8 /*bSend*/) { return 0; }
  virtual int SetBW(uint32 /*dwBW*/) { return 0; }
  virtual uint32 GetRTT() { return 0; }
  virtual void SetVoIPDiscard(uint8) {}
};

class IArmNetSink {
 public:
  virtual void OnTransportReady(int nResult, uint8 bCmd) = 0;
  virtual void OnTransportOver(int nReason, uint8 bCmd) = 0;
  virtual void OnReceive(CDataPackage& pkg, uint8 bCmd) = 0;
  virtual void OnSend(uint8 bCmd) = 0;

 protected:
  ~IArmNetSink() = default;
};
