// CSpeexResampler: speexdsp's resampler over interleaved 16-bit PCM, as a stream: the output
// of a run of Process calls is the same whatever the calls' sizes. One owner thread.
#pragma once

#include <cstdint>
#include <vector>

struct SpeexResamplerState_;

namespace voe {

class CSpeexResampler {
 public:
  static constexpr int kQuality = 5;

  CSpeexResampler() = default;
  ~CSpeexResampler();
  CSpeexResampler(const CSpeexResampler&) = delete;
  CSpeexResampler& operator=(const CSpeexResampler&) = delete;

  // Drops any earlier state. False for a rate or channel count speexdsp refuses.
  bool Init(int channels, int inRate, int outRate, int quality = kQuality);
  bool IsInit() const { return m_state != nullptr; }
  int Channels() const { return m_channels; }
  int InRate() const { return m_inRate; }
  int OutRate() const { return m_outRate; }
  // Appends the output of frames input frames to out.
  void Process(const int16_t* in, int frames, std::vector<int16_t>& out);
  // Appends what the filter still holds (its input latency of silence pushed through).
  void Flush(std::vector<int16_t>& out);
  // Forgets the filter's history, keeping the rates.
  void Reset();
  // Back to no conversion at all.
  void Close();

 private:
  SpeexResamplerState_* m_state = nullptr;
  int m_channels = 0;
  int m_inRate = 0;
  int m_outRate = 0;
};

}  // namespace voe
