// Puts the video module behind the room (session type 2), behind the facade's video operations
// and module hooks, and behind the room's camera commands: every program that links the module
// has all of them.
#include "engine/base/log_wrapper.h"
#include "engine/modules/base/module_registration.h"
#include "engine/modules/video/module_video.h"
#include "engine/room/room_media_hooks.h"
#include "engine/sdk/as_port.h"
#include "engine/sdk/room_port.h"
#include "engine/sdk/video_port.h"

namespace {

ModuleVideo* M() {
  return Singleton<ModuleVideo>::instance();
}

// The facade's way to the module, which it makes on first use.
class VideoPort final : public IVideoPort {
 public:
  static IVideoPort* Get() {
    static VideoPort port;
    M();
    return &port;
  }
  BOOL OpenCamera() override { return M()->OpenCamera(); }
  BOOL CloseCamera() override { return M()->CloseCamera(); }
  BOOL DisplayVideo(LONGLONG userId) override { return M()->DisplayVideo(userId); }
  BOOL UndisplayVideo(LONGLONG userId) override { return M()->UndisplayVideo(userId); }
  BOOL Active(LONGLONG userId, BYTE active) override { return M()->Active(userId, active); }
  BOOL SetSyncDisplay(BYTE mode) override { return M()->SetSyncDisplay(mode); }
  BOOL BindRenderWnd(int index, void* window) override { return M()->Engine().BindRenderWnd(index, window); }
  BYTE SetParam(LONGLONG userId, int width, int height, int fps, int qpType) override {
    return M()->SetParam(userId, width, height, fps, qpType);
  }
  BOOL GetParam(LONGLONG userId, int& width, int& height, int& fps, int& qpType) override {
    return M()->GetParam(userId, width, height, fps, qpType);
  }
  BOOL Push2Pexip(LONGLONG userId, BYTE push) override { return M()->Push2Pexip(userId, push); }
  int SetAsVideoOverlay(BYTE on) override { return M()->SetAsVideoOverlay(on); }
  void OnRoomBackGround(bool background) override { M()->OnRoomBackGround(background); }
};

// The event forwarders' calls: reach the module only when it exists (before the video session
// there is nothing to key or to report).
class VideoHooks final : public IModuleHooks {
 public:
  void VideoForceKeyFrame(BYTE flag) override {
    if (ModuleVideo* video = Singleton<ModuleVideo>::existing()) video->ForceKeyFrame(flag);
  }
  void VideoWhenUserJoin(UserInfo* user) override {
    if (ModuleVideo* video = Singleton<ModuleVideo>::existing()) video->WhenUserJoin(user);
  }
  void AsForceKey() override {
    if (AsPortAccessor sharing = GetAsPortAccessor()) sharing()->AsForceKey();
    else LOG_WARN("AsForceKey: no desktop-sharing module in this engine, nothing keyed");
  }
};

// The room's video slot: the camera commands and the lost link. The microphone is the audio
// module's slot; a microphone command that reaches this one is refused.
class VideoMediaControl final : public IRoomMediaControl {
 public:
  BOOL MicOpen() override { return FALSE; }
  BOOL MicClose() override { return FALSE; }
  BOOL OpenCamera() override { return M()->OpenCamera(); }
  BOOL CloseCamera() override { return M()->CloseCamera(); }
  void OnUnRegisterByRoom(int reason) override {
    if (ModuleVideo* video = Singleton<ModuleVideo>::existing()) video->OnUnRegisterByRoom(reason);
  }
};

const RoomModuleRegistration<ModuleVideo> g_registration(2);

struct Install {
  Install() {
    SetVideoPortAccessor(&VideoPort::Get);
    SetDefaultModuleHooks(&hooks);
    SetRoomMediaControl(RoomMediaSlot::kVideo, &control);
  }
  ~Install() {
    if (GetVideoPortAccessor() == &VideoPort::Get) SetVideoPortAccessor(nullptr);
    if (GetDefaultModuleHooks() == &hooks) SetDefaultModuleHooks(nullptr);
    if (GetRoomMediaControl(RoomMediaSlot::kVideo) == &control) SetRoomMediaControl(RoomMediaSlot::kVideo, nullptr);
  }
  VideoHooks hooks;
  VideoMediaControl control;
} g_install;

}  // namespace
