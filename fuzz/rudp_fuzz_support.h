// What the reliable-UDP fuzz targets share: the trap and the input-moved clock of fuzz_clock.h.
#pragma once

#include "fuzz/fuzz_clock.h"

namespace rudp_fuzz = fuzz_clock;
