// corvane: own unit (its file-local names are also those of another unit in its library)
#include "engine/media/audio/uni_aac_codec.h"

#include <cstring>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"

namespace {
// Init returns this for a refused mode or a failed open, and EncodeBuff and DecodeBuff for a
// missing encoder or decoder.
const int kFailed = 10001;
}

CUniAACAudioCodec::CUniAACAudioCodec() {
  m_info.bitrate = 48000;
  m_nPayloadType = 105;
}

CUniAACAudioCodec::~CUniAACAudioCodec() { Destroy(); }

// An existing encoder or decoder is not freed here, so a codec that is already open needs Destroy
// first, as EncoderCtl does.
int CUniAACAudioCodec::Init(const _UCAudioCodecInfo& info, UC_VOICE_MODE mode) {
  if (mode >= UC_VOICE_NONE || mode < 0) {
    LOG_THIS_INFO("CUniAACAudioCodec::Init mode error ,=" << static_cast<int>(mode));
    return kFailed;
  }
  m_info.sampleRate = info.sampleRate;
  m_info.codecType = info.codecType;
  m_info.channels = info.channels;
  m_info.bitrate = info.bitrate;
  m_info.smft = info.smft;
  m_nPayloadType = info.codecType == ENCTYPE_HEAAC ? 106 : 105;
  if (mode == UC_VOICE_DECODE) {
    m_pAACDecoder = new CAACDecoder();
    // A raw stream has no header to tell its rate and channels, so the decoder gets them as a
    // config built from m_info: 5 octets at 44100 Hz, 2 at 16000.
    if (m_bRawStream) {
      unsigned char config[7];
      unsigned long length = 0;
      GetDecoderSpecificInfo(m_info.sampleRate, m_info.channels, config, length);
      if (!m_pAACDecoder->Open(config, static_cast<int>(length), true)) {
        delete m_pAACDecoder;
        m_pAACDecoder = nullptr;
        return kFailed;
      }
    }
  } else {
    m_pAACEncoder = new CAACEncoder(info.codecType == ENCTYPE_HEAAC ? AAC_TYPE_HE : AAC_TYPE_NONE);
    // The range tests come before Open, so the casts to unsigned never see a negative number; a
    // bit rate of 0 passes.
    if (info.sampleRate <= 0 || info.channels <= 0 || info.bitrate < 0 ||
        !m_pAACEncoder->Open(16, static_cast<unsigned short>(info.channels), static_cast<unsigned>(info.sampleRate),
                             m_bRawStream, static_cast<unsigned>(info.bitrate))) {
      // m_pAACEncoder is non-null only after a successful Open, which EncodeBuff and
      // GetPerPacketLen rely on.
      delete m_pAACEncoder;
      m_pAACEncoder = nullptr;
      return kFailed;
    }
  }
  // Set last, so that a first Init that fails leaves UC_VOICE_NONE for GetMode to report.
  m_mode = mode;
  LOG_THIS_INFO("m_pAACDecoder=" << static_cast<void*>(m_pAACDecoder));
  return 0;
}

int CUniAACAudioCodec::EncodeBuff(unsigned char* pcm, unsigned int length, unsigned char*& out,
                                  unsigned int& outLength, unsigned short&, int) {
  if (!m_pAACEncoder) return kFailed;
  int bytes = 0;
  out = nullptr;
  // The result of Encode is not passed on: a block that yields no frame shows as an outLength of
  // 0, with a return of 0.
  m_pAACEncoder->Encode(pcm, static_cast<int>(length), &out, bytes);
  outLength = static_cast<unsigned int>(bytes);
  return 0;
}

int CUniAACAudioCodec::DecodeBuff(unsigned char* data, unsigned int length, unsigned char*& out,
                                  unsigned int& outLength, unsigned short&, unsigned short&) {
  if (!m_pAACDecoder) {
    LOG_THIS_INFO("CUniAACAudioCodec::DecodeBuff, error m_pAACDecoder = NULL.");
    return kFailed;
  }
  int bytes = 0;
  WAVEFORMATEX* format = nullptr;
  out = nullptr;
  m_pAACDecoder->Decode(data, static_cast<int>(length), &out, bytes, &format);
  outLength = out ? static_cast<unsigned int>(bytes) : 0;
  // Stereo PCM for a stereo description passes unchanged, whatever its rate.
  if (format && format->nChannels == 2 && m_info.channels != 2 && outLength > 0) {
    // Left samples only; with SBR's doubled rate also every second one.
    int step = (format->nSamplesPerSec == 2u * static_cast<unsigned>(m_info.sampleRate)) ? 2 : 1;
    short* samples = reinterpret_cast<short*>(out);
    unsigned int frames = outLength / 4;
    unsigned int kept = 0;
    // Works in place, since the write index never passes the read index 2 * i. For 16000 Hz mono
    // and a 32000 Hz stereo result of 4096 octets, 1024 frames with step 2 leave 512 samples, so
    // outLength becomes 1024.
    for (unsigned int i = 0; i < frames; i += static_cast<unsigned>(step)) samples[kept++] = samples[2 * i];
    outLength = kept * 2;
  }
  return 0;
}

// Can be called repeatedly, as the pointers are nulled. m_mode and m_info stay, and EncoderCtl
// rebuilds the encoder from them.
int CUniAACAudioCodec::Destroy() {
  delete m_pAACEncoder;
  m_pAACEncoder = nullptr;
  delete m_pAACDecoder;
  m_pAACDecoder = nullptr;
  return 0;
}

int CUniAACAudioCodec::EncoderCtl(int code, void* value) {
  if (code != 0 || !value || m_mode != UC_VOICE_ENCODE) return 0;
  int bitrate = *static_cast<int*>(value);
  // An unchanged rate keeps the running encoder and the state it has built up.
  if (bitrate == m_info.bitrate) return 0;
  m_info.bitrate = bitrate;
  if (m_pAACEncoder) {
    Destroy();
    _UCAudioCodecInfo info;
    info.sampleRate = m_info.sampleRate;
    info.codecType = m_info.codecType;
    info.channels = m_info.channels;
    info.bitrate = m_info.bitrate;
    info.smft = m_info.smft;
    Init(info, UC_VOICE_ENCODE);
  }
  return 0;
}

unsigned short CUniAACAudioCodec::GetPerPacketLen() {
  if (!m_pAACEncoder) return 4096;
  // Octets of 16-bit PCM for one encoder call: 2048 samples give 4096, the same as the answer
  // without an encoder.
  return static_cast<unsigned short>(2 * m_pAACEncoder->GetSamplesPerCall());
}

int CUniAACAudioCodec::GetAACTypeByRate(int rate) {
  // Tested before the table, so these three rates give 1 although the table lists them too. They
  // are the rates for which GetDecoderSpecificInfo adds the SBR extension.
  if (rate == 32000 || rate == 44100 || rate == 48000) return 1;
  const int plain[] = {6000, 8000, 11025, 16000, 22050, 32000, 44100, 48000, 64000, 88200, 96000, 176400, 192000};
  for (int r : plain)
    if (r == rate) return 0;
  return -1;
}
