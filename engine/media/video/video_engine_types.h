// The video engine's interfaces and records: IVideoEngine (the engine, made by CreateVideoEngine)
// with its sink IVideoEngineSink, the picture receiver IRenderer with VideoDisPlayParam, the
// camera-operation object VideoDeviceOperate, the send channel's packet sink and the settings
// records. None of the interfaces has a virtual destructor unless it says so; slot orders are
// part of the interface.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/engine_types.h"
#include "engine/media/kernel/av_device_enum.h"
#include "engine/media/kernel/video_types.h"

class CDataPackage;

// A decoded (or passed-through) picture: 36 bytes.
struct VideoDisPlayParam {
  int32_t Width = 0;
  int32_t Height = 0;
  uint32_t PixFmt = UCPIXFMT_YUYV;  // 12 I420, 6 YUYV, 2001 and 2002 start-code H.264
  int32_t Stride = 0;
  int32_t BitCount = 16;
  int32_t QpType = 3;
  int32_t Reserved1 = 0;
  int32_t Reserved2 = 0;
  float DisplayRatio = 1.777777f;
};
static_assert(sizeof(VideoDisPlayParam) == 36);

// A receiver of pictures, called on the thread that made the picture (a decode thread, or the
// camera's for the local user); data is valid during the call only. 0 taken, 10001 refused.
class IRenderer {
 public:
  virtual ~IRenderer() = default;
  virtual int OnVideoData(const VideoDisPlayParam& param, void* data, int size) = 0;
};

// The send channel's packet sink: 0 took the packet (it copies what it keeps); any other
// result: offer it again on the next turn.
class IUcSendChannelSink {
 public:
  virtual int OnEncodedPacket(unsigned short flag, const CDataPackage& package) = 0;

 protected:
  ~IUcSendChannelSink() = default;
};

// Starts and stops one camera for one capture; made through the video engine's sink (the
// module's adapter, which asks the application for the camera).
class VideoDeviceOperate {
 public:
  virtual ~VideoDeviceOperate() = default;
  // 0 when the source took the request; it then calls sink->OnVideoData once per frame on its
  // own thread until StopCaptureVideo returns.
  virtual int StartCaptureVideo(IVideoDataSink* sink, const char* uniqueName, int width, int height, int fps) = 0;
  virtual int StopCaptureVideo() = 0;
  virtual int ForceKey(unsigned char bAvc) = 0;
  virtual unsigned char IsHardCodecEnable() = 0;
  virtual int SetOBSValid(unsigned char valid) = 0;
  virtual int SetDeviceCaptureParam(const VideoCaptureParam& param) = 0;

  // The process's video engine makes and frees them (its CreateDevieOperate and
  // DeleteDevieOperate); type 1 for an image device, 0 for a camera, not otherwise used.
  static VideoDeviceOperate* Create(int type);
  static void Delete(VideoDeviceOperate* operate);
};

enum VIDEO_OPT_TYPE : unsigned char {
  AV_ENGINE_VIDEO_CODEC_PARAM_QUERY = 0,
  AV_ENGINE_VIDEO_AUTO_ADJUST = 2,
  AV_ENGINE_VIDEO_CODEC_PARAM_SET = 3,
  AV_ENGINE_VIDEO_QP_TYPE = 4,
  AV_ENGINE_VIDEO_LOGO_IMAGE = 6,
  AV_ENGINE_VIDEO_HARD_DECODER = 7,
  AV_ENGINE_VIDEO_OBS_DISABLE = 8,
};

// The record of options 0 and 3.
struct VideoUserParam {
  int64_t UserId = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Fps = 0;
  int32_t QpType = 0;
  int32_t PreProcess = 0;
  int32_t DisplayMode = 0;
};

// The settings the engine applies (ApplyChange); the fields after DisplayMode are carried for
// the settings facade and not read by the engine.
struct VideoSettingParam {
  VideoCaptureParam CaptureParam;
  int32_t QpType = 0;
  int32_t PreProcess = 0;
  int32_t DisplayMode = 0;  // 1: 16:9 pictures
  int32_t Gamma = 0;
  uint8_t Flip = 0;
  uint32_t BkColor = 0;
  uint8_t Reserved[2048] = {};
  struct {
    int32_t Mode = 0;
    int32_t First = 0;
    int32_t Second = 0;
    uint8_t Enable = 0;
  } Deinterlacing;
  struct {
    uint8_t Enable = 0;
    uint32_t Key = 0;
    int32_t Values[5] = {};
  } Chroma;
};

// The engine's callbacks, implemented by the video module's adapter; the engine does not own it.
class IVideoEngineSink {
 public:
  // A packet of the local video, from the send channel's timer on the engine main thread.
  virtual int OnSendPacket(unsigned short type, const CDataPackage& package) = 0;
  // 0 cameras present, 1 none, 2 sending capture started, 3 stopped, 4 the capturing camera removed.
  virtual void OnVideoCameraDeviceStatus(unsigned short status) = 0;
  virtual IAvDeviceEnum* CreateVideoEnum(IDeviceNotify* notify) = 0;
  virtual VideoDeviceOperate* CreateDevieOperate() = 0;
  virtual void DeleteDevieOperate(VideoDeviceOperate* operate) = 0;
  virtual void DeleteVideoEnum(IAvDeviceEnum* e) = 0;
  virtual void OnSaveDefVideoDeviceName(std::string uniqueName) = 0;
  virtual void OnReadDefVideoDeviceName(std::string& uniqueName) = 0;
  virtual void OnSaveVideoParam(int width, int height, int fps) = 0;
  virtual void OnReadDefVideoDeviceParam(std::string& key, int& value) = 0;
  virtual ~IVideoEngineSink() = default;
};

// The video engine. Results: 0, or 10001 when not initialised or the request fails.
class IVideoEngine {
 public:
  virtual int Init(IVideoEngineSink* sink, long long myUserId) = 0;
  virtual int SetSrcId(unsigned int ssrc) = 0;
  virtual int StartCapture(const VideoCaptureParam& param) = 0;
  virtual int StopCapture() = 0;
  virtual int PauseCapture(unsigned char pause) = 0;
  virtual int ForceKeyFrame(unsigned char bAvc) = 0;
  virtual int BindRender(long long userId, IRenderer* renderer, unsigned char isPexip) = 0;
  virtual int UnbindRender(long long userId) = 0;
  // One received package of the user; only the low byte of type counts.
  virtual int VideoData(unsigned short type, long long userId, CDataPackage& package) = 0;
  virtual int GetOption(VIDEO_OPT_TYPE option, void* data) = 0;
  virtual int SetOption(VIDEO_OPT_TYPE option, void* data) = 0;
  virtual int DestoryVideoEnum() = 0;
  virtual int BindRenderWnd(int index, void* window) = 0;
  virtual int DeInit() = 0;
  virtual int ApplyChange(VideoSettingParam setting) = 0;
  virtual int GetVideoSetting(VideoSettingParam& setting) = 0;

 protected:
  ~IVideoEngine() = default;
};
