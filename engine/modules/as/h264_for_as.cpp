#include "engine/modules/as/h264_for_as.h"

#include <algorithm>
#include <cstring>

#include "engine/base/log_wrapper.h"
#include "engine/media/kernel/h264_framing.h"

namespace {

constexpr int kNalSps = 7;
// H.264's largest level bounds a picture to 139,264 macroblocks and the pictures a decoder keeps
// for reference to 696,320; FFmpeg keeps as many as an SPS asks for, whatever its level.
constexpr int64_t kMaxFrameMbs = 139264;
constexpr int64_t kMaxDpbMbs = 696320;

int RoundUp(int value, int step) {
  return (value + step - 1) / step * step;
}

// The next 00 00 01 at or after from in p[0, n), n when there is none.
size_t NextStartCode(const unsigned char* p, size_t n, size_t from) {
  while (from + 2 < n) {
    const auto* one = static_cast<const unsigned char*>(memchr(p + from + 2, 1, n - from - 2));
    if (!one) return n;
    const size_t at = static_cast<size_t>(one - p) - 2;
    if (p[at] == 0 && p[at + 1] == 0) return at;
    from = at + 1;
  }
  return n;
}

// Every SPS in start-code units as FFmpeg splits them (from one 00 00 01 to the next), read
// without its emulation-prevention bytes. False when one claims a picture beyond maxWidth x
// maxHeight, after cropping or in whole macroblocks (rows of two for field coding), or beyond
// the largest level's picture or reference pictures; claim then takes what it claims. An SPS
// the parser cannot read is left to FFmpeg, whose pixel limit still holds.
bool SpsFit(const unsigned char* p, size_t n, int maxWidth, int maxHeight, H264_DECODER::Claim& claim) {
  std::vector<unsigned char> rbsp;
  for (size_t at = NextStartCode(p, n, 0); at < n;) {
    const size_t begin = at + 3;
    at = NextStartCode(p, n, begin);
    if (begin >= at || (p[begin] & 0x1F) != kNalSps) continue;
    // FFmpeg's reading: 00 00 03 loses its 03, and 00 00 02 ends the unit.
    rbsp.clear();
    for (size_t i = begin; i < at; ++i) {
      if (i + 2 < at && p[i] == 0 && p[i + 1] == 0 && (p[i + 2] == 2 || p[i + 2] == 3)) {
        if (p[i + 2] == 2) break;
        rbsp.insert(rbsp.end(), {0, 0});
        i += 2;
        continue;
      }
      rbsp.push_back(p[i]);
    }
    SPSParser parser(rbsp.data(), static_cast<int>(rbsp.size()));
    int w = 0, h = 0;
    if (parser._parse_sps(&w, &h) < 0) continue;
    const int64_t mbs = static_cast<int64_t>(parser.CodedWidth() / 16) * (parser.CodedHeight() / 16);
    const int64_t references = std::max(parser.RefFrames(), 1u);
    if (w > maxWidth || h > maxHeight || parser.CodedWidth() > RoundUp(maxWidth, 16) ||
        parser.CodedHeight() > RoundUp(maxHeight, 32) || mbs > kMaxFrameMbs || mbs * references > kMaxDpbMbs) {
      claim = {w, h, parser.RefFrames()};
      return false;
    }
  }
  return true;
}

}  // namespace

void h264_coderbase::CodedSize(int width, int height, bool autoscale, int& codedWidth, int& codedHeight) {
  codedWidth = width;
  codedHeight = height;
  if (!autoscale || width < 1920) return;
  codedWidth = static_cast<int>(static_cast<float>(width) * 0.75f) & ~31;
  codedHeight = static_cast<int>(static_cast<float>(height) * 0.75f) & ~31;
}

h264_coderbase::h264_coderbase(VIDEO_CODEC_TYPE type, unsigned char fps, int width, int height,
                               unsigned char autoscale, unsigned char i420, UCPixFmt format) {
  m_pEncoder = CreateH264Codec(type);
  LOG_THIS_INFO("h264_coderbase::h264_coderbase: m_pEncoder=" << static_cast<void*>(m_pEncoder) << ",fps="
                                                              << static_cast<int>(fps) << ",w=" << width
                                                              << ",h=" << height);
  m_init.m_iFps = fps;
  m_init.cx = width;
  m_init.cy = height;
  m_init.m_iKeyInterval = 180;
  m_init.m_iOuColorFormat = UCPIXFMT_YUYV;
  m_init.m_iQP = 20;
  // The caller's layout, so that pushed pictures are not read as 24-bit BGR.
  if (i420) m_init.m_iInColorFormat = UCPIXFMT_I420;
  else if (format == UCPIXFMT_BGRA) m_init.m_iInColorFormat = UCPIXFMT_BGRA;
  LOG_THIS_INFO("h264_coderbase::h264_coderbase:m_init.m_iInColorFormat = " << m_init.m_iInColorFormat
                                                                            << " m_init.m_iOuColorFormat = "
                                                                            << m_init.m_iOuColorFormat);
  m_iCodedWidth = width;
  m_iCodedHeight = height;
  m_codecParam = m_init;
  if (autoscale) {
    CodedSize(width, height, true, m_iCodedWidth, m_iCodedHeight);
    if (m_iCodedWidth != width || m_iCodedHeight != height) {
      m_init.cx = m_iCodedWidth;
      m_init.cy = m_iCodedHeight;
      m_pScaler = CreateColorSpaceZoom();
      if (m_pScaler)
        m_pScaler->Init(static_cast<WORD>(width), static_cast<WORD>(height), UCPIXFMT_BGR24, m_iCodedWidth,
                        m_iCodedHeight, UCPIXFMT_BGR24, 0, 0);
    }
    m_init.bitrate = -1;
    m_codecParam = m_init;
  } else if (m_init.m_iInColorFormat == UCPIXFMT_BGRA && width > 0 && height > 0 && width <= 8192 &&
             height <= 8192) {
    // The codec would flip a packed picture (its rows bottom-up); BGRA comes top-down.
    m_pScaler = CreateColorSpaceZoom();
    if (m_pScaler)
      m_pScaler->Init(static_cast<WORD>(width), static_cast<WORD>(height), UCPIXFMT_BGRA, width, height,
                      UCPIXFMT_I420, 0, 0);
    m_codecParam.m_iInColorFormat = UCPIXFMT_I420;
  }
  if (!m_pEncoder || m_pEncoder->Init(m_codecParam) != 0) {
    LOG_THIS_INFO("h264_coderbase::h264_coderbase m_pCoder->Init(m_init):Failed");
    return;
  }
  LOG_THIS_INFO("h264_coderbase::h264_coderbase m_pCoder->Init(m_init):OK");
  m_bInited = 1;
}

h264_coderbase::~h264_coderbase() {
  DestoryH264Codec(m_pEncoder);
  DestoryColorSpaceZoom(m_pScaler);
}

bool h264_coderbase::ResetFps(int fps) {
  if (!m_pEncoder || m_init.m_iQP != 21) return false;
  m_init.m_iFps = fps;
  m_codecParam.m_iFps = fps;
  return m_pEncoder->Init(m_codecParam) == 0;
}

bool h264_coderbase::ResetBPP(int format) {
  if (!m_pEncoder) return false;
  m_init.m_iInColorFormat = m_init.m_iOuColorFormat = format;
  m_codecParam.m_iInColorFormat = m_codecParam.m_iOuColorFormat = format;
  return m_pEncoder->Init(m_codecParam) == 0;
}

bool h264_coderbase::GetAVC(unsigned char*& data, unsigned int& len) {
  if (!m_pEncoder) return false;
  m_pEncoder->GetAvgData(data, len);
  return true;
}

bool h264_coderbase::SetAVC(unsigned char* data, unsigned int len) {
  return m_pEncoder && m_pEncoder->SetAvgData(data, len) == 0;
}

bool h264_coderbase::GetRealVideoSize(unsigned short& width, unsigned short& height) {
  return m_pEncoder && m_pEncoder->GetVideoInfo(width, height) == 0;
}

bool H264_ENCODER::encode(unsigned char*& out, unsigned int& outLen, unsigned char* in, unsigned int inLen,
                          unsigned char& isKey, unsigned int& timeStamp) {
  isKey = 0;
  unsigned char* picture = in;
  unsigned int length = inLen;
  if (m_pScaler) {
    LPBYTE converted = nullptr;
    DWORD convertedLen = 0;
    if (m_pScaler->ConvertColorSpace(in, inLen, converted, convertedLen) != 0) return false;
    picture = converted;
    length = convertedLen;
  }
  if (!m_pEncoder) return false;
  unsigned int stamp = timeStamp;
  const int type = m_pEncoder->EncodeFrame(picture, length, m_init.cx, m_init.cy, out, outLen, stamp);
  isKey = type == VIDEO_FRAME_KEY ? 1 : 0;
  return type != VIDEO_FRAME_NONE;
}

bool H264_ENCODER::NewKeyframe() {
  return m_pEncoder && m_pEncoder->ForceKey() == 0;
}

H264_DECODER::H264_DECODER(VIDEO_CODEC_TYPE type, unsigned char fps, int width, int height, unsigned char autoscale,
                           unsigned char i420, UCPixFmt format)
    : h264_coderbase(type, fps, width, height, autoscale, i420, format),
      m_maxWidth(width > 0 ? width : 0),
      m_maxHeight(height > 0 ? height : 0) {
  // FFmpeg checks the pixels of a row rounded up to its line alignment (at most 64) and, with
  // the cropping ignored, the whole macroblocks of field coding.
  if (auto* codec = dynamic_cast<CUcVideoCodec*>(m_pEncoder))
    codec->SetMaxPixels(static_cast<int64_t>(RoundUp(m_maxWidth, 64)) * RoundUp(m_maxHeight, 32));
}

bool H264_DECODER::decode(unsigned char*& out, unsigned int& outLen, unsigned char* in, unsigned int inLen,
                          unsigned char key) {
  int width = 0, height = 0;
  return decode(out, outLen, in, inLen, key, width, height);
}

bool H264_DECODER::decode(unsigned char*& out, unsigned int& outLen, unsigned char* in, unsigned int inLen,
                          unsigned char key, int& width, int& height) {
  if (!m_pEncoder) return false;
  width = m_init.cx;
  height = m_init.cy;
  return m_pEncoder->DecodeFrame(in, inLen, width, height, out, outLen, key) == 0;
}

bool H264_DECODER::ParameterSetsFit(Claim& claim) const {
  auto* codec = dynamic_cast<CUcVideoCodec*>(m_pEncoder);
  const CH264Decoder* decoder = codec ? codec->Decoder() : nullptr;
  if (!decoder) return true;
  return SpsFit(decoder->ParameterSets(), decoder->ParameterSetsLength(), m_maxWidth, m_maxHeight, claim);
}

bool H264_DECODER::FrameFits(const unsigned char* frame, unsigned int len, Claim& claim) {
  if (!frame || len == 0) return true;
  // The decoder's own conversion, to the same bound, so that the units are the ones it sends.
  if (m_annexB.size() < len) m_annexB.resize(len);
  const int written = H264ConvMp4ToAnnexBByFrame(reinterpret_cast<const char*>(frame), static_cast<int>(len),
                                                 reinterpret_cast<char*>(m_annexB.data()), static_cast<int>(len));
  return SpsFit(m_annexB.data(), written > 0 ? static_cast<size_t>(written) : 0, m_maxWidth, m_maxHeight, claim);
}
