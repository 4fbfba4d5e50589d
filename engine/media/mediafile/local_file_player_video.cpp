// The local file player's video half: the raw frame ring, the paced encode step with its forced
// key frames, and the send list with its 30 ms send step.
#include <cstdint>
#include <cstring>

#include "engine/base/log_wrapper.h"
#include "engine/base/tick_count.h"
#include "engine/media/mediafile/local_file_player.h"

namespace {
constexpr unsigned int kStaleMs = 5001;
}  // namespace

CUcLocalFilePlayer::CVideoData::CVideoData(unsigned short flag, const unsigned char* data, unsigned int length,
                                           unsigned int timeStamp, unsigned int tick)
    : m_dataFlag(flag), m_dwTimeStamp(timeStamp), m_dwTick(tick) {
  m_pData = new CDataPackage(length, nullptr, 0, 0);
  if (length) m_pData->Write(data, length);
}

CUcLocalFilePlayer::CVideoData::~CVideoData() { delete m_pData; }

size_t CUcLocalFilePlayer::SendListSize() {
  CPlayerLock lock(m_sendLock);
  return m_sendList.size();
}

void CUcLocalFilePlayer::EmptyTobeEncodeQue() {
  while (CVideoRawData* raw = m_rawVideoQueue.GetQueueObjectExt()) delete raw;
}

// The encoder samples the picture at its own pace: the newest frame, the older ones dropped. Taken
// oldest first, a source faster than that pace keeps the ring full, and every frame sent would be
// the ring's depth late against the sound (and, after a seek, the frames before it go first).
CVideoRawData* CUcLocalFilePlayer::TakeNewestRawFrame() {
  CVideoRawData* raw = m_rawVideoQueue.GetQueueObjectExt();
  while (CVideoRawData* newer = m_rawVideoQueue.GetQueueObjectExt()) {
    delete raw;
    raw = newer;
  }
  return raw;
}

int CUcLocalFilePlayer::StartVideoEncode() {
  if (!m_fileInfo.bHaveVideo) {
    LOG_THIS_ERROR("CUcLocalFilePlayer::StartVideoEncode() no video data .");
    return 0;
  }
  EmptyTobeEncodeQue();
  if (m_videoCodecParam.m_iFps > 30) m_videoCodecParam.m_iFps = 30;
  m_dwEncodeInterval = 66;
  m_dwEncodeDelay = 0;
  m_dwLastEncodeTick = get_tick_count() - m_dwEncodeInterval;
  if (!m_pVideoThread) m_pVideoThread = new CUCLnxThreadTaskImplOsx(this, 0);
  m_sendTimer.Schedule(this, CTimeValueWrapper(0, 30000));
  return 0;
}

int CUcLocalFilePlayer::StopVideoEncode() {
  if (!m_pVideoThread) return 0;
  delete m_pVideoThread;  // returns once the encode thread has ended
  m_pVideoThread = nullptr;
  EmptyTobeEncodeQue();
  {
    CPlayerLock lock(m_codecLock);
    DestoryH264Codec(m_pVideoCodec);
    m_pVideoCodec = nullptr;
  }
  m_bGotKeyFrame = m_bAvcConfigSent = false;
  m_sendTimer.Cancel();
  CPlayerLock lock(m_sendLock);
  for (CVideoData* d : m_sendList) delete d;
  m_sendList.clear();
  m_bSyncQueued = false;
  return 0;
}

bool CUcLocalFilePlayer::CanEncode() {
  unsigned int now = get_tick_count();
  long long late = static_cast<long long>(m_dwEncodeDelay) + static_cast<unsigned int>(now - m_dwLastEncodeTick) -
                   static_cast<long long>(m_dwEncodeInterval);
  if (late <= 0) return false;
  m_dwEncodeDelay = static_cast<unsigned int>(late);
  m_dwLastEncodeTick = now;
  if (late > m_dwEncodeInterval) m_dwEncodeDelay = 0;  // a late step makes up for one interval at most
  return true;
}

int CUcLocalFilePlayer::EncodeBlock_t(CTimeValueWrapper& wait) {
  {
    CPlayerLock lock(m_sendLock);
    if (m_sendList.size() >= 3) wait.Set(0, 30000);
  }
  if (!CanEncode()) return 0;
  const unsigned int seek = FollowTheLastSeek();
  CVideoRawData* raw = TakeNewestRawFrame();
  if (!raw) return 10008;
  {
    CPlayerLock lock(m_codecLock);
    if (!m_pVideoCodec) {
      LOG_THIS_INFO("CUcLocalFilePlayer::EncodeBlock_t, new codec");
      m_pVideoCodec = CreateH264Codec(VIDEO_CODEC_ENCODER);
      if (!m_pVideoCodec) {
        UC_ASSERT(m_pVideoCodec);
        delete raw;
        return 10007;
      }
      m_videoCodecParam.m_iInColorFormat = UCPIXFMT_BGRA;
      UcVideoCodecParam param = m_videoCodecParam;
      if (m_iOutputWidth > 0 && m_iOutputHeight > 0) {
        param.cx = m_iOutputWidth;
        param.cy = m_iOutputHeight;
      }
      m_iEncodeWidth = param.cx;
      m_iEncodeHeight = param.cy;
      int rv = m_pVideoCodec->Init(param);
      if (rv != 0) {
        LOG_THIS_WARN("CUcLocalFilePlayer::EncodeBlock_t, Error to init width " << param.cx << " height "
                                                                                 << param.cy);
        // A codec that failed to start encodes nothing: the next frame makes a new one.
        DestoryH264Codec(m_pVideoCodec);
        m_pVideoCodec = nullptr;
        delete raw;
        return rv;
      }
      m_bAvcConfigSent = false;
    }
  }
  unsigned int now = get_tick_count();
  {
    CPlayerLock lock(m_codecLock);
    unsigned int interval = m_iEncodeWidth <= 640 ? 7000 : 14000;
    if (m_bGotKeyFrame && now - m_dwLastKeyTick >= interval && m_pVideoCodec) {
      m_pVideoCodec->ForceKey();
      LOG_THIS_INFO(interval / 1000 << "s : CUcLocalFilePlayer::EncodeBlock_t, ForceKey Frame, key time diff "
                                    << (now - m_dwLastKeyTick) << "ms");
      m_dwLastKeyTick = now;
    }
  }
  int type = 0;
  unsigned char* out = nullptr;
  unsigned int outLength = 0;
  {
    CPlayerLock lock(m_codecLock);
    CDataPackage* frame = raw->m_pData;
    // A frame smaller than the encoder's picture would be read past its end.
    bool whole = frame && static_cast<uint64_t>(frame->GetTopLevelLength()) >=
                              static_cast<uint64_t>(m_iEncodeWidth) * static_cast<uint64_t>(m_iEncodeHeight) * 4;
    if (m_pVideoCodec && whole) {
      unsigned int time = Now();
      type = m_pVideoCodec->EncodeFrame(reinterpret_cast<unsigned char*>(frame->GetTopLevelReadPtr()),
                                        frame->GetTopLevelLength(), m_iEncodeWidth, m_iEncodeHeight, out,
                                        outLength, time);
    }
  }
  unsigned int arrive = raw->m_dwArriveTime;
  delete raw;
  bool key = type == 1 || type == 2;
  if (!key && !m_bGotKeyFrame) return 0;
  m_bGotKeyFrame = true;
  if (!m_bAvcConfigSent) {
    unsigned char* record = nullptr;
    unsigned int recordLength = 0;
    {
      CPlayerLock lock(m_codecLock);
      if (m_pVideoCodec) m_pVideoCodec->GetAvgData(record, recordLength);
    }
    if (key && record && recordLength && outLength) {
      PacketRTPPacket(8, record, recordLength, 0, seek);
      m_bAvcConfigSent = true;
      LOG_THIS_INFO("CUcLocalFilePlayer::EncodeBlock_t send video nal frame ");
    }
  }
  if (type == 0) {
    LOG_THIS_WARN("CUcLocalFilePlayer::EncodeBlock_t invalid frame type " << 0);
    return 10009;
  }
  if (key) {
    LOG_THIS_INFO("CUcLocalFilePlayer::SendVideoData, Key Frame dwrtptimestamp " << (now - m_dwLastKeyTick));
    m_dwLastKeyTick = now;
  }
  if (out && outLength) {
    PacketRTPPacket(key ? 4 : 5, out, outLength, arrive, seek);
    wait.Set(0, 1000);
  }
  return 0;
}

void CUcLocalFilePlayer::DropUnitsBeforeTheSeek() {
  CPlayerLock lock(m_sendLock);
  for (CVideoData* d : m_sendList) {
    if (d->m_dataFlag == 8) m_bResendConfig = true;
    delete d;
  }
  m_sendList.clear();
  m_bSyncQueued = false;
  ++m_seekCount;
}

unsigned int CUcLocalFilePlayer::FollowTheLastSeek() {
  unsigned int seek = 0;
  bool resend = false;
  {
    CPlayerLock lock(m_sendLock);
    seek = m_seekCount;
    resend = m_bResendConfig;
    m_bResendConfig = false;
  }
  if (seek == m_encodedSeek) return seek;
  // The units before the seek were dropped: the receivers need a key frame from the new place.
  m_encodedSeek = seek;
  if (resend) m_bAvcConfigSent = false;
  CPlayerLock lock(m_codecLock);
  if (m_pVideoCodec) m_pVideoCodec->ForceKey();
  return seek;
}

void CUcLocalFilePlayer::PacketRTPPacket(unsigned short type, unsigned char* data, unsigned int length,
                                         unsigned int timeStamp, unsigned int seek) {
  CPlayerLock lock(m_sendLock);
  if (seek != m_seekCount) {
    // Encoded from a picture of the old place while the seek ran.
    if (type == 8) m_bResendConfig = true;
    return;
  }
  if (type == 4) {
    while (!m_sendList.empty() && m_sendList.front()->m_dataFlag != 8) {
      delete m_sendList.front();
      m_sendList.pop_front();
    }
    m_bSyncQueued = true;
  } else if (type == 8) {
    for (CVideoData* d : m_sendList) delete d;
    m_sendList.clear();
    m_bSyncQueued = true;
  } else if (type == 5 && !m_bSyncQueued) {
    return;  // undecodable without the key frame it refers to
  }
  m_sendList.push_back(new CVideoData(type, data, length, timeStamp, get_tick_count()));
}

void CUcLocalFilePlayer::OnSendData() {
  CPlayerLock lock(m_sendLock);
  if (!m_pSink) {
    UC_ASSERT(m_pSink);
    return;
  }
  unsigned int now = get_tick_count();
  if (!m_sendList.empty()) {
    CVideoData* front = m_sendList.front();
    bool sync = front->m_dataFlag == 4 || front->m_dataFlag == 8;
    bool unknown = front->m_dwTimeStamp == 0xFFFFFFFFu || front->m_dwTick == 0xFFFFFFFFu || now == 0xFFFFFFFFu;
    if (!sync && !unknown && now - front->m_dwTick >= kStaleMs) {
      // A sink that kept refusing: what waits can no longer be decoded; cut back to a sync point.
      m_bSyncQueued = false;
      delete front;
      m_sendList.pop_front();
      while (!m_sendList.empty()) {
        CVideoData* next = m_sendList.front();
        if (next->m_dataFlag == 4 || next->m_dataFlag == 8) {
          m_bSyncQueued = true;
          break;
        }
        LOG_THIS_WARN("CUcAvVideoEngine::OnSendData() m_dataFlag " << next->m_dataFlag << " m_dwTimeStamp "
                                                                   << next->m_dwTimeStamp << " sequence "
                                                                   << next->sequence << " dwCurrentTicket " << now);
        delete next;
        m_sendList.pop_front();
      }
    }
  }
  while (!m_sendList.empty()) {
    CVideoData* front = m_sendList.front();
    if (m_pSink->OnDataIndation(*front->m_pData, front->m_dataFlag, front->m_dwTimeStamp) != 0) break;
    delete front;
    m_sendList.pop_front();
  }
}
