// The receive side of one shown user: CUcVideoChannel queues, decodes, paces and shows its
// frames (the H.264 record and the hardware output: uc_video_channel_h264.cpp).
#include "engine/media/video/video_channel_mgr.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/base/byte_stream.h"
#include "engine/base/config_reader.h"
#include "engine/base/log_wrapper.h"
#include "engine/media/audio/rtp_packet.h"
#include "engine/media/audio/lod_av_sync.h"
#include "engine/media/video/read_be32.h"
#include "engine/media/video/video_worker.h"

namespace {

constexpr unsigned kRtpHeader = 12;

}  // namespace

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

void CUcVideoChannel::DropOtherFramesLocked(const char* why, bool keepKeys) {
  const size_t before = m_queue.size();
  for (auto it = m_queue.begin(); it != m_queue.end();) {
    if ((keepKeys && it->df == 4) || it->df == 8) {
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
    // for its next key frame; what still does not fit goes from the front. Unless a key frame
    // is what arrives, the queued key frames go too: one kept would clear the wait, and every
    // frame after it would be out of order until the next key frame.
    if (m_queue.size() >= m_cap.packages || m_nQueueBytes + length > m_cap.bytes) {
      capped = true;
      DropOtherFramesLocked(", queue at its cap", type == 4);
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
