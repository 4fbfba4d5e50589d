// ModuleVideo: the meeting module of the video session (type 2). It turns the session's channel
// resources into per-user video: it creates and destroys the local user's channel ("VIDEO_" and
// its user ID) as the camera opens and closes and starts capture when the server announces it,
// joins and leaves other users' channels as the application displays and undisplays them, binds
// renders in the engine, and reports every change through the facade's IVideoEvent forwarders.
// Encoded video travels as data on the users' channels. On top of that it keeps the meeting's
// shared video state in step: the active video, the synchronised display (key 20), the video
// limits (key 1), the push to the outside gateway (key 254), forced capture parameters and key
// frames (AV-module messages on the session's default channel, data flag 1).
//
// A process-wide singleton (Singleton<ModuleVideo>), made on first use; the room binds it to the
// video session and it lives through every registration until it is released. It owns its
// engine adapter (and through it the process's video engine reference) and its source table.
//
// Decisions beyond the message formats, each tested:
// - A received message 13 (forced capture parameters) is applied only when it comes from the
//   server (sender 0) or from a host or presenter of the room user list (role bit 1 or 2);
//   other senders are logged at WARN and ignored. Key-frame requests (8, 9, 12) are open to all.
// - A control message that does not decode is logged at ERROR and dropped; nothing else happens.
// - Losing the session reports a leave for every video it had reported joined (the media file's
//   included), not only for the local camera's, as the source table empties: the application
//   keeps no tile of a video that no longer arrives. The redisplay list is taken as before.
//
// Threads: engine main thread only (session callbacks, the facade's commands, the engine's sink
// calls); no locks. The renders run on the video engine's decode threads (CVideoRender).
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/include/user_info.h"
#include "engine/modules/base/module_base.h"
#include "engine/modules/video/video_engine.h"
#include "engine/modules/video/video_source_mgr.h"
#include "engine/room/module_features.h"
#include "engine/sdk/config_features.h"

class CUcAvModulePduBase;

// The user ID under which the video of a shared media file is filed and reported.
constexpr long long LOD_VIDEO_USER_ID = 0x7F00000000000000LL;

// Set by set_video_hardware_decode; passed to the engine at every registration.
extern BYTE isVideoHardwareDecode;

class ModuleVideo : public ModuleBase, public IVideoLogoSink {
 public:
  ModuleVideo();
  ~ModuleVideo() override;

  // ---- session callbacks ----
  void OnRegisterConfirm(int result, const CSimpleResource* resources, DWORD count, IFileBlock* fileBlock) override;
  void OnUnRegister(int reason) override;
  void OnUpdateResource(DWORD count, CUpdateResource* updates) override;
  void OnUnicast(DATAFLAG flag, LONGLONG sender, const BYTE* data, DWORD length) override;
  void OnBroadcast(DATAFLAG flag, LONGLONG sender, DWORD channel, const BYTE* data, DWORD length) override;
  void OnSessionNotify(DWORD code, void* channel) override;
  // The room's VideoFeature record, copied whole.
  virtual void SetFeature(void* record);
  // The room is reconnecting (leave reasons 7, 8, 13): local capture stops.
  virtual void OnUnRegisterByRoom(int reason);
  virtual void OnRoomBackGround(bool background);

  // ---- the facade's commands (1 success, 0 failure unless said) ----
  BOOL OpenCamera();
  BOOL CloseCamera();  // always 1
  BOOL DisplayVideo(LONGLONG userId);
  BOOL UndisplayVideo(LONGLONG userId);  // always 1
  BOOL Active(LONGLONG userId, BYTE active);
  void BroadcastVideoActive(DWORD channel, BYTE active, BYTE remember);
  BOOL SetSyncDisplay(BYTE mode);
  // The low byte of the multicast's result.
  BYTE SetParam(LONGLONG userId, int width, int height, int fps, int qpType);
  BOOL GetParam(LONGLONG userId, int& width, int& height, int& fps, int& qpType);
  BOOL Push2Pexip(LONGLONG userId, BYTE push);
  int SetAsVideoOverlay(BYTE on) { return m_video.SetAsVideoOverlay(on); }
  BYTE GetAsVideoOverlay() { return m_video.GetAsVideoOverlay(); }
  BYTE ForceKeyFrame(BYTE flag) { return m_video.ForceKeyFrame(flag); }
  BOOL SubscribeVideo(DWORD channel) { return m_resMgr.JoinChannel(channel); }
  BOOL UnsubscribeVideo(DWORD channel) { return m_resMgr.LeaveChannel(channel); }

  // ---- other engine parts ----
  void WhenUserJoin(UserInfo* user);
  void VideoLogoNotity(const std::string& path) override;
  void OnVideoCameraDeviceStatus(WORD status);
  void SetCurrentVideoParam(int width, int height, int fps, int unused);
  // 0 while not ready.
  int SetVideoHardwareEncode(BYTE on);

  DWORD MyVideoChannel() const { return m_dwMyVideoChanID; }
  CVideoEngine& Engine() { return m_video; }
  const CVideoSourceMgr& SourceTable() const { return m_sourceMgr; }
  BYTE SyncMode() const { return m_bVideoAutoSync; }
  DWORD ActiveChannel() const { return m_dwActiveChanID; }
  LONGLONG ActiveUser() const { return m_llActiveUserID; }
  bool CameraOpened() const { return m_bCameraOpened; }

 private:
  // The resource-update step for one update (also the replay at registration).
  void DoUpdateResource(CUpdateResource& update);
  void WhenNewVideo(LONGLONG user, DWORD channel, LONGLONG activeUser, bool isMediaFile);
  void WhenLostVideo(LONGLONG user, DWORD channel, LONGLONG activeUser, bool isMediaFile);
  void StartOwnCapture(DWORD channel);
  void GetCurrentVideoParam(int& width, int& height, int& fps);
  void ClampCaptureSize(int& width, int& height, int& fps) const;
  // Registration, after the replay: key 20 into the mode, the redisplay, key 1.
  void ReadSyncKeyAtRegistration();
  void ExchangeVideoLimits();
  // The shared video state (active video, synchronised display, gateway push, control messages).
  void WhenActiveChange(DWORD channel, BYTE active);
  void WhenVideoSyncChanged();
  void ReportPush2Pexip();
  void OnControlMessage(LONGLONG sender, const BYTE* data, DWORD length);
  void HandleControl(LONGLONG sender, const CUcAvModulePduBase& pdu);
  void ApplyForcedParam(LONGLONG sender, DWORD channel, int width, int height, int rateQuality);
  static bool MayForceParams(LONGLONG sender);
  UserInfo* QueryUser(LONGLONG userId) const;
  UserInfo* MyUser() const;

  DWORD m_dwMyVideoChanID = 0;
  CVideoEngine m_video;
  CVideoSourceMgr m_sourceMgr;
  std::vector<LONGLONG> m_vecRedisplayUsers;
  std::set<LONGLONG> m_setPendingDisplay;
  std::vector<LONGLONG> m_vecPendingJoin;
  bool m_bCreatingChannel = false;
  bool m_bCloseWhenCreated = false;
  bool m_bOpenWhenReady = false;
  BYTE m_bVideoAutoSync = 0;
  bool m_bHasCamera = false;
  bool m_bCameraOpened = false;
  DWORD m_dwActiveChanID = 0;
  LONGLONG m_llActiveUserID = 0;
  bool m_bActiveNoticePending = false;
  LONGLONG m_llMyUserID = 0;
  VideoFeature m_feature;
  UserInfo m_lodUser;
  std::string m_strLogoImage;
};

// Forgets the process's first synchronised-display report, which is made whatever the mode (for
// the tests, each of which starts as a new process would).
void ClearFirstSyncReportForTest();

// Exported under its C++ name (the symbol encodes the parameter type). Stores the hardware
// decoding flag and, while the module is ready, passes it to the engine.
CORVANE_EXPORT void set_video_hardware_decode(unsigned char on);
