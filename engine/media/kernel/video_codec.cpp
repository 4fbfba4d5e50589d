/*
 * Puts H.264 encoding and decoding behind one object, whose type decides which half Init sets up.
 * For an encoder, Init creates the encoder and, where needed, a converter; EncodeFrame then passes
 * each picture through the converter, if there is one, and on to the encoder. For a decoder, Init
 * only stores the parameters, and the decoder itself appears in SetAvgData, so the calls go Init,
 * SetAvgData, then DecodeFrame, with DrainFrame for pictures still held back. Both halves share
 * m_nWidth and m_nHeight, which Init fills and SetAvgData replaces with the size found in the
 * stream's configuration record.
 */
#include "engine/media/kernel/video_codec.h"

#include "engine/base/log_wrapper.h"

CUcVideoCodec::CUcVideoCodec(VIDEO_CODEC_TYPE type) : m_type(type) {
  m_codec_param = UcVideoCodecParam();
  m_codec_param.m_iInColorFormat = 0;
}

CUcVideoCodec::~CUcVideoCodec() {
  DestoryFFCodec(m_pffcodec);
  DestoryH264DeCodec(m_pH264Decoder);
  DestoryColorSpaceZoom(m_pColorSpaceZoom);
  LOG_THIS_INFO("CUcVideoCodec::~CUcVideoCodec()");
}

int CUcVideoCodec::Init(UcVideoCodecParam& param) { return Init(param, param.cx, param.cy); }

// Builds a converter from the source size and m_srcFormat to YV12 at m_nWidth by m_nHeight, so
// those three members must be set before the call.
void CUcVideoCodec::MakeConverter(int srcw, int srch) {
  DestoryColorSpaceZoom(m_pColorSpaceZoom);
  m_pColorSpaceZoom = CreateColorSpaceZoom();
  if (!m_pColorSpaceZoom) return;
  m_pColorSpaceZoom->Init(static_cast<WORD>(srcw), static_cast<WORD>(srch), static_cast<UCPixFmt>(m_srcFormat),
                          m_nWidth, m_nHeight, UCPIXFMT_YV12, m_codec_param.m_iQP == 20 ? 1 : 0, 0);
}

int CUcVideoCodec::Init(UcVideoCodecParam& param, int srcw, int srch) {
  LOG_THIS_INFO("CUcVideoCodec::Init cx " << param.cx << " cy " << param.cy << " m_codec_param.m_iQP = "
                                          << m_codec_param.m_iQP << " codec_param.m_iOuColorFormat "
                                          << param.m_iOuColorFormat << ",codec_param.m_iInColorFormat"
                                          << param.m_iInColorFormat << ",codec_param.bitrate=" << param.bitrate
                                          << ",srcw=" << srcw);
  m_codec_param = param;
  m_nWidth = param.cx;
  m_nHeight = param.cy;
  // 64 bits: desktop-sharing sizes come from the wire.
  const int64_t iSize =
      static_cast<int64_t>(m_nHeight) * (((24 * static_cast<int64_t>(m_nWidth) + 31) / 32) * 4) + 1024;
  // iSize is a 24-bit picture with rows padded to 4 bytes, plus 1024: 320x240 gives 960 * 240 +
  // 1024 = 231424, and a width of 322 pads its 966-byte row to 968. A zero width or height still
  // gives 1024 and passes.
  if (iSize <= 0 || iSize > INT32_MAX || m_nWidth > 8192 || m_nHeight > 8192) {
    CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, "app/unvideocodec/ucvideocodec", "iSize > 0");
    return 10008;
  }
  if (m_type != VIDEO_CODEC_ENCODER) return 0;
  DestoryFFCodec(m_pffcodec);
  m_pffcodec = CreateFFCodec();
  if (!m_pffcodec) return 10001;
  m_pffcodec->Init(param);
  DestoryColorSpaceZoom(m_pColorSpaceZoom);
  // EncodeFrame takes a null converter to mean that pictures go to the encoder as they come.
  m_pColorSpaceZoom = nullptr;
  const int in = param.m_iInColorFormat;
  // Planar 4:2:0 input at the encoder's own size needs no converter; another format or size does.
  if ((in != UCPIXFMT_I420 && in != UCPIXFMT_YV12) || srcw != m_nWidth || srch != m_nHeight) {
    // Kept because ChangeSourceSize brings a new size but no format.
    m_srcFormat = in;
    MakeConverter(srcw, srch);
  }
  LOG_THIS_INFO("CUcVideoCodec.Init.if  iSize=" << iSize << " m_pColorSpaceZoom=" << static_cast<void*>(m_pColorSpaceZoom));
  return 0;
}

int CUcVideoCodec::ChangeSourceSize(int srcw, int srch) {
  LOG_THIS_INFO("CUcVideoCodec::ChangeSourceSize isrcWidth=" << srcw << ",iSrcHeigth=" << srch);
  MakeConverter(srcw, srch);
  return 0;
}

int CUcVideoCodec::ForceKey() {
  if (m_pffcodec) m_pffcodec->ForceKey();
  LOG_THIS_INFO("CUcVideoCodec::ForceKey m_pffcodec=" << static_cast<void*>(m_pffcodec));
  return 0;
}

int CUcVideoCodec::EncodeFrame(unsigned char* data, unsigned int length, int width, int height, unsigned char*& out,
                               unsigned int& outLength, unsigned int& time) {
  if (!data || !m_pffcodec) {
    LOG_THIS_ERROR("CUcVideoCodec::EncodeFrame lpInData=" << static_cast<void*>(data) << " m_ColorSpaceConvert = "
                                                          << static_cast<void*>(m_pColorSpaceZoom)
                                                          << " m_pffcodec=" << static_cast<void*>(m_pffcodec));
    return 0;
  }
  // Cleared before the conversion and length checks, whose early returns also give 0: a dropped
  // frame shows only as a null out with zero outLength.
  out = nullptr;
  outLength = 0;
  unsigned char* picture = data;
  unsigned int pictureLength = length;
  if (m_pColorSpaceZoom) {
    LPBYTE converted = nullptr;
    DWORD convertedLength = 0;
    if (m_pColorSpaceZoom->ConvertColorSpace(data, length, converted, convertedLength) != 0) return 0;
    picture = converted;
    pictureLength = convertedLength;
  } else if (static_cast<uint64_t>(length) < static_cast<uint64_t>(m_nWidth) * m_nHeight * 3 / 2) {
    // At 320x240 a picture takes 320 * 240 * 3 / 2 = 115200 bytes, so 115199 is dropped here and a
    // longer buffer passes.
    return 0;  // the encoder would read a whole picture
  }
  return m_pffcodec->EncodeFrame(picture, pictureLength, width, height, out, outLength, time);
}

int CUcVideoCodec::DecodeFrame(unsigned char* data, unsigned int length, int& width, int& height,
                               unsigned char*& picture, unsigned int& size, unsigned char isKey) {
  if (!data || length == 0) return 10001;
  int line = 0;
  return DecodeFrame(data, length, width, height, line, picture, size, isKey);
}

int CUcVideoCodec::DecodeFrame(unsigned char* data, unsigned int length, int& width, int& height, int& lineSize,
                               unsigned char*& picture, unsigned int& size, unsigned char isKey) {
  int rv = 10001;
  if (m_pH264Decoder) rv = m_pH264Decoder->DecodeFrame(data, length, isKey, picture, size, width, height, lineSize);
  // kH264NoPictureYet means the decoder took the data but has no picture to give, so it is
  // returned without an error in the log. With no decoder, rv is still 10001 and is logged.
  if (rv == 0 || rv == kH264NoPictureYet) return rv;
  LOG_THIS_ERROR("CUcVideoCodec::DecodeFrame DECODE error.");
  return rv;
}

int CUcVideoCodec::DrainFrame(int& width, int& height, unsigned char*& picture, unsigned int& size) {
  int line = 0;
  picture = nullptr;
  size = 0;
  // Having no decoder reads the same as having no picture left.
  return m_pH264Decoder ? m_pH264Decoder->Drain(picture, size, width, height, line) : kH264NoPictureYet;
}

int CUcVideoCodec::PictureFormat() const {
  const int format = m_pH264Decoder ? m_pH264Decoder->PictureFormat() : -1;
  // The decoder's own format wins; a negative one means it has none to report, and the configured
  // output format stands in.
  return format >= 0 ? format : m_codec_param.m_iOuColorFormat;
}

// Replaces the decoder on each call, so nothing of the former stream's state carries over. Init
// must come first, since the output format is taken from m_codec_param.
int CUcVideoCodec::SetAvgData(unsigned char* data, unsigned int length) {
  DestoryH264DeCodec(m_pH264Decoder);
  m_pH264Decoder = CreateH264DeCodec();
  int rv = 10001;
  if (m_pH264Decoder) {
    // The pixel limit and the output choice go in before Init, which already reads the record.
    m_pH264Decoder->SetMaxPixels(m_maxPixels);
    m_pH264Decoder->SetYuyvOut(m_bYuyvOut);
    rv = m_pH264Decoder->Init(data, length, m_codec_param.m_iOuColorFormat, 0);
    if (rv == 0) {
      unsigned short w = 0, h = 0;
      // The stored size changes only when both the record and its size can be read; otherwise the
      // earlier values stay.
      if (m_pH264Decoder->GetVideoSize(w, h) == 0) {
        m_nWidth = w;
        m_nHeight = h;
      }
    }
  }
  LOG_THIS_INFO("CUcVideoCodec::SetAvgData m_szParamSet " << length << " m_pH264Decoder="
                                                          << static_cast<void*>(m_pH264Decoder) << " rv=" << rv);
  // A refused record also returns 0; rv goes only to the log.
  return 0;
}

int CUcVideoCodec::GetBitRate() {
  const int w = m_nWidth;
  // The first bound that holds wins: a width of 640 gives 450, 641 gives 600, and anything above
  // 1920 falls through to 0.
  if (w <= 176) return 70;
  if (w <= 320) return 170;
  if (w <= 352) return 200;
  if (w <= 480) return 300;
  if (w <= 640) return 450;
  if (w <= 720) return 600;
  if (w <= 1280) return 1000;
  if (w <= 1920) return 1500;
  return 0;
}

int CUcVideoCodec::GetAvgData(unsigned char*& data, unsigned int& length) {
  if (!m_pffcodec) {
    data = nullptr;
    length = 0;
    return 0;
  }
  unsigned char* record = nullptr;
  unsigned int recordLength = 0;
  // If the encoder has no record to give, data and length keep the caller's values, whereas having
  // no encoder at all clears them.
  if (m_pffcodec->GetAvgData(record, recordLength) == 0) {
    data = record;
    length = recordLength;
  }
  return 0;
}

int CUcVideoCodec::SetOption(VIDEO_CODEC_OPT_TYPE option, void*) {
  if (option == VIDEO_CODEC_OPT_BANDWIDTH_ADJUST) LOG_THIS_INFO("CUcVideoCodec::SetOption, m_bBandwidthAdjust=");
  return 0;
}

int CUcVideoCodec::GetVideoInfo(unsigned short& width, unsigned short& height) {
  width = static_cast<unsigned short>(m_nWidth);
  height = static_cast<unsigned short>(m_nHeight);
  LOG_THIS_INFO("CUcVideoCodec::GetVideoInfo width=" << width);
  return 0;
}

// The caller owns the result and releases it with DestoryH264Codec.
CUcH264codec* CreateH264Codec(VIDEO_CODEC_TYPE type) { return new CUcVideoCodec(type); }

int DestoryH264Codec(CUcH264codec* codec) {
  delete codec;
  return 0;
}
