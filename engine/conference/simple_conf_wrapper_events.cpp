// The meeting facade: events of the conference and the default room passed on to the engine's
// room with node IDs turned into global user IDs.
#include "engine/base/log_wrapper.h"
#include "engine/conference/simple_conf_wrapper.h"
#include "engine/thread/assert_as.h"

void CSimpleConfWrapper::OnNetStatus(NetStatus status, uint8 bSend) {
  LOG_THIS_INFO("CSimpleConfWrapper::OnNetStatus,nStatus=" << static_cast<int>(status)
                                                            << ",bSend=" << static_cast<int>(bSend));
  // A link still blocked (2) is as degraded as a bad one (1), not as good as 0.
  const BYTE quality = (status == NET_BAD || status == NET_STILL_BAD) ? 20 : 80;
  if (m_pSink) m_pSink->OnNetStatus(quality, bSend);
}

void CSimpleConfWrapper::OnSessionCreateIndication(WORD sessionType, DWORD, DWORD, BOOL flag) {
  if (!m_room) {
    UC_ASSERT_AS(false, "m_room.Get()");
    return;
  }
  if (sessionType >= kMaxSessType) {
    UC_ASSERT_AS(false, "inSessType<ST_MAX_SESS_TYPE");
    return;
  }
  if (!m_pSink) return;
  IUCSession* raw = nullptr;
  m_room->AttachUser(sessionType, raw);
  CSmartPointer<IUCSession> session(raw);
  if (raw) raw->ReleaseReference();  // the pointer holds the reference AttachUser gave
  CSmartPointer<CSimpleSession> facade(new CSimpleSession(sessionType, raw, this));
  // A newer announcement replaces the older facade, which is released, not cleared.
  m_sessions[sessionType] = facade;
  m_pSink->OnSessionIndication(sessionType, facade.Get(), flag);
}

void CSimpleConfWrapper::OnResourceUpdate(DWORD count, const CUCUpdateResource* list) {
  if (!m_room) {
    UC_ASSERT_AS(false, "m_room.Get()");
    return;
  }
  if (count == 0 || !m_pSink || !list) return;
  std::vector<CUpdateResource> out(count);
  ResourceUpdate2Simple(list, count, out.data());
  m_pSink->OnResourceUpdate(count, out.data());
}

void CSimpleConfWrapper::OnUserRole(DWORD userId, UserRole role, DWORD senderId) {
  if (!m_room) {
    UC_ASSERT_AS(false, "m_room.Get()");
    return;
  }
  const int64 target = GetGlobalIDByUserID(userId);
  if (target && m_pSink) m_pSink->OnUserRole(target, role, GetGlobalIDByUserID(senderId));
}

void CSimpleConfWrapper::OnUserPriviledge(DWORD userId, DWORD senderId, int64 privilege) {
  if (!m_room) {
    UC_ASSERT_AS(false, "m_room.Get()");
    return;
  }
  const int64 target = GetGlobalIDByUserID(userId);
  if (target && m_pSink) m_pSink->OnUserPriviledge(target, GetGlobalIDByUserID(senderId), privilege);
}

void CSimpleConfWrapper::OnStatus(DWORD userId, DWORD senderId, DWORD status) {
  if (!m_room) {
    UC_ASSERT_AS(false, "m_room.Get()");
    return;
  }
  const int64 target = GetGlobalIDByUserID(userId);
  if (target && m_pSink) m_pSink->OnStatus(target, GetGlobalIDByUserID(senderId), status);
}

void CSimpleConfWrapper::OnOrder(DWORD userId, DWORD operatorId, int64 order) {
  if (!m_room) {
    UC_ASSERT_AS(false, "m_room.Get()");
    return;
  }
  const int64 target = GetGlobalIDByUserID(userId);
  if (target && m_pSink) m_pSink->OnOrder(target, GetGlobalIDByUserID(operatorId), order);
}

void CSimpleConfWrapper::OnEjectUser(DWORD senderId, DWORD userId) {
  const int64 target = GetGlobalIDByUserID(userId);
  if (target && m_pSink) m_pSink->OnEjectUser(target, GetGlobalIDByUserID(senderId));
}

void CSimpleConfWrapper::OnEjectUserEx(DWORD senderId, DWORD userId, int reason) {
  const int64 target = GetGlobalIDByUserID(userId);
  if (target && m_pSink) m_pSink->OnEjectUserEx(target, GetGlobalIDByUserID(senderId), reason);
}

void CSimpleConfWrapper::OnRoomLock(DWORD senderId, BOOL lock) {
  if (m_pSink) m_pSink->OnRoomLock(GetGlobalIDByUserID(senderId), lock);
}

void CSimpleConfWrapper::OnReceiveData(DWORD channelId, DWORD senderId, WORD flag, CDataPackage& data) {
  if (!m_pSink) return;
  const std::string bytes = data.FlattenPackage();
  const int64 sender = GetGlobalIDByUserID(senderId);
  if (!sender) LOG_THIS_WARN("CSimpleConfWrapper::OnReceiveData,dwSrcID=" << senderId << ",nFlag=" << flag);
  const auto* p = reinterpret_cast<const BYTE*>(bytes.data());
  const auto len = static_cast<DWORD>(bytes.size());
  if (channelId <= 1022)
    m_pSink->OnBroadcast(flag, sender, channelId, p, len);
  else
    m_pSink->OnUnicast(flag, sender, p, len);
}

void CSimpleConfWrapper::OnPublish(ActionType action, DWORD userId) {
  if (m_pSink) m_pSink->OnPublish(action, GetGlobalIDByUserID(userId));
}

void CSimpleConfWrapper::OnRecord(ActionType action, DWORD userId) {
  if (m_pSink) m_pSink->OnRecord(action, GetGlobalIDByUserID(userId), std::string(), std::string());
}

void CSimpleConfWrapper::OnRecordStop(const std::string& url, const std::string& id) {
  if (m_pSink) m_pSink->OnRecord(STOP, 0, id, url);
}

void CSimpleConfWrapper::OnSetUserData(const std::string& key, const std::string& value) {
  LOG_THIS_INFO("CSimpleConfWrapper::OnSetUserData,strKey" << key << ",strValue" << value);
  if (m_pSink) m_pSink->OnSetUserData(key, value);
}

void CSimpleConfWrapper::OnSetUserData(const std::string& key, int64 value) {
  LOG_THIS_INFO("CSimpleConfWrapper::OnSetUserData,strKey" << key << ",llValue" << value);
  if (m_pSink) m_pSink->OnSetUserData(key, value);
}

void CSimpleConfWrapper::OnTokenSetConfirm(int result, const std::string& name, const std::string& desc, BOOL set) {
  if (m_pSink) m_pSink->OnTokenSetConfirm(result, name, desc, set);
}

void CSimpleConfWrapper::OnTokenSetIndication(DWORD owner, const std::string& name, const std::string& desc,
                                              BOOL set) {
  if (m_pSink) m_pSink->OnTokenSetIndication(GetGlobalIDByUserID(owner), name, desc, set);
}

void CSimpleConfWrapper::OnBroadConfig(const std::string& text) {
  if (m_pSink) m_pSink->OnBroadConfig(text, 1);
}

void CSimpleConfWrapper::OnBroadMsgEx(const std::string& text) {
  if (m_pSink) m_pSink->OnBroadMsgEx(text);
}

void CSimpleConfWrapper::OnTelSysStatus(BOOL available) {
  if (m_pSink) m_pSink->OnTelSysStatus(available);
}

void CSimpleConfWrapper::OnTelCallStatus(const std::string& id, int reason, int value) {
  if (m_pSink) m_pSink->OnTelCallStatus(id, reason, value);
}

void CSimpleConfWrapper::OnUserNum(DWORD count) {
  if (m_pSink) m_pSink->OnUserNum(count);
}
