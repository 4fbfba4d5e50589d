// CAACEncoder: PCM in any amount, ADTS AAC frames out, one frame per 2048 samples of each
// channel (8192 octets of 44.1 kHz stereo). CUniAACFuncForEncode is its encoder: the layout of
// HE-AAC with implicit SBR signalling (ADTS of AAC-LC at half the rate, stereo), made with
// FFmpeg's native AAC encoder, as no HE-AAC encoder is available here. Receivers decode it with
// faad2 at the full rate, 2048 samples a frame. No SBR high band is sent: the audio stops near
// 10 kHz. One owner thread.
#pragma once

#include <cstdint>

#include "engine/media/audio/uni_cx_cycle_buffer.h"
#include "engine/base/engine_types.h"

struct AVCodecContext;
struct CodecLibrary;
struct AVFrame;
struct AVPacket;
struct SwrContext;
struct AVAudioFifo;

enum _AAC_TYPE { AAC_TYPE_NONE = 0, AAC_TYPE_HE = 1 };

struct WAVEFORMATEX {
  WORD wFormatTag = 0;
  WORD nChannels = 0;
  DWORD nSamplesPerSec = 0;
  DWORD nAvgBytesPerSec = 0;
  WORD nBlockAlign = 0;
  WORD wBitsPerSample = 0;
  WORD cbSize = 0;
};

class CUniAACFuncForEncode {
 public:
  explicit CUniAACFuncForEncode(_AAC_TYPE type) : m_type(type) {}
  ~CUniAACFuncForEncode();
  CUniAACFuncForEncode(const CUniAACFuncForEncode&) = delete;
  CUniAACFuncForEncode& operator=(const CUniAACFuncForEncode&) = delete;

  // 1 on success, 0 on failure (no table row, the encoder refusing); 2 for encoder type 0,
  // 3 for bits other than 16.
  int SetConfiguration(unsigned short bits, unsigned short channels, unsigned int sampleRate, bool raw,
                       unsigned int bitrate);
  // Encodes samples (all channels together) of 16-bit PCM; bytes = what was written to out
  // (capacity octets), an ADTS frame or, while the encoder primes, nothing. False on an error.
  bool EncEncode(unsigned char* frame, unsigned long samples, unsigned char* out, int& bytes, int capacity);
  void Close();

  // The bit rate the table's clamps give, or -1 without a matching row.
  static int ClampBitrate(unsigned short channels, unsigned int sampleRate, unsigned int bitrate);

  bool IsOpen() const { return m_pContext != nullptr; }
  unsigned int GetSamplesPerCall() const { return m_nSamplesPerCall; }
  int GetBitrate() const { return m_nBitrate; }
  const unsigned char* GetConfig() const { return m_config; }
  unsigned int GetConfigLength() const { return m_nConfigLength; }

 private:
  bool Drain(unsigned char* out, int& bytes, int capacity);

  const CodecLibrary* m_codec = nullptr;  // set by SetConfiguration
  AVCodecContext* m_pContext = nullptr;
  SwrContext* m_pSwr = nullptr;
  AVAudioFifo* m_pFifo = nullptr;
  AVFrame* m_pFrame = nullptr;
  AVPacket* m_pPacket = nullptr;
  // The resampler's planar output, kept between calls: a call's room is the same every time.
  uint8_t* m_pConverted[2] = {nullptr, nullptr};
  int m_nConvertedRoom = 0;
  // Whether the silence standing in for what the resampler holds back went ahead of the stream.
  bool m_bLeadWritten = false;
  _AAC_TYPE m_type = AAC_TYPE_NONE;
  int m_nLastResult = 0;
  unsigned int m_nSamplesPerCall = 2048;
  unsigned short m_nChannels = 0;
  unsigned int m_nSampleRate = 0;
  int m_nBitrate = 0;
  unsigned char m_config[20] = {};
  unsigned int m_nConfigLength = 0;
};

class CAACEncoder {
 public:
  explicit CAACEncoder(_AAC_TYPE type);
  ~CAACEncoder();
  CAACEncoder(const CAACEncoder&) = delete;
  CAACEncoder& operator=(const CAACEncoder&) = delete;

  bool Open(unsigned short bits, unsigned short channels, unsigned int sampleRate, bool raw, unsigned int bitrate);
  // Takes the PCM and encodes every whole frame held; output points into the output ring
  // (valid until the next call), outLength its octets (0 while the encoder primes).
  void Encode(unsigned char* pcm, int length, unsigned char** output, int& outLength);
  bool GetDecoderSpecificInfo(unsigned char*& info, unsigned int& length);
  void Close();

  int64_t GetSamplesPerCall() const { return m_nSamplesPerCall; }
  int GetBitrate() const { return m_pFunc ? m_pFunc->GetBitrate() : 0; }
  const UniCXCycleBuffer& InputRing() const { return m_inRing; }

 private:
  unsigned char m_config[20] = {};
  unsigned int m_nConfigLength = 0;
  bool m_bRaw = false;
  int64_t m_nSamplesPerCall = 0;
  WAVEFORMATEX m_format;
  UniCXCycleBuffer m_inRing;
  UniCXCycleBuffer m_outRing;
  CUniAACFuncForEncode* m_pFunc = nullptr;
  unsigned char* m_pOutFrame = nullptr;
  int64_t m_nFrameSize = 0;
  unsigned char* m_pInFrame = nullptr;
  _AAC_TYPE m_type;
};
