/*
 * Measures the loudness of PCM, packs the MPEG-4 config that opens a raw AAC decoder, and makes
 * and frees codecs. CUniAACAudioCodec::Init asks for the config, which BitWriter assembles from a
 * sampling rate index and a few fixed fields. CreateUniAudioCodec passes ownership to its caller,
 * who ends it with DestoryUniAudioCodec. The code here keeps no state of its own between calls.
 */
#include "engine/media/audio/uni_audio_codec.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/media/audio/uni_aac_codec.h"
#include "engine/base/log_wrapper.h"

namespace {

// The position is the sampling frequency index of MPEG-4 audio, so the order must not change:
// 44100 is 4, 16000 is 8.
const int kRates[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350};

int FrequencyIndex(int rate) {
  for (int i = 0; i < 13; ++i)
    if (kRates[i] == rate) return i;
  return 15;
}

// Writes bits from the most significant bit of the first octet on.
class BitWriter {
 public:
  explicit BitWriter(unsigned char* out) : m_out(out) {}
  // Bits are only ORed in, so the buffer must be zeroed beforehand, and there is no bounds check:
  // the caller provides enough octets.
  void Put(unsigned value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      if ((value >> i) & 1) m_out[m_pos / 8] |= static_cast<unsigned char>(0x80 >> (m_pos % 8));
      ++m_pos;
    }
  }

 private:
  unsigned char* m_out;
  int m_pos = 0;
};

}  // namespace

int CUniAudioCodec::CalcFrameEnergy(unsigned char* samples, unsigned int length, unsigned char bitsPerSample) {
  if (!samples || length == 0) return 0;
  if (bitsPerSample == 16) {
    int loudest = 0;
    // The bound i + 1 leaves out an odd last octet, and memcpy allows samples at any alignment.
    // Widening to int before abs turns -32768 into 32768 without overflow.
    for (unsigned int i = 0; i + 1 < length; i += 2) {
      short s;
      memcpy(&s, samples + i, 2);
      loudest = std::max(loudest, std::abs(static_cast<int>(s)));
    }
    return voe::LevelOfPeak(loudest);
  }
  if (bitsPerSample == 8) {
    double sum = 0;
    for (unsigned int i = 0; i < length; ++i) {
      int s = static_cast<signed char>(samples[i]);
      sum += s * s;
    }
    // The root is taken of the sum, not the mean, so the result grows with the length: 100 samples
    // of 10 give sqrt(10000) / 20 = 5.
    return static_cast<int>(std::sqrt(sum) / 20);
  }
  return 0;
}

unsigned short CUniAudioCodec::MaxAbxValue(short* samples, unsigned short count) {
  if (!samples) return 0;
  unsigned short largest = 0;
  for (unsigned short i = 0; i < count; ++i) largest = std::max(largest, static_cast<unsigned short>(samples[i]));
  return largest > 32766 ? 32767 : largest;
}

bool GetDecoderSpecificInfo(int sampleRate, int channels, unsigned char* buffer, unsigned long& length) {
  if (!buffer) return false;
  memset(buffer, 0, 7);
  BitWriter bits(buffer);
  if (sampleRate == 32000 || sampleRate == 44100 || sampleRate == 48000) {
    int half = FrequencyIndex(sampleRate / 2);
    int full = FrequencyIndex(sampleRate);
    // The fields add up to 40 bits. 44100 Hz stereo has half = 7 and full = 4, which gives the
    // octets 13 90 56 E5 A0 in hexadecimal.
    bits.Put(2, 5);
    bits.Put(static_cast<unsigned>(half), 4);
    bits.Put(static_cast<unsigned>(channels) & 0xF, 4);
    bits.Put(0, 3);
    bits.Put(0x2B7, 11);
    bits.Put(5, 5);
    bits.Put(1, 1);
    bits.Put(static_cast<unsigned>(full == 15 ? half : full), 4);
    bits.Put(0, 3);
    length = 5;
    return true;
  }
  // The limits lie between neighbouring standard rates, so an odd rate takes a near index: 22000
  // is above 18782 but not above 23003 and gets 7, the index of 22050.
  const int limits[10] = {92016, 75131, 55425, 46008, 37565, 27712, 23003, 18782, 13855, 11501};
  int index = 10;
  for (int i = 0; i < 10; ++i) {
    if (sampleRate > limits[i]) {
      index = i;
      break;
    }
  }
  bits.Put(2, 5);
  bits.Put(static_cast<unsigned>(index), 4);
  bits.Put(1, 4);
  bits.Put(0, 3);
  length = 2;
  return true;
}

CUniAudioCodec* CreateUniAudioCodec(const _UCAudioCodecInfo& info, UC_VOICE_MODE mode) {
  if (info.codecType != ENCTYPE_AAC && info.codecType != ENCTYPE_HEAAC) {
    LOG_ERROR("CreateAudioCodec::Initlize, Invalid codec type " << info.codecType);
    return nullptr;
  }
  CUniAACAudioCodec* codec = new CUniAACAudioCodec();
  // The result is not returned; a caller sees a failed Init as UC_VOICE_NONE from GetMode.
  codec->Init(info, mode);
  return codec;
}

int DestoryUniAudioCodec(CUniAudioCodec* codec) {
  delete codec;
  return 0;
}
