#include "engine/modules/as/h264_for_as.h"

#include "engine/base/log_wrapper.h"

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

bool H264_DECODER::decode(unsigned char*& out, unsigned int& outLen, unsigned char* in, unsigned int inLen,
                          unsigned char key) {
  if (!m_pEncoder) return false;
  int width = m_init.cx;
  int height = m_init.cy;
  return m_pEncoder->DecodeFrame(in, inLen, width, height, out, outLen, key) == 0;
}
