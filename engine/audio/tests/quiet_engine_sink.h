// An audio-engine sink that takes every notice and does nothing; tests and fuzz targets
// override what they watch.
#pragma once

#include <string>

#include "engine/audio/audio_engine.h"

struct QuietEngineSink : IAudioEngineSink {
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
