#include "engine/conference/arm_room.h"

#include <strings.h>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/conference/arm_conf.h"
#include "engine/pdu/room_pdu.h"
#include "engine/pdu/uc_pdu_base.h"
#include "engine/gifts/hongbao_imp.h"
#include "engine/thread/assert_as.h"

namespace {

uint32 UserNode(uint32 id) {
  return (id & 0xFFFFFF00u) | 0x15u;
}

// Messages that adopt a heap array forget it once Encode ran; the array is then ours to free.
template <class R>
struct AdoptedArray {
  explicit AdoptedArray(size_t n) : p(n ? new R[n] : nullptr) {}
  ~AdoptedArray() { delete[] p; }
  template <class P>
  void After(const P& pdu) {
    if (pdu.GetUpdates() == p) p = nullptr;  // still the message's: it frees it
  }
  R* p;
};

}  // namespace

CArmRoom::CArmRoom(uint32 roomId, uint32 roomSvrId, uint32 a, uint32 resNum, const CUCResource* res,
                   CArmConf* conf, uint32 rootSvrId)
    : m_pResMgr(std::make_unique<CResourceMgr>(res, resNum)),
      m_dwRoomID(roomId),
      m_dwRootRoomId(roomId),
      m_dwRoomSvrID(roomSvrId),
      m_dwA(a),
      m_pConf(conf),
      m_dwRootSvrID(rootSvrId) {
  LOG_THIS_INFO("CArmRoom::CArmRoom, room=" << roomId << ", svr=" << roomSvrId << ", root=" << rootSvrId);
  // The live gifts client goes on in the room that follows it; a client of another meeting or
  // user would send this meeting's requests under that identity.
  CHongbaoImp* live = CHongbaoImp::s_instance;
  if (live && conf) {
    const CConfInitParam& param = conf->GetParam();
    if (live->GetConfId() == param.m_strConfID && live->GetSiteId() == param.m_llSiteID &&
        live->GetUserId() == param.m_llUserID)
      m_hongbao = live;
  }
}

CArmRoom::~CArmRoom() {
  m_timer.Cancel();
  CloseAllSession();
  RecorderRoomClose();
}

uint8 CArmRoom::IsFailover() const {
  return m_pConf ? m_pConf->IsFailover() : 0;
}

void CArmRoom::LogEncodeFailure(uint16 type, int rv) {
  LOG_THIS_ERROR("CArmRoom::SendPdu, can't encode type=" << type << ", rv=" << rv);
}

int CArmRoom::Init(IUCRoomSink* pSink) {
  if (m_status != ROOM_NONE) {
    UC_ASSERT_AS(false, "m_status == ROOM_NONE");
    return RV_ERROR_WRONG_STATE;
  }
  if (!pSink) {
    UC_ASSERT_AS(false, "pSink");
    return RV_ERROR_INVALID_ARG;
  }
  m_pSink = pSink;
  m_status = ROOM_INITED;
  return 0;
}

int CArmRoom::Register(DWORD dwFlags, const CUCRosterInfo& info) {
  if (m_status != ROOM_INITED) {
    UC_ASSERT_AS(false, "m_status == ROOM_INITED");
    return RV_ERROR_WRONG_STATE;
  }
  m_dwChannelAll = 0xFFFFFFFF;
  m_dwRegisterFlags = dwFlags;
  CUcSvrRegisterRoomRqst rqst(m_pConf ? m_pConf->GetNodeID() : 0, m_dwRoomSvrID, m_dwRoomID, dwFlags, info);
  int rv = SendPdu(rqst);
  if (rv == 0) m_status = ROOM_REGISTERING;
  m_bRosterReady = 0;
  DropSessionNotice();
  if (m_pConf) m_pConf->SetRole(info.m_dwRole);
  return rv;
}

int CArmRoom::UnRegister(DWORD reason) {
  if (m_status != ROOM_REGISTERED) return RV_ERROR_WRONG_STATE;
  m_timer.Cancel();
  CloseAllSession();
  RecorderRoomClose();
  CUcSvrUnRegisterRoomRqst rqst(m_dwUserID, m_dwRoomSvrID, m_dwRoomID, static_cast<int>(reason));
  m_status = ROOM_UNREGISTERING;
  return SendPdu(rqst);
}

int CArmRoom::UpdateRosterInfo(const CUCRosterInfo& info) {
  if (m_dwChannelAll == 0xFFFFFFFF) return RV_ERROR_WRONG_STATE;
  if (m_pConf) m_pConf->SetUserInfo(info);
  if (m_hongbao && !info.m_strUserName.empty()) m_hongbao->UpdateUserName(info.m_strUserName);
  AdoptedArray<CUCRosterUpdate> updates(1);
  updates.p[0].m_dwUpdateType = 2;
  updates.p[0].m_roster = info;
  CUcRosterNotifyRoom notify(m_dwUserID, m_dwChannelAll, 1, updates.p);
  int rv = SendPdu(notify, 0x8001);
  updates.After(notify);
  return rv;
}

int CArmRoom::GetHongbaoAPI(const std::string& address, IHongBaoSink* pSink, IHongBao*& api) {
  if (!m_hongbao) {
    CConfInitParam param;
    if (m_pConf) param = m_pConf->GetParam();
    const CUCRosterInfo* me = m_pConf ? m_pConf->GetUserInfo() : nullptr;
    m_hongbao = new CHongbaoImp(address, param.m_strConfID, param.m_llSiteID, param.m_llUserID, param.m_serviceType,
                                param.m_strAlbAddr, me ? me->m_strUserName : std::string(), pSink);
  }
  api = m_hongbao.Get();
  return 0;
}

int CArmRoom::SetUserRole(UserRole role, DWORD userId) {
  if (m_status != ROOM_REGISTERED) return RV_ERROR_WRONG_STATE;
  if (userId == m_dwUserID && m_pConf) m_pConf->SetRole(role);
  CUcSvrSetUserRoleRoomRqst rqst(m_dwUserID, m_dwRoomSvrID, userId, role);
  return SendPdu(rqst);
}

int CArmRoom::SetUserPriviledge(int64 privilege, DWORD userId) {
  if (m_status != ROOM_REGISTERED) return RV_ERROR_WRONG_STATE;
  CUcSvrSetUserPriRoomRqst rqst(m_dwUserID, m_dwRoomSvrID, userId, privilege);
  return SendPdu(rqst);
}

int CArmRoom::SetStatus(DWORD status, DWORD userId) {
  CUcUserStatusRoomRqst rqst(m_dwUserID, m_dwRoomSvrID, userId, status);
  return SendPdu(rqst);
}

int CArmRoom::SetOrder(int64 order, DWORD userId) {
  CUcSvrSetUserSortRoomRqst rqst(m_dwUserID, m_dwRoomSvrID, userId, order);
  return SendPdu(rqst);
}

int CArmRoom::UpdateResource(const CUCUpdateResource* list, DWORD count) {
  if (m_status != ROOM_REGISTERED) return RV_ERROR_WRONG_STATE;
  if (count > 0xFFFF || (count && !list)) return RV_ERROR_INVALID_ARG;
  AdoptedArray<CUCUpdateResource> out(count);
  uint16 n = 0;
  for (DWORD i = 0; i < count; ++i) {
    const CUCUpdateResource& in = list[i];
    const CUCResource& res = in.m_resource;
    if (res.m_wType == 1) {
      m_dwType1ResID = res.m_value.m_dwNumber;
    } else if (res.m_wType == 0 && in.m_dwUpdateType == 4) {
      if (m_pConf) m_pConf->LeaveChannel(m_dwUserID, res.m_value.m_dwNumber, 1, 1);
      continue;
    } else if (res.m_wType == 0 && in.m_dwUpdateType == 3) {
      if (m_pConf) m_pConf->JoinChannel(m_dwUserID, res.m_value.m_dwNumber, res.m_strDesc, res.m_dwId, this, 1);
      continue;
    }
    out.p[n++] = in;
  }
  CUcUpdateResourceRoomRqst rqst(m_dwUserID, m_dwRoomID, n, n ? out.p : nullptr);
  int rv = SendPdu(rqst);
  if (n) out.After(rqst);
  return rv;
}

int CArmRoom::Lock(BOOL lock) {
  if (m_status != ROOM_REGISTERED) return RV_ERROR_WRONG_STATE;
  m_bLock = lock;
  CUcSvrRoomLockRqst rqst(m_dwUserID, m_dwRoomID, lock);
  return SendPdu(rqst);
}

int CArmRoom::EjectUser(DWORD userId) {
  if (m_status != ROOM_REGISTERED) return RV_ERROR_WRONG_STATE;
  CUcRoomEjectUserRqst rqst(m_dwUserID, userId, userId);
  return SendPdu(rqst);
}

int CArmRoom::EjectUserEx(DWORD userId, int reason) {
  if (m_status != ROOM_REGISTERED) return RV_ERROR_WRONG_STATE;
  CUcSvrRoomEjectUser_rqst rqst(m_dwUserID, m_dwChannelAll, userId, 0, reason);
  return SendPdu(rqst);
}

int CArmRoom::SetOpt(DWORD option, void* value) {
  if (!value) return RV_ERROR_INVALID_ARG;
  switch (option) {
    case ROOM_OPT_VOICE_DISCARD:
      return m_pConf ? m_pConf->SetOpt(261, value) : RV_ERROR_WRONG_STATE;
    case ROOM_OPT_FILE_HANDLE:
      m_dwFileHandle = *static_cast<uint32*>(value);
      return 0;
    case ROOM_OPT_BLOCK_ID:
      m_dwBlockID = *static_cast<uint32*>(value);
      return 0;
    default:
      return RV_ERROR_NOT_IMPLEMENTED;
  }
}

int CArmRoom::GetOpt(DWORD option, void* value) {
  if (!value) return RV_ERROR_INVALID_ARG;
  switch (option) {
    case ROOM_OPT_TYPE1_RES:
      *static_cast<uint32*>(value) = m_dwType1ResID;
      return 0;
    case ROOM_OPT_CACHE_DATA: {
      CArmCacheMgr* mgr = m_pConf ? m_pConf->GetCacheMgr() : nullptr;
      *static_cast<CDataPackage**>(value) = mgr ? mgr->GetCacheData(m_dwFileHandle, m_dwBlockID) : nullptr;
      return 0;
    }
    default:
      return RV_ERROR_NOT_IMPLEMENTED;
  }
}

int CArmRoom::HandleRegisterConfirm(CUcSvrRegisterRoomRspn& pdu) {
  CSmartPointer<CArmRoom> self(this);
  const int result = pdu.GetResult();
  LOG_THIS_INFO("CRoom::HandleRegisterConfirm, room=" << m_dwRoomID << ", result=" << result
                                                      << ", user=" << pdu.GetUserId());
  if (result != 0 && result != 9) {
    m_status = ROOM_INITED;
  } else {
    m_status = ROOM_REGISTERED;
    m_dwUserID = pdu.GetUserId();
    if (m_pConf) m_pConf->JoinChannel(m_dwUserID, m_dwUserID, std::string(), 0, this, 0);
    m_pResMgr = std::make_unique<CResourceMgr>(pdu.GetRes(), pdu.GetResNum());
    for (uint16 i = 0; pdu.GetRes() && i < pdu.GetResNum(); ++i) {
      const CUCResource& res = pdu.GetRes()[i];
      if (res.m_wType != 0) continue;
      const char* name = res.m_strDesc.c_str();
      if (res.m_strDesc.empty()) {
        LOG_THIS_WARN("CRoom::HandleRegisterConfirm,wrong channel description, channelid=" << res.m_value.m_dwNumber);
        continue;
      }
      const bool all = strcasecmp(name, "GEN_ROOM_DEF_CHANN_A_SVR") == 0 || strcasecmp(name, "GEN_ROOM_DEF_CHANN_GET_A") == 0;
      const bool join = all || strcasecmp(name, "GEN_ROOM_DEF_CHANN_A") == 0 ||
                        (strcasecmp(name, "GEN_ROOM_DEF_CHANN_GET_V") == 0 && (m_dwRegisterFlags & kRegisterVideo));
      if (!join) continue;
      if (m_pConf) m_pConf->JoinChannel(m_dwUserID, res.m_value.m_dwNumber, res.m_strDesc, res.m_dwId, this, 1);
      if (all) m_dwChannelAll = res.m_value.m_dwNumber;
    }
    if (m_pConf && m_pConf->IsNotifyUser()) {
      CUcSvrRoomRosterApplyRq rq(m_dwUserID, m_dwRoomSvrID);
      SendPdu(rq);
    } else {
      LOG_THIS_INFO("CRoom::HandleRegisterConfirm,send highroster");
      CUcSvrRoomHighRosterApplyRq rq(m_dwUserID, m_dwRoomSvrID);
      SendPdu(rq);
    }
  }
  const int reported = IsFailover() ? (result | 0x1000) : result;
  if (m_pSink) m_pSink->OnRegisterConfirm(reported, pdu.GetUserId(), pdu.GetResNum(), pdu.GetRes());
  if (IsFailover() && m_bLock && m_status == ROOM_REGISTERED) Lock(m_bLock);
  if (m_pConf) m_pConf->CheckWaitData();
  return 0;
}

void CArmRoom::HandleUnregisterConfirm(CUcSvrUnRegisterRoomRspn& pdu) {
  m_status = ROOM_UNREGISTERING;
  if (m_pConf) m_pConf->LeaveAllChannel(m_dwUserID);
  RecorderRoomClose();
  CloseAllSession();
  if (!m_pSink) return;
  // Wire order: value A, value B, the result, value C.
  if (m_dwUserID != 0)
    m_pSink->OnUnregisterConfirm(pdu.GetFirstCode());
  else
    m_pSink->OnUnregisterNotify(pdu.GetSecondCode(), pdu.GetReportedId());
}

void CArmRoom::CloseNotify(int reason, uint8 bNotify) {
  LOG_THIS_INFO("CArmRoom::CloseNotify, room=" << m_dwRoomID << ", reason=" << reason
                                               << ", notify=" << static_cast<int>(bNotify));
  m_bClosed = true;
  m_nCloseReason = reason;
  DropSessionNotice();
  RecorderRoomClose();
  if (!bNotify) return;
  m_status = ROOM_INITED;
  CloseAllSession();
  if (m_pSink) m_pSink->OnUnregisterNotify(reason, m_dwUserID);
}

uint32 CArmRoom::GetRosterRole(uint32 userId) const {
  auto it = m_rosterRoles.find(UserNode(userId));
  return it == m_rosterRoles.end() ? 0 : it->second;
}

void CArmRoom::KeepRoster(uint16 count, const CUCRosterUpdate* updates) {
  for (uint16 i = 0; updates && i < count; ++i) {
    const CUCRosterUpdate& u = updates[i];
    const uint32 node = UserNode(u.m_roster.m_dwFirst);
    switch (u.m_dwUpdateType) {
      case 0:
      case 2:
        m_rosterRoles[node] = u.m_roster.m_dwRole;
        break;
      case 1:
        m_rosterRoles.erase(node);  // an unknown node is no reason to stop
        break;
      case 5:
        for (auto it = m_rosterRoles.begin(); it != m_rosterRoles.end();)
          it = ((it->first ^ u.m_roster.m_dwFirst) <= 0x3FFFFFu) ? m_rosterRoles.erase(it) : std::next(it);
        break;
      default:
        break;
    }
  }
}

bool CArmRoom::MayControlMe(uint32 senderId) const {
  if (m_pConf && (senderId == m_pConf->GetSvrNodeID() || senderId == m_pConf->GetRootSvrID())) return true;
  if (senderId == m_dwRoomSvrID) return true;
  return (GetRosterRole(senderId) & (ROLE_HOST | ROLE_PRESENTER)) != 0;
}

void CArmRoom::OnChannelData(CUcPduBase& pdu) {
  CSmartPointer<CArmRoom> self(this);
  switch (pdu.GetType()) {
    case 213:
      HandleUnregisterConfirm(static_cast<CUcSvrUnRegisterRoomRspn&>(pdu));
      return;
    case 215: {
      auto& r = static_cast<CUcSvrSetUserRoleRoomRspn&>(pdu);
      if (r.GetUserId() == m_dwUserID && m_pConf) m_pConf->SetRole(r.GetRole());
      if (m_pSink) m_pSink->OnUserRole(r.GetUserId(), r.GetRole(), r.GetFirstId());
      return;
    }
    case 217: {
      auto& r = static_cast<CUcSvrSetUserPriRoomRspn&>(pdu);
      if (m_pSink) m_pSink->OnUserPriviledge(r.GetUserId(), r.GetFirstId(), r.GetPrivilege());
      return;
    }
    case 219: {
      auto& r = static_cast<CUcUserStatusRoomRspn&>(pdu);
      if (m_pSink) m_pSink->OnStatus(r.GetUserId(), r.GetFirstId(), r.GetStatus());
      return;
    }
    case 221: {
      auto& r = static_cast<CUcUpdateResourceRoomRspn&>(pdu);
      if (m_pSink) m_pSink->OnResourceUpdate(r.GetCount(), r.GetUpdates());
      return;
    }
    case 223: {
      auto& r = static_cast<CUcSvrRoomLockRspn&>(pdu);
      if (m_pSink) m_pSink->OnRoomLock(r.GetFirstId(), r.GetLock());
      return;
    }
    case 224: {
      auto& r = static_cast<CUcRoomEjectUserRqst&>(pdu);
      if (r.GetEjectedId() == m_dwUserID && !MayControlMe(r.GetFirstId())) {
        LOG_THIS_WARN("CArmRoom::OnChannelData, eject from a user without the right dropped, sender="
                      << r.GetFirstId() << ", user=" << r.GetEjectedId());
        return;
      }
      if (m_pSink) m_pSink->OnEjectUser(r.GetFirstId(), r.GetEjectedId());
      return;
    }
    case 225:
      return;
    case 231: {
      auto& r = static_cast<CUcRosterNotifyRoom&>(pdu);
      KeepRoster(r.GetCount(), r.GetUpdates());
      if (m_pSink) m_pSink->OnRoster(r.GetCount(), r.GetUpdates());
      // The sessions announced before the first roster go to the facade on the next timer turn.
      if (!m_bRosterReady) {
        m_bRosterReady = 1;
        if (m_sessionnotify && !m_timer.IsScheduled()) {
          const int rv = m_timer.Schedule(this, CTimeValueWrapper(0, 0), 1);
          if (rv != 0) LOG_THIS_WARN("CArmRoom::OnChannelData, can't schedule the session notice, rv=" << rv);
        }
      }
      return;
    }
    case 235: {
      auto& r = static_cast<CUcSvrSetUserSortRoomRspn&>(pdu);
      if (m_pSink) m_pSink->OnOrder(r.GetUserId(), r.GetSetterId(), r.GetSortOrder());
      return;
    }
    case 236: {
      auto& r = static_cast<CUcSvrRoomRoleNotify&>(pdu);
      if (m_pSink) m_pSink->OnRoleNotify(r.GetFourthId(), r.GetThirdId());
      return;
    }
    case 238: {
      auto& r = static_cast<CUcSvrRoomEjectUser_rqst&>(pdu);
      if (r.GetEjectedId() == m_dwUserID && !MayControlMe(r.GetFirstId())) {
        LOG_THIS_WARN("CArmRoom::OnChannelData, eject from a user without the right dropped, sender="
                      << r.GetFirstId() << ", user=" << r.GetEjectedId());
        return;
      }
      if (m_pSink) m_pSink->OnEjectUserEx(r.GetFirstId(), r.GetEjectedId(), r.GetReason());
      return;
    }
    case 315: {
      auto& r = static_cast<CUcSvrRoomUserNum&>(pdu);
      if (m_pSink) m_pSink->OnUserNum(r.GetUserNum());
      return;
    }
    case 228:
      HandleSessionCreateConfirm(pdu);
      return;
    case 230:
      HandleSessionClose(pdu);
      return;
    case 232:
      HandleSessionNotify(static_cast<CUcSvrRoomCreateSessNotify&>(pdu));
      return;
    case 1012:
      HandleSessionRegister(static_cast<CUcSvrSessRegisterRspn&>(pdu));
      return;
    default:
      if (HandleAppMessage(pdu)) return;
      UC_ASSERT_AS(false, "FALSE");
      LOG_THIS_WARN("CArmRoom::OnChannelData, type=" << pdu.GetType() << ", dst=" << pdu.GetDstId());
      return;
  }
}
