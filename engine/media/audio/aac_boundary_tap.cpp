/*
 * Stores the observer pointer that TapAacBoundary reads; relaxed order publishes nothing but the
 * pointer itself.
 */
#include "engine/media/audio/aac_boundary_tap.h"

namespace aac_boundary_detail {
std::atomic<AacBoundaryObserver> g_observer{nullptr};
}

void SetAacBoundaryObserver(AacBoundaryObserver observer) {
  aac_boundary_detail::g_observer.store(observer, std::memory_order_relaxed);
}
