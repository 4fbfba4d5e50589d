// IAudioResample: converts blocks of interleaved 16-bit PCM from one rate and channel count to
// another (swresample: filter length 16, 1024 phases, no linear interpolation, cut-off 0.8).
// Made by CreateAudioResample, freed by DestoryAudioResample. One owner thread; the output is
// the object's own buffer, valid until the next ReSample, Init or the end.
#pragma once

#include <cstdint>

#include "engine/base/export.h"

struct SwrContext;

class IAudioResample {
 public:
  // 0, or 10001 for a negative argument (nothing changes) or a conversion swresample refuses.
  // The formats only take part in the check: samples are 16-bit signed.
  virtual int Init(int outChannels, int outFormat, int outRate, int inChannels, int inFormat, int inRate) = 0;
  // Converts the whole input frames of in; 10001 for no input, before a successful Init, or
  // when nothing came out (out and outLen set all the same).
  virtual int ReSample(unsigned char* in, int inLen, unsigned char*& out, int& outLen) = 0;
  virtual ~IAudioResample() = default;
};

class CUcAudioConvert : public IAudioResample {
 public:
  CUcAudioConvert() = default;
  ~CUcAudioConvert() override;
  CUcAudioConvert(const CUcAudioConvert&) = delete;
  CUcAudioConvert& operator=(const CUcAudioConvert&) = delete;

  int Init(int outChannels, int outFormat, int outRate, int inChannels, int inFormat, int inRate) override;
  int ReSample(unsigned char* in, int inLen, unsigned char*& out, int& outLen) override;

  unsigned int GetOutBufSize() const { return m_nOutBufSize; }

 private:
  SwrContext* m_pResampleCtx = nullptr;
  int m_nOutRate = 0;
  int m_nOutChannels = 0;
  int m_nOutSampleFormat = 0;
  int m_nInRate = 0;
  int m_nInChannels = 0;
  int m_nInSampleFormat = 0;
  uint8_t* m_pOutBuf = nullptr;
  unsigned int m_nOutBufSize = 0;
};

extern "C" {
CORVANE_EXPORT IAudioResample* CreateAudioResample();
// Null is ignored; 0.
CORVANE_EXPORT int DestoryAudioResample(IAudioResample* resample);
}
