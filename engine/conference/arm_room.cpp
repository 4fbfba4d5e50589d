// CArmRoom: the client's room on the conference link; its making, registering with the room
// server, the roster and resource requests it sends, and its options (arm_room_server.cpp takes
// what the server sends).
#include "engine/conference/arm_room.h"

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/conference/arm_conf.h"
#include "engine/pdu/room_pdu.h"
#include "engine/pdu/uc_pdu_base.h"
#include "engine/gifts/hongbao_imp.h"
#include "engine/thread/assert_as.h"

namespace {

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
