// CUcVideoEngine, its cameras: making and deleting devices, their arrival and removal, the device
// lists and operations, the captured frames on their way to the encoder, preview, and whether a
// frame is due at the capture rate.
#include "engine/media/video/video_engine.h"

#include "engine/base/log_wrapper.h"
#include "engine/media/video/video_device.h"

// The device keeps a plain pointer to this engine, so it must not be used after the engine is
// gone.
CDevice* CUcVideoEngine::CreateDevice(unsigned char) { return new CVideoDevice(this); }

void CUcVideoEngine::DeleteDevice(CDevice* device) { delete device; }

void CUcVideoEngine::OnDeviceAdd(CDevice* device, int count) {
  if (m_pDevSink) m_pDevSink->OnDeviceAdd(device, count);
  ReportStatus(0);
}

// Stops whatever still runs on the device before the outer sink is told of the removal. If the
// last camera was capturing, the statuses are 4 and then 1; with another one left, 4 and then 0.
void CUcVideoEngine::OnDeviceRemove(CDevice* device, int count) {
  bool lost = false;
  if (m_bCapturing) {
    if (device == m_pPreviewDev) {
      m_pCaptureMgr->Stop(device, m_pPreviewSink);
      m_pPreviewDev = nullptr;
    }
    if (device == m_pActiveDev) {
      m_bNeedNoticStatus = false;
      StopCapture();
      m_bNeedNoticStatus = true;
      lost = true;
    }
  }
  // Cleared even when nothing was capturing, because Init may have set it; a later start must not
  // use a removed device.
  if (device == m_pActiveDev) m_pActiveDev = nullptr;
  if (m_pDevSink) m_pDevSink->OnDeviceRemove(device, count);
  if (lost) ReportStatus(4);
  ReportStatus(count < 1 ? 1 : 0);
}

void CUcVideoEngine::OnDeviceCaptureChange(CDevice* device) {
  if (!m_bCapturing || !device || device != m_pPreviewDev) return;
  m_pCaptureMgr->Stop(device, m_pPreviewSink);
  // Cleared so that Preview does not stop the same device a second time. The sink pointer is left
  // in place because the restart on the next line needs it.
  m_pPreviewDev = nullptr;
  Preview(device, m_pPreviewSink);
}

IAvDeviceEnum* CUcVideoEngine::CreateVideoEnum(IDeviceNotify* notify) {
  // Null without a sink, so the caller has to cope with getting no enumerator.
  return m_pSink ? m_pSink->CreateVideoEnum(notify) : nullptr;
}

void CUcVideoEngine::DeleteVideoEnum(IAvDeviceEnum* e) {
  LOG_THIS_INFO("CUcVideoEngine::DeleteVideoEnum,m_pSink=" << static_cast<void*>(m_pSink)
                                                          << ", pEnum=" << static_cast<void*>(e));
  if (m_pSink) m_pSink->DeleteVideoEnum(e);
}

VideoDeviceOperate* CUcVideoEngine::CreateDevieOperate() { return m_pSink ? m_pSink->CreateDevieOperate() : nullptr; }

void CUcVideoEngine::DeleteDevieOperate(VideoDeviceOperate* operate) {
  if (m_pSink) m_pSink->DeleteDevieOperate(operate);
}

int CUcVideoEngine::OnVideoData(const VideoParam& param, void* data, int len) {
  if (!m_bInit.load()) return 0;
  const int format = param.PixFmt;
  if (format == UCPIXFMT_H264_SPSPPS || format == UCPIXFMT_H264_KEY || format == UCPIXFMT_H264_FRAME) {
    const DATAFLAG df = format == UCPIXFMT_H264_SPSPPS ? VIDEO_DATAFLAG_AVC
                        : format == UCPIXFMT_H264_KEY  ? VIDEO_DATAFLAG_KEY
                                                       : VIDEO_DATAFLAG_FRAME;
    m_pSendChannel->PacketRTPPacketBYHARD(param, df, static_cast<LPBYTE>(data), static_cast<DWORD>(len), 0);
    return 0;
  }
  {
    // The block ends before the send channel is called, so encoding does not hold up BindRender or
    // UnbindRender.
    CLockObjT<CMutexWrapper> guard(m_Mutex);
    if (m_pLocalRender) {
      VideoDisPlayParam display;
      display.Width = param.Width;
      display.Height = param.Height;
      display.PixFmt = static_cast<uint32_t>(param.PixFmt);
      display.BitCount = param.BitCount;
      // A zero height leaves the default ratio of 1.777777; 640 by 480 gives 1.333.
      if (param.Height != 0)
        display.DisplayRatio = static_cast<float>(static_cast<double>(param.Width) / static_cast<double>(param.Height));
      m_pLocalRender->OnVideoData(display, data, len);
    }
  }
  m_pSendChannel->OnVideoData(param, data, len);
  return 0;
}

int CUcVideoEngine::DeviceCount() { return m_bInit.load() && m_pDeviceMgr ? m_pDeviceMgr->DeviceCount() : 0; }

CDevice* CUcVideoEngine::Device(int index) {
  return m_bInit.load() && m_pDeviceMgr ? m_pDeviceMgr->Device(index) : nullptr;
}

// One preview runs at a time: a new one stops the old, even on the same device. It uses the
// engine's current capture parameters, and a failed start clears both preview pointers, so no
// preview is left.
bool CUcVideoEngine::Preview(CDevice* device, IVideoDataSink* sink) {
  if (!device || !m_bInit.load()) return false;
  LOG_THIS_INFO("CUcVideoEngine::Preview " << device->UniqueName());
  if (m_pPreviewDev) m_pCaptureMgr->Stop(m_pPreviewDev, m_pPreviewSink);
  m_pPreviewDev = device;
  m_pPreviewSink = sink;
  if (m_pCaptureMgr->StartCapture(device, sink, &m_CaptureParam, m_nDisplayMode)) return true;
  m_pPreviewDev = nullptr;
  m_pPreviewSink = nullptr;
  LOG_THIS_ERROR("CUcVideoEngine::Preview failed");
  return false;
}

bool CUcVideoEngine::StopPreview() {
  // The capture manager is tested because DeInit may have freed it already.
  if (m_pPreviewDev && m_pCaptureMgr) m_pCaptureMgr->Stop(m_pPreviewDev, m_pPreviewSink);
  m_pPreviewDev = nullptr;
  return true;
}

// False before Init; the image devices call this after a rename, so their result is 0 then.
bool CUcVideoEngine::RefreshCapture(CDevice* device) { return m_pCaptureMgr && m_pCaptureMgr->RefreshDevice(device); }

void CUcVideoEngine::OnSetImageActiveState(bool active) {
  if (active)
    ReportStatus(0);
  else if (DeviceCount() <= 1)
    ReportStatus(1);
}

bool CUcVideoEngine::DoFrameRateCheck() {
  const DWORD now = CUtilFunction::GetTimeStamp();
  // Zero means no frame has passed since the capture started. Backdating by one interval makes the
  // remaining time 0, so the first frame is due at once.
  if (m_dwLastDue == 0) m_dwLastDue = now - static_cast<DWORD>(m_nFrameInterval);
  const int remaining = static_cast<int>(m_dwLastDue + static_cast<DWORD>(m_nFrameInterval) +
                                         static_cast<DWORD>(m_nLateness) - now);
  if (remaining > 0) return false;
  m_dwLastDue = now;
  // A long gap is worked off gradually: 500 ms late at a 66 ms interval, the calls that follow are
  // due at once, each pass taking one interval off the debt, until the schedule is caught up.
  m_nLateness = remaining;
  return true;
}
