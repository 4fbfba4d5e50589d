/*
 * Runs the local camera and routes video both ways. Init builds the device, capture, channel and
 * send parts, and m_bInit tells the other calls that these exist. StartCapture chooses a device
 * and registers the engine as its frame sink; OnVideoData then hands each frame to the local
 * renderer and the send channel, or straight to packetizing if it is already H.264. Received
 * packages go through VideoData to the channel manager. Settings arrive through SetOption or
 * ApplyChange, which restarts the capture when it must. m_Mutex guards the local renderer alone.
 */
#include "engine/media/video/video_engine.h"

#include <cstring>

#include "engine/media/audio/av_util.h"
#include "engine/base/log_wrapper.h"
#include "engine/media/video/video_device.h"

namespace {

// Also the answer to capture parameters out of range and to a start that no device accepted, not
// just to a missing Init.
constexpr int kNotInit = 10001;

// Keeps the divisor in StartCapture above zero: a rate of 0 or -1 counts as 25, which gives a 40
// ms interval.
int RateOrDefault(int fps) { return fps < 1 ? 25 : fps; }

}  // namespace

CUcVideoEngine::CUcVideoEngine(CUcDeviceManagerSink* devSink) : m_pDevSink(devSink) {
  m_CaptureParam.Width = 320;
  m_CaptureParam.Height = 240;
  m_CaptureParam.PixFmt = -1;
  m_CaptureParam.Stride = 0;
  m_CaptureParam.BitCount = 0;
  m_CaptureParam.QpType = 3;
  m_CaptureParam.Fps = 15;
}

CUcVideoEngine::~CUcVideoEngine() {
  FreeParts();
  CLockObjT<CMutexWrapper> guard(m_Mutex);
  delete m_pLocalRender;
  m_pLocalRender = nullptr;
}

// Each pointer is nulled after its delete, so the destructor can run this again after DeInit and
// find nothing left to free.
void CUcVideoEngine::FreeParts() {
  // The captures stop first: no frame reaches the send channel once it goes, and no capture
  // outlives its device.
  delete m_pCaptureMgr;
  m_pCaptureMgr = nullptr;
  // The camera enumerator is freed here too when the module did not free it (DestoryVideoEnum):
  // the device manager leaves camera enumerators to the engine.
  if (m_pDeviceMgr) m_pDeviceMgr->DestoryIEum();
  delete m_pDeviceMgr;
  m_pDeviceMgr = nullptr;
  delete m_pVideoChannelMgr;
  m_pVideoChannelMgr = nullptr;
  delete m_pSendChannel;
  m_pSendChannel = nullptr;
}

void CUcVideoEngine::ReportStatus(unsigned short status) {
  if (m_pSink) m_pSink->OnVideoCameraDeviceStatus(status);
}

void CUcVideoEngine::ReportPresence() { ReportStatus(m_pDeviceMgr && m_pDeviceMgr->DeviceCount() > 0 ? 0 : 1); }

// Finds the device whose name the sink remembers and makes it active; null when the manager knows
// no such device. The device manager must exist.
CDevice* CUcVideoEngine::DefaultDevice() {
  std::string name;
  if (m_pSink) m_pSink->OnReadDefVideoDeviceName(name);
  CDevice* device = m_pDeviceMgr->Device(name.c_str());
  if (device) {
    if (device->Type() == 3) {
      // The saved name of an image is the 10-character prefix plus the path, so "##IMAGE : a.bmp"
      // yields "a.bmp". SetImagePath and SaveImage must run before SetActive, which opens the file
      // named by the committed id.
      device->SetImagePath(name.size() > 10 ? name.substr(10) : std::string());
      device->SaveImage();
    }
    device->SetActive();
  }
  return device;
}

int CUcVideoEngine::Init(IVideoEngineSink* sink, long long myUserId) {
  LOG_THIS_INFO("CUcVideoEngine::Init() m_bInit=" << m_bInit.load());
  // A repeated Init only reports camera presence again; the sink and user id of the first call
  // stay in force.
  if (m_bInit.load()) {
    ReportPresence();
    return 0;
  }
  // Set before the device manager is initialised, because the engine's callbacks for enumerators
  // and status go through this sink.
  m_pSink = sink;
  m_pDeviceMgr = new CUcDeviceManager(0, this);
  m_pCaptureMgr = new CUcVideoCaptureMgr();
  m_pVideoChannelMgr = new CUcVideoChannelMgr();
  m_pSendChannel = new CUcVideoSendChannel(this);
  m_pDeviceMgr->Init();
  m_pVideoChannelMgr->Init();
  m_llUserId = myUserId;
  m_pSendChannel->SetSSRC(m_dwSrcId);
  m_bCapturing = false;
  m_pActiveDev = nullptr;
  // Raised only once the parts are built, since other methods use them without a null check after
  // testing this flag.
  m_bInit.store(true);
  ReportPresence();
  m_pActiveDev = DefaultDevice();
  m_VideoSetting = VideoSettingParam();
  return 0;
}

int CUcVideoEngine::DeInit() {
  LOG_THIS_INFO("CUcVideoEngine::DeInit()");
  // Lowered before the parts are freed, so that a frame arriving from now on returns at the first
  // test in OnVideoData. The local renderer is not freed here; it stays until the destructor or a
  // later bind or unbind.
  m_bInit.store(false);
  FreeParts();
  m_pActiveDev = nullptr;
  m_pPreviewDev = nullptr;
  m_pPreviewSink = nullptr;
  m_bCapturing = false;
  return 0;
}

int CUcVideoEngine::SetSrcId(unsigned int ssrc) {
  // Kept as well as passed on, so an id set before Init reaches the send channel when Init creates
  // it.
  m_dwSrcId = ssrc;
  if (m_pSendChannel) m_pSendChannel->SetSSRC(ssrc);
  return 0;
}

bool CUcVideoEngine::StartOn(CDevice* device) {
  return m_pCaptureMgr->StartCapture(device, this, &m_CaptureParam, m_nDisplayMode);
}

// Takes the manager's active device, or else the remembered one. Only if both are missing does it
// walk the valid devices and keep the first that starts; a chosen device that fails is not
// replaced by another. The limits are inclusive: 1920 in either dimension and 60 frames a second
// pass.
int CUcVideoEngine::StartCapture(const VideoCaptureParam& param) {
  LOG_THIS_INFO("CUcVideoEngine::StartCapture() m_bNeedNoticStatus=" << m_bNeedNoticStatus);
  if (!m_bInit.load() || param.Width > 1920 || param.Height > 1920 || param.Fps > 60) return kNotInit;
  if (m_bCapturing) StopCapture();
  m_CaptureParam = param;
  // Whole milliseconds: 15 frames a second give 1000 / 15 = 66.
  m_nFrameInterval = 1000 / RateOrDefault(m_CaptureParam.Fps);
  // Zero makes DoFrameRateCheck treat its next call as the first, with no lateness carried over
  // from the previous capture.
  m_dwLastDue = 0;
  m_nLateness = 0;
  m_pActiveDev = m_pDeviceMgr->ActiveDevice();
  if (!m_pActiveDev) m_pActiveDev = DefaultDevice();
  m_pCaptureMgr->SetEnableFilp(m_VideoSetting.Flip);
  if (m_pActiveDev) {
    m_bCapturing = StartOn(m_pActiveDev);
  } else {
    for (CDevice* device = m_pDeviceMgr->NextValidDevice(nullptr); device;
         device = m_pDeviceMgr->NextValidDevice(device)) {
      // An unset rate of -1 is tried as 25 for this start only. The caller's value is put back
      // because ApplyChange compares against it and GetOption returns it.
      const int fps = m_CaptureParam.Fps;
      if (m_CaptureParam.Fps == -1) m_CaptureParam.Fps = 25;
      m_bCapturing = StartOn(device);
      m_CaptureParam.Fps = fps;
      if (m_bCapturing) {
        m_pActiveDev = device;
        device->SetActive();
        break;
      }
    }
  }
  if (m_bCapturing) {
    m_pSendChannel->SetQpType(m_CaptureParam.QpType);
    m_pSendChannel->StartSend(RateOrDefault(m_CaptureParam.Fps));
    LOG_THIS_INFO("CUcVideoEngine::StartCapture() success \r\n");
    if (m_bNeedNoticStatus) ReportStatus(2);
    // DefaultDevice reads this name back at the next Init, or when a start finds no active device.
    if (m_pSink) m_pSink->OnSaveDefVideoDeviceName(m_pActiveDev->UniqueName());
  }
  LOG_THIS_INFO("CUcVideoEngine::StartCapture() success.");
  m_bNeedNoticStatus = true;
  return m_bCapturing ? 0 : kNotInit;
}

int CUcVideoEngine::StopCapture() {
  LOG_THIS_INFO("CUcVideoEngine::StopCapture()");
  if (!m_bInit.load()) return kNotInit;
  // A second stop finds m_bCapturing false, so it sends no status and still returns 0. The device
  // pointer is kept for the next start.
  if (m_bCapturing && m_pActiveDev) {
    m_pCaptureMgr->Stop(m_pActiveDev, this);
    m_pSendChannel->StopSend();
    if (m_bNeedNoticStatus) ReportStatus(3);
  }
  m_bCapturing = false;
  return 0;
}

int CUcVideoEngine::PauseCapture(unsigned char pause) {
  LOG_THIS_INFO("CUcVideoEngine::PauseCapture " << pause);
  return m_bInit.load() ? 0 : kNotInit;
}

int CUcVideoEngine::ForceKeyFrame(unsigned char bAvc) {
  if (!m_bInit.load() || !m_bCapturing) return kNotInit;
  // Both ends are asked, because the stream may be encoded by the send channel or arrive from the
  // device already as H.264.
  m_pSendChannel->ForceKeyFrame(bAvc != 0);
  m_pCaptureMgr->ForceKey(m_pActiveDev, bAvc);
  return 0;
}

int CUcVideoEngine::BindRender(long long userId, IRenderer* renderer, unsigned char isPexip) {
  if (!m_bInit.load()) return kNotInit;
  if (userId != m_llUserId) return m_pVideoChannelMgr->BindRender(userId, renderer, isPexip);
  // OnVideoData holds this lock while it draws, so the old wrapper is not deleted in the middle of
  // a frame. The same holds in UnbindRender: once it returns, no local frame is still being drawn.
  CLockObjT<CMutexWrapper> guard(m_Mutex);
  delete m_pLocalRender;
  m_pLocalRender = new CDecoratorRender(renderer);
  return 0;
}

int CUcVideoEngine::UnbindRender(long long userId) {
  if (!m_bInit.load()) return kNotInit;
  if (userId != m_llUserId) return m_pVideoChannelMgr->UnbindRender(userId);
  CLockObjT<CMutexWrapper> guard(m_Mutex);
  delete m_pLocalRender;
  m_pLocalRender = nullptr;
  return 0;
}

int CUcVideoEngine::VideoData(unsigned short type, long long userId, CDataPackage& package) {
  if (!m_bInit.load()) return kNotInit;
  return m_pVideoChannelMgr->VideoData(type & 0xFF, userId, package);
}

int CUcVideoEngine::GetOption(VIDEO_OPT_TYPE option, void* data) {
  if (!m_bInit.load()) return kNotInit;
  if (option != AV_ENGINE_VIDEO_CODEC_PARAM_QUERY) return 0;
  LOG_THIS_INFO("CUcVideoEngine::GetOption AV_ENGINE_VIDEO_CODEC_PARAM_QUERY ");
  if (!data) return 10008;
  auto* user = static_cast<VideoUserParam*>(data);
  if (user->UserId == m_llUserId) {
    user->Width = m_CaptureParam.Width;
    user->Height = m_CaptureParam.Height;
    user->Fps = m_CaptureParam.Fps;
    user->QpType = m_pSendChannel->GetQpType();
    user->PreProcess = m_pCaptureMgr->PreProcess() ? 1 : 0;
    user->DisplayMode = m_nDisplayMode;
    return 0;
  }
  VideoDisPlayParam display;
  if (m_pVideoChannelMgr->GetVideoInfo(user->UserId, user->QpType, user->Fps, display) != 0) {
    // A user without a channel shows nothing yet.
    user->Width = 0;
    user->Height = 0;
    user->DisplayMode = 0;
    return 0;
  }
  user->Width = display.Width;
  user->Height = display.Height;
  user->DisplayMode = display.DisplayRatio <= 1.4f ? 1 : 0;
  return 0;
}

int CUcVideoEngine::SetOption(VIDEO_OPT_TYPE option, void* data) {
  switch (option) {
    case AV_ENGINE_VIDEO_AUTO_ADJUST:
      // Both this option and the next only store a flag, so they work before Init; a null pointer
      // leaves the flag as it was.
      if (data) m_bAudotAdjust = *static_cast<unsigned char*>(data);
      return 0;
    case AV_ENGINE_VIDEO_OBS_DISABLE:
      if (data) m_bOBS_FORCE_DISABLE = *static_cast<unsigned char*>(data) != 0;
      return 0;
    case AV_ENGINE_VIDEO_CODEC_PARAM_SET: {
      if (!m_bInit.load()) return kNotInit;
      if (!data) return 10008;
      const auto* user = static_cast<const VideoUserParam*>(data);
      if (user->UserId != m_llUserId) return -1;
      VideoSettingParam setting;
      setting.CaptureParam = VideoCaptureParam();
      setting.CaptureParam.PixFmt = 0;
      setting.CaptureParam.QpType = 0;
      setting.CaptureParam.Width = user->Width;
      setting.CaptureParam.Height = user->Height;
      setting.CaptureParam.Fps = user->Fps;
      setting.QpType = user->QpType;
      setting.DisplayMode = user->DisplayMode;
      // Carries over the current pre-processing state; the PreProcess field of the caller's record
      // is not used.
      setting.PreProcess = m_pCaptureMgr->PreProcess();
      ApplyChange(setting);
      return 0;
    }
    case AV_ENGINE_VIDEO_QP_TYPE:
      if (!m_bInit.load()) return kNotInit;
      if (data && m_pSendChannel->GetQpType() != *static_cast<int*>(data))
        m_pSendChannel->SetQpType(*static_cast<int*>(data));
      return 0;
    case AV_ENGINE_VIDEO_LOGO_IMAGE: return m_bInit.load() ? 0 : kNotInit;
    case AV_ENGINE_VIDEO_HARD_DECODER:
      if (!m_bInit.load()) return kNotInit;
      if (data) {
        m_bHardDecoder = *static_cast<unsigned char*>(data) != 0;
        m_pVideoChannelMgr->SetHardDecoder(m_bHardDecoder ? 1 : 0);
      }
      return 0;
    default: return 0;
  }
}

int CUcVideoEngine::DestoryVideoEnum() {
  if (m_pDeviceMgr) m_pDeviceMgr->DestoryIEum();
  return 0;
}

int CUcVideoEngine::BindRenderWnd(int, void*) { return 0; }

void CUcVideoEngine::RestartSendChannel() {
  m_pSendChannel->StopSend();
  m_pSendChannel->StartSend(RateOrDefault(m_CaptureParam.Fps));
}

// Has three outcomes. While idle it stores the values for later; when nothing relevant changed it
// leaves the camera running; otherwise it stops and restarts the capture. Going from 15 to 30
// frames a second at the same size takes the last path.
int CUcVideoEngine::ApplyChange(VideoSettingParam setting) {
  LOG_THIS_INFO("CUcVideoEngine::ApplyChange");
  if (!m_bInit.load()) return kNotInit;
  m_pSendChannel->SetQpType(setting.QpType);
  bool modeChanged = false;
  if (setting.DisplayMode != m_nDisplayMode) {
    m_nDisplayMode = setting.DisplayMode;
    if (m_pActiveDev) m_pCaptureMgr->SetDisplayMode(m_pActiveDev, m_nDisplayMode);
    modeChanged = true;
  }
  // May differ from m_pActiveDev if another device was made active since the capture began; that
  // alone forces a restart onto the new one.
  CDevice* active = m_pDeviceMgr->ActiveDevice();
  m_pCaptureMgr->SetPreProcess(static_cast<unsigned char>(setting.PreProcess));
  const VideoCaptureParam& wanted = setting.CaptureParam;
  if (!m_bCapturing) {
    m_CaptureParam.Width = wanted.Width;
    m_CaptureParam.Height = wanted.Height;
    m_CaptureParam.Fps = wanted.Fps;
    m_VideoSetting = setting;
    if (m_pSink) m_pSink->OnSaveVideoParam(wanted.Width, wanted.Height, wanted.Fps);
    return 0;
  }
  const bool same = m_pActiveDev == active && m_CaptureParam.Width == wanted.Width &&
                    m_CaptureParam.Height == wanted.Height && m_CaptureParam.Fps == wanted.Fps &&
                    m_VideoSetting.Flip == setting.Flip && m_VideoSetting.DisplayMode == setting.DisplayMode &&
                    !(m_pActiveDev && m_pActiveDev->CaptureParamChanged());
  if (same) {
    // Reached with a changed mode only if m_nDisplayMode and m_VideoSetting had parted, as Init
    // can cause by resetting the latter alone.
    if (modeChanged) RestartSendChannel();
    m_VideoSetting = setting;
    if (m_pSink) m_pSink->OnSaveVideoParam(wanted.Width, wanted.Height, wanted.Fps);
    return 0;
  }
  // Silences statuses 3 and 2, so the sink does not take a restart for a stop. The flag is raised
  // again below because StartCapture leaves it alone when it rejects the parameters.
  m_bNeedNoticStatus = false;
  StopCapture();
  // Stored before the start, because StartCapture takes the flip setting from here.
  m_VideoSetting = setting;
  const int rv = StartCapture(wanted);
  m_bNeedNoticStatus = true;
  // The stop above went unreported, so a failed restart is announced now; the return value is 0
  // all the same.
  if (rv != 0) ReportStatus(3);
  m_VideoSetting = setting;
  if (m_pSink) m_pSink->OnSaveVideoParam(wanted.Width, wanted.Height, wanted.Fps);
  return 0;
}

// Usable without Init, when QpType reads 0 and PreProcess 1. Fields not assigned here keep the
// caller's values.
int CUcVideoEngine::GetVideoSetting(VideoSettingParam& setting) {
  setting.CaptureParam = m_CaptureParam;
  setting.QpType = m_pSendChannel ? m_pSendChannel->GetQpType() : 0;
  setting.PreProcess = m_pCaptureMgr ? m_pCaptureMgr->PreProcess() : 1;
  setting.DisplayMode = m_nDisplayMode;
  return 0;
}

CDevice* CUcVideoEngine::CreateDevice(unsigned char) { return new CVideoDevice(this); }

void CUcVideoEngine::DeleteDevice(CDevice* device) { delete device; }

void CUcVideoEngine::OnDeviceAdd(CDevice* device, int count) {
  if (m_pDevSink) m_pDevSink->OnDeviceAdd(device, count);
  ReportStatus(0);
}

void CUcVideoEngine::OnDeviceRemove(CDevice* device, int count) {
  bool lost = false;
  if (m_bCapturing) {
    if (device == m_pPreviewDev) {
      m_pCaptureMgr->Stop(device, m_pPreviewSink);
      m_pPreviewDev = nullptr;
    }
    if (device == m_pActiveDev) {
      // The stop is kept silent so that the sink hears 4, camera lost, instead of 3.
      m_bNeedNoticStatus = false;
      StopCapture();
      m_bNeedNoticStatus = true;
      lost = true;
    }
  }
  if (device == m_pActiveDev) m_pActiveDev = nullptr;
  if (m_pDevSink) m_pDevSink->OnDeviceRemove(device, count);
  if (lost) ReportStatus(4);
  ReportStatus(count < 1 ? 1 : 0);
}

void CUcVideoEngine::OnDeviceCaptureChange(CDevice* device) {
  if (!m_bCapturing || !device || device != m_pPreviewDev) return;
  m_pCaptureMgr->Stop(device, m_pPreviewSink);
  m_pPreviewDev = nullptr;
  Preview(device, m_pPreviewSink);
}

IAvDeviceEnum* CUcVideoEngine::CreateVideoEnum(IDeviceNotify* notify) {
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
  // Encoded frames skip the local renderer and the encoder; the format only selects the packet
  // flag.
  if (format == UCPIXFMT_H264_SPSPPS || format == UCPIXFMT_H264_KEY || format == UCPIXFMT_H264_FRAME) {
    const DATAFLAG df = format == UCPIXFMT_H264_SPSPPS ? VIDEO_DATAFLAG_AVC
                        : format == UCPIXFMT_H264_KEY  ? VIDEO_DATAFLAG_KEY
                                                       : VIDEO_DATAFLAG_FRAME;
    m_pSendChannel->PacketRTPPacketBYHARD(param, df, static_cast<LPBYTE>(data), static_cast<DWORD>(len), 0);
    return 0;
  }
  {
    CLockObjT<CMutexWrapper> guard(m_Mutex);
    if (m_pLocalRender) {
      VideoDisPlayParam display;
      display.Width = param.Width;
      display.Height = param.Height;
      display.PixFmt = static_cast<uint32_t>(param.PixFmt);
      display.BitCount = param.BitCount;
      if (param.Height != 0)
        display.DisplayRatio = static_cast<float>(static_cast<double>(param.Width) / static_cast<double>(param.Height));
      m_pLocalRender->OnVideoData(display, data, len);
    }
  }
  m_pSendChannel->OnVideoData(param, data, len);
  return 0;
}

int CUcVideoEngine::OnEncodedPacket(unsigned short type, const CDataPackage& package) {
  // Without a sink the result is nonzero, which tells the send channel to offer the packet again.
  return m_pSink ? m_pSink->OnSendPacket(type, package) : kNotInit;
}

int CUcVideoEngine::DeviceCount() { return m_bInit.load() && m_pDeviceMgr ? m_pDeviceMgr->DeviceCount() : 0; }

CDevice* CUcVideoEngine::Device(int index) {
  return m_bInit.load() && m_pDeviceMgr ? m_pDeviceMgr->Device(index) : nullptr;
}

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
  if (m_pPreviewDev && m_pCaptureMgr) m_pCaptureMgr->Stop(m_pPreviewDev, m_pPreviewSink);
  m_pPreviewDev = nullptr;
  return true;
}

bool CUcVideoEngine::RefreshCapture(CDevice* device) { return m_pCaptureMgr && m_pCaptureMgr->RefreshDevice(device); }

void CUcVideoEngine::OnSetImageActiveState(bool active) {
  if (active)
    ReportStatus(0);
  else if (DeviceCount() <= 1)
    ReportStatus(1);
}

bool CUcVideoEngine::DoFrameRateCheck() {
  const DWORD now = CUtilFunction::GetTimeStamp();
  if (m_dwLastDue == 0) m_dwLastDue = now - static_cast<DWORD>(m_nFrameInterval);
  // The difference is taken in unsigned arithmetic and then read as signed, so it stays right when
  // the timestamp wraps. With a 66 ms interval and a frame passed at 1000, a call at 1050 leaves
  // 16 and is refused; one at 1070 gives -4 and passes.
  const int remaining = static_cast<int>(m_dwLastDue + static_cast<DWORD>(m_nFrameInterval) +
                                         static_cast<DWORD>(m_nLateness) - now);
  if (remaining > 0) return false;
  m_dwLastDue = now;
  // Zero or negative here, it brings the next due time forward: after the pass at 1070 that is
  // 1070 + 66 - 4 = 1132, two intervals after 1000, so small delays do not lower the average rate.
  m_nLateness = remaining;
  return true;
}
