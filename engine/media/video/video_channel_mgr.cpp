#include "engine/media/video/video_channel_mgr.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/base/byte_stream.h"
#include "engine/base/config_reader.h"
#include "engine/base/log_wrapper.h"
#include "engine/media/audio/rtp_packet.h"
#include "engine/media/audio/lod_av_sync.h"
#include "engine/media/video/video_worker.h"

namespace {

constexpr unsigned kRtpHeader = 12;
const unsigned char kStartCode[4] = {0, 0, 0, 1};

unsigned int ReadBE32(const unsigned char* p) {
  return (static_cast<unsigned int>(p[0]) << 24) | (static_cast<unsigned int>(p[1]) << 16) |
         (static_cast<unsigned int>(p[2]) << 8) | p[3];
}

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

void CUcVideoChannel::Show(int width, int height, unsigned char* picture, unsigned int size, bool skip) {
  VideoDisPlayParam shown;
  {
    CLockObjT<CMutexWrapper> guard(m_channelLock);
    m_VideoParam.Width = width;
    m_VideoParam.Height = height;
    m_VideoParam.PixFmt = UCPIXFMT_I420;
    shown = m_VideoParam;
  }
  // The decoder may have repacked the picture as YUYV already (SetYuyvOut).
  if (auto* codec = dynamic_cast<CUcVideoCodec*>(m_pVideoCodec)) shown.PixFmt = codec->PictureFormat();
  if (m_isPexip || !skip) m_pRender->OnVideoData(shown, picture, static_cast<int>(size));
}

void CUcVideoChannel::DrainDecoder() {
  if (!m_pVideoCodec || !m_pRender) return;
  int width = 0, height = 0;
  unsigned char* picture = nullptr;
  unsigned int size = 0;
  while (m_pVideoCodec->DrainFrame(width, height, picture, size) == 0 && picture && size)
    Show(width, height, picture, size, false);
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

bool CUcVideoChannel::RenderControl(bool isKey, unsigned int timestamp, bool& skip) {
  skip = false;
  // A shared media file's picture waits for its sound (lod_av_sync.h), before anything counts it.
  if (m_llUserId == CLodAvSync::kPictureUser &&
      CLodAvSync::Instance().PictureWait(timestamp, CUtilFunction::GetTimeStamp()) > 0)
    return false;
  int keys = isKey ? m_nKeysSinceConfig.fetch_add(1) + 1 : m_nKeysSinceConfig.load();
  const DWORD now = CUtilFunction::GetTimeStamp();
  if (m_dwLastPassTs != 0 && m_dwLastPassTime != 0 && !isKey) {
    const uint64_t e = static_cast<DWORD>(now - m_dwLastPassTime);
    const uint64_t d = static_cast<DWORD>(timestamp - m_dwLastPassTs);
    if (keys >= 2) {
      const bool behind = static_cast<DWORD>(m_dwNewestTs.load() - timestamp) > 500;
      if (!behind && d <= 300) {
        const uint64_t q = QueueLength();
        if (q >= 4 ? 7 * d > 10 * e : 8 * d > 10 * e) return false;
      }
    } else {
      skip = e < 10 || d > 5 * e;
    }
  }
  m_dwLastPassTs = timestamp;
  m_dwLastPassTime = now;
  return true;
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

// ---- CUcVideoChannelMgr ----

namespace {
constexpr int kIdleWaitUsec = 100000;
}

CUcVideoChannelMgr::CUcVideoChannelMgr() {
  const int packages = CConfigReader::GetIntParam("video", "recv_queue_max_packages", 60);
  const int bytes = CConfigReader::GetIntParam("video", "recv_queue_max_bytes", 8 << 20);
  if (packages > 0) m_cap.packages = static_cast<unsigned>(packages);
  if (bytes > 0) m_cap.bytes = static_cast<unsigned>(bytes);
}

CUcVideoChannelMgr::~CUcVideoChannelMgr() {
  m_bInit.store(false);
  {
    CLockObjT<CMutexWrapper> guard(m_threadLock);
    for (int i = 0; i < kDecodeThreads; ++i) {
      if (!m_Threads[i]) continue;
      LOG_THIS_INFO("CUcVideoChannelMgr::~CUcVideoChannelMgr() delete thread=" << i << ",m_Threads[i]="
                                                                              << static_cast<void*>(m_Threads[i]));
      delete m_Threads[i];
      m_Threads[i] = nullptr;
    }
  }
  std::map<long long, CUcVideoChannel*> channels;
  {
    CLockObjT<CMutexWrapper> guard(m_mapLock);
    channels.swap(m_channels);
  }
  for (auto& entry : channels) entry.second->Release();
  LOG_THIS_INFO("CUcVideoChannelMgr::~CUcVideoChannelMgr");
}

int CUcVideoChannelMgr::Init() {
  LOG_THIS_INFO("CUcVideoChannelMgr::Init");
  if (m_bInit.load()) return 0;
  CLockObjT<CMutexWrapper> guard(m_threadLock);
  if (!m_bInit.load()) {
    for (int i = 0; i < kDecodeThreads; ++i) m_Threads[i] = video_worker::Make(this, i);
    m_bInit.store(true);
  }
  m_bHardDecoder = false;
  LOG_THIS_INFO("CUcVideoChannelMgr::Init() succeed.");
  return 0;
}

int CUcVideoChannelMgr::BindRender(long long userId, IRenderer* renderer, unsigned char isPexip) {
  LOG_THIS_INFO("CUcVideoChannelMgr::BindRender");
  CLockObjT<CMutexWrapper> guard(m_mapLock);
  if (m_channels.count(userId)) return 0;
  auto* channel = new CUcVideoChannel(userId, renderer, isPexip, m_cap);
  m_channels[userId] = channel;
  int least = 0;
  for (int i = 1; i < kDecodeThreads; ++i)
    if (m_nLoads[i] < m_nLoads[least]) least = i;
  channel->SetThreadIndex(least);
  channel->SetHardDecoder(m_bHardDecoder ? 1 : 0);
  ++m_nLoads[least];
  LOG_THIS_INFO("CUcVideoChannelMgr::BindRender(" << userId << ",minT=" << least);
  return 0;
}

int CUcVideoChannelMgr::UnbindRender(long long userId) {
  LOG_THIS_INFO("CUcVideoChannelMgr::UnbindRender");
  CUcVideoChannel* channel = nullptr;
  {
    CLockObjT<CMutexWrapper> guard(m_mapLock);
    auto it = m_channels.find(userId);
    if (it == m_channels.end()) {
      LOG_THIS_INFO("CUcVideoChannelMgr::UnbindRender can not find id" << userId);
      return 0;
    }
    channel = it->second;
    m_channels.erase(it);
    --m_nLoads[channel->ThreadIndex()];
  }
  channel->wait();
  const int left = channel->Release();
  LOG_THIS_INFO("CUcVideoChannelMgr::UnbindRender id " << userId << " end!" << ",iref=" << left);
  return 0;
}

int CUcVideoChannelMgr::VideoData(unsigned short type, long long userId, CDataPackage& package) {
  CUcVideoChannel* channel = nullptr;
  {
    CLockObjT<CMutexWrapper> guard(m_mapLock);
    auto it = m_channels.find(userId);
    if (it == m_channels.end()) {
      LOG_THIS_INFO("CUcVideoChannelMgr::VideoData(" << userId << ") can not find channel");
      return 0;
    }
    channel = it->second;
    channel->AddRef();
  }
  channel->VideoData(type, package);
  const int index = channel->ThreadIndex();
  channel->Release();
  // The decode thread sleeps while its queues are empty: a frame wakes it.
  CLockObjT<CMutexWrapper> guard(m_threadLock);
  if (index >= 0 && index < kDecodeThreads && m_Threads[index]) m_Threads[index]->Wake();
  return 0;
}

int CUcVideoChannelMgr::GetVideoInfo(long long userId, int& qpType, int& frameRate, VideoDisPlayParam& param) {
  CLockObjT<CMutexWrapper> guard(m_mapLock);
  auto it = m_channels.find(userId);
  if (it == m_channels.end()) return 10001;
  it->second->GetVideoInfo(qpType, frameRate, param);
  return 0;
}

void CUcVideoChannelMgr::SetHardDecoder(unsigned char enable) {
  CLockObjT<CMutexWrapper> guard(m_mapLock);
  m_bHardDecoder = enable != 0;
  for (auto& entry : m_channels) entry.second->SetHardDecoder(enable);
}

CUcVideoChannel* CUcVideoChannelMgr::GetChannelAndAddRef(int n) {
  CLockObjT<CMutexWrapper> guard(m_mapLock);
  if (n < 0 || static_cast<size_t>(n) >= m_channels.size()) return nullptr;
  auto it = m_channels.begin();
  std::advance(it, n);
  it->second->AddRef();
  return it->second;
}

int CUcVideoChannelMgr::ThreadLoad(int index) const {
  CLockObjT<CMutexWrapper> guard(m_mapLock);
  return index >= 0 && index < kDecodeThreads ? m_nLoads[index] : 0;
}

size_t CUcVideoChannelMgr::ChannelCount() const {
  CLockObjT<CMutexWrapper> guard(m_mapLock);
  return m_channels.size();
}

bool CUcVideoChannelMgr::OnThreadRun(int index, CTimeValueWrapper& wait) {
  if (!m_bInit.load()) {
    LOG_THIS_INFO(" CUcVideoChannelMgr::OnThreadRun m_bInit" << m_bInit.load() << ",m_id=" << index);
    return false;
  }
  if (index < 0 || index >= kDecodeThreads) return false;
  // This thread's channels, found in one walk of the map; each is looked up again just before it
  // decodes, so that a channel unbound meanwhile is left alone as before.
  std::vector<CUcVideoChannel*>& mine = m_passChannels[index];
  mine.clear();
  {
    CLockObjT<CMutexWrapper> guard(m_mapLock);
    for (auto& entry : m_channels) {
      if (entry.second->ThreadIndex() != index) continue;
      entry.second->AddRef();
      mine.push_back(entry.second);
    }
  }
  bool pending = false;
  for (CUcVideoChannel* channel : mine) {
    bool bound;
    {
      CLockObjT<CMutexWrapper> guard(m_mapLock);
      auto it = m_channels.find(channel->UserId());
      bound = it != m_channels.end() && it->second == channel;
      if (bound) channel->m_pEvent->Set();
    }
    if (bound) {
      channel->OnDecode();
      pending = pending || channel->QueueLength() > 0;
      channel->signal();
    }
    channel->Release();
  }
  mine.clear();
  // Frames left (one a pass, or held back for pacing) come round at the floor; with none, the
  // next arrival wakes the thread, and the long wait only bounds a missed wake.
  wait.Set(0, pending ? 1000 : kIdleWaitUsec);
  return true;
}
