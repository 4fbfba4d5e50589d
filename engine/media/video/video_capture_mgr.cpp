#include "engine/media/video/video_capture_mgr.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/log_wrapper.h"

namespace {

bool PreEncoded(int format) {
  return format == UCPIXFMT_H264_SPSPPS || format == UCPIXFMT_H264_KEY || format == UCPIXFMT_H264_FRAME;
}

struct Plane {
  int64_t row = 0;     // bytes of one packed row
  int64_t rows = 0;
  int64_t stride = 0;  // bytes from one row to the next in the frame as it came
};

// The planes of a picture: packed, or with luma rows stride bytes apart (the chroma rows of the
// planar formats follow in proportion). False for a format without a known layout.
bool Planes(int format, int64_t w, int64_t h, int64_t stride, std::vector<Plane>& planes) {
  planes.clear();
  auto packed = [&](int64_t bytes) {
    planes.push_back({w * bytes, h, stride ? stride : w * bytes});
    return true;
  };
  const int64_t cw = (w + 1) / 2, ch = (h + 1) / 2;
  switch (format) {
    case UCPIXFMT_BGR24:
    case UCPIXFMT_RGB24: return packed(3);
    case UCPIXFMT_RGBA:
    case UCPIXFMT_BGRA: return packed(4);
    case UCPIXFMT_RGB565:
    case UCPIXFMT_BGR555:
    case UCPIXFMT_YUYV:
    case UCPIXFMT_UYVY: return packed(2);
    case UCPIXFMT_I420:
    case UCPIXFMT_YV12:
      planes.push_back({w, h, stride ? stride : w});
      planes.push_back({cw, ch, stride ? stride / 2 : cw});
      planes.push_back({cw, ch, stride ? stride / 2 : cw});
      return true;
    case UCPIXFMT_NV12:
    case UCPIXFMT_NV21:
      planes.push_back({w, h, stride ? stride : w});
      planes.push_back({2 * cw, ch, stride ? stride : 2 * cw});
      return true;
    case UCPIXFMT_YUV411P:
      planes.push_back({w, h, stride ? stride : w});
      planes.push_back({(w + 3) / 4, h, stride ? stride / 4 : (w + 3) / 4});
      planes.push_back({(w + 3) / 4, h, stride ? stride / 4 : (w + 3) / 4});
      return true;
    default: return false;
  }
}

int64_t PackedSize(const std::vector<Plane>& planes) {
  int64_t total = 0;
  for (const Plane& p : planes) total += p.row * p.rows;
  return total;
}

}  // namespace

// ---- CaptureSink ----

CaptureSink::CaptureSink(CDevice* device) : m_pDevice(device) {
  m_param.Width = 320;
  m_param.Height = 240;
  m_param.PixFmt = UCPIXFMT_YUYV;
  m_param.Stride = 0;
  m_param.BitCount = 16;
  m_param.QpType = 3;
  m_param.Fps = 25;
  m_pVideoOperate = VideoDeviceOperate::Create(device && device->Type() == 3 ? 1 : 0);
}

CaptureSink::~CaptureSink() {
  {
    CLockObjT<CMutexWrapper> guard(m_lock);
    m_sinks.clear();
  }
  VideoDeviceOperate::Delete(m_pVideoOperate);
  m_pVideoOperate = nullptr;
}

void CaptureSink::SetEnableFilp(unsigned char flip) { m_bFlip.store(flip); }

void CaptureSink::SetOBSValid(unsigned char valid) {
  m_bOBSValid.store(valid);
  if (m_pVideoOperate) m_pVideoOperate->SetOBSValid(valid);
}

VideoCaptureParam CaptureSink::GetParam() {
  CLockObjT<CMutexWrapper> guard(m_lock);
  return m_param;
}

void CaptureSink::SetParam(const VideoCaptureParam& param, unsigned char& changed) {
  CLockObjT<CMutexWrapper> guard(m_lock);
  changed = 0;
  if (m_param.Width == param.Width && m_param.Height == param.Height && m_param.QpType == param.QpType &&
      m_param.Fps >= param.Fps)
    return;
  changed = 1;
  m_param = param;
  m_param.PixFmt = UCPIXFMT_YUYV;
  m_param.BitCount = 16;
}

void CaptureSink::AddExternalSink(IVideoDataSink* sink) {
  CLockObjT<CMutexWrapper> guard(m_lock);
  for (IVideoDataSink* s : m_sinks)
    if (s == sink) return;
  m_sinks.push_back(sink);
}

int CaptureSink::RemoveExternalSink(IVideoDataSink* sink) {
  CLockObjT<CMutexWrapper> guard(m_lock);
  const size_t before = m_sinks.size();
  m_sinks.remove(sink);
  LOG_THIS_INFO("  CaptureSink::RemoveExternalSink.(2) Sink size(iBefore)=" << before
                                                                         << ", Sink size(iAfter)=" << m_sinks.size());
  return static_cast<int>(m_sinks.size());
}

int CaptureSink::GetSinkCount() {
  CLockObjT<CMutexWrapper> guard(m_lock);
  return static_cast<int>(m_sinks.size());
}

int CaptureSink::DeliveredHeight(int width, int height, int mode) {
  return mode == 1 ? ((width * 9 / 16 + 15) / 16) * 16 : height;
}

void CaptureSink::Deliver(const VideoParam& param, void* data, int len) {
  CLockObjT<CMutexWrapper> guard(m_lock);
  for (IVideoDataSink* sink : m_sinks) sink->OnVideoData(param, data, len);
}

int CaptureSink::OnVideoData(const VideoParam& param, void* data, int len) {
  if (PreEncoded(param.PixFmt)) {
    Deliver(param, data, len);
    return 0;
  }
  VideoCaptureParam wanted;
  {
    CLockObjT<CMutexWrapper> guard(m_lock);
    if (m_bOBSValid.load()) {
      for (IVideoDataSink* sink : m_sinks) sink->OnVideoData(param, data, len);
      return 0;
    }
    m_param.PixFmt = UCPIXFMT_I420;
    wanted = m_param;
  }
  if (!data || len <= 0) return 10001;
  const int64_t sw = static_cast<WORD>(param.Width);
  const int64_t sh = static_cast<WORD>(std::abs(param.Height));
  int format = param.PixFmt;
  unsigned char* picture = static_cast<unsigned char*>(data);
  int64_t length = len;
  std::vector<Plane> planes;
  if (Planes(format, sw, sh, 0, planes)) {
    // Padded rows are packed once; the converters read rows of exactly their width.
    if (param.Stride > planes[0].row) {
      std::vector<Plane> strided;
      Planes(format, sw, sh, param.Stride, strided);
      int64_t offset = 0, need = 0;
      for (const Plane& p : strided) {
        if (p.stride < p.row) return 10001;
        need = offset + p.stride * (p.rows - 1) + p.row;
        offset += p.stride * p.rows;
      }
      if (length < need) {
        LOG_THIS_ERROR("CaptureSink::OnVideoData short padded frame, len=" << len << ", need=" << need);
        return 10001;
      }
      m_repack.resize(static_cast<size_t>(PackedSize(planes)));
      unsigned char* to = m_repack.data();
      const unsigned char* from = picture;
      for (const Plane& p : strided) {
        for (int64_t r = 0; r < p.rows; ++r) memcpy(to + r * p.row, from + r * p.stride, static_cast<size_t>(p.row));
        to += p.row * p.rows;
        from += p.stride * p.rows;
      }
      picture = m_repack.data();
      length = static_cast<int64_t>(m_repack.size());
    }
    const int64_t need = PackedSize(planes);
    if (length < need) {
      LOG_THIS_ERROR("CaptureSink::OnVideoData short frame, len=" << length << ", need=" << need);
      return 10001;
    }
    if (format == UCPIXFMT_YV12) {
      const size_t y = static_cast<size_t>(planes[0].row * planes[0].rows);
      const size_t c = static_cast<size_t>(planes[1].row * planes[1].rows);
      if (m_reorder.size() != static_cast<size_t>(length)) m_reorder.assign(static_cast<size_t>(length), 0);
      memcpy(m_reorder.data(), picture, y);
      memcpy(m_reorder.data() + y, picture + y + c, c);
      memcpy(m_reorder.data() + y + c, picture + y, c);
      picture = m_reorder.data();
      format = UCPIXFMT_I420;
    }
  }
  const int dw = wanted.Width;
  const int dh = DeliveredHeight(wanted.Width, wanted.Height, m_nDisplayMode.load());
  unsigned char* out = picture;
  unsigned int outLength = static_cast<unsigned int>(length);
  if (format != UCPIXFMT_I420 || sw != dw || sh != dh) {
    const BOOL flip = format == UCPIXFMT_BGR24 || format == UCPIXFMT_RGBA;
    if (m_convert.InitIfNeed(static_cast<WORD>(sw), static_cast<WORD>(sh), static_cast<UCPixFmt>(format), dw, dh,
                             UCPIXFMT_I420, flip, 0) != 0 ||
        m_convert.ConvertColorSpace(picture, static_cast<unsigned int>(length), out, outLength) != 0)
      return 10001;
  } else {
    outLength = static_cast<unsigned int>(PackedSize(planes));
  }
  VideoParam delivered = wanted;
  delivered.PixFmt = UCPIXFMT_I420;
  delivered.BitCount = 16;
  delivered.Height = dh;
  Deliver(delivered, out, static_cast<int>(outLength));
  return 0;
}

// ---- CUcVideoCaptureMgr ----

CUcVideoCaptureMgr::~CUcVideoCaptureMgr() {
  LOG_THIS_INFO(" CUcVideoCaptureMgr::~CUcVideoCaptureMgr");
  CLockObjT<CMutexWrapper> guard(m_lock);
  for (CaptureSink* capture : m_captures) {
    if (capture->Operate()) capture->Operate()->StopCaptureVideo();
    delete capture;
  }
  m_captures.clear();
}

CaptureSink* CUcVideoCaptureMgr::FindLocked(CDevice* device) {
  for (CaptureSink* capture : m_captures)
    if (capture->Device() == device) return capture;
  return nullptr;
}

CaptureSink* CUcVideoCaptureMgr::Capture(CDevice* device) {
  CLockObjT<CMutexWrapper> guard(m_lock);
  return FindLocked(device);
}

size_t CUcVideoCaptureMgr::CaptureCount() {
  CLockObjT<CMutexWrapper> guard(m_lock);
  return m_captures.size();
}

void CUcVideoCaptureMgr::Remove(CaptureSink* capture) {
  {
    CLockObjT<CMutexWrapper> guard(m_lock);
    m_captures.remove(capture);
  }
  delete capture;
}

bool CUcVideoCaptureMgr::StartCapture(CDevice* device, IVideoDataSink* sink, const VideoCaptureParam* param,
                                      int displayMode) {
  LOG_THIS_INFO(" CUcVideoCaptureMgr::StartCapture(" << (device ? device->UniqueName() : "") << ","
                                                     << (param ? param->Width : 0) << "," << (param ? param->Height : 0)
                                                     << " )" << ", bEnableFilp=" << m_bEnableFilp);
  if (!device || !device->UniqueName()[0]) return false;
  CaptureSink* capture;
  {
    CLockObjT<CMutexWrapper> guard(m_lock);
    const BYTE kind = device->Type();
    if (kind != 0 && kind != 3) return false;
    capture = FindLocked(device);
  }
  if (capture) {
    if (!param) {
      capture->AddExternalSink(sink);
      return true;
    }
    unsigned char changed = 0;
    capture->SetParam(*param, changed);
    capture->AddExternalSink(sink);
    if (!changed) return true;
    VideoDeviceOperate* operate = capture->Operate();
    operate->StopCaptureVideo();
    operate->SetDeviceCaptureParam(device->CaptureParam());
    const VideoCaptureParam p = capture->GetParam();
    if (operate->StartCaptureVideo(capture, device->UniqueName(), p.Width, p.Height, p.Fps) == 0) return true;
    Remove(capture);
    LOG_THIS_ERROR(" CUcVideoCaptureMgr::StartCapture(" << device->UniqueName() << " ) failed(111).");
    return false;
  }
  capture = new CaptureSink(device);
  VideoDeviceOperate* operate = capture->Operate();
  if (!operate) {
    delete capture;
    LOG_THIS_ERROR(" CUcVideoCaptureMgr::StartCapture(" << device->UniqueName() << " ) no camera operation.");
    return false;
  }
  capture->SetPreProcess(m_bPreProcess);
  capture->SetDisplayMode(displayMode);
  capture->AddExternalSink(sink);
  if (m_bOBSValid) capture->SetOBSValid(m_bOBSValid);
  capture->SetEnableFilp(m_bEnableFilp);
  operate->SetDeviceCaptureParam(device->CaptureParam());
  if (param) {
    unsigned char changed = 0;
    capture->SetParam(*param, changed);
  }
  const VideoCaptureParam p = capture->GetParam();
  if (operate->StartCaptureVideo(capture, device->UniqueName(), p.Width, p.Height, p.Fps) == 0) {
    CLockObjT<CMutexWrapper> guard(m_lock);
    m_captures.push_back(capture);
    return true;
  }
  delete capture;
  LOG_THIS_ERROR(" CUcVideoCaptureMgr::StartCapture(" << device->UniqueName() << " ) failed(222).");
  return false;
}

bool CUcVideoCaptureMgr::Stop(CDevice* device, IVideoDataSink* sink) {
  LOG_THIS_INFO(" CUcVideoCaptureMgr::Stop(" << (device ? device->UniqueName() : "") << " ).");
  CaptureSink* capture;
  {
    CLockObjT<CMutexWrapper> guard(m_lock);
    capture = FindLocked(device);
  }
  if (!capture) return true;
  if (capture->RemoveExternalSink(sink) == 0) {
    capture->Operate()->StopCaptureVideo();
    Remove(capture);
  }
  return true;
}

bool CUcVideoCaptureMgr::RefreshDevice(CDevice* device) {
  LOG_THIS_INFO(" CUcVideoCaptureMgr::RefreshDevice(" << (device ? device->UniqueName() : ""));
  CaptureSink* capture;
  {
    CLockObjT<CMutexWrapper> guard(m_lock);
    if (!device || device->Type() != 3) return false;
    capture = FindLocked(device);
  }
  if (!capture) return true;
  VideoDeviceOperate* operate = capture->Operate();
  operate->StopCaptureVideo();
  const VideoCaptureParam p = capture->GetParam();
  if (operate->StartCaptureVideo(capture, device->UniqueName(), p.Width, p.Height, p.Fps) != 0)
    LOG_THIS_ERROR(" CUcVideoCaptureMgr::StartCapture(" << device->UniqueName() << " ) failed(111).");
  return true;
}

int CUcVideoCaptureMgr::ForceKey(CDevice* device, unsigned char bAvc) {
  LOG_THIS_INFO("CUcVideoCaptureMgr::ForceKey, bAvc=" << bAvc);
  if (!device || (device->Type() != 0 && device->Type() != 3)) return 0;
  CaptureSink* capture;
  {
    CLockObjT<CMutexWrapper> guard(m_lock);
    capture = FindLocked(device);
  }
  if (capture) capture->Operate()->ForceKey(bAvc);
  LOG_THIS_INFO("CUcVideoCaptureMgr::ForceKey, pCapture=" << static_cast<void*>(capture));
  return 0;
}

void CUcVideoCaptureMgr::SetDisplayMode(CDevice* device, int mode) {
  CLockObjT<CMutexWrapper> guard(m_lock);
  if (CaptureSink* capture = FindLocked(device)) capture->SetDisplayMode(mode);
}

void CUcVideoCaptureMgr::SetPreProcess(unsigned char flag) {
  LOG_THIS_INFO(" CUcVideoCaptureMgr::SetPreProcess(" << flag);
  if (flag == m_bPreProcess) return;
  m_bPreProcess = flag;
  CLockObjT<CMutexWrapper> guard(m_lock);
  for (CaptureSink* capture : m_captures) capture->SetPreProcess(flag);
}

void CUcVideoCaptureMgr::SetOBSValid(unsigned char valid) {
  CLockObjT<CMutexWrapper> guard(m_lock);
  for (CaptureSink* capture : m_captures) capture->SetOBSValid(valid);
  m_bOBSValid = valid;
}

void CUcVideoCaptureMgr::SetEnableFilp(unsigned char flip) {
  CLockObjT<CMutexWrapper> guard(m_lock);
  for (CaptureSink* capture : m_captures) capture->SetEnableFilp(flip);
  m_bEnableFilp = flip;
}
