// IVideoEvent: video events and the camera requests of the engine. Most are raised on the
// heartbeat thread; OnVideoData4Render comes from the video decode threads. Slots 14 to 17 are
// requests whose answers the engine uses. The slot order is part of the interface.
#pragma once

#include <string>
#include <vector>

#include "user_info.h"

// The engine's receiver of captured frames, declared by the video engine.
class IVideoDataSink;

class IVideoEvent {
 public:
  virtual void OnVideoJoinConfirm(unsigned char ok) = 0;
  virtual void OnVideoCameraAvailiable(unsigned char available) = 0;
  virtual void OnVideoCameraOpened() = 0;
  virtual void OnVideoCameraClosed() = 0;
  virtual void OnVideoCameraCurUnavailiable() = 0;
  virtual void OnVideoJoin(UserInfo* user) = 0;
  virtual void OnVideoLeave(long long userId) = 0;
  virtual void OnVideoActived(UserInfo* user, unsigned char active) = 0;
  virtual void OnVideoDisplay(UserInfo* user) = 0;
  virtual void OnVideoUndisplay(long long userId) = 0;
  virtual void OnVideoSyncDisplay(unsigned char on, std::vector<long long>& users) = 0;
  virtual void OnVideoData4Render(long long userId, int width, int height, unsigned int frameFormat,
                                  float displayRatio, void* data, int len) = 0;
  virtual void OnVideoLayersSizeChanged(int a, int b, int c, int d) = 0;
  virtual void OnVideoPush2Pexip(long long userId) = 0;
  virtual int OnVideoStartCaptureVideo(IVideoDataSink* sink, const std::string& uniqueName, int width,
                                       int height, int fps) = 0;
  virtual int OnVideoStopCaptureVideo() = 0;
  virtual int OnVideoNumberOfCaptureDevices() = 0;
  // Nonzero when the camera at index exists; both names are filled then.
  virtual unsigned char OnVideoGetDevice(int index, std::string& shortName, std::string& uniqueName) = 0;

 protected:
  ~IVideoEvent() = default;
};
