/*
 * Decodes AAC to 16-bit PCM with faad2. Decode opens the decoder from its first input when Open
 * has not been called, then returns either faad2's own buffer or, for input with several frames, a
 * run in the ring. The caller does not own that output and must use it up before the next Decode
 * or Close.
 */
#include "engine/media/audio/aac_decoder.h"

#include <neaacdec.h>

#include "engine/base/log_wrapper.h"

namespace {
// In bytes: 64 stereo frames of 1024 samples, at 4096 bytes each.
const unsigned int kOutRingSize = 262144;
}

CAACDecoder::CAACDecoder() { m_outRing.SetSize(kOutRingSize); }

CAACDecoder::~CAACDecoder() { Close(); }

void CAACDecoder::Close() {
  if (m_hDecoder) NeAACDecClose(static_cast<NeAACDecHandle>(m_hDecoder));
  m_hDecoder = nullptr;
}

// With raw set, data is the bare decoder configuration; otherwise it is the start of the stream
// itself.
bool CAACDecoder::Open(unsigned char* data, int length, bool raw) {
  Close();
  NeAACDecHandle handle = NeAACDecOpen();
  if (!handle) {
    LOG_THIS_INFO("CAACDecoder::Open faacDecOpen failed.");
    return false;
  }
  NeAACDecConfigurationPtr config = NeAACDecGetCurrentConfiguration(handle);
  if (!config) {
    NeAACDecClose(handle);
    LOG_THIS_INFO("CAACDecoder::Open faacDecOpen faacDecGetCurrentConfiguration failed.");
    return false;
  }
  NeAACDecSetConfiguration(handle, config);
  unsigned long rate = 0;
  unsigned char channels = 0;
  // Starting at -1 sends empty input down the failure path below.
  long rc = -1;
  if (data && length > 0) {
    if (raw) {
      rc = NeAACDecInit2(handle, data, static_cast<unsigned long>(length), &rate, &channels);
    } else {
      rc = NeAACDecInit(handle, data, static_cast<unsigned long>(length), &rate, &channels);
    }
  }
  if (rc < 0 || channels == 0) {
    NeAACDecClose(handle);
    LOG_THIS_INFO("CAACDecoder::Open failed.");
    return false;
  }
  // Stored only after success, so a failed Open leaves the object closed.
  m_hDecoder = handle;
  m_format.wFormatTag = 1;
  m_format.nChannels = channels;
  m_format.nSamplesPerSec = static_cast<DWORD>(rate);
  // Two bytes per sample: 48000 Hz stereo gives 192000.
  m_format.nAvgBytesPerSec = static_cast<DWORD>(channels * 2 * rate);
  m_format.nBlockAlign = static_cast<WORD>(channels * 2);
  m_format.wBitsPerSample = 16;
  m_format.cbSize = 20;
  LOG_THIS_INFO("CAACDecoder::Open succeed.");
  return true;
}

int CAACDecoder::Decode(unsigned char* data, int length, unsigned char** output, int& outLength,
                        WAVEFORMATEX** format) {
  outLength = 0;
  if (!m_hDecoder && !Open(data, length, false)) return -1;
  // Set before the argument check, so a return of -2 still fills it.
  if (format) *format = &m_format;
  if (!data || length <= 0 || !output) return -2;
  *output = nullptr;
  // Ends the life of a ring run returned by the previous call.
  m_outRing.ReleaseAllBuffer();
  NeAACDecHandle handle = static_cast<NeAACDecHandle>(m_hDecoder);
  NeAACDecFrameInfo info{};
  void* samples = NeAACDecDecode(handle, &info, data, static_cast<unsigned long>(length));
  // faad2 error codes are positive; the negative results are this method's own.
  if (info.error) return info.error;
  // faad2 gives 16-bit samples (its default).
  unsigned long consumed = info.bytesconsumed;
  if (consumed >= static_cast<unsigned long>(length)) {
    *output = static_cast<unsigned char*>(samples);
    // info.samples counts all channels together: 2048 samples make 4096 bytes.
    outLength = samples ? static_cast<int>(info.samples * 2) : 0;
    return 0;
  }
  int result = 0;
  for (;;) {
    unsigned int bytes = static_cast<unsigned int>(info.samples * 2);
    if (samples && bytes) {
      // A frame that does not fit ends the loop; those already stored are still returned.
      if (m_outRing.GetDataSize() + bytes > m_outRing.GetCapacity()) break;
      m_outRing.WriteBuffer(static_cast<unsigned char*>(samples), bytes);
    }
    // A frame that consumes nothing would never end the loop.
    if (info.bytesconsumed == 0 || consumed >= static_cast<unsigned long>(length)) break;
    info = NeAACDecFrameInfo{};
    samples = NeAACDecDecode(handle, &info, data + consumed, static_cast<unsigned long>(length) - consumed);
    if (info.error) {
      result = info.error;
      // Leaves the loop without returning, so earlier frames are delivered along with the error
      // code.
      break;
    }
    consumed += info.bytesconsumed;
  }
  unsigned char* run = nullptr;
  unsigned int runLength = 0;
  if (m_outRing.GetBlock1(run, runLength)) {
    *output = run;
    outLength = static_cast<int>(runLength);
  }
  return result;
}
