// RoomImpl: its making and end, and the meeting's join (with the room defaults it writes and the
// finish step) and leave, including the reconnect after a lost link.
#include "engine/room/room_impl.h"

#include "engine/base/log_wrapper.h"
#include "engine/room/room_keys.h"
#include "engine/room/room_media_hooks.h"
#include "engine/room/user_mgr.h"
#include "engine/sdk/config.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"

namespace {

constexpr int kFailoverBit = 0x1000;

Config* Conf() {
  return Singleton<Config>::instance();
}

CMeetInitParam MeetInitParam(const MeetLaunchParam& launch) {
  CMeetInitParam param;
  param.m_strConfID = launch.strConfId;
  param.m_strConfName = launch.strConfName;
  param.m_strConfPassword = launch.strConfPassword;
  param.m_serviceType = launch.dwServiceType;
  param.m_llSiteID = launch.llSiteId;
  param.m_llUserID = launch.llUserId;
  param.m_userRole = launch.dwUserRole;
  param.m_strMainIDC = launch.strTopIdc;
  param.m_strAlbAddr = launch.strAlbAddress;
  param.m_strAlbAddr2 = launch.strAlbAddress2;
  for (const LaunchAccessInfo& idc : launch.idcList)
    param.m_idcs.push_back(CAccessInfo{idc.strId, idc.strName, idc.nType, idc.strUrl});
  return param;
}

// The link is lost and the room reconnects: the audio module first, then the video module (a
// control that holds both slots hears it once).
void UnRegisterMedia(int reason) {
  IRoomMediaControl* audio = GetRoomMediaControl(RoomMediaSlot::kAudio);
  IRoomMediaControl* video = GetRoomMediaControl(RoomMediaSlot::kVideo);
  if (audio) audio->OnUnRegisterByRoom(reason);
  if (video && video != audio) video->OnUnRegisterByRoom(reason);
}

}  // namespace

RoomImpl::RoomImpl(CorvaneImpl& facade, IMeeting* meeting) : m_facade(facade) {
  if (meeting) {
    m_pIMeeting = meeting;
  } else {
    m_pIMeeting = CreateMeeting(0, 1);
    m_ownMeeting = true;
  }
  LOG_THIS_INFO("RoomImpl::RoomImpl()");
}

RoomImpl::~RoomImpl() {
  LOG_THIS_INFO("RoomImpl::~RoomImpl(): m_pIMeeting=" << m_pIMeeting);
  m_reactions.StopAll();
  ReleaseModules();
  ReleaseServices();
  if (m_pIMeeting && m_ownMeeting) DestroyMeeting(m_pIMeeting, 0);
  m_pIMeeting = nullptr;
  Singleton<UserMgr>::release();
  Singleton<Config>::release();
}

LONGLONG RoomImpl::ConfiguredUserId() {
  return static_cast<LONGLONG>(Conf()->m_myRoster.m_llUserId);
}

// ---- join ----

BOOL RoomImpl::JoinRoom() {
  Config* config = Conf();
  const LONGLONG myId = ConfiguredUserId();
  LOG_THIS_INFO("RoomImpl::JoinRoom() id =" << myId);
  if (!m_pIMeeting) {
    LOG_THIS_ERROR("RoomImpl::JoinRoom: no meeting facade");
    return FALSE;
  }
  if (config->m_initParam.strAlbAddress.empty()) {
    // Without launch parameters there is no server to ask and no meeting to enter.
    LOG_THIS_ERROR("RoomImpl::JoinRoom: no load-balancer address, the launch has not run");
    return FALSE;
  }
  m_bWantRoom = true;
  m_bLeaveReported = false;
  UserMgr* users = Singleton<UserMgr>::instance();
  users->SetStrategy(&m_prvgStrategy);
  users->m_myInfo.llUserID = myId;
  CMeetInitParam param = MeetInitParam(config->m_initParam);
  m_pIMeeting->Init(param, 0, nullptr, config->m_myRoster, this);
  if (!m_strCurrentIDC.empty()) m_pIMeeting->SetISPNet(m_strCurrentIDC);
  const int rv = m_pIMeeting->Join(static_cast<UserRole>(config->m_myRoster.m_dwRole), config->m_bInvisibleUser);
  if (rv != 0) {
    LOG_THIS_WARN("RoomImpl::JoinRoom: m_pIMeeting->Join, error=" << rv);
    return FALSE;
  }
  BYTE aac = 1;
  LOG_THIS_INFO("RoomImpl::SetOpt CONF_OPT_SET_AAC_SUPPORT aac =" << 1);
  const int opt = m_pIMeeting->SetOpt(MEETING_OPT_SUPPORT_AAC, &aac);
  if (opt != 0) LOG_THIS_WARN("RoomImpl::SetOpt CONF_OPT_SET_AAC_SUPPORT error =" << opt);
  return TRUE;
}

void RoomImpl::StartReconnect() {
  if (!m_bWantRoom) {
    // The user left while the link was going: the leave is what happened, not a reconnect.
    m_bReconnecting = false;
    if (!m_bLeaveReported) m_reactions.OnRoomLeave(0);
    m_bLeaveReported = false;
    return;
  }
  m_bReconnecting = true;
  m_reactions.OnRoomReconnectiong();
}

void RoomImpl::OnJoinConfirm(int result, DWORD count, const CSimpleResource* resources) {
  m_bServerFailover = (result & kFailoverBit) != 0;
  const int code = result & ~kFailoverBit;
  LOG_THIS_INFO("RoomImpl::OnJoinConfirm: nResult=" << code << ", dwResourceNum=" << count
                                                    << ", m_bServerFailover=" << static_cast<int>(m_bServerFailover));
  m_bJoined = false;
  const bool success = code == 0 || code == 9;
  if (!m_bWantRoom) {
    // A join that was under way when the user left: leave it again, report nothing new.
    LOG_THIS_WARN("RoomImpl::OnJoinConfirm: the user has left meanwhile, code=" << code);
    if (success && m_pIMeeting && m_pIMeeting->Leave(0) == 0) return;
    m_bLeaveReported = false;
    return;
  }
  int refusal = -1;
  switch (code) {
    case 0:
    case 9:
      break;
    case 15:
      refusal = 2;
      break;
    case 14:
      refusal = 3;
      break;
    case 5:
      refusal = 4;
      break;
    case 17:
      refusal = 5;
      break;
    case 19:
      refusal = 6;
      break;
    case 20:
      refusal = 7;
      break;
    case 3:
    case 6:
      refusal = 8;
      break;
    default:
      StartReconnect();
      return;
  }
  Config* config = Conf();
  if (refusal >= 0) {
    m_bReconnecting = false;
    m_bWantRoom = false;
    m_facade.InitPrvgFromXml(config->m_strPrivilegeXml);
    m_reactions.OnRoomJoin(refusal, ConfiguredUserId(), m_bServerFailover);
    return;
  }
  m_bJoined = true;
  m_bReconnecting = false;
  for (DWORD i = 0; resources && i < count; ++i) m_resourceMgr.resources.Append(resources[i]);
  m_dwAllChannel = m_resourceMgr.GetRoomAllChannel();
  // The meeting's privilege table first: the local user's privilege is computed from it.
  if (!config->m_strPrivilegeXml.empty()) m_facade.InitPrvgFromXml(config->m_strPrivilegeXml);
  UserMgr* users = Singleton<UserMgr>::instance();
  users->AddUser(config->m_myRoster);
  m_dwMyStatus = config->m_myRoster.m_dwStatus;
  // The gifts service only for a service address: without one there is nothing to reach (and
  // the conference room would keep an unusable client for the meeting).
  const std::string& address = !config->m_strInteractApi.empty() ? config->m_strInteractApi
                               : !config->m_strHongbaoApi.empty() ? config->m_strHongbaoApi
                                                                  : config->m_strDashangApi;
  // A later join replaces the service of the last; a meeting without an address has none.
  IHongBao* made = address.empty() || !m_pIMeeting ? nullptr : m_pIMeeting->CreateHongbao(address, this);
  if (made != m_pHongBao.Get()) m_pHongBao = made;
  m_reactions.OnRoomJoin(0, users->m_myInfo.llUserID, m_bServerFailover);
  WriteRoomDefaults();
  ReportRecordRemind();
  LOG_THIS_INFO("RoomImpl::OnJoinConfirm, SetAttendeeUserPushState, bAttendeeUserPush =" << static_cast<int>(config->m_bUserNotify));
}

void RoomImpl::ReportRecordRemind() {
  LONGLONG remind = 0;
  const bool found = m_resourceMgr._getKV(kKeyRecordRemind, remind) != 0;
  const uint64_t bits = static_cast<uint64_t>(remind);
  m_facade.OnSetRecordRemindInfo(found ? 1 : 0, found && (bits >> 32) != 0 ? 1 : 0,
                                 found ? static_cast<unsigned>(bits & 0xFFFFFFFFu) : 0);
}

void RoomImpl::WriteRoomDefaults() {
  Config* config = Conf();
  if (!m_resourceMgr.FindKey(kKeyPadFlags))
    m_resourceMgr._setKV(kKeyPadFlags, static_cast<DWORD>(config->m_padFlags), 0, m_pIMeeting);
  if (!m_resourceMgr.FindKey(kKeyPadDelay))
    m_resourceMgr._setKV(kKeyPadDelay, static_cast<DWORD>(config->m_padDelay), 0, m_pIMeeting);

  if (const CSimpleResource* layout = m_resourceMgr.FindKey(kKeyWebLayout)) {
    m_webLayout = layout->m_dwValue;
  } else {
    m_webLayout = config->m_webLayout;
    m_resourceMgr._setKV(kKeyWebLayout, static_cast<DWORD>(m_webLayout), 0, m_pIMeeting);
  }
  m_facade.OnRoomWebLayoutChange(static_cast<RT_WEB_LAYOUT>(m_webLayout));

  if (const CSimpleResource* count = m_resourceMgr.FindKey(kKeyWebUserCount)) {
    m_bShowWebUsercount = count->m_dwValue != 0;
  } else {
    m_bShowWebUsercount = config->defaultPushWebUsercount != 0;
    const BOOL ret = m_resourceMgr._setKV(kKeyWebUserCount, static_cast<DWORD>(m_bShowWebUsercount ? 1 : 0), 0,
                                          m_pIMeeting);
    LOG_THIS_INFO("RoomImpl::OnJoinConfirm, SetPushWebUsercount ret =" << static_cast<int>(ret) << ", m_bShowWebUsercount ="
                                                                       << m_bShowWebUsercount);
  }
  m_facade.OnRoomWebHasUserQuantity(m_bShowWebUsercount ? 1 : 0);

  if (const CSimpleResource* list = m_resourceMgr.FindKey(kKeyWebUserList)) {
    m_bShowWebUserlist = list->m_dwValue != 0;
  } else {
    m_bShowWebUserlist = config->defaultPushWebUserList != 0;
    const BOOL ret = m_resourceMgr._setKV(kKeyWebUserList, static_cast<DWORD>(m_bShowWebUserlist ? 1 : 0), 0,
                                          m_pIMeeting);
    LOG_THIS_INFO("RoomImpl::OnJoinConfirm, SetConfPushUserList ret =" << static_cast<int>(ret) << ", m_bShowWebUserlist ="
                                                                       << m_bShowWebUserlist);
  }
  m_facade.OnRoomWebHasUserlist(m_bShowWebUserlist ? 1 : 0);

  if (!m_resourceMgr.FindKey(kKeyTelMeeting))
    m_resourceMgr._setKV(kKeyTelMeeting, config->m_strTelMeetingXml, 0, m_pIMeeting);
}

void RoomImpl::JoinRoomFinished() {
  const DWORD role = MyUserInfo()->dwRole;
  if (!m_bJoined || (role & 0x7) == 0) return;
  if (m_bServerFailover) {
    if (Running(m_savedPublishState) && !Running(m_publishState)) {
      LOG_THIS_INFO("RoomImpl::JoinRoomFinished 1, STATE =" << static_cast<int>(m_savedPublishState));
      Publish(m_savedPublishState);
      m_dwPublishTime = m_pIMeeting ? m_pIMeeting->GetConfTimeStamp() : 0;
      SetPublishTime(m_dwPublishTime);
    }
    if (Running(m_savedRecordState) && !Running(m_recordState)) Record(m_savedRecordState);
    // The lesson goes on from where it was: the new server learns the start (or the pause)
    // this client knew, rather than a start of now that would set everyone's clock to 0.
    if (m_bLessonPaused)
      PublishLessonValue(1, m_dwLessonPauseTime);
    else if (m_dwLessonStartTime != 0)
      SetLessonTime(m_dwLessonStartTime);
    return;
  }
  Config* config = Conf();
  if (config->m_bBroadcastAutoMode && !Running(m_publishState) && (role & 0x1)) {
    LOG_THIS_INFO("RoomImpl::JoinRoomFinished 2, STATE =" << static_cast<int>(START));
    Publish(START);
  }
  if (config->m_bAutoRecord && !Running(m_recordState) && (role & 0x1)) Record(START);
}

// ---- leave ----

BOOL RoomImpl::LeaveRoom(BOOL bClosed) {
  LOG_THIS_INFO("RoomImpl::LeaveRoom: bClosed=" << static_cast<int>(bClosed));
  m_bWantRoom = false;
  if (!m_bJoined) {
    if (m_bReconnecting) {
      // The link was lost and a re-join waits or runs: no more attempts, and the application
      // hears that it has left.
      m_reactions.StopRejoin();
      m_bReconnecting = false;
      m_bLeaveReported = true;
      m_reactions.OnRoomLeave(0);
    }
    return TRUE;
  }
  return m_pIMeeting && m_pIMeeting->Leave(bClosed) == 0 ? TRUE : FALSE;
}

void RoomImpl::OnLeaveConfirm(int result) {
  LOG_THIS_INFO("RoomImpl::OnLeaveConfirm: nResult=" << result);
  m_bJoined = false;
  // The meeting's resources are the server's: a later join starts from what it announces, not
  // from the channels and keys of the meeting that was left.
  Reset();
  if (m_bLeaveReported) {
    m_bLeaveReported = false;
    return;
  }
  m_reactions.OnRoomLeave(0);
}

void RoomImpl::Reset() {
  m_resourceMgr.resources.clear();
  m_bLocked = false;
  m_dwAllChannel = 0;
}

void RoomImpl::OnLeaveIndication(int reason) {
  LOG_THIS_INFO("RoomImpl::OnLeaveIndication: nReason=" << reason);
  m_bJoined = false;
  Reset();
  switch (reason) {
    case 7:
    case 8:
    case 13:
      m_savedPublishState = m_publishState;
      m_savedRecordState = m_recordState;
      m_publishState = STOP;
      m_recordState = STOP;
      StartReconnect();
      UnRegisterMedia(reason);
      return;
    default:
      break;
  }
  m_bWantRoom = false;
  m_bReconnecting = false;
  LeaveReason why = 3;
  if (reason == 10)
    why = 1;
  else if (reason == 18)
    why = 2;
  else if (reason == 20)
    why = 4;
  else if (reason == 11)
    why = 5;
  m_reactions.OnRoomLeave(why);
}
