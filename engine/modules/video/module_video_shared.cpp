// ModuleVideo: the video state every client keeps in step: the active video, the synchronised
// display (key 20), the video limits (key 1), the gateway push (key 254), forced parameters and
// key frames (AV-module messages on the default channel).
#include "engine/base/data_package.h"
#include "engine/base/log_wrapper.h"
#include "engine/base/smart_pointer.h"
#include "engine/modules/video/module_video.h"
#include "engine/modules/video/video_events.h"
#include "engine/modules/video/video_resources.h"
#include "engine/pdu/av_module_pdu.h"
#include "engine/room/room_impl.h"
#include "engine/room/user_mgr.h"
#include "engine/sdk/config.h"

using namespace VideoResources;

namespace {

// Shares the meeting's state in two ways: control messages broadcast on the default channel for
// the clients present now, and keys in the session's resources that a client can also read when it
// registers. Incoming messages run from OnControlMessage through HandleControl to
// WhenActiveChange, ApplyForcedParam or the engine. The messages name videos by channel ID, which
// the source table turns into users; a result of 0 means that no user was found.
constexpr DATAFLAG kControlFlag = 1;
// The literal is unsigned, so the 64-bit owner is 4294967295 and not -1.
constexpr LONGLONG kActiveKeyOwner = 0xFFFFFFFF;
constexpr DWORD kHostOrPresenter = 1 | 2;

// Set by the first synchronised-display report of the process, which is made whatever the mode.
bool g_syncReported = false;

}  // namespace

void ClearFirstSyncReportForTest() {
  g_syncReported = false;
}

BOOL ModuleVideo::Active(LONGLONG userId, BYTE active) {
  LOG_THIS_INFO("ModuleVideo::Active, userid: " << userId << ", active: " << static_cast<int>(active));
  const DWORD channel = m_sourceMgr.GetChanIDFromUserID(userId);
  if (channel == 0) {
    LOG_THIS_INFO("ModuleVideo::Active, can not find video chan");
    return FALSE;
  }
  BroadcastVideoActive(channel, active, 1);
  return TRUE;
}

void ModuleVideo::BroadcastVideoActive(DWORD channel, BYTE active, BYTE remember) {
  if (!IsReady()) return;
  LOG_THIS_INFO("ModuleVideo::BroadcastVideoActive: channelID=" << channel << ",bActive=" << static_cast<int>(active)
                                                                << ",bRemember=" << static_cast<int>(remember));
  for (BYTE third : {BYTE{1}, BYTE{0}}) {
    CUcAvModuleAvActiveNotify_rqst notice(channel, active, third);
    CDataPackage package(static_cast<unsigned>(notice.GetLength()));
    if (notice.Encode(package) == 0) Broadcast(m_defChan4All, kControlFlag, package, 1);
  }
  if (!remember) return;
  // m_llActiveUserID is left alone when the video goes inactive: WhenActiveChange still needs it
  // to tell the application whose video stopped being active.
  if (!active) {
    m_resMgr._setKV(kKeyActive, LONGLONG{0}, kActiveKeyOwner, nullptr);
    return;
  }
  const LONGLONG user = m_sourceMgr.GetUserIDFromChanID(channel);
  if (user == 0) return;
  m_resMgr._setKV(kKeyActive, user, kActiveKeyOwner, nullptr);
  m_llActiveUserID = user;
}

void ModuleVideo::WhenActiveChange(DWORD channel, BYTE active) {
  LOG_THIS_INFO("ModuleVideo::WhenActiveChange, chan id: " << channel << ", active: " << static_cast<int>(active));
  if (channel == 0) return;
  LONGLONG reported = 0;
  if (active) {
    m_dwActiveChanID = channel;
    if (channel == m_dwMyVideoChanID) m_video.ForceKeyFrame(0);
    reported = m_sourceMgr.GetUserIDFromChanID(channel);
    m_llActiveUserID = reported;
  } else {
    if (channel == m_dwActiveChanID) m_dwActiveChanID = 0;
    // Taken before the member is cleared. A repeated inactive notice finds 0 here and is not
    // reported again.
    reported = m_llActiveUserID;
    m_llActiveUserID = 0;
  }
  LOG_THIS_INFO("ModuleVideo::WhenActiveChange, llActived = " << reported);
  if (reported == 0) return;
  if (UserInfo* info = QueryUser(reported)) {
    m_bActiveNoticePending = false;
    VideoEvents::Actived(info, active);
  } else {
    // The room does not know the user yet. After an active notice the ID stays in
    // m_llActiveUserID, and WhenUserJoin sends the event once that user joins.
    m_bActiveNoticePending = true;
  }
}

BOOL ModuleVideo::SetSyncDisplay(BYTE mode) {
  // Stored before the key is written, so that WhenVideoSyncChanged, once a first report has been
  // made, finds the same mode and does not report this client's own change back to it.
  m_bVideoAutoSync = mode;
  std::vector<DWORD> channels;
  if (mode != 0) {
    std::vector<LONGLONG> users;
    m_sourceMgr.GetSubscribeVideo(users, 1);
    for (LONGLONG user : users)
      if (DWORD channel = m_sourceMgr.GetChanIDFromUserID(user)) channels.push_back(channel);
  }
  return SetVideoSyncMode(m_resMgr, mode, channels);
}

void ModuleVideo::WhenVideoSyncChanged() {
  LOG_THIS_INFO("ModuleVideo::WhenVideoSyncChanged, m_bVideoAutoSync: " << static_cast<int>(m_bVideoAutoSync));
  BYTE mode = 0;
  std::vector<DWORD> channels;
  if (!GetVideoSyncMode(m_resMgr, mode, channels)) return;
  // Only the mode is compared: with mode 1 on both sides and a report already made, a different
  // channel list alone brings no event.
  if (mode == m_bVideoAutoSync && g_syncReported) return;
  g_syncReported = true;
  m_bVideoAutoSync = mode;
  std::vector<long long> users;
  if (mode != 0) {
    m_setPendingDisplay.clear();
    for (DWORD channel : channels)
      if (LONGLONG user = m_sourceMgr.GetUserIDFromChanID(channel)) users.push_back(user);
  }
  VideoEvents::SyncDisplay(mode, users);
}

// The key's mode is read straight into the member, so WhenVideoSyncChanged sees no difference and
// reports only if the process has not done so yet. The redisplay relies on a ready session and a
// filled source table, since DisplayVideo fails without them. If the key is missing, it is created
// from the local mode with no channels, and the redisplay list is kept.
void ModuleVideo::ReadSyncKeyAtRegistration() {
  std::vector<DWORD> channels;
  if (GetVideoSyncMode(m_resMgr, m_bVideoAutoSync, channels)) {
    WhenVideoSyncChanged();
    if (m_bVideoAutoSync == 0) {
      // Walks a copy, since UndisplayVideo erases from the member and an erase during the walk
      // would invalidate its iterators.
      for (LONGLONG user : std::vector<LONGLONG>(m_vecRedisplayUsers)) {
        LOG_THIS_INFO("ModuleVideo::OnRegisterConfirm, DisplayVideo id: " << user);
        DisplayVideo(user);
      }
      m_vecRedisplayUsers.clear();
    }
    return;
  }
  SetVideoSyncMode(m_resMgr, m_bVideoAutoSync, {});
}

// An existing key overrides the local configuration; otherwise the local limits become the
// meeting's. One DWORD holds the rate in the top 8 bits, then 12 bits of width and 12 of height:
// 30 fps at 640x480 is 0x1E, 0x280 and 0x1E0, packed as 0x1E2801E0. Width and height must not
// exceed 4095 to be read back unchanged.
void ModuleVideo::ExchangeVideoLimits() {
  Config* config = Singleton<Config>::instance();
  if (const CSimpleResource* key = m_resMgr.FindKey(kKeyLimits)) {
    const DWORD v = key->m_dwValue;
    config->m_videoMaxFps = static_cast<int32_t>((v >> 24) & 0xFF);
    config->m_videoWidth = static_cast<int32_t>((v >> 12) & 0xFFF);
    config->m_videoHeight = static_cast<int32_t>(v & 0xFFF);
    return;
  }
  const DWORD v = (static_cast<DWORD>(config->m_videoMaxFps) << 24) |
                  ((static_cast<DWORD>(config->m_videoWidth) << 12) & 0x0FFFF000) |
                  static_cast<DWORD>(config->m_videoHeight);
  IMeeting* meeting = m_pRoom ? m_pRoom->Meeting() : nullptr;
  m_resMgr._setKV(kKeyLimits, v, 0, meeting);
}

BYTE ModuleVideo::SetParam(LONGLONG userId, int width, int height, int fps, int qpType) {
  LOG_THIS_INFO("ModuleVideo::SetParam, user id = " << userId << ", wid = " << width << ", hei = " << height
                                                    << ", fps = " << fps << ", qpType = " << qpType);
  // Quality and rate share one int: qpType 2 and fps 15 give (2 << 8) | 15 = 527, which
  // ApplyForcedParam splits into 527 & 0xFF = 15 and 527 >> 8 = 2. Only the low 8 bits of fps are
  // carried, so a rate above 255 would arrive changed.
  const int last = static_cast<int>((static_cast<unsigned>(qpType) << 8) | (static_cast<unsigned>(fps) & 0xFF));
  CUcAvModuleVideoParamForce force(m_sourceMgr.GetChanIDFromUserID(userId), static_cast<unsigned short>(width),
                                   static_cast<unsigned short>(height), last);
  CDataPackage package(static_cast<unsigned>(force.GetLength()));
  force.Encode(package);
  return static_cast<BYTE>(Broadcast(m_defChan4All, kControlFlag, package, 1) & 0xFF);
}

BOOL ModuleVideo::GetParam(LONGLONG userId, int& width, int& height, int& fps, int& qpType) {
  return m_video.GetVideoParam(userId, width, height, fps, qpType);
}

BOOL ModuleVideo::Push2Pexip(LONGLONG userId, BYTE push) {
  LOG_THIS_INFO("ModuleVideo::Push2Pexip, userid = " << userId << ", bPush = " << static_cast<int>(push));
  if (!IsReady()) {
    LOG_THIS_INFO("ModuleVideo::Push2Pexip, session not ready, return");
    return FALSE;
  }
  const DWORD channel = m_sourceMgr.GetChanIDFromUserID(userId);
  if (channel == 0) {
    LOG_THIS_INFO("ModuleVideo::Push2Pexip, can not find video chan");
    return FALSE;
  }
  // The key holds a channel ID, or 0 for no push. The lookup above comes first, so ending a push
  // also needs a user who has a channel.
  m_resMgr._setKV(kKeyPexip, push ? channel : DWORD{0}, 0, nullptr);
  return TRUE;
}

void ModuleVideo::ReportPush2Pexip() {
  const CSimpleResource* key = m_resMgr.FindKey(kKeyPexip);
  // A missing key, 0xFFFFFFFF and 0 all count as no push and are reported as user 0.
  const DWORD channel = key && key->m_dwValue != 0xFFFFFFFF ? key->m_dwValue : 0;
  VideoEvents::Push2Pexip(channel != 0 ? m_sourceMgr.GetUserIDFromChanID(channel) : 0);
}

void ModuleVideo::OnControlMessage(LONGLONG sender, const BYTE* data, DWORD length) {
  CDataPackage package(length, reinterpret_cast<const char*>(data), CDataPackage::DONT_DELETE, length);
  CUcAvModulePduBase* decoded = nullptr;
  const int rv = CUcAvModulePduBase::DecodePdu(package, decoded);
  // Takes the decoded message before the result is checked, so that the early return lets go of it
  // too.
  CSmartPointer<CUcAvModulePduBase> pdu(decoded);
  if (rv != 0 || !decoded) {
    if (rv != 0) LOG_THIS_ERROR("Video.ModuleImpl.OnReceiveData: Error to create pdu !");
    return;
  }
  HandleControl(sender, *decoded);
}

void ModuleVideo::HandleControl(LONGLONG sender, const CUcAvModulePduBase& pdu) {
  // The type number alone justifies each cast, so a case must name the class that belongs to its
  // number. Types not listed have no effect.
  switch (pdu.GetType()) {
    case 8:
      if (static_cast<const CUcAvModulePduAvBroadNotify&>(pdu).GetFlag() && m_dwActiveChanID == m_dwMyVideoChanID)
        m_video.ForceKeyFrame(1);
      break;
    case 9:
      if (static_cast<const CUcAvModulePduAvRecordNotify&>(pdu).GetFlag() && m_dwActiveChanID == m_dwMyVideoChanID)
        m_video.ForceKeyFrame(0);
      break;
    case 10: {
      const auto& notice = static_cast<const CUcAvModuleAvActiveNotify&>(pdu);
      WhenActiveChange(notice.GetChannel(), notice.GetActive());
      break;
    }
    case 12:
      m_video.ForceKeyFrame(0);
      break;
    case 13: {
      const auto& force = static_cast<const CUcAvModuleVideoParamForce&>(pdu);
      ApplyForcedParam(sender, force.GetChannel(), force.GetWidth(), force.GetHeight(), force.GetRateQuality());
      break;
    }
    case 14: {
      const auto& notice = static_cast<const CUcAvModuleAvActiveNotify_appsvr&>(pdu);
      WhenActiveChange(notice.GetChannel(), notice.GetActive());
      break;
    }
    default:
      break;
  }
}

bool ModuleVideo::MayForceParams(LONGLONG sender) {
  if (sender == 0) return true;
  const UserInfo* user = Singleton<UserMgr>::instance()->QueryUserById(sender);
  // A role of 6 passes (6 & 3 = 2), a role of 4 does not (4 & 3 = 0). A sender missing from the
  // user list is refused.
  return user && (user->dwRole & kHostOrPresenter) != 0;
}

void ModuleVideo::ApplyForcedParam(LONGLONG sender, DWORD channel, int width, int height, int rateQuality) {
  // Stands before the rights check, so parameters meant for another user bring no warning. An
  // unknown channel gives user 0, which would equal an own ID that is still 0; the second test
  // rules that out.
  if (m_sourceMgr.GetUserIDFromChanID(channel) != m_llMyUserID || m_llMyUserID == 0) return;
  if (!MayForceParams(sender)) {
    LOG_THIS_WARN("ModuleVideo::ApplyForcedParam: sender " << sender
                                                          << " is neither the server nor a host or presenter, the "
                                                             "forced parameters are ignored");
    return;
  }
  const int fps = rateQuality & 0xFF;
  const int qpType = rateQuality >> 8;
  m_video.SetVideoParam(m_llMyUserID, width, height, fps, qpType);
}
