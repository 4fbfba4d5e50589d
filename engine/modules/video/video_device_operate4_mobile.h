// CVideoDeviceOperate4Mobile and CAvDeviceEnum4Mobile: the video engine's camera objects, which
// open, stop and list no camera themselves but ask the application through the facade
// (IVideoEvent::OnVideoStartCaptureVideo, OnVideoStopCaptureVideo, OnVideoNumberOfCaptureDevices,
// OnVideoGetDevice) and the settings channel ("video.hw.encode", "video.hw.encode.forcekey").
// Without a facade or an application sink every request fails.
//
// Names: the engine hands GetDevice two buffers of 300 bytes. A longer display name is cut at
// 299 bytes, back to the start of a UTF-8 sequence, so the text stays valid; a camera whose
// unique id does not fit is left out (GetDevice fails): a cut id would name another device.
//
// Threads: called on the thread the engine works with them on (the engine main thread). Made and
// deleted by CVideoEngine for the engine.
#pragma once

#include <string>

#include "engine/media/video/video_engine_types.h"

class CVideoDeviceOperate4Mobile : public VideoDeviceOperate {
 public:
  ~CVideoDeviceOperate4Mobile() override = default;
  // 0 when the application started capturing into sink, -1 otherwise.
  int StartCaptureVideo(IVideoDataSink* sink, const char* uniqueName, int width, int height, int fps) override;
  int StopCaptureVideo() override;
  // Writes 1 (nonzero argument) or 0 to "video.hw.encode.forcekey" and returns it.
  int ForceKey(unsigned char bAvc) override;
  unsigned char IsHardCodecEnable() override;
  int SetOBSValid(unsigned char) override { return 0; }
  int SetDeviceCaptureParam(const VideoCaptureParam&) override { return 0; }
};

class CAvDeviceEnum4Mobile : public IAvDeviceEnum {
 public:
  static constexpr size_t kNameBuffer = 300;

  ~CAvDeviceEnum4Mobile() override = default;
  int NumberOfCaptureDevices() override;
  // name and uniqueName: kNameBuffer bytes each; untouched when it fails.
  bool GetDevice(unsigned int index, char* name, char* uniqueName) override;
};

// text cut to at most max bytes without splitting a UTF-8 sequence.
std::string CutUtf8(const std::string& text, size_t max);
