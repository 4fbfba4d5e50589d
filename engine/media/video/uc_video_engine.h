// CUcVideoEngine: the engine's one video engine behind IVideoEngine, made by the multimedia
// manager. It owns the camera device manager, the capture fan-out, the receive channel manager
// and the send channel: capture for sending attaches the engine to the active camera's capture,
// each converted frame goes to the local user's own renderer and to the send channel, whose
// packets leave through IVideoEngineSink::OnSendPacket; received packages go to the receive
// channels. The sink is not owned.
//
// Threads: commands (IVideoEngine, Preview, StopPreview) on the video module's thread, which
// also runs the send channel's timer and so OnEncodedPacket; OnVideoData on the camera's capture
// thread while the capture holds its lock; device notices from the device manager. m_Mutex
// guards the local renderer alone and is held while it renders a frame.
#pragma once

#include <atomic>
#include <string>

#include "engine/media/audio/device_manager.h"
#include "engine/base/mutex_wrapper.h"
#include "engine/media/video/video_capture_mgr.h"
#include "engine/media/video/video_channel_mgr.h"
#include "engine/media/video/video_engine_types.h"
#include "engine/media/video/video_send_channel.h"

class CUcVideoEngine : public IVideoEngine,
                       public CUcDeviceManagerSink,
                       public IUcSendChannelSink,
                       public IVideoDataSink {
 public:
  explicit CUcVideoEngine(CUcDeviceManagerSink* devSink);
  virtual ~CUcVideoEngine();
  CUcVideoEngine(const CUcVideoEngine&) = delete;
  CUcVideoEngine& operator=(const CUcVideoEngine&) = delete;

  int Init(IVideoEngineSink* sink, long long myUserId) override;
  int SetSrcId(unsigned int ssrc) override;
  int StartCapture(const VideoCaptureParam& param) override;
  int StopCapture() override;
  int PauseCapture(unsigned char pause) override;
  int ForceKeyFrame(unsigned char bAvc) override;
  int BindRender(long long userId, IRenderer* renderer, unsigned char isPexip) override;
  int UnbindRender(long long userId) override;
  int VideoData(unsigned short type, long long userId, CDataPackage& package) override;
  int GetOption(VIDEO_OPT_TYPE option, void* data) override;
  int SetOption(VIDEO_OPT_TYPE option, void* data) override;
  int DestoryVideoEnum() override;
  int BindRenderWnd(int index, void* window) override;
  int DeInit() override;
  int ApplyChange(VideoSettingParam setting) override;
  int GetVideoSetting(VideoSettingParam& setting) override;

  void OnDeviceAdd(CDevice* device, int count) override;
  void OnDeviceRemove(CDevice* device, int count) override;
  void OnDeviceCaptureChange(CDevice* device) override;
  CDevice* CreateDevice(unsigned char kind) override;
  void DeleteDevice(CDevice* device) override;
  virtual IAvDeviceEnum* CreateVideoEnum(IDeviceNotify* notify);
  virtual void DeleteVideoEnum(IAvDeviceEnum* e);
  virtual VideoDeviceOperate* CreateDevieOperate();
  virtual void DeleteDevieOperate(VideoDeviceOperate* operate);
  int OnVideoData(const VideoParam& param, void* data, int len) override;
  int OnEncodedPacket(unsigned short type, const CDataPackage& package) override;

  void ApplayAdvaceVideo(const VideoSettingParam&) {}
  int DeviceCount();
  CDevice* Device(int index);
  // Attaches a preview consumer to the device's capture; one preview at a time.
  bool Preview(CDevice* device, IVideoDataSink* sink);
  bool StopPreview();
  bool RefreshCapture(CDevice* device);
  void OnSetImageActiveState(bool active);
  // Whether a frame is due at the capture rate; the capture path paces elsewhere.
  bool DoFrameRateCheck();

  bool IsInit() const { return m_bInit.load(); }
  bool IsCapturing() const { return m_bCapturing; }
  long long UserId() const { return m_llUserId; }
  CUcDeviceManager* DeviceManager() const { return m_pDeviceMgr; }
  CUcVideoCaptureMgr* CaptureManager() const { return m_pCaptureMgr; }
  CUcVideoChannelMgr* ChannelManager() const { return m_pVideoChannelMgr; }
  CUcVideoSendChannel* SendChannel() const { return m_pSendChannel; }
  CDevice* ActiveCamera() const { return m_pActiveDev; }
  const VideoCaptureParam& CaptureParam() const { return m_CaptureParam; }
  unsigned char AutoAdjust() const { return m_bAudotAdjust; }
  bool HardDecoder() const { return m_bHardDecoder; }
  bool ObsDisabled() const { return m_bOBS_FORCE_DISABLE; }
  int DisplayMode() const { return m_nDisplayMode; }

 private:
  void ReportStatus(unsigned short status);
  void ReportPresence();
  // The saved default camera, made active (an image device gets its path first); may be null.
  CDevice* DefaultDevice();
  bool StartOn(CDevice* device);
  void RestartSendChannel();
  void FreeParts();

  CUcDeviceManager* m_pDeviceMgr = nullptr;
  CUcVideoCaptureMgr* m_pCaptureMgr = nullptr;
  CUcVideoChannelMgr* m_pVideoChannelMgr = nullptr;
  CUcVideoSendChannel* m_pSendChannel = nullptr;
  IVideoEngineSink* m_pSink = nullptr;
  CUcDeviceManagerSink* m_pDevSink = nullptr;
  CDevice* m_pActiveDev = nullptr;
  CDevice* m_pPreviewDev = nullptr;
  IVideoDataSink* m_pPreviewSink = nullptr;
  bool m_bCapturing = false;
  long long m_llUserId = 4294967295LL;
  CDecoratorRender* m_pLocalRender = nullptr;
  unsigned char m_bAudotAdjust = 0;
  int m_nDisplayMode = 0;
  VideoCaptureParam m_CaptureParam;
  unsigned int m_dwSrcId = 0;
  int m_nFrameInterval = 40;
  DWORD m_dwLastDue = 0;
  int m_nLateness = 0;
  bool m_bNeedNoticStatus = true;
  CMutexWrapper m_Mutex;
  bool m_bHardDecoder = false;
  VideoSettingParam m_VideoSetting;
  std::atomic<bool> m_bInit{false};
  bool m_bOBS_FORCE_DISABLE = false;
};
