#include "engine/media/audio/voice_buffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
const int kBlock = 16;
const int kHold = 6;
}  // namespace

void CVoiceBuffer::Clear() {
  m_interleaved.clear();
  m_planar.clear();
  m_flags.clear();
  m_nSamples = 0;
  m_nChannels = 0;
}

bool CVoiceBuffer::SetBuffer(unsigned char* data, int length, int channels) {
  if (!data || length < 0 || channels < 1 || channels > 31) return false;
  int samples = (length / 2) / channels;
  if (samples == 0) return false;
  if (samples != m_nSamples || channels != m_nChannels) {
    Clear();
    size_t total = static_cast<size_t>(samples) * static_cast<size_t>(channels);
    m_interleaved.resize(total);
    m_planar.resize(total);
    m_flags.resize(total / kBlock);
    m_nSamples = samples;
    m_nChannels = channels;
  }
  memcpy(m_interleaved.data(), data, m_interleaved.size() * 2);
  for (int j = 0; j < m_nSamples; ++j)
    for (int k = 0; k < m_nChannels; ++k)
      m_planar[static_cast<size_t>(k) * m_nSamples + j] = m_interleaved[static_cast<size_t>(j) * m_nChannels + k];
  return true;
}

bool CVoiceBuffer::JudgeAndFixNoise(short* x, int n, unsigned char* flags) {
  if (!x || !flags || n < 4) return false;
  memset(flags, 0, static_cast<size_t>(n / kBlock));
  int smallest = x[0];
  int largest = x[0];
  int extremes = 0;
  int64_t variation = 0;
  int hold = 0;
  bool previousHold = false;
  int noisyBlocks = 0;
  for (int i = 1; i < n; ++i) {
    if (i % kBlock == 0) {
      smallest = 32767;
      largest = -32768;
      extremes = 0;
      variation = 0;
    }
    smallest = std::min(smallest, static_cast<int>(x[i]));
    largest = std::max(largest, static_cast<int>(x[i]));
    if (i < n - 1 && ((x[i] > x[i - 1] && x[i] >= x[i + 1]) || (x[i] < x[i - 1] && x[i] <= x[i + 1]))) ++extremes;
    variation += std::abs(x[i] - x[i - 1]);
    if (i % kBlock != kBlock - 1) continue;
    int b = i / kBlock;
    int64_t range = largest - smallest;
    bool noisy = range >= 5001 && (variation >= 7 * range || (extremes >= 8 && variation >= 5 * range));
    bool marked = false;
    if (noisy) {
      ++noisyBlocks;
      hold = kHold;
      marked = true;
    } else if (previousHold || hold > 0) {
      marked = true;
    }
    if (marked) {
      flags[b] = 1;
      if (!previousHold && b >= 1)
        for (int j = std::max(0, b - kHold); j < b; ++j) flags[j] = 1;
    }
    bool holdState = noisy || hold > 0;
    if (holdState) --hold;
    previousHold = holdState;
  }
  return noisyBlocks > 4;
}

int CVoiceBuffer::DealNoise() {
  if (m_nSamples == 0) return 2;
  const int blocks = Blocks();
  bool any = false;
  for (int k = 0; k < m_nChannels; ++k)
    any = JudgeAndFixNoise(m_planar.data() + static_cast<size_t>(k) * m_nSamples, m_nSamples,
                           m_flags.data() + static_cast<size_t>(k) * blocks) ||
          any;
  if (!any) return 2;
  if (m_nChannels >= 2 && m_nSamples >= kBlock) {
    for (int b = 0; b < blocks; ++b) {
      int clean = -1;
      bool flagged = false;
      for (int k = 0; k < m_nChannels; ++k) {
        if (m_flags[static_cast<size_t>(k) * blocks + b])
          flagged = true;
        else
          clean = k;
      }
      if (!flagged) continue;
      if (clean < 0) {
        m_flags[static_cast<size_t>(b)] = 1;
        continue;
      }
      const short* from = m_planar.data() + static_cast<size_t>(clean) * m_nSamples + static_cast<size_t>(b) * kBlock;
      for (int k = 0; k < m_nChannels; ++k) {
        if (k == clean) continue;
        memcpy(m_planar.data() + static_cast<size_t>(k) * m_nSamples + static_cast<size_t>(b) * kBlock, from,
               kBlock * sizeof(short));
      }
      m_flags[static_cast<size_t>(b)] = 0;
    }
  }
  int count = 0;
  if (m_nSamples >= kBlock)
    for (int b = 0; b < blocks; ++b) count += m_flags[static_cast<size_t>(b)] ? 1 : 0;
  return count * 4 / 3 > blocks ? 1 : 0;
}

void CVoiceBuffer::MergeBlock(short* out, int block) {
  if (!out || block < 0 || block >= Blocks()) return;
  for (int i = 0; i < kBlock; ++i)
    for (int k = 0; k < m_nChannels; ++k)
      out[i * m_nChannels + k] = m_planar[static_cast<size_t>(k) * m_nSamples + static_cast<size_t>(block) * kBlock + i];
}

bool CVoiceBuffer::MergeChannel(unsigned char* out, int& length) {
  if (!out || m_nSamples == 0 || length != 2 * m_nSamples * m_nChannels) return false;
  if (m_nSamples < kBlock) {
    length = 0;
    return true;
  }
  const int blocks = Blocks();
  const size_t step = static_cast<size_t>(kBlock) * m_nChannels;  // samples per interleaved block
  short* samples = reinterpret_cast<short*>(out);
  int firstClean = -1;
  for (int b = 0; b < blocks && firstClean < 0; ++b)
    if (!m_flags[static_cast<size_t>(b)]) firstClean = b;
  size_t at = 0;
  for (int b = 0; b < blocks; ++b) {
    if (!m_flags[static_cast<size_t>(b)]) {
      MergeBlock(samples + at, b);
    } else if (firstClean < 0) {
      continue;
    } else if (b < firstClean) {
      // Nothing has been written over the first clean block yet: it holds the loaded samples.
      memmove(samples + at, samples + static_cast<size_t>(firstClean) * step, step * sizeof(short));
    } else {
      memmove(samples + at, samples + at - step, step * sizeof(short));
    }
    at += step;
  }
  length = static_cast<int>(at * 2);
  return true;
}
