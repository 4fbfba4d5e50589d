// WAV files of signed 16-bit PCM: a reader of any rate and channel count (RIFF, PCM or
// extensible-PCM "fmt ", the first "data" chunk), bounded by the bytes there are, and a
// writer whose RIFF header we write ourselves and fix on Close. One owner thread each.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace voe {

struct WavAudio {
  int rate = 0;
  int channels = 0;
  std::vector<int16_t> samples;  // interleaved
};

// Parses a whole WAV image. False, with a reason, for anything but 16-bit PCM of 1 to 32
// channels at 1 Hz to 384 kHz. A data chunk longer than what follows is taken to the end.
bool ParseWav(const uint8_t* data, size_t length, WavAudio& out, std::string* reason = nullptr);
// Reads and parses a file of at most maxBytes.
bool ReadWavFile(const std::string& path, WavAudio& out, std::string* reason = nullptr,
                 size_t maxBytes = 256u << 20);

// Converts interleaved audio to another rate and channel count: channels are mixed down to
// mono by their mean and spread to every output channel, or kept one to one when the counts
// match; the rate goes through speexdsp's resampler.
std::vector<int16_t> ConvertAudio(const std::vector<int16_t>& in, int inRate, int inChannels, int outRate,
                                  int outChannels);

class CWavWriter {
 public:
  CWavWriter() = default;
  ~CWavWriter() { Close(); }
  CWavWriter(const CWavWriter&) = delete;
  CWavWriter& operator=(const CWavWriter&) = delete;

  bool Open(const std::string& path, int rate, int channels);
  bool IsOpen() const { return m_file != nullptr; }
  bool Write(const int16_t* samples, size_t count);
  // Writes the sizes into the header and closes; harmless when closed.
  void Close();
  uint64_t SamplesWritten() const { return m_samples; }

 private:
  FILE* m_file = nullptr;
  uint64_t m_samples = 0;
};

}  // namespace voe
