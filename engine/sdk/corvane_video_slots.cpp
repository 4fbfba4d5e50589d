// The video operations (IRoutine slots 134 to 142 and 144, and the video half of 153): each goes
// to the video module through its port and returns the module's answer unchanged.
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/video_port.h"

namespace {
VideoPortAccessor g_videoPort = nullptr;
IModuleHooks* g_defaultHooks = nullptr;
}  // namespace

void SetVideoPortAccessor(VideoPortAccessor accessor) {
  g_videoPort = accessor;
}
VideoPortAccessor GetVideoPortAccessor() {
  return g_videoPort;
}

void SetDefaultModuleHooks(IModuleHooks* hooks) {
  g_defaultHooks = hooks;
}
IModuleHooks* GetDefaultModuleHooks() {
  return g_defaultHooks;
}

IVideoPort* CorvaneImpl::VideoModule(const char* operation) {
  IVideoPort* port = g_videoPort ? g_videoPort() : nullptr;
  if (!port) Waiting(operation, "video module");
  return port;
}

// slot 134
BOOL CorvaneImpl::VideoOpenCamera() {
  IVideoPort* video = VideoModule(__func__);
  return video ? video->OpenCamera() : FALSE;
}

// slot 135
BOOL CorvaneImpl::VideoCloseCamera() {
  IVideoPort* video = VideoModule(__func__);
  return video ? video->CloseCamera() : FALSE;
}

// slot 136
BOOL CorvaneImpl::VideoDisplayVideo(LONGLONG userId) {
  IVideoPort* video = VideoModule(__func__);
  return video ? video->DisplayVideo(userId) : FALSE;
}

// slot 137
BOOL CorvaneImpl::VideoUndisplayVideo(LONGLONG userId) {
  IVideoPort* video = VideoModule(__func__);
  return video ? video->UndisplayVideo(userId) : FALSE;
}

// slot 138
BOOL CorvaneImpl::VideoActive(LONGLONG userId, BOOL active) {
  IVideoPort* video = VideoModule(__func__);
  return video ? video->Active(userId, active) : FALSE;
}

// slot 139
BOOL CorvaneImpl::VideoSetSyncDisplay(BOOL on) {
  IVideoPort* video = VideoModule(__func__);
  return video ? video->SetSyncDisplay(on) : FALSE;
}

// slot 140
BOOL CorvaneImpl::VideoSetRenderHWND(int index, void* view) {
  IVideoPort* video = VideoModule(__func__);
  return video ? video->BindRenderWnd(index, view) : FALSE;
}

// slot 141: TRUE when the forced parameters were sent (the module gives the send's code).
BOOL CorvaneImpl::VideoSetParam(LONGLONG userId, int width, int height, int fps, int quality) {
  IVideoPort* video = VideoModule(__func__);
  return video && video->SetParam(userId, width, height, fps, quality) == 0 ? TRUE : FALSE;
}

// slot 142
BOOL CorvaneImpl::VideoGetParam(LONGLONG userId, int& width, int& height, int& fps, int& quality) {
  IVideoPort* video = VideoModule(__func__);
  return video ? video->GetParam(userId, width, height, fps, quality) : FALSE;
}

// slot 144
BOOL CorvaneImpl::VideoPush2Pexip(LONGLONG userId, BOOL on) {
  IVideoPort* video = VideoModule(__func__);
  return video ? video->Push2Pexip(userId, on) : FALSE;
}

// slot 153: the overlay flag of the video engine and of the desktop-sharing module.
void CorvaneImpl::AsVideoOverlayEnable(BOOL enable) {
  if (IVideoPort* video = VideoModule(__func__)) video->SetAsVideoOverlay(enable);
  if (IAsPort* as = AsModule(__func__)) as->SetAsVideoOverlay(enable ? 1 : 0);
}
