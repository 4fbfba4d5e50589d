// Small types shared by the voice-engine layer and the engine above it: the codec-type values,
// the playout buffer modes of the voice engine's stream slots, the device format, the write
// channels and the 0 to 9 level scale of a block's loudest sample.
#pragma once

#include <cstdint>

#include "engine/base/engine_types.h"

// Codec-type and RTP payload-type values of the meeting's audio.
enum enctype { ENCTYPE_SPEEX = 97, ENCTYPE_AAC = 105, ENCTYPE_HEAAC = 106 };

enum play_buffer_mode { PLAY_BUFFER_MODE_NONE = 0, PLAY_BUFFER_MODE_LOOP = 1 };

namespace voe {

// Every device block: 10 ms of 48 kHz signed 16-bit stereo.
constexpr int kDeviceRate = 48000;
constexpr int kDeviceChannels = 2;
constexpr int kBlockFrames = 480;
constexpr int kBlockSamples = kBlockFrames * kDeviceChannels;
constexpr int kBlockBytes = kBlockSamples * 2;  // 1920

// The write channels a device holds: one for each of the sixteen source keys the conference
// server stamps, so that every speaker it can tell apart is played, and the device tests' own.
constexpr int kWriteChannels = 17;
// The device tests' write channel: the only one that takes the speaker test's L16 packets and
// the loopback test's whole packets.
constexpr int kTestChannel = 4;

// 0 to 9 from a block's largest absolute sample: the table entry of largest / 1000.
int LevelOfPeak(int peak);
// The largest absolute sample of count interleaved samples.
int PeakOf(const int16_t* samples, int count);

}  // namespace voe
