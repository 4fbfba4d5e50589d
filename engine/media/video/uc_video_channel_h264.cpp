// The H.264 side of a receive channel: the sender's configuration record, its parameter sets in
// start-code form, the start-code output of hardware mode, and CDecoratorRender, which hands a
// frame to the renderer in software or hardware form.
#include "engine/media/video/video_channel_mgr.h"

#include <cstring>

#include "engine/base/byte_stream.h"
#include "engine/base/log_wrapper.h"
#include "engine/media/video/read_be32.h"
#include "engine/media/video/video_worker.h"

namespace {

const unsigned char kStartCode[4] = {0, 0, 0, 1};

bool Check(bool ok, const char* expression, int line) {
  if (!ok) CLogWrapper::WriteAssertion("void CUcVideoChannel::ParseAVCConfigure(const unsigned char*, unsigned int)",
                                       line, __FILE__, expression);
  return ok;
}

}  // namespace

// ---- CDecoratorRender ----

CDecoratorRender::~CDecoratorRender() { LOG_THIS_INFO("CDecoratorRender::~CDecoratorRender"); }

int CDecoratorRender::OnVideoData(const VideoDisPlayParam& param, void* data, int size) {
  if (!m_pInner) return 0;
  if (m_bHard.load()) {
    m_pInner->OnVideoData(param, data, size);
    return 0;
  }
  // Already YUYV (the receive channel's decoder repacks its planes itself): what the converter
  // would copy unchanged.
  if (param.PixFmt == UCPIXFMT_YUYV) return m_pInner->OnVideoData(param, data, size);
  if (m_convert.InitIfNeed(static_cast<WORD>(param.Width), static_cast<WORD>(param.Height),
                           static_cast<UCPixFmt>(param.PixFmt), param.Width, param.Height, UCPIXFMT_YUYV, 0, 0) != 0)
    return 10001;
  unsigned char* out = nullptr;
  unsigned int outSize = 0;
  if (m_convert.ConvertColorSpace(static_cast<unsigned char*>(data), static_cast<unsigned int>(size), out, outSize) != 0)
    return 10001;
  VideoDisPlayParam converted = param;
  converted.PixFmt = UCPIXFMT_YUYV;
  return m_pInner->OnVideoData(converted, out, static_cast<int>(outSize));
}

void CDecoratorRender::SetHardDecoder(unsigned char enable) {
  m_bHard.store(enable != 0);
  LOG_THIS_INFO("SetHardDecoder bEnable=" << enable);
}

// ---- CUcVideoChannel ----

void CUcVideoChannel::Configure(const std::string& packet) {
  LOG_THIS_INFO("video recv CUcVideoChannel::OnDecode() user " << m_llUserId << "recv  avg");
  unsigned short width = 0, height = 0, third = 0;
  std::string config;
  CDataPackage view(static_cast<unsigned>(packet.size()), packet.data(), 0, static_cast<unsigned>(packet.size()));
  CByteStreamT<CDataPackage, CLittleEndianConvertor> stream(view);
  stream >> width >> height >> third >> config;
  {
    CLockObjT<CMutexWrapper> guard(m_channelLock);
    m_nQpType = third >> 12;
    m_nFrameRate = third & 0xFFF;
    if (height != 0) m_VideoParam.DisplayRatio = static_cast<float>(width) / static_cast<float>(height);
  }
  // A sender that makes its own H.264 repeats the same record before every key frame: the stream
  // goes on, and so does its decoder, which takes the parameter sets again with the key frame.
  // Its held pictures (B-frames) come out in their order as the stream goes on; draining and
  // flushing it for each record only cost a decoder reset per key frame.
  const bool keep = m_pVideoCodec && m_bCodecDecodes && !config.empty() && config == m_strConfig;
  if (keep) {
    LOG_THIS_INFO("CUcVideoChannel.m_pVideoCodec ,same record, kept m_pVideoCodec="
                  << static_cast<void*>(m_pVideoCodec));
  } else {
    // The pictures the old stream's decoder still holds end that stream.
    DrainDecoder();
    LOG_THIS_INFO("CUcVideoChannel.m_pVideoCodec ,delete m_pVideoCodec=" << static_cast<void*>(m_pVideoCodec));
    DestoryH264Codec(m_pVideoCodec);
    m_pVideoCodec = CreateH264Codec(VIDEO_CODEC_DECODER);
    m_bCodecDecodes = false;
    UcVideoCodecParam param;
    param.cx = width;
    param.cy = height;
    param.m_iKeyInterval = 300;
    param.m_iMinKeyInterval = 150;
    param.m_iFps = 20;
    param.m_iInColorFormat = 0;
    param.m_iOuColorFormat = UCPIXFMT_I420;
    param.m_iQP = 0;
    param.bitrate = 0;
    const int rv = m_pVideoCodec->Init(param);
    if (rv != 0) LOG_THIS_ERROR("CUcVideoChannel::OnDecode() m_pVideoCodec->Init(codec_param() rv " << rv);
    // The renderer takes YUYV: the decoder repacks its own planes, which saves packing the
    // I420 first and repacking that in the decorator.
    if (auto* codec = dynamic_cast<CUcVideoCodec*>(m_pVideoCodec)) codec->SetYuyvOut(true);
    if (!config.empty())
      m_pVideoCodec->SetAvgData(reinterpret_cast<unsigned char*>(config.data()), static_cast<unsigned>(config.size()));
  }
  unsigned short w = 0, h = 0;
  m_pVideoCodec->GetVideoInfo(w, h);
  {
    CLockObjT<CMutexWrapper> guard(m_channelLock);
    m_VideoParam.PixFmt = UCPIXFMT_I420;
    m_VideoParam.Width = w;
    m_VideoParam.Height = h;
  }
  m_strConfig = config;
  m_strSpsPps.clear();
  ParseAVCConfigure(reinterpret_cast<const unsigned char*>(m_strConfig.data()), static_cast<unsigned>(m_strConfig.size()));
  if (!keep)
    LOG_THIS_INFO("CUcVideoChannel.m_pVideoCodec ,create m_pVideoCodec=" << static_cast<void*>(m_pVideoCodec)
                                                                         << ",m_bHardDecoder=" << m_bHardDecoder.load()
                                                                         << ",m_VideoParam.Width=" << w);
}

void CUcVideoChannel::HardwareOutput(bool isKey, const unsigned char* payload, unsigned int length) {
  if (m_strSpsPps.empty())
    ParseAVCConfigure(reinterpret_cast<const unsigned char*>(m_strConfig.data()), static_cast<unsigned>(m_strConfig.size()));
  if (m_strConfig.empty() || m_strSpsPps.empty()) {
    CLockObjT<CMutexWrapper> guard(m_channelLock);
    m_bWaitForKey = true;
    return;
  }
  // Nothing below reads past the payload: its length prefixes are bounded by what is left.
  if (length < 5) return;
  const uint64_t need = m_strSpsPps.size() + static_cast<uint64_t>(length);
  if (!m_pOutBuffer || m_nOutCapacity < need) {
    delete[] m_pOutBuffer;
    m_pOutBuffer = new unsigned char[need]();
    m_nOutCapacity = static_cast<unsigned int>(need);
  }
  const unsigned char* unit = payload;
  uint64_t unitLength = length;
  uint64_t m = ReadBE32(payload);
  if (m <= length - 4u) {
    uint64_t pos = 0;
    while (length - pos > m + 4) {
      pos += m + 4;
      if (length - pos < 4) break;
      m = ReadBE32(payload + pos);
    }
    if (length - pos <= 4) return;
    unit = payload + pos + 4;
    unitLength = length - pos - 4;
  }
  unsigned int out = 0;
  if (isKey) {
    memcpy(m_pOutBuffer, m_strSpsPps.data(), m_strSpsPps.size());
    out = static_cast<unsigned int>(m_strSpsPps.size());
  } else {
    memcpy(m_pOutBuffer, kStartCode, 4);
    out = 4;
  }
  memcpy(m_pOutBuffer + out, unit, unitLength);
  out += static_cast<unsigned int>(unitLength);
  VideoDisPlayParam shown;
  {
    CLockObjT<CMutexWrapper> guard(m_channelLock);
    m_VideoParam.PixFmt = isKey ? UCPIXFMT_H264_KEY : UCPIXFMT_H264_FRAME;
    shown = m_VideoParam;
  }
  m_pRender->OnVideoData(shown, m_pOutBuffer, static_cast<int>(out));
}

void CUcVideoChannel::ParseAVCConfigure(const unsigned char* data, unsigned int length) {
  if (!Check(length > 8, "dwLen > 8", __LINE__)) return;
  const unsigned int sps = (static_cast<unsigned>(data[6]) << 8) | data[7];
  if (!Check(sps > 0, "nSPSLen > 0", __LINE__)) return;
  if (!Check(length > sps + 8, "dwLen > (nSPSLen + 8)", __LINE__)) return;
  if (!Check(sps < kFormMax, "nSPSLen < 128", __LINE__)) return;
  // The PPS length sits at S + 9 and S + 10.
  if (!Check(length >= sps + 11, "dwLen >= (nSPSLen + 11)", __LINE__)) return;
  const unsigned int pps = (static_cast<unsigned>(data[sps + 9]) << 8) | data[sps + 10];
  if (!Check(length >= sps + 11 + pps, "dwLen >= nPos + nPPS", __LINE__)) return;
  m_strSpsPps.clear();
  if (!Check(sps + 4 < kFormMax, "nPos < 128", __LINE__)) return;
  std::string form;
  form.append(reinterpret_cast<const char*>(kStartCode), 4);
  form.append(reinterpret_cast<const char*>(data + 8), sps);
  form.append(reinterpret_cast<const char*>(kStartCode), 4);
  form.append(reinterpret_cast<const char*>(data + sps + 11), pps);
  form.append(reinterpret_cast<const char*>(kStartCode), 4);
  if (!Check(form.size() <= kFormMax, "nPos <=128", __LINE__)) return;
  m_strSpsPps = form;
}
