// QuietAudioEngineSink: an IAudioEngineSink that takes every report and does nothing with it,
// for tests and benchmarks that watch only a few; override what you watch. Header-only.
#pragma once

#include <string>

#include "engine/media/audio/audio_engine_types.h"

namespace corvane_test {

struct QuietAudioEngineSink : IAudioEngineSink {
  int OnMicData(CDataPackage&) override { return 0; }
  void OnMicLevelIndication(WORD) override {}
  void OnSpeakerLevelIndication(DWORD, WORD) override {}
  void OnSpeakerAverageLevelIndication(WORD) override {}
  void OnSpeakerVolumeIndication(WORD) override {}
  void OnMicVolumeIndication(WORD) override {}
  void OnSpeakerDeviceStatusNotify(WORD) override {}
  void OnMicDeviceStatusNotify(WORD) override {}
  void OnSaveDefMicDeviceName(std::string) override {}
  void OnReadDefMicDeviceName(std::string&) override {}
  void OnSaveDefSpeakerDeviceName(std::string) override {}
  void OnReadDefSpeakerDeviceName(std::string&) override {}
  void OnMp3Playing() override {}
};

}  // namespace corvane_test
