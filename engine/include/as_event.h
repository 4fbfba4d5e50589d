// IAsEvent: desktop-sharing events and frame requests. OnAsCaptureData and OnAsQueryFps come
// from the sharing encode thread, OnAsData from the sharing decode thread, the others from the
// heartbeat thread. The slot order is part of the interface.
#pragma once

#include <string>

class IAsEvent {
 public:
  virtual void OnAsJoinConfirm(unsigned char ok) = 0;
  virtual void OnAsBegin(long long ownerId) = 0;
  virtual void OnAsData(unsigned char* data, unsigned int len, int width, int height) = 0;
  virtual void OnAsEnd() = 0;
  virtual int OnAsCaptureData(std::string& data, int& width, int& height) = 0;
  // Frames per second; below 1 selects the engine's default.
  virtual int OnAsQueryFps() = 0;
  virtual int OnAsPushModeBegin(void* context) = 0;
  virtual int OnAsPushModeEnd(void* context) = 0;
  virtual int OnAsPushModeForceKey(void* context) = 0;

 protected:
  ~IAsEvent() = default;
};
