// CUcVideoChannel, the output side: decoded pictures to the renderer, the hardware decoder's
// start-code stream, the render control that paces a media file against its sound, and the
// AVC configuration's parameter sets.
#include "engine/media/video/video_channel_mgr.h"

#include <cstring>

#include "engine/base/log_wrapper.h"
#include "engine/media/audio/lod_av_sync.h"

namespace {

const unsigned char kStartCode[4] = {0, 0, 0, 1};

bool Check(bool ok, const char* expression, int line) {
  if (!ok) CLogWrapper::WriteAssertion("void CUcVideoChannel::ParseAVCConfigure(const unsigned char*, unsigned int)",
                                       line, __FILE__, expression);
  return ok;
}

}  // namespace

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
