// CH264Decoder: H.264 decoding on libavcodec into I420 pictures, with the parameter sets each
// stream's first key frame brings (sps_parser.cpp reads their picture size).
#include "engine/media/kernel/h264_decoder.h"

#include <cstring>
#include <new>

extern "C" {
#include <libavutil/imgutils.h>
#include <libyuv/convert_from.h>
}

#include "engine/base/log_wrapper.h"
#include "engine/media/kernel/ffmpeg_lock.h"
#include "engine/media/kernel/ffmpeg_log.h"
#include "engine/media/kernel/h264_framing.h"
#include "engine/outside/ffmpeg/codec_library.h"

namespace {
const char kSource[] = "app/unvideocodec/ffmpegapi/Uch264decoder";
}  // namespace

CH264Decoder::CH264Decoder() {
  // Codec registration is gone from FFmpeg; the lock still guards every opening.
}

CH264Decoder::~CH264Decoder() {
  Release();
  DestoryColorSpaceZoom(m_ColorSpaceConvert);
  // Buffers FFmpeg still holds go when it lets them go.
  av_buffer_pool_uninit(&m_pInPool);
  delete[] m_pPicture;
  LOG_THIS_INFO("CH264Decoder::~CH264Decoder() Left");
}

// Each free call also nulls its pointer, so a failed Init followed by the destructor frees nothing
// twice. The input pool, the picture buffer and the converter outlive a new Init.
void CH264Decoder::Release() {
  av_frame_free(&m_pFrame);
  // Only an Init that found the codec library made a packet or a context.
  if (m_pPacket) m_codec->av_packet_free(&m_pPacket);
  if (m_pCodecContext) m_codec->avcodec_free_context(&m_pCodecContext);
}

int CH264Decoder::Init(unsigned char* record, unsigned int len, int format, unsigned char flip) {
  RouteFfmpegLog();
  CLockObjT<CMutexWrapper> guard(g_lckFfmpeg);
  // The lengths are checked in steps so that no read passes the record's end. Eleven bytes cover
  // the fixed header and both big-endian length fields; l1 must fit before the second length is
  // read at 9 + l1, and then l2 must fit as well. With l1 = 20 and l2 = 4 the record needs 35
  // bytes. The cap of 100 is the size of the copy in SetAvcData.
  bool usable = record && len >= 11 && len <= 100;
  if (usable) {
    unsigned int l1 = (record[6] << 8) | record[7];
    usable = 11u + l1 <= len;
    if (usable) {
      unsigned int l2 = (record[9 + l1] << 8) | record[10 + l1];
      usable = 11u + l1 + l2 <= len;
    }
  }
  if (!usable) {
    LOG_THIS_ERROR("CH264Decoder::Init, invalid avg data pAvgData= " << static_cast<void*>(record));
    return 10001;
  }
  // The old decoder goes only once the new record has passed its checks, so a bad record leaves a
  // running stream as it was.
  Release();
  m_codec = CodecLibrary::Get();
  if (!m_codec) return 10007;
  const AVCodec* codec = m_codec->avcodec_find_decoder(AV_CODEC_ID_H264);
  m_pCodecContext = codec ? m_codec->avcodec_alloc_context3(codec) : nullptr;
  // These settings have to be in place before avcodec_open2, which acts on them.
  if (m_pCodecContext) {
    m_pCodecContext->codec_type = AVMEDIA_TYPE_VIDEO;
    // One thread: each frame's picture leaves in the call that brought it.
    m_pCodecContext->thread_count = 1;
    if (m_maxPixels > 0) m_pCodecContext->max_pixels = m_maxPixels;
  }
  if (!m_pCodecContext || m_codec->avcodec_open2(m_pCodecContext, codec, nullptr) < 0) {
    LOG_THIS_ERROR("CH264Decoder::Init, avcodec_open2 m_pCodecContext " << static_cast<void*>(m_pCodecContext));
    Release();
    return 10007;
  }
  m_pFrame = av_frame_alloc();
  m_pPacket = m_codec->av_packet_alloc();
  m_nFormat = format;
  m_bFlip = flip;
  SetAvcData(record, len);
  LOG_THIS_INFO("CH264Decoder::Init return m_wVideoWidth = " << m_wVideoWidth << " m_wVideoHeight "
                                                              << m_wVideoHeight);
  return 0;
}

// Turns the record into Annex B form in m_avc: start code, SPS, start code, PPS, start code. It
// relies on the length checks in Init. The 12 counts the three start codes, so l1 = 20 and l2 = 4
// give 36 bytes; as l1 + l2 is at most 89, the result is at most 101 and fits the 104 of m_avc.
int CH264Decoder::SetAvcData(unsigned char* record, unsigned int len) {
  unsigned char copy[100] = {};
  memcpy(copy, record, len);
  unsigned int l1 = (copy[6] << 8) | copy[7];
  unsigned int l2 = (copy[9 + l1] << 8) | copy[10 + l1];
  unsigned char* at = m_avc;
  const unsigned char start[4] = {0, 0, 0, 1};
  memcpy(at, start, 4);
  memcpy(at + 4, copy + 8, l1);
  memcpy(at + 4 + l1, start, 4);
  memcpy(at + 8 + l1, copy + 11 + l1, l2);
  memcpy(at + 8 + l1 + l2, start, 4);
  m_dwAvcLen = 12 + l1 + l2;
  // A size of zero matches no picture, so the next one handed out records its size afresh and, for
  // a converted format, rebuilds the converter.
  m_iOriWidth = 0;
  m_iOriHeigh = 0;
  LOG_THIS_INFO("CH264Decoder::SetAvcData m_dwAvcLen=" << m_dwAvcLen);
  return 0;
}

// Answers from the stored size when there is one, and otherwise reads it from the SPS in m_avc and
// stores it. A failed parse leaves the size at 0 by 0, which does not count as stored, so the next
// call parses again.
int CH264Decoder::GetVideoSize(unsigned short& width, unsigned short& height) {
  if (m_wVideoWidth && m_wVideoHeight) {
    width = m_wVideoWidth;
    height = m_wVideoHeight;
    return 0;
  }
  if (m_dwAvcLen == 0) {
    LOG_THIS_ERROR("CH264Decoder::GetVideoSize() ERROR");
    return 10002;
  }
  int w = 0, h = 0;
  SPSParser parser(m_avc, static_cast<int>(m_dwAvcLen));
  parser._parse_sps(&w, &h);
  m_wVideoWidth = static_cast<unsigned short>(w);
  m_wVideoHeight = static_cast<unsigned short>(h);
  width = m_wVideoWidth;
  height = m_wVideoHeight;
  LOG_THIS_INFO("CH264Decoder::GetVideoSize(" << w << "," << h << ");");
  return 0;
}

// Rounds the stored width up to a multiple of 16: 1366 becomes 1376 and 1280 stays. GetVideoSize
// reports the rounded width from then on.
int CH264Decoder::calculatevideosize() {
  m_wVideoWidth = static_cast<unsigned short>((m_wVideoWidth + 15) & ~15);
  return m_wVideoWidth;
}

int CH264Decoder::ReInitCovert() {
  if (m_iOriWidth == 0 || m_iOriHeigh == 0) {
    LOG_THIS_ERROR("CH264Decoder::ReInitCovert() m_iOriWidth=" << m_iOriWidth);
    return 0;
  }
  LOG_THIS_INFO("CH264Decoder::ReInitCovert(), m_iOriWidth=" << m_iOriWidth << ",m_iOriHeigh=" << m_iOriHeigh);
  DestoryColorSpaceZoom(m_ColorSpaceConvert);
  m_ColorSpaceConvert = CreateColorSpaceZoom();
  if (!m_ColorSpaceConvert) {
    LOG_THIS_ERROR("CH264Decoder::ReInitCovert, Can not create m_ColorSpaceConvert ");
    return 10007;
  }
  // The converter's output width is raised to a multiple of 16 while the height stays: 854x480 is
  // converted to 864x480. The stored video size follows the output, not the decoded picture.
  int raised = (static_cast<unsigned short>(m_iOriWidth) + 15) & ~15;
  int rv = m_ColorSpaceConvert->Init(static_cast<WORD>(m_iOriWidth), static_cast<WORD>(m_iOriHeigh), UCPIXFMT_I420,
                                     raised, m_iOriHeigh, static_cast<UCPixFmt>(m_nFormat), m_bFlip, 0);
  m_wVideoWidth = static_cast<unsigned short>(raised);
  m_wVideoHeight = static_cast<unsigned short>(m_iOriHeigh);
  return rv;
}

int CH264Decoder::DecodeFrame(unsigned char* frame, unsigned int len, unsigned char key, unsigned char*& picture,
                              unsigned int& pictureLen, int& width, int& height, int& lineSize) {
  if (!m_pCodecContext) {
    CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, kSource, "m_pCodecContext");
    return 10002;
  }
  // The cap keeps the sums below, with parameter sets, padding and spare room added, within the
  // int that the packet size takes.
  if (!frame || len == 0 || len > (1u << 30)) return 10001;
  try {
    // Room for the parameter sets, the frame and FFmpeg's zeroed padding.
    const uint64_t need = static_cast<uint64_t>(len) + m_dwAvcLen + AV_INPUT_BUFFER_PADDING_SIZE;
    if (!m_pInPool || m_nInCapacity < need) {
      // A larger frame: a pool of larger buffers (those of the old one go as FFmpeg lets them go).
      av_buffer_pool_uninit(&m_pInPool);
      // The spare 1024 bytes let slightly larger frames use the same pool, rather than start a new
      // one for each small growth.
      m_nInCapacity = static_cast<unsigned int>(need + 1024);
      m_pInPool = av_buffer_pool_init(m_nInCapacity, nullptr);
      if (!m_pInPool) {
        m_nInCapacity = 0;
        return 10001;
      }
    }
    AVBufferRef* in = av_buffer_pool_get(m_pInPool);
    if (!in) return 10001;
    unsigned int at = 0;
    // A key frame is preceded by the parameter sets in the same packet, so the decoder has them
    // before the first slice.
    if (key) {
      memcpy(in->data, m_avc, m_dwAvcLen);
      at = m_dwAvcLen;
    }
    int written = H264ConvMp4ToAnnexBByFrame(reinterpret_cast<const char*>(frame), static_cast<int>(len),
                                             reinterpret_cast<char*>(in->data + at), static_cast<int>(len));
    unsigned int size = at + static_cast<unsigned int>(written);
    // Pool buffers come back with old bytes in them, and FFmpeg's readers may run past the end of
    // the data, so the padding is cleared for every packet.
    memset(in->data + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    m_nLastPacket = size;
    // A frame after a drain starts the stream again.
    if (m_bDraining) {
      m_codec->avcodec_flush_buffers(m_pCodecContext);
      m_bDraining = false;
    }
    m_codec->av_packet_unref(m_pPacket);
    m_pPacket->buf = in;  // the packet owns the buffer now
    m_pPacket->data = in->data;
    m_pPacket->size = static_cast<int>(size);
    // When the conversion yields nothing, no packet is sent and the call ends as a decoding error.
    int sent = size > 0 ? m_codec->avcodec_send_packet(m_pCodecContext, m_pPacket) : AVERROR_INVALIDDATA;
    // The decoder holds its own reference by now; the buffer returns to the pool when the last one
    // is dropped.
    m_codec->av_packet_unref(m_pPacket);
    if (sent < 0) {
      LOG_THIS_ERROR("CUcVideoCodec::CH264Decoder, dwInlen " << len << " Is Key " << static_cast<int>(key)
                                                             << " Error to decode frame!");
      return 10001;
    }
    picture = nullptr;
    pictureLen = 0;
    // A stream with B-frames holds pictures back: none yet is no failure.
    const int got = m_codec->avcodec_receive_frame(m_pCodecContext, m_pFrame);
    if (got == AVERROR(EAGAIN)) return kH264NoPictureYet;
    if (got < 0) return 10001;
    return HandOut(picture, pictureLen, width, height, lineSize);
  } catch (const std::bad_alloc&) {
    LOG_THIS_ERROR("CH264Decoder::DecodeFrame. ERROR to DECDOE " << static_cast<void*>(frame) << " dwinLen " << len
                                                                  << " bkeyFrame " << static_cast<int>(key));
    return 10001;
  }
}

int CH264Decoder::Drain(unsigned char*& picture, unsigned int& pictureLen, int& width, int& height, int& lineSize) {
  picture = nullptr;
  pictureLen = 0;
  if (!m_pCodecContext) return kH264NoPictureYet;
  // The null packet that tells FFmpeg the stream has ended is sent once, and later calls only
  // receive. With two pictures held back, the first two calls hand them out and the third flushes
  // the decoder and returns kH264NoPictureYet.
  if (!m_bDraining) {
    if (m_codec->avcodec_send_packet(m_pCodecContext, nullptr) < 0) return kH264NoPictureYet;
    m_bDraining = true;
  }
  if (m_codec->avcodec_receive_frame(m_pCodecContext, m_pFrame) < 0) {
    // Drained: the decoder takes a new stream.
    m_codec->avcodec_flush_buffers(m_pCodecContext);
    m_bDraining = false;
    return kH264NoPictureYet;
  }
  try {
    return HandOut(picture, pictureLen, width, height, lineSize);
  } catch (const std::bad_alloc&) {
    LOG_THIS_ERROR("CH264Decoder::Drain, no memory for a picture");
    return 10001;
  }
}

// Takes one of three ways: packed I420, YUYV, or the converter for other formats. In the first two
// the picture lies in m_pPicture, which the decoder owns and the next picture overwrites or
// replaces, so a caller that needs it longer must copy it.
int CH264Decoder::HandOut(unsigned char*& picture, unsigned int& pictureLen, int& width, int& height, int& lineSize) {
  {
    const int w = m_pFrame->width;
    const int h = m_pFrame->height;
    // Pictures are handed on as 4:2:0; a stream of another layout is not ours to read.
    if ((m_pFrame->format != AV_PIX_FMT_YUV420P && m_pFrame->format != AV_PIX_FMT_YUVJ420P) || w <= 0 || h <= 0) {
      picture = nullptr;
      pictureLen = 0;
      return 10001;
    }
    if (m_nFormat == UCPIXFMT_I420 || m_nFormat == UCPIXFMT_YV12) {
      width = w;
      height = h;
      lineSize = w;
      if (w != m_iOriWidth || h != m_iOriHeigh) {
        m_iOriWidth = w;
        m_iOriHeigh = h;
        m_wVideoWidth = static_cast<unsigned short>(w);
        m_wVideoHeight = static_cast<unsigned short>(h);
        LOG_THIS_INFO("CH264Decoder::DecodeFrame width=" << w << ", height=" << h);
      }
      // YUYV shares one chroma pair between two pixels and I420 one between two rows as well, so
      // only even sizes are repacked. Others fall back to I420, and PictureFormat tells the caller
      // which came out.
      const bool yuyv = m_bYuyvOut && m_nFormat == UCPIXFMT_I420 && w % 2 == 0 && h % 2 == 0;
      const uint64_t pixels = static_cast<uint64_t>(w) * h;
      // At 640x480 YUYV takes 614400 bytes and I420 takes 460800.
      const unsigned int bytes = static_cast<unsigned int>(yuyv ? pixels * 2 : pixels * 3 / 2);
      // The buffer only grows. Pointer and capacity are cleared before the allocation because new
      // may throw: the destructor then frees nothing twice, and the next picture tries again.
      if (m_nPictureCapacity < bytes) {
        delete[] m_pPicture;
        m_pPicture = nullptr;
        m_nPictureCapacity = 0;
        m_pPicture = new unsigned char[bytes];
        m_nPictureCapacity = bytes;
      }
      unsigned char* out = m_pPicture;
      if (yuyv) {
        if (libyuv::I420ToYUY2(m_pFrame->data[0], m_pFrame->linesize[0], m_pFrame->data[1], m_pFrame->linesize[1],
                               m_pFrame->data[2], m_pFrame->linesize[2], out, w * 2, w, h) != 0) {
          picture = nullptr;
          pictureLen = 0;
          return 10001;
        }
        lineSize = w * 2;
        m_nPictureFormat = UCPIXFMT_YUYV;
        picture = out;
        pictureLen = bytes;
        return 0;
      }
      m_nPictureFormat = m_nFormat;
      // Rows are copied one by one because FFmpeg's linesize may be wider than the picture, while
      // the output has no gaps.
      for (int y = 0; y < h; ++y) memcpy(out + static_cast<size_t>(y) * w, m_pFrame->data[0] + static_cast<ptrdiff_t>(y) * m_pFrame->linesize[0], static_cast<size_t>(w));
      // For 1280x720, U starts at 921600 and V at 1152000, and the whole picture is 1382400 bytes.
      unsigned char* u = out + static_cast<size_t>(w) * h;
      unsigned char* v = out + static_cast<size_t>(w) * h * 5 / 4;
      for (int y = 0; y < h / 2; ++y) {
        memcpy(u + static_cast<size_t>(y) * (w / 2), m_pFrame->data[1] + static_cast<ptrdiff_t>(y) * m_pFrame->linesize[1], static_cast<size_t>(w / 2));
        memcpy(v + static_cast<size_t>(y) * (w / 2), m_pFrame->data[2] + static_cast<ptrdiff_t>(y) * m_pFrame->linesize[2], static_cast<size_t>(w / 2));
      }
      picture = m_pPicture;
      pictureLen = bytes;
      return 0;
    }
    // The converter is built for one size, so a change in the middle of the stream needs a new
    // one. The size zeroed by Init leads here too, which is how a new format or flip takes effect.
    if (w != m_iOriWidth || h != m_iOriHeigh || !m_ColorSpaceConvert) {
      if (w && h) {
        m_iOriWidth = w;
        m_iOriHeigh = h;
        ReInitCovert();
        if (!m_ColorSpaceConvert) {
          CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, kSource, "m_ColorSpaceConvert");
          return 10007;
        }
      } else {
        LOG_THIS_ERROR("CH264Decoder.DecodeFrame.m_iOriHeigh=" << m_iOriHeigh << ",m_iOriWidth=" << m_iOriWidth);
        if (!m_ColorSpaceConvert) return 10007;
      }
    }
    // Only plane pointers and strides are passed on; the pixels still belong to m_pFrame during
    // the conversion.
    ucvideoframe in;
    for (int i = 0; i < 3; ++i) {
      in.data[i] = m_pFrame->data[i];
      in.linesize[i] = m_pFrame->linesize[i];
    }
    LPBYTE out = nullptr;
    DWORD outLen = 0;
    if (m_ColorSpaceConvert->ConvertColorSpace(in, out, outLen) != 0) {
      picture = nullptr;
      pictureLen = 0;
      return 10001;
    }
    picture = out;
    pictureLen = outLen;
    width = w;
    height = h;
    lineSize = m_pFrame->linesize[0];
    m_nPictureFormat = m_nFormat;
    return 0;
  }
}

// Decodes in the same way for callers that do not need the size and stride; the result codes are
// the same.
int CH264Decoder::DecodeFrame(unsigned char* frame, unsigned int len, unsigned char key, unsigned char*& picture,
                              unsigned int& pictureLen) {
  int w = 0, h = 0, line = 0;
  return DecodeFrame(frame, len, key, picture, pictureLen, w, h, line);
}

CH264Decoder* CreateH264DeCodec() { return new CH264Decoder(); }

// Takes null as well, since deleting null does nothing. Pictures in the decoder's own buffer end
// with it.
int DestoryH264DeCodec(CH264Decoder* decoder) {
  delete decoder;
  return 0;
}
