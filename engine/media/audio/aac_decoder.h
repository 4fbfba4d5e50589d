// CAACDecoder: AAC to 16-bit PCM through faad2 with its defaults, opened from the first data
// of an ADTS stream (or from an AudioSpecificConfig in raw mode). One owner thread.
#pragma once

#include "engine/media/audio/aac_encoder.h"
#include "engine/media/audio/uni_cx_cycle_buffer.h"

class CAACDecoder {
 public:
  CAACDecoder();
  ~CAACDecoder();
  CAACDecoder(const CAACDecoder&) = delete;
  CAACDecoder& operator=(const CAACDecoder&) = delete;

  bool Open(unsigned char* data, int length, bool raw);
  // Decodes every frame in data. output: faad2's buffer for a single frame, else the
  // decoder's ring, valid until the next call. 0, faad2's error of the last frame, -1 when the
  // decoder cannot open, -2 without data.
  int Decode(unsigned char* data, int length, unsigned char** output, int& outLength, WAVEFORMATEX** format);
  void Close();

  const WAVEFORMATEX& GetFormat() const { return m_format; }

 private:
  UniCXCycleBuffer m_outRing;
  WAVEFORMATEX m_format;
  void* m_hDecoder = nullptr;
};
