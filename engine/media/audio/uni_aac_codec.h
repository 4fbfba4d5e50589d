// CUniAACAudioCodec: AAC behind CUniAudioCodec: the encoder for codecType 106, faad2 for
// decoding 105 and 106. One owner thread.
#pragma once

#include "engine/media/audio/aac_decoder.h"
#include "engine/media/audio/aac_encoder.h"
#include "engine/media/audio/uni_audio_codec.h"

class CUniAACAudioCodec : public CUniAudioCodec {
 public:
  CUniAACAudioCodec();
  ~CUniAACAudioCodec() override;

  int Init(const _UCAudioCodecInfo& info, UC_VOICE_MODE mode) override;
  int EncodeBuff(unsigned char* pcm, unsigned int length, unsigned char*& out, unsigned int& outLength,
                 unsigned short& unused1, int unused2) override;
  // 0 whatever faad2 said: a failure is an empty output. A stereo stream for a description of
  // another channel count keeps the left channel, and every second sample when SBR doubled
  // the rate.
  int DecodeBuff(unsigned char* data, unsigned int length, unsigned char*& out, unsigned int& outLength,
                 unsigned short& unused1, unsigned short& unused2) override;
  int Destroy() override;
  // Code 0 with an int* bit rate: a new rate re-opens the encoder.
  int EncoderCtl(int code, void* value) override;
  unsigned short GetPerPacketLen() override;
  unsigned short GetPerPacketNum() override { return 1; }
  int GetAvcConfigure(std::string&) override { return 0; }
  int SetAvcConfigure(const std::string&) override { return 0; }

  static int GetAACTypeByRate(int rate);

  CAACEncoder* GetEncoder() const { return m_pAACEncoder; }
  CAACDecoder* GetDecoder() const { return m_pAACDecoder; }

 private:
  CAACEncoder* m_pAACEncoder = nullptr;
  CAACDecoder* m_pAACDecoder = nullptr;
  bool m_bRawStream = false;
  _UCAudioCodecInfo m_info;
};
