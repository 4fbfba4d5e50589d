// The arithmetic of the command link's pace, apart from the links so that it can be held
// against the figures it must give. Rates in bytes per second; 0xFFFFFFFF is unlimited.
// Plain functions; any thread.
#pragma once

#include "engine/base/engine_types.h"

namespace conference_pace {

constexpr uint32 kUnlimited = 0xFFFFFFFF;
constexpr uint32 kUnlimitedFrom = 0x20000;

// What a server bandwidth report (not a quality notice) does to the pace: false leaves it; true
// sets pace (lastBW, the report-derived pace, is updated in place unless pace is kUnlimited).
// dataRate: the client's data-link send rate.
bool PaceFromReport(uint32 bw, uint16 voiceBW, uint32 dataRate, uint32& lastBW, uint32& pace);

// The pace after one growth step, sinceAdjustMs after the last adjustment; doubled sets
// whether the adjustment time moves on. kUnlimited stays.
uint32 GrownPace(uint32 pace, uint32 sinceAdjustMs, bool& doubled);

}  // namespace conference_pace
