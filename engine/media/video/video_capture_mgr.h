// The capture fan-out: a camera is opened once however many consumers want its pictures.
// CUcVideoCaptureMgr keeps one CaptureSink per capturing device; the capture source feeds the
// CaptureSink, which converts each frame to I420 at the requested size (a 16:9 height in display
// mode 1) and hands it to every consumer attached to that device, in the order they came.
// Frames the source encoded itself (pixel formats 2000 to 2002), and every frame while the
// pass-through flag is set, reach the consumers untouched.
//
// Threads: commands on the video engine's command thread; frames on the capture source's
// thread, one at a time per capture. The manager's lock guards its list and is never held
// while a camera starts or stops; a capture's lock guards its consumers and parameters and is
// held while a frame is delivered (RemoveExternalSink waits for a delivery in progress). A
// capture's lock may be taken under the manager's, never the other way.
#pragma once

#include <atomic>
#include <list>
#include <vector>

#include "engine/media/audio/av_util.h"
#include "engine/media/audio/device_manager.h"
#include "engine/base/mutex_wrapper.h"
#include "engine/media/video/video_engine_types.h"

class CaptureSink : public IVideoDataSink {
 public:
  explicit CaptureSink(CDevice* device);
  virtual ~CaptureSink();
  CaptureSink(const CaptureSink&) = delete;
  CaptureSink& operator=(const CaptureSink&) = delete;

  // 0, or 10001 for a frame that is shorter than its size or cannot be converted.
  int OnVideoData(const VideoParam& param, void* data, int len) override;
  virtual void SetEnableFilp(unsigned char flip);

  // changed: the request differs (another size or quality, or a higher rate) and was taken over.
  void SetParam(const VideoCaptureParam& param, unsigned char& changed);
  void AddExternalSink(IVideoDataSink* sink);
  int RemoveExternalSink(IVideoDataSink* sink);
  int GetSinkCount();
  void SetOBSValid(unsigned char valid);
  void SetPreProcess(unsigned char flag) { m_bPreProcess.store(flag); }
  void SetDisplayMode(int mode) { m_nDisplayMode.store(mode); }

  CDevice* Device() const { return m_pDevice; }
  VideoDeviceOperate* Operate() const { return m_pVideoOperate; }
  VideoCaptureParam GetParam();
  int DisplayMode() const { return m_nDisplayMode.load(); }
  unsigned char PreProcess() const { return m_bPreProcess.load(); }
  unsigned char Flip() const { return m_bFlip.load(); }

  // The height delivered for a requested width and height in a display mode.
  static int DeliveredHeight(int width, int height, int mode);

 private:
  void Deliver(const VideoParam& param, void* data, int len);

  CDevice* m_pDevice = nullptr;
  VideoCaptureParam m_param;
  std::list<IVideoDataSink*> m_sinks;
  VideoDeviceOperate* m_pVideoOperate = nullptr;
  std::atomic<unsigned char> m_bPreProcess{0};
  std::atomic<int> m_nDisplayMode{0};
  // One converter takes the camera's format and size to I420 at the delivered size in one
  // pass; an I420 frame already at that size is handed on as it is.
  CColorSpaceZoomEx m_convert;
  std::atomic<unsigned char> m_bOBSValid{0};
  std::atomic<unsigned char> m_bFlip{0};
  CMutexWrapper m_lock;
  std::vector<unsigned char> m_reorder;  // a YV12 frame in I420 order
  std::vector<unsigned char> m_repack;   // a frame with padded rows, packed
};

class CUcVideoCaptureMgr {
 public:
  CUcVideoCaptureMgr() = default;
  ~CUcVideoCaptureMgr();
  CUcVideoCaptureMgr(const CUcVideoCaptureMgr&) = delete;
  CUcVideoCaptureMgr& operator=(const CUcVideoCaptureMgr&) = delete;

  // True when the device's capture runs with the consumer attached. Without param an existing
  // capture takes the consumer as it runs.
  bool StartCapture(CDevice* device, IVideoDataSink* sink, const VideoCaptureParam* param, int displayMode);
  // Detaches the consumer; the capture stops with its last consumer. Always true.
  bool Stop(CDevice* device, IVideoDataSink* sink);
  // Restarts an image device's capture; false for other devices.
  bool RefreshDevice(CDevice* device);
  int ForceKey(CDevice* device, unsigned char bAvc);
  void SetDisplayMode(CDevice* device, int mode);
  void SetPreProcess(unsigned char flag);
  void SetOBSValid(unsigned char valid);
  void SetEnableFilp(unsigned char flip);

  unsigned char PreProcess() const { return m_bPreProcess; }
  unsigned char EnableFlip() const { return m_bEnableFilp; }
  // The capture of a device, for the engine's checks and tests; null without one.
  CaptureSink* Capture(CDevice* device);
  size_t CaptureCount();

 private:
  CaptureSink* FindLocked(CDevice* device);
  void Remove(CaptureSink* capture);

  std::list<CaptureSink*> m_captures;
  CMutexWrapper m_lock;
  unsigned char m_bPreProcess = 1;
  unsigned char m_bOBSValid = 0;
  unsigned char m_bEnableFilp = 0;
};
