// IVideoPort: the video module's operations as the facade forwards the application's video
// commands to them (IRoutine slots 134 to 142 and 144, and the video half of 153). The module
// lives in a higher layer: it installs an accessor here (from its *_install.cpp unit), which
// makes the module on first use and returns its port; until then the facade's video operations
// answer failure.
//
// Threads: engine main thread only. The port is the module's.
#pragma once

#include "engine/include/corvane_types.h"

class IVideoPort {
 public:
  virtual BOOL OpenCamera() = 0;
  virtual BOOL CloseCamera() = 0;
  virtual BOOL DisplayVideo(LONGLONG userId) = 0;
  virtual BOOL UndisplayVideo(LONGLONG userId) = 0;
  virtual BOOL Active(LONGLONG userId, BYTE active) = 0;
  virtual BOOL SetSyncDisplay(BYTE mode) = 0;
  virtual BOOL BindRenderWnd(int index, void* window) = 0;
  // The low byte of the send's result (0 sent).
  virtual BYTE SetParam(LONGLONG userId, int width, int height, int fps, int qpType) = 0;
  virtual BOOL GetParam(LONGLONG userId, int& width, int& height, int& fps, int& qpType) = 0;
  virtual BOOL Push2Pexip(LONGLONG userId, BYTE push) = 0;
  // The engine's result code (0 set).
  virtual int SetAsVideoOverlay(BYTE on) = 0;
  // The room goes to (true) or comes back from the background.
  virtual void OnRoomBackGround(bool background) = 0;

 protected:
  ~IVideoPort() = default;
};

// The module's accessor: makes the module when it does not exist and returns its port. Null
// withdraws it.
using VideoPortAccessor = IVideoPort* (*)();
void SetVideoPortAccessor(VideoPortAccessor accessor);
VideoPortAccessor GetVideoPortAccessor();
