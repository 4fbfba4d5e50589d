// CArmRoom, what the room server sends: the answers to registering and unregistering, the close,
// the roster's roles (who may control this client), and the data of the room's channels.
#include "engine/conference/arm_room.h"

#include <strings.h>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/conference/arm_conf.h"
#include "engine/pdu/room_pdu.h"
#include "engine/pdu/uc_pdu_base.h"
#include "engine/thread/assert_as.h"

namespace {

// Brings the IDs that differ only in the low byte to one key: 0x1216 and 0x121C both become
// 0x1215. The IDs that CArmSession::QueryUserID derives for a session differ from the user's in
// that byte, so a role is found under them as well.
uint32 UserNode(uint32 id) {
  return (id & 0xFFFFFF00u) | 0x15u;
}

}  // namespace

// Completes a registration in a fixed order: status and user ID, channels, roster request, then
// the sink, and last the data that waited. The joins and requests use m_dwUserID, so it has to be
// set before them.
int CArmRoom::HandleRegisterConfirm(CUcSvrRegisterRoomRspn& pdu) {
  CSmartPointer<CArmRoom> self(this);
  const int result = pdu.GetResult();
  LOG_THIS_INFO("CRoom::HandleRegisterConfirm, room=" << m_dwRoomID << ", result=" << result
                                                      << ", user=" << pdu.GetUserId());
  // Results 0 and 9 both count as success. Any other puts the status back to ROOM_INITED, joins
  // nothing and is still reported to the sink.
  if (result != 0 && result != 9) {
    m_status = ROOM_INITED;
  } else {
    m_status = ROOM_REGISTERED;
    m_dwUserID = pdu.GetUserId();
    // The user's own ID serves as a channel number too, and it is joined ahead of the channels in
    // the resource list.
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
      // Either of these two names marks the channel that becomes m_dwChannelAll, the target of
      // Shutup. If the list holds both, the later one stays.
      const bool all = strcasecmp(name, "GEN_ROOM_DEF_CHANN_A_SVR") == 0 || strcasecmp(name, "GEN_ROOM_DEF_CHANN_GET_A") == 0;
      // The video channel is joined only when kRegisterVideo is among the registration flags.
      // Channels under other names are left alone.
      const bool join = all || strcasecmp(name, "GEN_ROOM_DEF_CHANN_A") == 0 ||
                        (strcasecmp(name, "GEN_ROOM_DEF_CHANN_GET_V") == 0 && (m_dwRegisterFlags & kRegisterVideo));
      if (!join) continue;
      if (m_pConf) m_pConf->JoinChannel(m_dwUserID, res.m_value.m_dwNumber, res.m_strDesc, res.m_dwId, this, 1);
      if (all) m_dwChannelAll = res.m_value.m_dwNumber;
    }
    // The configuration decides which of two roster requests goes out, the full one or the one for
    // high roles.
    if (m_pConf && m_pConf->IsNotifyUser()) {
      CUcSvrRoomRosterApplyRq rq(m_dwUserID, m_dwRoomSvrID);
      SendPdu(rq);
    } else {
      LOG_THIS_INFO("CRoom::HandleRegisterConfirm,send highroster");
      CUcSvrRoomHighRosterApplyRq rq(m_dwUserID, m_dwRoomSvrID);
      SendPdu(rq);
    }
  }
  // After a failover the sink sees the result with bit 0x1000 set, so it can tell a repeated
  // registration from a first one: 0 becomes 0x1000 and 9 becomes 0x1009.
  const int reported = IsFailover() ? (result | 0x1000) : result;
  if (m_pSink) m_pSink->OnRegisterConfirm(reported, pdu.GetUserId(), pdu.GetResNum(), pdu.GetRes());
  // A lock held before the failover is requested again, which has to wait until the room is
  // registered.
  if (IsFailover() && m_bLock && m_status == ROOM_REGISTERED) Lock(m_bLock);
  // Runs last, when the channels are joined and the sink knows its new user ID.
  if (m_pConf) m_pConf->CheckWaitData();
  return 0;
}

void CArmRoom::HandleUnregisterConfirm(CUcSvrUnRegisterRoomRspn& pdu) {
  m_status = ROOM_UNREGISTERING;
  if (m_pConf) m_pConf->LeaveAllChannel(m_dwUserID);
  // The recorder goes first, while m_sessions still lists the sessions it has to be detached from;
  // CloseAllSession empties that map.
  RecorderRoomClose();
  CloseAllSession();
  // The user ID tells the two cases apart: with one, the message confirms an unregistering; with 0
  // it is passed on as a notice with its own code and ID.
  if (!m_pSink) return;
  // Wire order: value A, value B, the result, value C.
  if (m_dwUserID != 0)
    m_pSink->OnUnregisterConfirm(pdu.GetFirstCode());
  else
    m_pSink->OnUnregisterNotify(pdu.GetSecondCode(), pdu.GetReportedId());
}

// Records the close and its reason, drops a held session notice and ends the recording in both
// modes. With bNotify 0 it stops there: status and sessions stay as they are and the sink hears
// nothing.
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

// A user missing from the roster has role 0, which carries no rights in MayControlMe.
uint32 CArmRoom::GetRosterRole(uint32 userId) const {
  auto it = m_rosterRoles.find(UserNode(userId));
  return it == m_rosterRoles.end() ? 0 : it->second;
}

// Keeps the role of each user in step with the roster, keyed by UserNode. Update types 0 and 2 set
// a role, 1 removes one user, 5 removes a whole range, and others are ignored. A null list changes
// nothing.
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
        // Removes the users whose upper ten bits equal those of the given ID. With 0x00412345, the
        // key 0x00400015 differs by 0x00012350 and goes, while 0x00800015 differs by 0x00C12350
        // and stays. erase returns the next iterator, so the loop doesn't step on a removed one.
        for (auto it = m_rosterRoles.begin(); it != m_rosterRoles.end();)
          it = ((it->first ^ u.m_roster.m_dwFirst) <= 0x3FFFFFu) ? m_rosterRoles.erase(it) : std::next(it);
        break;
      default:
        break;
    }
  }
}

// The conference's two servers and the room server may act without a roster entry. Others need the
// host or presenter role in the roster kept here, so a sender not yet listed is refused.
bool CArmRoom::MayControlMe(uint32 senderId) const {
  if (m_pConf && (senderId == m_pConf->GetSvrNodeID() || senderId == m_pConf->GetRootSvrID())) return true;
  if (senderId == m_dwRoomSvrID) return true;
  return (GetRosterRole(senderId) & (ROLE_HOST | ROLE_PRESENTER)) != 0;
}

void CArmRoom::OnChannelData(CUcPduBase& pdu) {
  // A callback may release the room, and some cases touch members after it, so a reference is held
  // for the whole dispatch.
  CSmartPointer<CArmRoom> self(this);
  switch (pdu.GetType()) {
    case 213:
      HandleUnregisterConfirm(static_cast<CUcSvrUnRegisterRoomRspn&>(pdu));
      return;
    case 215: {
      auto& r = static_cast<CUcSvrSetUserRoleRoomRspn&>(pdu);
      // The conference learns this user's new role before the sink does, so a callback that asks
      // it finds the new one.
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
      // The right is checked only when this user is the one ejected. Ejections of others are
      // passed to the sink as news.
      if (r.GetEjectedId() == m_dwUserID && !MayControlMe(r.GetFirstId())) {
        LOG_THIS_WARN("CArmRoom::OnChannelData, eject from a user without the right dropped, sender="
                      << r.GetFirstId() << ", user=" << r.GetEjectedId());
        return;
      }
      if (m_pSink) m_pSink->OnEjectUser(r.GetFirstId(), r.GetEjectedId());
      return;
    }
    // Ignored on purpose: without this case the message would fall to the default and raise the
    // assertion.
    case 225:
      return;
    case 231: {
      auto& r = static_cast<CUcRosterNotifyRoom&>(pdu);
      // Roles are stored before the sink is told, so a callback already works with the new roster.
      KeepRoster(r.GetCount(), r.GetUpdates());
      if (m_pSink) m_pSink->OnRoster(r.GetCount(), r.GetUpdates());
      // The sessions announced before the first roster go to the facade on the next timer turn.
      if (!m_bRosterReady) {
        m_bRosterReady = 1;
        // Only the first roster gets here. The notice held by HandleSessionNotify is delivered
        // through OnTimer with no delay, and so after this dispatch has ended.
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
      // Same rule as for message 224; this form also carries a reason for the sink.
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
    // A session joins its channels only while it handles this response, so the room takes the
    // response here and forwards it by session type.
    case 1012:
      HandleSessionRegister(static_cast<CUcSvrSessRegisterRspn&>(pdu));
      return;
    default:
      // Types not listed above are tried as application messages; what that method doesn't know
      // either is asserted on and logged.
      if (HandleAppMessage(pdu)) return;
      UC_ASSERT_AS(false, "FALSE");
      LOG_THIS_WARN("CArmRoom::OnChannelData, type=" << pdu.GetType() << ", dst=" << pdu.GetDstId());
      return;
  }
}
