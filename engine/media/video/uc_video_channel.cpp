// CUcVideoChannel, one remote user's decoding channel: its queue of received packages, the
// decoder's configuration and the decode step (its output side is uc_video_channel_output.cpp),
// and the render decorator in front of its renderer. The manager that runs the channels on its
// threads is video_channel_mgr.cpp.
#include "engine/media/video/video_channel_mgr.h"

#include <cstdio>
#include <vector>

#include "engine/base/byte_stream.h"
#include "engine/base/log_wrapper.h"
#include "engine/media/audio/rtp_packet.h"

namespace {

constexpr unsigned kRtpHeader = 12;

}  // namespace

unsigned int CUcVideoChannel::ReadBE32(const unsigned char* p) {
  return (static_cast<unsigned int>(p[0]) << 24) | (static_cast<unsigned int>(p[1]) << 16) |
         (static_cast<unsigned int>(p[2]) << 8) | p[3];
}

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

CUcVideoChannel::CUcVideoChannel(long long userId, IRenderer* renderer, unsigned char isPexip, QueueCap cap)
    : m_llUserId(userId), m_isPexip(isPexip != 0), m_cap(cap) {
  m_pEvent = voe::EventWrapper::Create();
  m_pEvent->Set();
  m_pRender = new CDecoratorRender(renderer);
  char name[64];
  snprintf(name, sizeof(name), "video_channel %d", static_cast<int>(static_cast<uint32_t>(userId)));
  m_stat.Init(name, CUtilFunction::GetTimeStamp(), 10000);
  LOG_THIS_INFO("CUcVideoChannel::CUcVideoChannel(" << userId << ",m_iRefCount=" << m_iRefCount
                                                    << "),m_isPexip=" << m_isPexip);
}

CUcVideoChannel::~CUcVideoChannel() {
  LOG_THIS_INFO("CUcVideoChannel::~CUcVideoChannel()");
  {
    CLockObjT<CMutexWrapper> guard(m_queueLock);
    for (_PACKT_FLAG& entry : m_queue) entry.pkg->DestroyPackage();
    m_queue.clear();
    m_nQueueBytes = 0;
  }
  delete m_pRender;
  m_pRender = nullptr;
  if (m_pVideoCodec) {
    LOG_THIS_INFO("CUcVideoChannel::~CUcVideoChannel(),delete m_pVideoCodec=" << static_cast<void*>(m_pVideoCodec));
    DestoryH264Codec(m_pVideoCodec);
    m_pVideoCodec = nullptr;
  }
  delete[] m_pOutBuffer;
  m_pOutBuffer = nullptr;
  delete m_pEvent;
  m_pEvent = nullptr;
  LOG_THIS_INFO("CUcVideoChannel::~CUcVideoChannel() complete.");
}

int CUcVideoChannel::AddRef() {
  CLockObjT<CMutexWrapper> guard(m_channelLock);
  return ++m_iRefCount;
}

int CUcVideoChannel::Release() {
  int count;
  {
    CLockObjT<CMutexWrapper> guard(m_channelLock);
    count = --m_iRefCount;
  }
  if (count == 0) delete this;
  return count;
}

void CUcVideoChannel::wait() {
  LOG_THIS_INFO("event : CUcVideoChannel waiting");
  m_bWaiter.store(true);
  m_pEvent->Wait(0xFFFFFF);
  LOG_THIS_INFO("event : CUcVideoChannel end waiting");
}

void CUcVideoChannel::signal() {
  if (m_bWaiter.load()) LOG_THIS_INFO("event : CUcVideoChannel signal");
  m_pEvent->Set();
}

void CUcVideoChannel::reset() { m_pEvent->Set(); }

void CUcVideoChannel::GetVideoInfo(int& qpType, int& frameRate, VideoDisPlayParam& param) {
  CLockObjT<CMutexWrapper> guard(m_channelLock);
  qpType = m_nQpType;
  frameRate = m_nFrameRate;
  param = m_VideoParam;
}

size_t CUcVideoChannel::QueueLength() const {
  CLockObjT<CMutexWrapper> guard(m_queueLock);
  return m_queue.size();
}

size_t CUcVideoChannel::QueueBytes() const {
  CLockObjT<CMutexWrapper> guard(m_queueLock);
  return m_nQueueBytes;
}

bool CUcVideoChannel::WaitingForKey() const {
  CLockObjT<CMutexWrapper> guard(m_channelLock);
  return m_bWaitForKey;
}

void CUcVideoChannel::SetHardDecoder(unsigned char enable) {
  LOG_THIS_INFO("CUcVideoChannel::SetHardDecoder,bEnable=" << enable);
  m_bHardDecoder.store(enable != 0);
  m_pRender->SetHardDecoder(enable);
  CLockObjT<CMutexWrapper> guard(m_channelLock);
  m_bWaitForKey = true;
}

void CUcVideoChannel::DropOtherFramesLocked(const char* why) {
  const size_t before = m_queue.size();
  for (auto it = m_queue.begin(); it != m_queue.end();) {
    if (it->df == 4 || it->df == 8) {
      ++it;
      continue;
    }
    LOG_THIS_ERROR("CUcVideoChannel::VideoData (*iter1).df =" << it->df << ", data_size=" << before << why);
    m_nQueueBytes -= it->pkg->GetPackageLength();
    it->pkg->DestroyPackage();
    it = m_queue.erase(it);
  }
}

int CUcVideoChannel::VideoData(unsigned short type, CDataPackage& package) {
  const unsigned length = package.GetPackageLength();
  const bool media = type == 4 || type == 5;
  // A media package must hold its RTP time stamp before anything reads it.
  if (media && length < kRtpHeader) {
    LOG_THIS_ERROR("CUcVideoChannel::VideoData short package dropped, type=" << type << ", length=" << length);
    return 0;
  }
  if (type == 8) m_nKeysSinceConfig.store(0);
  bool capped = false;
  {
    CLockObjT<CMutexWrapper> guard(m_queueLock);
    if ((type == 4 || type == 8) && m_queue.size() >= kTrimAt) DropOtherFramesLocked("");
    // A stream nobody decodes is bounded: at the cap the other frames go, and the stream waits
    // for its next key frame; what still does not fit goes from the front.
    if (m_queue.size() >= m_cap.packages || m_nQueueBytes + length > m_cap.bytes) {
      capped = true;
      DropOtherFramesLocked(", queue at its cap");
      while (!m_queue.empty() && (m_queue.size() >= m_cap.packages || m_nQueueBytes + length > m_cap.bytes)) {
        m_nQueueBytes -= m_queue.front().pkg->GetPackageLength();
        m_queue.front().pkg->DestroyPackage();
        m_queue.pop_front();
      }
    }
  }
  if (capped) {
    CLockObjT<CMutexWrapper> guard(m_channelLock);
    m_bWaitForKey = true;
  }
  if (!media && type != 8)
    LOG_THIS_ERROR("CUcVideoChannel::VideoData get a not viode package!!!! data type=" << type);
  CDataPackage* duplicate = package.DuplicatePackage();
  if (media) {
    unsigned char header[8];
    if (package.Peek(header, sizeof(header), 0) == 0) m_dwNewestTs.store(ReadBE32(header + 4));
  }
  bool report = false;
  const char* text = m_stat.AddAndStatInfo(CUtilFunction::GetTimeStamp(), report);
  if (report) LOG_THIS_INFO(text);
  CLockObjT<CMutexWrapper> guard(m_queueLock);
  m_queue.push_back({duplicate, type});
  m_nQueueBytes += length;
  return 0;
}

int CUcVideoChannel::OnDecode() {
  _PACKT_FLAG entry;
  {
    CLockObjT<CMutexWrapper> guard(m_queueLock);
    if (m_bBusy || m_queue.empty()) return 0;
    m_bBusy = true;
    entry = m_queue.front();
    m_queue.pop_front();
    m_nQueueBytes -= entry.pkg->GetPackageLength();
  }
  std::string packet = entry.pkg->FlattenPackage();
  bool requeued = false;
  if (entry.df == 8)
    Configure(packet);
  else
    Media(entry.df, entry.pkg, packet, requeued);
  if (requeued) return 0;
  entry.pkg->DestroyPackage();
  CLockObjT<CMutexWrapper> guard(m_queueLock);
  m_bBusy = false;
  return 0;
}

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

void CUcVideoChannel::Media(unsigned short type, CDataPackage* entry, std::string& packet, bool& requeued) {
  CRTPPacket rtp(reinterpret_cast<unsigned char*>(packet.data()), static_cast<int>(packet.size()), 1);
  const bool isKey = type == 4;
  const unsigned short seq = rtp.get_sequence_number();
  {
    CLockObjT<CMutexWrapper> guard(m_channelLock);
    if (isKey)
      m_bWaitForKey = false;
    else if (m_bWaitForKey)
      return;
  }
  if (!isKey && seq != static_cast<unsigned short>(m_wLastSeq + 1)) {
    LOG_THIS_ERROR("video recv CUcVideoChannel::OnDecode() user " << m_llUserId << " expect "
                                                                  << static_cast<unsigned short>(m_wLastSeq + 1)
                                                                  << " but recv " << seq);
    return;
  }
  bool skip = false;
  if (!RenderControl(isKey, rtp.get_timestamp(), skip)) {
    CLockObjT<CMutexWrapper> guard(m_queueLock);
    m_queue.push_front({entry, type});
    m_nQueueBytes += entry->GetPackageLength();
    m_bBusy = false;
    requeued = true;
    return;
  }
  const int payloadSize = rtp.get_payload_size();
  if (payloadSize <= 0) return;
  m_wLastSeq = seq;
  const unsigned char* payload = rtp.get_payload_ptr();
  if (m_bHardDecoder.load()) {
    HardwareOutput(isKey, payload, static_cast<unsigned>(payloadSize));
    return;
  }
  if (!m_pVideoCodec) return;
  int width = 0, height = 0;
  unsigned char* picture = nullptr;
  unsigned int size = 0;
  const int rv = m_pVideoCodec->DecodeFrame(const_cast<unsigned char*>(payload), static_cast<unsigned>(payloadSize),
                                            width, height, picture, size, isKey ? 1 : 0);
  if (rv != 0 || size == 0 || !picture) return;
  m_bCodecDecodes = true;
  Show(width, height, picture, size, skip);
}
