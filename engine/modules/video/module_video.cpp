// ModuleVideo: registration, the resource updates and the channels they carry, the local camera.
#include "engine/modules/video/module_video.h"

#include <algorithm>

#include "engine/base/log_wrapper.h"
#include "engine/modules/video/video_events.h"
#include "engine/modules/video/video_resources.h"
#include "engine/room/user_mgr.h"
#include "engine/sdk/config.h"
#include "engine/sdk/singleton.h"

using namespace VideoResources;

// Turns the session's resource updates into video sources and join or leave events, and runs the
// local camera through a channel of its own. Registration replays the resource table and later
// updates arrive in batches; both go through DoUpdateResource, which leads to WhenNewVideo or
// WhenLostVideo. Opening the camera only requests a channel, and capture starts when that channel
// comes back as an added resource. The own channel ID and the flags for creating, closing when
// created and opening when ready carry the camera's state between these calls.
BYTE isVideoHardwareDecode = 0;

// The value is stored first, so a module that is absent or not ready gets it later, when
// OnRegisterConfirm hands it to the engine.
void set_video_hardware_decode(unsigned char on) {
  isVideoHardwareDecode = on;
  ModuleVideo* module = Singleton<ModuleVideo>::existing();
  if (module && module->IsReady()) module->Engine().SetVideoHardwareEncode(on);
}

ModuleVideo::ModuleVideo() : m_video(this), m_sourceMgr(this) {
  m_feature.autoFpsOff = 1;
  // This user stands for the media file channel, which is reported under one fixed ID whoever owns
  // the channel.
  m_lodUser.llUserID = LOD_VIDEO_USER_ID;
  m_lodUser.dwRole = 32;
  if (Config* config = Singleton<Config>::existing()) config->SetVideoLogoSink(this);
}

ModuleVideo::~ModuleVideo() {
  // Config holds a plain pointer to this module as its logo sink, so it has to be cleared before
  // the module is gone.
  if (Config* config = Singleton<Config>::existing()) config->SetVideoLogoSink(nullptr);
}

UserInfo* ModuleVideo::QueryUser(LONGLONG userId) const {
  return Singleton<UserMgr>::instance()->QueryUserById(userId);
}

UserInfo* ModuleVideo::MyUser() const {
  return &Singleton<UserMgr>::instance()->m_myInfo;
}

// The record must point to a VideoFeature, since it is cast unchecked and copied whole; null
// leaves the features as they were. The flag means "off" while the engine takes "on", so
// autoFpsOff 0 passes 1 and any other value passes 0.
void ModuleVideo::SetFeature(void* record) {
  if (!record) return;
  m_feature = *static_cast<const VideoFeature*>(record);
  m_video.SetAutoFps(m_feature.autoFpsOff == 0 ? 1 : 0);
}

void ModuleVideo::OnRegisterConfirm(int result, const CSimpleResource* resources, DWORD count,
                                    IFileBlock* fileBlock) {
  ModuleBase::OnRegisterConfirm(result, resources, count, fileBlock);
  LOG_THIS_INFO("ModuleVideo::OnRegisterConfirm, isReady = " << static_cast<int>(IsReady())
                                                            << ", server failover = "
                                                            << static_cast<int>(m_bServerFailover));
  if (IsReady()) {
    // Has to be set before the replay below: WhenNewVideo compares against it to tell the own
    // channel from those of others.
    m_llMyUserID = MyUser()->llUserID;
    if (!m_video.Init(m_llMyUserID)) LOG_THIS_WARN("ModuleVideo::OnRegisterConfirm: m_video.InitEngine");
    m_video.SetVideoHardwareEncode(isVideoHardwareDecode);
    if (!m_strLogoImage.empty()) m_video.SetLogoImage(m_strLogoImage);
    m_video.SetSrcId(m_pSession->GetUserMeetingID());
    // The table as registration left it: the replay may send (and so change) it.
    std::vector<CSimpleResource> table(m_resMgr.resources.begin(), m_resMgr.resources.end());
    // Each entry is replayed as an addition, so channels that existed before this user joined take
    // the same path as ones created later.
    for (const CSimpleResource& r : table) {
      CUpdateResource update;
      update.m_dwUpdateType = UT_ADD;
      update.m_resource = r;
      DoUpdateResource(update);
    }
    ReadSyncKeyAtRegistration();
    ExchangeVideoLimits();
    if (m_bOpenWhenReady) {
      LOG_THIS_INFO("ModuleVideo::OnRegisterConfirm, auto open camera");
      // Cleared before the call so that one early request opens the camera once, not again at
      // every later registration.
      m_bOpenWhenReady = false;
      OpenCamera();
    }
  }
  // Sent for a failed registration too, with the ready state as its result.
  VideoEvents::JoinConfirm(IsReady());
}

void ModuleVideo::OnUnRegister(int reason) {
  LOG_THIS_INFO("ModuleVideo::OnUnRegister, nReason = " << reason);
  ModuleBase::OnUnRegister(reason);
  m_vecRedisplayUsers.clear();
  // The subscriptions are saved for redisplay here because ClearData below empties the source
  // manager.
  m_sourceMgr.GetSubscribeVideo(m_vecRedisplayUsers, 1);
  // Every other video that was reported goes with the session: a viewer told nothing would keep
  // showing its last picture. Those the server still carries come back with the next
  // registration's resources, as joins.
  std::vector<LONGLONG> gone;
  for (const VideoSource& source : m_sourceMgr.Sources()) {
    const LONGLONG user = source.llUserID;
    // The own video is left out because its leave depends on m_bCameraOpened below. A user may
    // have several sources but gets one leave.
    if (user == m_llMyUserID || std::find(gone.begin(), gone.end(), user) != gone.end()) continue;
    // A user still pending was never announced by a join, so no leave is due.
    if (std::find(m_vecPendingJoin.begin(), m_vecPendingJoin.end(), user) != m_vecPendingJoin.end()) continue;
    gone.push_back(user);
  }
  m_sourceMgr.ClearData();
  m_setPendingDisplay.clear();
  m_vecPendingJoin.clear();
  if (m_bCameraOpened) VideoEvents::Leave(m_llMyUserID);
  for (LONGLONG user : gone) VideoEvents::Leave(user);
  // A channel request does not outlive the session. Left set, this flag would make OpenCamera
  // return FALSE after the next registration.
  m_bCreatingChannel = false;
  m_dwActiveChanID = 0;
  m_llActiveUserID = 0;
}

// Capture stops and the channel ID is dropped without a destroy request. Nothing happens when the
// camera is not open.
void ModuleVideo::OnUnRegisterByRoom(int reason) {
  LOG_THIS_INFO("ModuleVideo::OnUnRegisterByRoom, nReason = " << reason);
  if (!m_bCameraOpened) return;
  m_video.StopCapture(m_llMyUserID);
  m_dwMyVideoChanID = 0;
}

void ModuleVideo::OnUpdateResource(DWORD count, CUpdateResource* updates) {
  LOG_THIS_INFO("ModuleVideo::OnUpdateResource dwNumber = " << count);
  // A channel removal may name the channel by its ID alone: the table knows its name and owner,
  // which the steps below go by.
  for (DWORD i = 0; updates && i < count; ++i) {
    // A reference into the caller's array: the name and owner filled in here are what
    // DoUpdateResource reads in the second loop. The look-up runs before the base class gets the
    // batch.
    CSimpleResource& r = updates[i].m_resource;
    if (updates[i].m_dwUpdateType != UT_REMOVE || r.m_wType != 0 || !r.m_strDesc.empty()) continue;
    for (const CSimpleResource& known : m_resMgr.resources) {
      if (known.m_wType == 0 && known.m_dwValue == r.m_dwValue) {
        r.m_strDesc = known.m_strDesc;
        // An owner that came with the update is kept; only a zero is filled from the table.
        if (r.m_llId == 0) r.m_llId = known.m_llId;
        break;
      }
    }
  }
  ModuleBase::OnUpdateResource(count, updates);
  for (DWORD i = 0; updates && i < count; ++i) DoUpdateResource(updates[i]);
}

// Handles one change, from the registration replay or from a live batch. Type 0 entries are
// channels, the others are keys. The active user read here serves only the log lines of
// WhenNewVideo and WhenLostVideo.
void ModuleVideo::DoUpdateResource(CUpdateResource& update) {
  const CSimpleResource& r = update.m_resource;
  const bool isMediaFile = r.m_strDesc == kMediaFileChannel;
  LONGLONG activeUser = 0;
  m_resMgr._getKV(kKeyActive, activeUser);
  // Placed ahead of the switch so that it runs whether the key was added, modified or removed.
  if (r.m_wType == kKeyPexip) ReportPush2Pexip();
  LOG_THIS_INFO("ModuleVideo::DoUpdateResource ur.m_update = " << update.m_dwUpdateType << ", llUserID = " << r.m_llId
                                                               << ", dwChanID = " << r.m_dwValue);
  LONGLONG user = 0;
  DWORD channel = 0;
  switch (update.m_dwUpdateType) {
    case UT_MODIFY:
      LOG_THIS_INFO("ModuleVideo::DoUpdateResource: MODIFY, type=" << r.m_wType << " , chan id=" << r.m_dwValue
                                                                   << ", owner id=" << r.m_llId
                                                                   << ", desc=" << r.m_strDesc);
      if (r.m_wType == kKeySync) WhenVideoSyncChanged();
      break;
    case UT_REMOVE:
      LOG_THIS_INFO("ModuleVideo::DoUpdateResource: REMOVE, type=" << r.m_wType << " , chan id=" << r.m_dwValue
                                                                   << ", owner id=" << r.m_llId
                                                                   << ", desc=" << r.m_strDesc);
      // The call fills in user and channel, and a false result means there is no lost video to
      // report.
      if (r.m_wType == 0 && OnVideoChannelDestroy(m_resMgr, update, user, channel))
        WhenLostVideo(user, channel, activeUser, isMediaFile);
      break;
    case UT_ADD:
      // The replay presents every entry as an addition, so a sync key already in the table arrives
      // here and is treated like a modification.
      if (r.m_wType == kKeySync) {
        WhenVideoSyncChanged();
        break;
      }
      LOG_THIS_INFO("ModuleVideo::DoUpdateResource: ADD, type=" << r.m_wType << " , chan id=" << r.m_dwValue
                                                                << ", owner id=" << r.m_llId
                                                                << ", desc=" << r.m_strDesc);
      if (r.m_wType == 0 && OnVideoChannelCreate(m_resMgr, update, user, channel))
        WhenNewVideo(user, channel, activeUser, isMediaFile);
      break;
    default:
      break;
  }
}

// A media file channel is announced under the fixed user at once. For the local user this is the
// second half of OpenCamera: the channel now exists, so capture can start. Other users' channels
// are only recorded and announced.
void ModuleVideo::WhenNewVideo(LONGLONG user, DWORD channel, LONGLONG activeUser, bool isMediaFile) {
  LOG_THIS_INFO("ModuleVideo::WhenNewVideo, user id: " << user << ", chan id: " << channel
                                                       << ", active id: " << activeUser);
  if (isMediaFile) {
    m_sourceMgr.AddVideoSource(LOD_VIDEO_USER_ID, channel);
    VideoEvents::Join(&m_lodUser);
    return;
  }
  m_sourceMgr.AddVideoSource(user, channel);
  if (user == m_llMyUserID) {
    m_bCreatingChannel = false;
    // CloseCamera was called before the channel had an ID, so the destroy request can only go out
    // now. Returning here leaves m_dwMyVideoChanID at zero and sends no join.
    if (m_bCloseWhenCreated) {
      LOG_THIS_INFO("ModuleVideo::WhenNewVideo, to be close camera, DestroyVideoChannel 1, chan id = " << channel);
      DestroyVideoChannel(m_resMgr, channel);
      m_bCloseWhenCreated = false;
      return;
    }
    m_dwMyVideoChanID = channel;
    int width = 0, height = 0, fps = 0;
    GetCurrentVideoParam(width, height, fps);
    ClampCaptureSize(width, height, fps);
    // A channel without a running capture would carry no picture, so on failure it is given back
    // and no join is sent.
    if (!m_video.StartCapture(width, height, fps, 0, static_cast<int>(m_feature.algorithm))) {
      LOG_THIS_INFO("ModuleVideo::WhenNewVideo, StartCapture fail, DestroyVideoChannel 2, chan id = "
                    << m_dwMyVideoChanID);
      DestroyVideoChannel(m_resMgr, m_dwMyVideoChanID);
      return;
    }
  }
  // The join event needs the user's record. When the channel arrives before the user is known, the
  // ID waits in m_vecPendingJoin.
  if (UserInfo* info = QueryUser(user))
    VideoEvents::Join(info);
  else
    m_vecPendingJoin.push_back(user);
}

void ModuleVideo::WhenLostVideo(LONGLONG user, DWORD channel, LONGLONG activeUser, bool isMediaFile) {
  LOG_THIS_INFO("ModuleVideo::WhenLostVideo, user id: " << user << ", chan id: " << channel
                                                        << ", active id: " << activeUser);
  if (isMediaFile) {
    m_sourceMgr.RemoveVideoSource(LOD_VIDEO_USER_ID, channel);
    VideoEvents::Leave(LOD_VIDEO_USER_ID);
    return;
  }
  m_sourceMgr.RemoveVideoSource(user, channel);
  if (user == m_llMyUserID) {
    m_dwMyVideoChanID = 0;
    // A leftover close request would otherwise destroy the next channel the user opens.
    m_bCloseWhenCreated = false;
  }
  auto pending = std::find(m_vecPendingJoin.begin(), m_vecPendingJoin.end(), user);
  // With the video gone, a waiting join must not be sent later.
  if (pending != m_vecPendingJoin.end()) m_vecPendingJoin.erase(pending);
  VideoEvents::Leave(user);
}

// The outputs start at 320x240 and 15 frames, and these values stand when there is no facade to
// ask for saved settings.
void ModuleVideo::GetCurrentVideoParam(int& width, int& height, int& fps) {
  width = 320;
  height = 240;
  fps = 15;
  if (CorvaneImpl* facade = VideoEvents::Facade()) {
    facade->SettingQuery("save.video.width", width);
    facade->SettingQuery("save.video.height", height);
    facade->SettingQuery("save.video.fps", fps);
  }
  LOG_THIS_INFO("ModuleVideo::GetCurrentVideoParam, wid = " << width << ", hei = " << height << ", fps = " << fps);
}

// Only the longer side is compared with maxWidth, and when it is over, both sides are replaced,
// swapped for portrait. With limits of 640x360, 1280x720 becomes 640x360 and 720x1280 becomes
// 360x640. A width of 352 skips the size limit but not the frame rate limit.
void ModuleVideo::ClampCaptureSize(int& width, int& height, int& fps) const {
  fps = std::min(fps, static_cast<int>(m_feature.maxFps));
  if (width == 352) return;
  const int longSide = m_feature.maxWidth;
  const int shortSide = m_feature.maxHeight;
  if (width > height && width > longSide) {
    width = longSide;
    height = shortSide;
  } else if (width <= height && height > longSide) {
    width = shortSide;
    height = longSide;
  }
}

// Only saves the values. A running capture keeps its size; WhenNewVideo reads them when the next
// own channel arrives. The last argument is ignored.
void ModuleVideo::SetCurrentVideoParam(int width, int height, int fps, int) {
  LOG_THIS_INFO("ModuleVideo::SetCurrentVideoParam, wid = " << width << ", hei = " << height << ", fps = " << fps);
  if (CorvaneImpl* facade = VideoEvents::Facade()) {
    facade->SettingSet("save.video.width", width);
    facade->SettingSet("save.video.height", height);
    facade->SettingSet("save.video.fps", fps);
  }
}

// TRUE means the request was taken, not that the camera runs. Before registration it is remembered
// and carried out by OnRegisterConfirm.
BOOL ModuleVideo::OpenCamera() {
  LOG_THIS_INFO("ModuleVideo::OpenCamera");
  // A new open withdraws a close that was still waiting for its channel.
  m_bCloseWhenCreated = false;
  if (!IsReady()) {
    LOG_THIS_INFO("ModuleVideo::OpenCamera, session not ready, wait for session join");
    m_bOpenWhenReady = true;
    return TRUE;
  }
  if (!m_bHasCamera) {
    LOG_THIS_INFO("ModuleVideo::OpenCamera, no camera, return false");
    return FALSE;
  }
  // One own channel at a time: a second call while one is being created or in use returns FALSE.
  if (m_bCreatingChannel || m_dwMyVideoChanID != 0) return FALSE;
  LOG_THIS_INFO("ModuleVideo::OpenCamera CreateVideoChannel m_llMyUserID=" << m_llMyUserID);
  m_bCreatingChannel = CreateVideoChannel(m_resMgr, m_llMyUserID) != 0;
  return m_bCreatingChannel ? TRUE : FALSE;
}

BOOL ModuleVideo::CloseCamera() {
  LOG_THIS_INFO("ModuleVideo::CloseCamera");
  if (m_dwMyVideoChanID != 0) {
    LOG_THIS_INFO("ModuleVideo::CloseCamera, DestroyVideoChannel, chan id = " << m_dwMyVideoChanID);
    DestroyVideoChannel(m_resMgr, m_dwMyVideoChanID);
    // Zeroed before capture stops, so a status 3 that follows finds no channel and does not
    // destroy it twice.
    m_dwMyVideoChanID = 0;
    m_video.StopCapture(m_llMyUserID);
  }
  if (m_bCreatingChannel) {
    m_bCreatingChannel = false;
    // The channel being created has no known ID yet, so the close is left for WhenNewVideo to
    // finish.
    m_bCloseWhenCreated = true;
  }
  return TRUE;
}

// Follows the device through five states: 0 present, 1 gone, 2 opened, 3 closed, 4 currently
// unavailable. Other values are ignored.
void ModuleVideo::OnVideoCameraDeviceStatus(WORD status) {
  LOG_THIS_INFO("ModuleVideo::OnVideoCameraDeviceStatus, wStatus = " << status);
  switch (status) {
    case 0:
      m_bHasCamera = true;
      VideoEvents::CameraAvailiable(1);
      break;
    case 1:
      if (IsReady()) {
        // The device is gone, so the channel is withdrawn too, or a request under way is marked
        // for closing.
        CloseCamera();
        VideoEvents::Actived(MyUser(), 0);
      }
      m_bCameraOpened = false;
      VideoEvents::CameraClosed();
      m_bHasCamera = false;
      VideoEvents::CameraAvailiable(0);
      break;
    case 2:
      m_bCameraOpened = true;
      m_bCreatingChannel = false;
      VideoEvents::CameraOpened();
      break;
    case 3:
      m_bCameraOpened = false;
      m_bCreatingChannel = false;
      VideoEvents::CameraClosed();
      // A nonzero ID means the capture ended without CloseCamera, so the channel is still up and
      // is withdrawn here.
      if (m_dwMyVideoChanID != 0 && IsReady()) {
        LOG_THIS_INFO("ModuleVideo::OnVideoCameraDeviceStatus, DestroyVideoChannel, chan id = " << m_dwMyVideoChanID);
        DestroyVideoChannel(m_resMgr, m_dwMyVideoChanID);
        m_dwMyVideoChanID = 0;
      }
      if (IsReady()) VideoEvents::Actived(MyUser(), 0);
      break;
    case 4:
      VideoEvents::CameraCurUnavailiable();
      break;
    default:
      break;
  }
}

// Returns 0 before registration, and the value is not kept for later, unlike in
// set_video_hardware_decode.
int ModuleVideo::SetVideoHardwareEncode(BYTE on) {
  if (!IsReady()) return 0;
  return m_video.SetVideoHardwareEncode(on);
}
