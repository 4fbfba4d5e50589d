/*
 * Finds a block's largest absolute sample and turns it into a level by a table lookup in steps of
 * 1000.
 */
#include "engine/outside/voe/voe_types.h"

#include <cstdlib>

namespace voe {

namespace {
const unsigned char kLevelTable[33] = {0, 1, 2, 3, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 6, 7, 7,
                                       7, 7, 8, 8, 8, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
}

int LevelOfPeak(int peak) {
  if (peak < 0) peak = 0;
  int index = peak / 1000;
  return kLevelTable[index > 32 ? 32 : index];
}

int PeakOf(const int16_t* samples, int count) {
  int peak = 0;
  for (int i = 0; i < count; ++i) {
    // Widened first: -32768 has no positive 16-bit counterpart.
    int v = std::abs(static_cast<int>(samples[i]));
    if (v > peak) peak = v;
  }
  return peak;
}

}  // namespace voe
