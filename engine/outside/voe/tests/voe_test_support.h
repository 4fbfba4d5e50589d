// What the voice-engine layer's tests share: a scratch folder, WAV files in and out, and the
// settings of a file or null backend on the stepped clock.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "engine/outside/voe/voe_clock.h"
#include "engine/outside/voe/voe_settings.h"
#include "engine/outside/voe/voice_device.h"
#include "engine/outside/voe/wav_file.h"

namespace voe_test {

class ScratchDir {
 public:
  ScratchDir() {
    char pattern[] = "/tmp/corvane-voe-XXXXXX";
    const char* made = mkdtemp(pattern);
    m_path = made ? made : "";
  }
  ~ScratchDir() {
    std::error_code ignored;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  std::string File(const std::string& name) const { return m_path + "/" + name; }
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

inline void WriteWav(const std::string& path, const std::vector<int16_t>& samples, int rate, int channels) {
  voe::CWavWriter writer;
  ASSERT_TRUE(writer.Open(path, rate, channels)) << path;
  ASSERT_TRUE(writer.Write(samples.data(), samples.size()));
  writer.Close();
}

inline voe::WavAudio ReadWav(const std::string& path) {
  voe::WavAudio wav;
  std::string reason;
  EXPECT_TRUE(voe::ReadWavFile(path, wav, &reason)) << path << ": " << reason;
  return wav;
}

// Devices made after this run on the file backend (or null, with no files) at the pace of the
// stepped clock.
inline void UseSteppedBackend(const std::string& captureFile, const std::string& playoutFile,
                              voe::Processing processing = voe::Processing::kWebRtc) {
  voe::VoeSettings settings;
  settings.backend = captureFile.empty() && playoutFile.empty() ? voe::Backend::kNull : voe::Backend::kFile;
  settings.captureFile = captureFile;
  settings.playoutFile = playoutFile;
  settings.stepped = true;
  settings.processing = processing;
  voe::SetVoeSettings(settings);
}

// A device sink that keeps every captured block; what it plays is the subclass's.
struct CapturingSink : IVoiceDeviceSink {
  std::mutex mutex;
  std::vector<int16_t> captured;
  int OnRecord(int, const void* data, int length, unsigned char, unsigned int) override {
    std::lock_guard<std::mutex> guard(mutex);
    const int16_t* p = static_cast<const int16_t*>(data);
    captured.insert(captured.end(), p, p + length / 2);
    return 0;
  }
};

inline bool Step(int ticks = 1) { return voe::CVoeSteppedClock::Instance().Step(ticks); }

}  // namespace voe_test
