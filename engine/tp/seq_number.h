// Reliable-UDP sequence numbers are 32 bits and wrap. Number a is newer than b when it lies
// less than half the number space ahead of it; every comparison or ordering of two numbers goes
// through these, never through < on the raw values. A window of numbers in flight is always far
// smaller than half the space, so SeqOrder is a strict order over any one window.
#pragma once

#include <cstdint>

inline bool SeqNewer(uint32_t a, uint32_t b) {
  return static_cast<int32_t>(a - b) > 0;
}
inline bool SeqNewerOrEqual(uint32_t a, uint32_t b) {
  return static_cast<int32_t>(a - b) >= 0;
}

// Oldest first: the key order of maps of sequence numbers.
struct SeqOrder {
  bool operator()(uint32_t a, uint32_t b) const { return SeqNewer(b, a); }
};
