// IVoeBackend: where a device's blocks come from and go to, and at what pace.
// - null: a paced 10 ms clock (real time, or CVoeSteppedClock); capture is silence or a tone,
//   playout is discarded (the device has mixed and metered it).
// - file: the same clock; capture reads a WAV file of any rate and channel count, converted to
//   48 kHz stereo, in a loop; playout is written to a WAV file, kept open for the backend's
//   life and closed (its header fixed) when the backend ends.
// - pulse: a record and a playback stream of a connection of its own; the server sets the pace.
// Open and Close run on the driving thread while that side's thread is idle; Begin, Read or
// Wait, Done and End run on the side's thread; Wake on any thread. Every Open that succeeds is
// followed by a Close before the next Open of that side.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/outside/voe/voe_settings.h"

namespace voe {

class IVoeBackend {
 public:
  virtual ~IVoeBackend() = default;

  virtual bool OpenCapture(const std::string& uniqueId) = 0;
  virtual void CloseCapture() = 0;
  virtual void BeginCapture() {}
  // Waits for the next block's turn and fills its 1920 bytes; false when there is none (stop
  // set, or nothing came).
  virtual bool ReadCapture(int16_t* block, const std::atomic<bool>& stop) = 0;
  virtual void CaptureDone() {}
  virtual void EndCapture() {}
  virtual void WakeCapture() = 0;

  virtual bool OpenPlayout(const std::string& uniqueId) = 0;
  virtual void ClosePlayout() = 0;
  virtual void BeginPlayout() {}
  // Waits until the next block is wanted; false once stop is set.
  virtual bool WaitPlayout(const std::atomic<bool>& stop) = 0;
  virtual void WritePlayout(const int16_t* block) = 0;
  virtual void PlayoutDone() {}
  virtual void EndPlayout() {}
  virtual void WakePlayout() = 0;
};

std::unique_ptr<IVoeBackend> MakeBackend(Backend backend, const VoeSettings& settings);

}  // namespace voe
