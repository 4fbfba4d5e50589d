// IUdpBufferOwner: what the reliable UDP stream and channel buffers need of the connection that
// owns them (CTPUdpBase). Keeping it this narrow lets the buffers be driven on their own.
// Everything runs on the connection's network thread.
#pragma once

#include "engine/base/data_package.h"
#include "engine/base/engine_types.h"

class IUdpBufferOwner {
 public:
  // Sends an encoded ACK, NACK or resent PDU over the lower transport (the package is left as
  // it was); RV_ERROR_WRONG_STATE when the connection is idle.
  virtual int SendPduData(CDataPackage& pdu) = 0;
  // Hands a complete message to the upper sink, when there is one.
  virtual void DeliverToSink(CDataPackage& payload) = 0;
  // True once the connection has gone idle (after a disconnect or link loss).
  virtual bool IsIdle() const = 0;
  // The buffers end the link: 20016 for a stream gap open too long, RV_ERROR_CHECK_FAILED for a split message
  // that breaks its announced total.
  virtual void OnBufferFailure(int reason) = 0;

 protected:
  ~IUdpBufferOwner() = default;
};

// Tick arithmetic that survives the 32-bit tick count wrapping.
inline bool TickReached(DWORD now, DWORD deadline) {
  return static_cast<int32_t>(now - deadline) >= 0;
}

// The receive buffers' duplicate statistics: the percentage of duplicates in a window
// (single-precision, truncated), and the least time between two requests for one gap it gives:
// 10 ms more per percent, 20 ms less after a quiet window, within [least, most].
inline DWORD RepeatPercent(DWORD repeats, DWORD received) {
  return received ? static_cast<DWORD>(static_cast<float>(repeats) * 100.0f / static_cast<float>(received))
                  : 0;
}
inline DWORD AdjustRequestInterval(DWORD interval, DWORD pct, DWORD least, DWORD most) {
  const int64_t next = static_cast<int64_t>(interval) + (pct > 0 ? static_cast<int64_t>(pct) * 10 : -20);
  return static_cast<DWORD>(next < least ? least : next > most ? most : next);
}
