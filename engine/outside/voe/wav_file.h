// WAV files of signed 16-bit PCM: a reader of any rate and channel count (RIFF, PCM or
// extensible-PCM "fmt ", the first "data" chunk), bounded by the bytes there are, and a
// writer whose RIFF header we write ourselves and fix on Close. One owner thread each.
#pragma once

#include <cstdint>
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
// match; the rate goes through speexdsp's resampler. Audio moved in that needs neither comes
// back without a copy.
std::vector<int16_t> ConvertAudio(std::vector<int16_t> in, int inRate, int inChannels, int outRate,
                                  int outChannels);

// Gathers the samples and writes them in chunks of at most 100 ms of sound (64 KiB at most), so
// that a file written block by block costs a system call every tenth 10 ms block, not every
// other one, and a reader of the growing file sees every sample no later than that: after each
// Write, less than one chunk is held back. Close writes the rest, then the sizes.
class CWavWriter {
 public:
  CWavWriter() = default;
  ~CWavWriter() { Close(); }
  CWavWriter(const CWavWriter&) = delete;
  CWavWriter& operator=(const CWavWriter&) = delete;

  bool Open(const std::string& path, int rate, int channels);
  bool IsOpen() const { return m_fd >= 0; }
  // False once a chunk could not be written (the file then ends before it).
  bool Write(const int16_t* samples, size_t count);
  // Writes what is held and the sizes into the header, and closes; harmless when closed.
  void Close();
  // The samples taken by Write, held back ones included.
  uint64_t SamplesWritten() const { return m_samples; }
  // The most octets a Write leaves held back.
  size_t ChunkBytes() const { return m_chunkBytes; }

 private:
  bool WriteHeld();

  int m_fd = -1;
  uint64_t m_samples = 0;
  uint64_t m_dataBytes = 0;  // in the file after its header
  bool m_failed = false;
  size_t m_chunkBytes = 0;
  std::vector<uint8_t> m_held;
};

}  // namespace voe
