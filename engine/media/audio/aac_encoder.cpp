// corvane: own unit (its file-local names are also those of another unit in its library)
#include "engine/media/audio/aac_encoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "engine/media/audio/uni_audio_codec.h"
#include "engine/base/log_wrapper.h"
#include "engine/media/kernel/ffmpeg_lock.h"
#include "engine/media/kernel/ffmpeg_log.h"
#include "engine/outside/ffmpeg/codec_library.h"

namespace {

// One row covers bit rates from minimum up to, but not including, maximum, for one core rate and
// input channel count. coreRate is half the input rate, so the rows at 22050 serve 44.1 kHz input.
struct BitrateRow {
  int minimum;
  int maximum;
  int coreRate;
  int channels;
};

// ClampBitrate takes its lower limit from the first matching row and its upper limit from the
// last, so the rows of one rate and channel count must stay in ascending order. The core rates
// present limit the input to 32, 44.1 or 48 kHz, mono or stereo.
const BitrateRow kBitrateTable[28] = {
    {10000, 12000, 16000, 1}, {12000, 16000, 16000, 1}, {16000, 20000, 16000, 1},
    {12000, 18000, 22050, 1}, {18000, 22000, 22050, 1}, {22000, 28000, 22050, 1},
    {28000, 36000, 22050, 1}, {36000, 44001, 22050, 1}, {12000, 18000, 24000, 1},
    {18000, 22000, 24000, 1}, {22000, 28000, 24000, 1}, {28000, 36000, 24000, 1},
    {36000, 44001, 24000, 1}, {18000, 24000, 16000, 2}, {24000, 28000, 22050, 2},
    {28000, 36000, 22050, 2}, {36000, 44000, 22050, 2}, {44000, 52000, 22050, 2},
    {52000, 60000, 22050, 2}, {60000, 68000, 22050, 2}, {68000, 72001, 22050, 2},
    {24000, 28000, 24000, 2}, {28000, 36000, 24000, 2}, {36000, 44000, 24000, 2},
    {44000, 52000, 24000, 2}, {52000, 60000, 24000, 2}, {60000, 68000, 24000, 2},
    {68000, 72001, 24000, 2},
};

// Each encoder call takes this many samples of each channel at the input rate: 1024 AAC-LC
// samples at half the rate.
const int kFrameLength = 2048;
const int kCoreFrame = 1024;
const int kInRingSize = 262144;
const int kOutRingSize = 131072;
const int kAdtsHeader = 7;

// The position in this list is the 4-bit sampling index written into the ADTS header, so the order
// is fixed: 24000 gives 6, 22050 gives 7 and 16000 gives 8. A rate that is not listed gives 15.
int FrequencyIndex(int rate) {
  static const int rates[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                22050, 16000, 12000, 11025, 8000,  7350};
  for (int i = 0; i < 13; ++i)
    if (rates[i] == rate) return i;
  return 15;
}

// The 7-octet ADTS header of one AAC-LC frame: MPEG-4, no CRC, channel configuration 2,
// buffer fullness 0x7FF (variable rate), one raw data block.
void WriteAdtsHeader(unsigned char* out, int coreRate, int frameLength) {
  // frameLength counts the header as well as the payload, and its 13 bits are spread over octets 3
  // to 5. With a core rate of 22050 and a length of 300, octet 2 is 0x5C and octets 3 to 5 are
  // 0x80, 0x25 and 0x9F.
  int index = FrequencyIndex(coreRate);
  out[0] = 0xFF;
  out[1] = 0xF1;
  out[2] = static_cast<unsigned char>((1 << 6) | (index << 2) | (2 >> 2));
  out[3] = static_cast<unsigned char>(((2 & 3) << 6) | ((frameLength >> 11) & 3));
  out[4] = static_cast<unsigned char>((frameLength >> 3) & 0xFF);
  out[5] = static_cast<unsigned char>(((frameLength & 7) << 5) | 0x1F);
  out[6] = 0xFC;
}

}  // namespace

CUniAACFuncForEncode::~CUniAACFuncForEncode() { Close(); }

// Runs on a half-built object too, since each failing step of SetConfiguration ends here. The
// FIFO's free function does not clear the pointer, so that is done by hand. Both converted planes
// lie in one allocation owned by m_pConverted[0], so the second pointer is only cleared.
void CUniAACFuncForEncode::Close() {
  // Only a configuration that found the codec library made a context or a packet.
  if (m_pContext) m_codec->avcodec_free_context(&m_pContext);
  swr_free(&m_pSwr);
  if (m_pFifo) av_audio_fifo_free(m_pFifo);
  m_pFifo = nullptr;
  av_frame_free(&m_pFrame);
  if (m_pPacket) m_codec->av_packet_free(&m_pPacket);
  av_freep(&m_pConverted[0]);
  m_pConverted[1] = nullptr;
  m_nConvertedRoom = 0;
}

// For stereo at 44100 the matching rows run from 24000 to 72001: a request of 24000 or less gives
// 24001, 128000 gives 72000, and 48000 is returned unchanged.
int CUniAACFuncForEncode::ClampBitrate(unsigned short channels, unsigned int sampleRate, unsigned int bitrate) {
  const BitrateRow* first = nullptr;
  const BitrateRow* last = nullptr;
  for (const BitrateRow& row : kBitrateTable) {
    if (row.channels == channels && static_cast<unsigned>(row.coreRate) * 2 == sampleRate) {
      if (!first) first = &row;
      last = &row;
    }
  }
  if (!first) return -1;
  // Widened to a signed 64-bit value so that a very large unsigned request still compares as large
  // against the int limits.
  int64_t rate = bitrate;
  if (rate <= first->minimum) return first->minimum + 1;
  if (rate >= last->maximum) return last->maximum - 1;
  return static_cast<int>(rate);
}

int CUniAACFuncForEncode::SetConfiguration(unsigned short bits, unsigned short channels, unsigned int sampleRate,
                                           bool raw, unsigned int bitrate) {
  if (m_type != AAC_TYPE_HE) return 2;
  if (bits != 16) return 3;
  int clamped = ClampBitrate(channels, sampleRate, bitrate);
  if (clamped < 0) return 0;
  // Must come before m_codec is assigned again, because Close frees the old context and packet
  // through the library pointer that made them.
  Close();
  RouteFfmpegLog();
  m_codec = CodecLibrary::Get();
  if (!m_codec) return 0;
  const AVCodec* codec = m_codec->avcodec_find_encoder(AV_CODEC_ID_AAC);
  if (!codec) return 0;
  m_pContext = m_codec->avcodec_alloc_context3(codec);
  if (!m_pContext) return 0;
  const int coreRate = static_cast<int>(sampleRate / 2);
  // Channel mode 2: the stream is stereo whatever the input's channel count.
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  av_channel_layout_copy(&m_pContext->ch_layout, &stereo);
  m_pContext->sample_rate = coreRate;
  m_pContext->sample_fmt = AV_SAMPLE_FMT_FLTP;
  m_pContext->bit_rate = clamped;
  m_pContext->profile = FF_PROFILE_AAC_LOW;
  m_pContext->thread_count = 1;
  {
    CLockObjT<CMutexWrapper> guard(g_lckFfmpeg);
    m_nLastResult = m_codec->avcodec_open2(m_pContext, codec, nullptr);
  }
  // The FIFO reads and the reused frame are fixed at 1024 samples, so an encoder that opened with
  // another frame size is refused.
  if (m_nLastResult < 0 || m_pContext->frame_size != kCoreFrame) {
    Close();
    return 0;
  }
  AVChannelLayout input;
  av_channel_layout_default(&input, channels);
  // One resampler does three jobs: it halves the rate, maps mono or stereo to stereo, and turns
  // interleaved 16-bit samples into the planar floats the encoder was opened for.
  int rc = swr_alloc_set_opts2(&m_pSwr, &stereo, AV_SAMPLE_FMT_FLTP, coreRate, &input, AV_SAMPLE_FMT_S16,
                               static_cast<int>(sampleRate), 0, nullptr);
  av_channel_layout_uninit(&input);
  if (rc < 0 || swr_init(m_pSwr) < 0) {
    Close();
    return 0;
  }
  // Four core frames is only the starting size, as the FIFO grows when a write needs more room.
  m_pFifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, 2, 4 * kCoreFrame);
  m_bLeadWritten = false;
  m_pFrame = av_frame_alloc();
  m_pPacket = m_codec->av_packet_alloc();
  if (!m_pFifo || !m_pFrame || !m_pPacket) {
    Close();
    return 0;
  }
  // av_frame_get_buffer sizes its planes from the sample count, format and channel layout, so
  // these have to be set first.
  m_pFrame->nb_samples = kCoreFrame;
  m_pFrame->format = AV_SAMPLE_FMT_FLTP;
  m_pFrame->sample_rate = coreRate;
  av_channel_layout_copy(&m_pFrame->ch_layout, &stereo);
  if (av_frame_get_buffer(m_pFrame, 0) < 0) {
    Close();
    return 0;
  }
  (void)raw;  // the transport is ADTS in this system; raw frames would only drop the header
  m_nChannels = channels;
  m_nSampleRate = sampleRate;
  m_nBitrate = clamped;
  // Counts the samples of all channels together: 4096 for stereo and 2048 for mono.
  m_nSamplesPerCall = static_cast<unsigned int>(channels) * kFrameLength;
  // What the encoder of HE-AAC reports: stereo, SBR at the full rate.
  unsigned long length = 0;
  ::GetDecoderSpecificInfo(static_cast<int>(sampleRate), 2, m_config, length);
  m_nConfigLength = static_cast<unsigned int>(length);
  return 1;
}

// Collects packets until the encoder asks for more input, appending each to out behind its own
// header. bytes is both the write position and the running total, so it must hold a valid offset
// on entry.
bool CUniAACFuncForEncode::Drain(unsigned char* out, int& bytes, int capacity) {
  for (;;) {
    int rc = m_codec->avcodec_receive_packet(m_pContext, m_pPacket);
    // EAGAIN is the normal end of the loop, also while the encoder is priming and has returned no
    // packet yet.
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
    if (rc < 0) {
      m_nLastResult = rc;
      return false;
    }
    int frameLength = m_pPacket->size + kAdtsHeader;
    // 8191 is the largest value the 13-bit length field can hold. The packet is released before
    // leaving, and bytes still counts only the frames written in full.
    if (frameLength > 8191 || bytes + frameLength > capacity) {
      m_codec->av_packet_unref(m_pPacket);
      return false;
    }
    WriteAdtsHeader(out + bytes, static_cast<int>(m_nSampleRate / 2), frameLength);
    memcpy(out + bytes + kAdtsHeader, m_pPacket->data, static_cast<size_t>(m_pPacket->size));
    bytes += frameLength;
    m_codec->av_packet_unref(m_pPacket);
  }
}

// PCM passes through the resampler into the FIFO, and each full 1024 samples there go to the
// encoder, with Drain emptying it after each send. A stereo call of 4096 samples is 2048 per
// channel and comes to about 1024 at the core rate; a remainder waits in the FIFO for the next
// call.
bool CUniAACFuncForEncode::EncEncode(unsigned char* frame, unsigned long samples, unsigned char* out, int& bytes,
                                     int capacity) {
  bytes = 0;
  if (!m_pContext || !frame || !out || m_nChannels == 0) return false;
  int perChannel = static_cast<int>(samples / m_nChannels);
  // An upper bound that includes what the resampler still holds, so the real count in got may be
  // smaller.
  int room = swr_get_out_samples(m_pSwr, perChannel);
  if (room <= 0) return false;
  if (room > m_nConvertedRoom) {
    av_freep(&m_pConverted[0]);
    m_pConverted[1] = nullptr;
    // Zeroed before allocating, so that after a failure the next call tries again instead of using
    // a null buffer.
    m_nConvertedRoom = 0;
    if (av_samples_alloc(m_pConverted, nullptr, 2, room, AV_SAMPLE_FMT_FLTP, 0) < 0) return false;
    m_nConvertedRoom = room;
  }
  const uint8_t* in[1] = {frame};
  int got = swr_convert(m_pSwr, m_pConverted, room, in, perChannel);
  if (got < 0) return false;
  if (!m_bLeadWritten) {
    // The resampler keeps its filter's delay back from the first call, so that call's output is
    // a little short of a core frame, and without this every frame would wait for the next call:
    // 46 ms more between the microphone and the packet. Silence of that length goes first.
    m_bLeadWritten = true;
    // Asking for the delay in units of the core rate gives a count of output samples. If 16 are
    // held back and 1008 came out, 16 zeros and those 1008 make exactly one frame.
    const int64_t held = swr_get_delay(m_pSwr, m_pContext->sample_rate);
    if (held > 0 && held < kCoreFrame) {
      std::vector<float> silence(static_cast<size_t>(held), 0.0f);
      void* planes[2] = {silence.data(), silence.data()};
      av_audio_fifo_write(m_pFifo, planes, static_cast<int>(held));
    }
  }
  if (got > 0) av_audio_fifo_write(m_pFifo, reinterpret_cast<void**>(m_pConverted), got);
  while (av_audio_fifo_size(m_pFifo) >= kCoreFrame) {
    // The encoder may still hold a reference to the samples of the previous send, so the frame
    // needs a buffer of its own before it is overwritten.
    if (av_frame_make_writable(m_pFrame) < 0) return false;
    av_audio_fifo_read(m_pFifo, reinterpret_cast<void**>(m_pFrame->data), kCoreFrame);
    m_nLastResult = m_codec->avcodec_send_frame(m_pContext, m_pFrame);
    if (m_nLastResult < 0) return false;
    if (!Drain(out, bytes, capacity)) return false;
  }
  return true;
}

CAACEncoder::CAACEncoder(_AAC_TYPE type) : m_type(type) {
  m_inRing.SetSize(kInRingSize);
  m_outRing.SetSize(kOutRingSize);
}

CAACEncoder::~CAACEncoder() { Close(); }

void CAACEncoder::Close() {
  delete m_pFunc;
  m_pFunc = nullptr;
  delete[] m_pOutFrame;
  m_pOutFrame = nullptr;
  delete[] m_pInFrame;
  m_pInFrame = nullptr;
  m_nConfigLength = 0;
}

bool CAACEncoder::Open(unsigned short bits, unsigned short channels, unsigned int sampleRate, bool raw,
                       unsigned int bitrate) {
  // Matters when the new format is then rejected: the encoder for the old format is closed instead
  // of running on. An accepted format is rebuilt from scratch below, even if unchanged.
  if (m_pFunc && (bits != m_format.wBitsPerSample || channels != m_format.nChannels ||
                  sampleRate != m_format.nSamplesPerSec))
    Close();
  // Only a coarse check; the bit rate table behind SetConfiguration decides which rates and
  // channel counts really work.
  if (bits != 16 || channels > 32 || channels == 0 || sampleRate < 6400 || sampleRate > 96000) return false;
  m_format.nChannels = channels;
  m_format.nSamplesPerSec = sampleRate;
  m_format.wBitsPerSample = bits;
  if (m_type != AAC_TYPE_HE) return false;
  Close();
  m_pFunc = new CUniAACFuncForEncode(m_type);
  if (m_pFunc->SetConfiguration(16, channels, sampleRate, raw, bitrate) != 1) {
    Close();
    return false;
  }
  m_nSamplesPerCall = m_pFunc->GetSamplesPerCall();
  // Two octets per sample, so 8192 for stereo. The same size serves as the capacity for the
  // encoded output of one call.
  m_nFrameSize = 2 * m_nSamplesPerCall;
  m_pOutFrame = new unsigned char[m_nFrameSize];
  m_pInFrame = new unsigned char[m_nFrameSize];
  m_bRaw = raw;
  m_nConfigLength = std::min<unsigned int>(m_pFunc->GetConfigLength(), sizeof(m_config));
  memcpy(m_config, m_pFunc->GetConfig(), m_nConfigLength);
  // Drops PCM left from an earlier session, which could be in another format.
  m_inRing.ReleaseAllBuffer();
  return true;
}

// The early return sets only outLength, so a caller should look at that before using output.
void CAACEncoder::Encode(unsigned char* pcm, int length, unsigned char** output, int& outLength) {
  outLength = 0;
  if (!m_pFunc || !pcm || length <= 0 || !output) return;
  m_outRing.ReleaseAllBuffer();
  *output = nullptr;
  const int64_t frameSize = m_format.wBitsPerSample * m_nSamplesPerCall / 8;
  const unsigned int len = static_cast<unsigned int>(length);
  // Grows the ring by the shortfall plus 1024 octets: with 8000 held, 260000 arriving and a
  // capacity of 262144, it grows by 6880.
  if (static_cast<uint64_t>(m_inRing.GetDataSize()) + len > m_inRing.GetCapacity())
    m_inRing.AppendSize(m_inRing.GetDataSize() + len + 1024 - m_inRing.GetCapacity());
  m_inRing.WriteBuffer(pcm, len);
  // With 20000 octets held and a frame of 8192, two frames are encoded and 3616 octets stay for
  // the next call.
  const int64_t frames = m_inRing.GetDataSize() / frameSize;
  for (int64_t i = 0; i < frames; ++i) {
    unsigned char* data = nullptr;
    unsigned int run = 0;
    m_inRing.GetBlock1(data, run);
    unsigned char* frame = nullptr;
    unsigned char* inPlace = nullptr;
    // A frame lying wholly within the first contiguous run is encoded in place; one that wraps
    // round the ring, or ends exactly with the run, is first copied into m_pInFrame.
    if (run > frameSize) {
      inPlace = data;
      frame = data;
    } else {
      unsigned int count = static_cast<unsigned int>(frameSize);
      m_inRing.ReadBuffer(m_pInFrame, count);
      frame = m_pInFrame;
    }
    int bytes = 0;
    bool ok = m_pFunc->EncEncode(frame, static_cast<unsigned long>(m_nSamplesPerCall), m_pOutFrame, bytes,
                                 static_cast<int>(m_nFrameSize));
    // Released only after encoding, because until then frame points into the ring's own memory.
    if (inPlace) m_inRing.ReleaseBuffer(static_cast<unsigned int>(frameSize));
    // The PCM of a failed frame is already consumed, so it is skipped and the loop goes on with
    // the next one.
    if (!ok) continue;
    if (bytes < 0 || m_outRing.GetDataSize() + static_cast<unsigned int>(bytes) > m_outRing.GetCapacity()) break;
    m_outRing.WriteBuffer(m_pOutFrame, static_cast<unsigned int>(bytes));
    outLength += bytes;
  }
  unsigned char* data = nullptr;
  unsigned int run = 0;
  if (m_outRing.GetBlock1(data, run)) *output = data;
}

// info points into this object and is not a copy, so it must not outlive the encoder. After Close
// the length is 0 and the result false.
bool CAACEncoder::GetDecoderSpecificInfo(unsigned char*& info, unsigned int& length) {
  info = m_config;
  length = m_nConfigLength;
  return m_pFunc != nullptr;
}
