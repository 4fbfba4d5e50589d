// CVoiceBuffer: finds bursts of decoder noise in one decoded PCM frame, in blocks of 16
// samples per channel, and repairs them: a noisy stretch of one channel takes the same stretch
// of a clean channel, and stretches noisy everywhere take neighbouring audio or are dropped.
// SetBuffer, DealNoise, then (on 0) MergeChannel. No lock: the audio channel calls under its own.
#pragma once

#include <cstdint>
#include <vector>

class CVoiceBuffer {
 public:
  CVoiceBuffer() = default;
  ~CVoiceBuffer() { Clear(); }
  CVoiceBuffer(const CVoiceBuffer&) = delete;
  CVoiceBuffer& operator=(const CVoiceBuffer&) = delete;

  // Loads 16-bit interleaved PCM of channels 1 to 31; false for a null pointer, a negative
  // length or no whole sample frame.
  bool SetBuffer(unsigned char* data, int length, int channels);
  // 2: nothing to do; 1: the first channel is too damaged to merge; 0: merge.
  int DealNoise();
  // Writes the repaired frame into the buffer that holds it as loaded (length in: its octets,
  // which must be the loaded frame's; out: the octets written).
  bool MergeChannel(unsigned char* out, int& length);
  // Block b of every channel, interleaved (16 x channels samples).
  void MergeBlock(short* out, int block);
  // Marks the noisy blocks of one channel's n samples; true when more than 4 were noisy.
  bool JudgeAndFixNoise(short* samples, int count, unsigned char* flags);
  void Clear();

  int SamplesPerChannel() const { return m_nSamples; }
  int Channels() const { return m_nChannels; }
  const unsigned char* Flags() const { return m_flags.data(); }
  const short* Plane(int channel) const { return m_planar.data() + static_cast<size_t>(channel) * m_nSamples; }

 private:
  int Blocks() const { return m_nSamples / 16; }

  std::vector<short> m_interleaved;
  int m_nSamples = 0;
  int m_nChannels = 0;
  std::vector<short> m_planar;
  std::vector<unsigned char> m_flags;
};
