// ModuleVideo: displaying and undisplaying others' video, users who join late, the background,
// the logo, and the data that arrives on the session.
#include <algorithm>

#include "engine/base/data_package.h"
#include "engine/base/log_wrapper.h"
#include "engine/modules/video/module_video.h"
#include "engine/modules/video/video_events.h"

// Turns a user ID into a running picture and back: the source table gives the channel, the session
// joins or leaves it, the engine starts or stops the render, and the event to the application
// comes last. The table's subscribe flag, set and cleared along the way, is what OnRoomBackGround
// reads to choose whom to switch. A display of a user the room does not know yet waits in
// m_setPendingDisplay until WhenUserJoin reports it. Arriving data is split by the low byte of its
// flag into control messages and video for the engine.
BOOL ModuleVideo::DisplayVideo(LONGLONG userId) {
  LOG_THIS_INFO("ModuleVideo::DisplayVideo, id: " << userId);
  if (!IsReady()) {
    LOG_THIS_INFO("ModuleVideo::DisplayVideo, session not ready, return");
    return FALSE;
  }
  if (userId != m_llMyUserID) {
    const DWORD channel = m_sourceMgr.GetChanIDFromUserID(userId);
    if (channel == 0) {
      LOG_THIS_INFO("ModuleVideo::DisplayVideo err, can not find chan id wiht user id: " << userId);
      return FALSE;
    }
    if (!SubscribeVideo(channel)) {
      LOG_THIS_INFO("ModuleVideo::DisplayVideo, SubscribeVideo err, dwChanID=" << channel);
      return FALSE;
    }
    m_sourceMgr.SetSubcribeInfo(userId, 1);
  }
  m_video.StartRender(userId);
  if (userId == LOD_VIDEO_USER_ID)
    VideoEvents::Display(&m_lodUser);
  else if (UserInfo* info = QueryUser(userId))
    VideoEvents::Display(info);
  else
    m_setPendingDisplay.insert(userId);
  return TRUE;
}

// Needs no ready session, so a user undisplayed while the session is away still leaves the
// redisplay list and is not brought back at registration. A missing channel skips only the leave;
// the render and the event follow regardless.
BOOL ModuleVideo::UndisplayVideo(LONGLONG userId) {
  LOG_THIS_INFO("ModuleVideo::UndisplayVideo, user id: " << userId);
  if (userId != m_llMyUserID) {
    const DWORD channel = m_sourceMgr.GetChanIDFromUserID(userId);
    if (channel == 0) {
      LOG_THIS_WARN("ModuleVideo::UndisplayVideo, can not find video chan");
    } else if (UnsubscribeVideo(channel)) {
      LOG_THIS_INFO("ModuleVideo::UndisplayVideo, UnsubscribeVideo ok");
      m_sourceMgr.SetSubcribeInfo(userId, 0);
    }
  }
  m_vecRedisplayUsers.erase(std::remove(m_vecRedisplayUsers.begin(), m_vecRedisplayUsers.end(), userId),
                            m_vecRedisplayUsers.end());
  m_video.StopRender(userId);
  VideoEvents::Undisplay(userId);
  return TRUE;
}

void ModuleVideo::OnRoomBackGround(bool background) {
  m_video.VideoBroadcastEnable(background ? 0 : 1);
  std::vector<LONGLONG> users;
  // Going to the background picks the sources with flag 1, coming back those with flag 0. The list
  // is local, so the calls below may change the flags while it is walked.
  m_sourceMgr.GetSubscribeVideo(users, background ? 1 : 0);
  for (LONGLONG user : users) {
    if (background) {
      UndisplayVideo(user);
      LOG_THIS_INFO("ModuleVideo::OnRoomBackGround SubscribeVideo Leave user=" << user);
    } else {
      DisplayVideo(user);
      LOG_THIS_INFO("ModuleVideo::OnRoomBackGround SubscribeVideo Join user=" << user);
    }
  }
}

void ModuleVideo::WhenUserJoin(UserInfo* user) {
  if (!user) return;
  const LONGLONG id = user->llUserID;
  if (id == m_llActiveUserID && m_bActiveNoticePending) {
    m_bActiveNoticePending = false;
    VideoEvents::Actived(user, 1);
  }
  // A waiting display is reported alone: the return keeps the join list below from adding a second
  // event for this user.
  if (m_setPendingDisplay.erase(id) != 0) {
    VideoEvents::Display(user);
    return;
  }
  auto pending = std::find(m_vecPendingJoin.begin(), m_vecPendingJoin.end(), id);
  if (pending != m_vecPendingJoin.end()) {
    VideoEvents::Join(user);
    m_vecPendingJoin.erase(pending);
  }
}

void ModuleVideo::VideoLogoNotity(const std::string& path) {
  m_strLogoImage = path;
  if (CorvaneImpl* facade = VideoEvents::Facade()) facade->SettingSet("video.logo.data.png", path);
  if (IsReady()) m_video.SetLogoImage(path);
}

void ModuleVideo::OnUnicast(DATAFLAG flag, LONGLONG sender, const BYTE* data, DWORD length) {
  OnBroadcast(flag, sender, 0, data, length);
}

void ModuleVideo::OnBroadcast(DATAFLAG flag, LONGLONG sender, DWORD, const BYTE* data, DWORD length) {
  if (!data) return;
  // The sender's mark (0x8000, sent to itself too) and the other high bits leave the kind alone.
  if ((flag & 0xFF) == 1) {
    OnControlMessage(sender, data, length);
    return;
  }
  // DONT_DELETE leaves the buffer with the caller; the package only wraps it.
  CDataPackage package(length, reinterpret_cast<const char*>(data), CDataPackage::DONT_DELETE, length);
  m_video.OnRecvVideoData(flag, sender == 0 ? LOD_VIDEO_USER_ID : sender, package);
}

void ModuleVideo::OnSessionNotify(DWORD code, void* channel) {
  if (code != 0 || !channel) return;
  // Without a camera channel the member is 0, so the second test keeps a notified ID of 0 from
  // matching.
  if (*static_cast<const DWORD*>(channel) == m_dwMyVideoChanID && m_dwMyVideoChanID != 0) m_video.ForceKeyFrame(1);
}
