// The AAC voice engine's packets at its boundary (RTP version 2, payload type 106: on the way out
// before the version-3 framing, on the way in after it), handed to a process-wide observer that
// the test tools' captures set. Without one, the normal case, a packet costs one relaxed load.
//
// Threads: the observer runs on the thread that sends or receives the packet, and must be set
// before the audio engine starts (and left set) or cleared after it has stopped.
#pragma once

#include <atomic>
#include <cstddef>

using AacBoundaryObserver = void (*)(bool sent, const void* data, size_t length);

void SetAacBoundaryObserver(AacBoundaryObserver observer);

namespace aac_boundary_detail {
extern std::atomic<AacBoundaryObserver> g_observer;
}

inline void TapAacBoundary(bool sent, const void* data, size_t length) {
  if (AacBoundaryObserver observer = aac_boundary_detail::g_observer.load(std::memory_order_relaxed))
    observer(sent, data, length);
}
