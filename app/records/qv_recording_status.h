// QVRecordingStatus: the meeting's recording in the two forms the application holds it, named
// once here for the bridge and everything above it.
//
// A code is what the engine reports of the room's recording (through the bridge), what the
// host's recorder asks the engine for, and the value of the room key "room.recording" that peers
// and the room's stored data hold: 1 recording (started or resumed), 2 stopped, 3 paused. The
// meeting state's recordingStatus, which the recorder strip, the recording mark and the menus
// read, holds bits instead: recording and paused (both set shows as paused). Values only; any
// thread.
#pragma once

#include <cstdint>

class QVRecordingStatus {
 public:
  static constexpr int64_t kCodeRecording = 1;
  static constexpr int64_t kCodeStopped = 2;
  static constexpr int64_t kCodePaused = 3;

  static constexpr int64_t kBitRecording = 1;
  static constexpr int64_t kBitPaused = 2;

  static constexpr bool isCode(int64_t value) {
    return value == kCodeRecording || value == kCodeStopped || value == kCodePaused;
  }
  // A recording runs or pauses.
  static constexpr bool isUnderWay(int64_t code) { return code == kCodeRecording || code == kCodePaused; }

  // The bits after a code: each code sets its own state's bit and clears the other's; what is
  // not a code leaves them.
  static constexpr int64_t bitsAfter(int64_t bits, int64_t code) {
    switch (code) {
      case kCodeRecording: return (bits | kBitRecording) & ~kBitPaused;
      case kCodeStopped: return bits & ~(kBitRecording | kBitPaused);
      case kCodePaused: return (bits & ~kBitRecording) | kBitPaused;
      default: return bits;
    }
  }
};
