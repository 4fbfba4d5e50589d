// CUniAudioCodec: the engine's own audio codecs behind one abstract class, made and freed by
// CreateUniAudioCodec and DestoryUniAudioCodec (C functions of the library). The only codec is
// AAC (CUniAACAudioCodec). Each codec belongs to one owner thread at a time.
#pragma once

#include <string>

#include "engine/outside/voe/voe_types.h"

struct _UCAudioCodecInfo {
  virtual ~_UCAudioCodecInfo() = default;
  int sampleRate = 16000;
  int codecType = 0;
  int channels = 1;
  int bitrate = 23;
  int smft = 1;
};

enum UC_VOICE_MODE { UC_VOICE_ENCODE = 0, UC_VOICE_DECODE = 1, UC_VOICE_NONE = 2 };

class CUniAudioCodec {
 public:
  virtual ~CUniAudioCodec() = default;
  virtual int Init(const _UCAudioCodecInfo& info, UC_VOICE_MODE mode) = 0;
  // out points into the codec's own buffer, valid until the next call.
  virtual int EncodeBuff(unsigned char* pcm, unsigned int length, unsigned char*& out, unsigned int& outLength,
                         unsigned short& unused1, int unused2) = 0;
  virtual int DecodeBuff(unsigned char* data, unsigned int length, unsigned char*& out, unsigned int& outLength,
                         unsigned short& unused1, unsigned short& unused2) = 0;
  virtual int Destroy() = 0;
  virtual int SetStatus(int, int) { return 0; }
  virtual int EncoderCtl(int, void*) { return 0; }
  virtual unsigned short GetPerPacketLen() = 0;
  virtual unsigned short GetPerPacketNum() = 0;
  virtual int GetAvcConfigure(std::string& config) = 0;
  virtual int SetAvcConfigure(const std::string& config) = 0;

  // A level 0 to 9 of the loudest sample (16 bits) or of the signal's energy (8 bits).
  static int CalcFrameEnergy(unsigned char* samples, unsigned int length, unsigned char bitsPerSample);
  static unsigned short MaxAbxValue(short* samples, unsigned short count);

  // Mode 2 until an Init succeeds: no usable codec.
  UC_VOICE_MODE GetMode() const { return m_mode; }
  int GetPayloadType() const { return m_nPayloadType; }

 protected:
  UC_VOICE_MODE m_mode = UC_VOICE_NONE;
  int m_nPayloadType = 105;
};

// An MPEG-4 AudioSpecificConfig into buffer (7 octets): 5 octets with the SBR extension for
// 32000, 44100 and 48000 Hz, else 2. False only for a null buffer.
bool GetDecoderSpecificInfo(int sampleRate, int channels, unsigned char* buffer, unsigned long& length);

extern "C" {
// A codec for codecType 105 or 106, Init already called (also when it failed); null otherwise.
CUniAudioCodec* CreateUniAudioCodec(const _UCAudioCodecInfo& info, UC_VOICE_MODE mode);
// Null is ignored; 0.
int DestoryUniAudioCodec(CUniAudioCodec* codec);
}
