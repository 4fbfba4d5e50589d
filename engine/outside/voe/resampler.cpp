#include "engine/outside/voe/resampler.h"

#include <speex/speex_resampler.h>

namespace voe {

CSpeexResampler::~CSpeexResampler() {
  if (m_state) speex_resampler_destroy(m_state);
}

bool CSpeexResampler::Init(int channels, int inRate, int outRate, int quality) {
  if (m_state) speex_resampler_destroy(m_state);
  m_state = nullptr;
  if (channels < 1 || channels > 32 || inRate < 1 || outRate < 1) return false;
  int error = 0;
  m_state = speex_resampler_init(static_cast<spx_uint32_t>(channels), static_cast<spx_uint32_t>(inRate),
                                 static_cast<spx_uint32_t>(outRate), quality, &error);
  m_channels = channels;
  m_inRate = inRate;
  m_outRate = outRate;
  return m_state != nullptr && error == RESAMPLER_ERR_SUCCESS;
}

void CSpeexResampler::Process(const int16_t* in, int frames, std::vector<int16_t>& out) {
  if (!m_state) return;
  while (frames > 0) {
    // Room for the output of this input and what the filter had kept back.
    int64_t room = (static_cast<int64_t>(frames) * m_outRate) / m_inRate + 64 +
                   static_cast<int64_t>(speex_resampler_get_output_latency(m_state));
    size_t at = out.size();
    out.resize(at + static_cast<size_t>(room) * static_cast<size_t>(m_channels));
    spx_uint32_t inLen = static_cast<spx_uint32_t>(frames);
    spx_uint32_t outLen = static_cast<spx_uint32_t>(room);
    speex_resampler_process_interleaved_int(m_state, in, &inLen, out.data() + at, &outLen);
    out.resize(at + static_cast<size_t>(outLen) * static_cast<size_t>(m_channels));
    if (inLen == 0) break;
    in += static_cast<size_t>(inLen) * static_cast<size_t>(m_channels);
    frames -= static_cast<int>(inLen);
  }
}

void CSpeexResampler::Flush(std::vector<int16_t>& out) {
  if (!m_state) return;
  int latency = speex_resampler_get_input_latency(m_state);
  std::vector<int16_t> zeros(static_cast<size_t>(latency) * static_cast<size_t>(m_channels), 0);
  Process(zeros.data(), latency, out);
}

void CSpeexResampler::Close() {
  if (m_state) speex_resampler_destroy(m_state);
  m_state = nullptr;
  m_channels = m_inRate = m_outRate = 0;
}

void CSpeexResampler::Reset() {
  if (m_state) speex_resampler_reset_mem(m_state);
}

}  // namespace voe
