// The meeting facade: the engine room's commands, with global user IDs turned into the nodes
// the room addresses.
#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/conference/simple_conf_wrapper.h"
#include "engine/upload/upload_service.h"
#include "engine/thread/assert_as.h"

IUCRoom* CSimpleConfWrapper::Room() const {
  // While a lost link waits for the re-join there is no room, and the devices a reconnect closes
  // still report their state: refused as before, but no misuse to report.
  if (!m_room && m_bLinkLost) {
    LOG_THIS_INFO("CSimpleConfWrapper: no room until the re-join, the command is not sent");
  } else if (!m_room) {
    UC_ASSERT_AS(false, "m_room.Get()");
  }
  return m_room.Get();
}

int CSimpleConfWrapper::UpdateRosterInfo(const CUCRosterInfo& info) {
  IUCRoom* room = Room();
  if (!room) return RV_ERROR_NOT_OPEN;
  const uint32 node = m_userInfo.m_dwFirst;
  m_userInfo = info;
  m_userInfo.m_dwFirst = node;
  return room->UpdateRosterInfo(m_userInfo);
}

int CSimpleConfWrapper::SetUserRole(UserRole role, int64 llGlobalUserID) {
  IUCRoom* room = Room();
  if (!room) return RV_ERROR_NOT_OPEN;
  const DWORD node = GetUserIDByGlobalID(llGlobalUserID);
  return node ? room->SetUserRole(role, node) : RV_ERROR_NOT_FOUND;
}

int CSimpleConfWrapper::SetUserPriviledge(int64 privilege, int64 llGlobalUserID) {
  IUCRoom* room = Room();
  if (!room) return RV_ERROR_NOT_OPEN;
  const DWORD node = GetUserIDByGlobalID(llGlobalUserID);
  return node ? room->SetUserPriviledge(privilege, node) : RV_ERROR_NOT_FOUND;
}

int CSimpleConfWrapper::SetStatus(DWORD status, int64 llGlobalUserID) {
  IUCRoom* room = Room();
  if (!room) return RV_ERROR_NOT_OPEN;
  const DWORD node = GetUserIDByGlobalID(llGlobalUserID);
  return node ? room->SetStatus(status, node) : RV_ERROR_NOT_FOUND;
}

int CSimpleConfWrapper::SetOrder(int64 order, int64 llGlobalUserID) {
  IUCRoom* room = Room();
  if (!room) return RV_ERROR_NOT_OPEN;
  const DWORD node = GetUserIDByGlobalID(llGlobalUserID);
  return node ? room->SetOrder(order, node) : RV_ERROR_NOT_FOUND;
}

int CSimpleConfWrapper::Lock(BOOL bLock) {
  IUCRoom* room = Room();
  return room ? room->Lock(bLock) : RV_ERROR_NOT_OPEN;
}

int CSimpleConfWrapper::Publish(ActionType action, DWORD value) {
  IUCRoom* room = Room();
  return room ? room->Publish(action, value) : RV_ERROR_NOT_OPEN;
}

int CSimpleConfWrapper::Record(ActionType action, BOOL value) {
  IUCRoom* room = Room();
  return room ? room->Record(action, value) : RV_ERROR_NOT_OPEN;
}

int CSimpleConfWrapper::SetToken(const std::string& name, BOOL bSetOrRemove, const std::string& desc,
                                 BOOL bClientOwner) {
  IUCRoom* room = Room();
  return room ? room->SetToken(name, bSetOrRemove, desc, bClientOwner) : RV_ERROR_NOT_OPEN;
}

int CSimpleConfWrapper::SetUserData(const std::string& key, const std::string& value) {
  IUCRoom* room = Room();
  return room ? room->SetUserData(key, value) : RV_ERROR_NOT_OPEN;
}

int CSimpleConfWrapper::SetUserData(const std::string& key, int64 value) {
  IUCRoom* room = Room();
  return room ? room->SetUserData(key, value) : RV_ERROR_NOT_OPEN;
}

int CSimpleConfWrapper::EjectUser(int64 llGlobalUserID) {
  IUCRoom* room = Room();
  if (!room) return RV_ERROR_NOT_OPEN;
  const DWORD node = GetUserIDByGlobalID(llGlobalUserID);
  if (!node) {
    LOG_THIS_ERROR("CSimpleConfWrapper::EjectUser can not find llGlobalUserID=" << llGlobalUserID);
    return RV_ERROR_FAILURE;
  }
  return room->EjectUser(node);
}

int CSimpleConfWrapper::EjectUserEx(int64 llGlobalUserID, int reason) {
  IUCRoom* room = Room();
  if (!room) return RV_ERROR_NOT_OPEN;
  const DWORD node = GetUserIDByGlobalID(llGlobalUserID);
  return node ? room->EjectUserEx(node, reason) : RV_ERROR_FAILURE;
}

int CSimpleConfWrapper::SendToNode(DWORD node, DATAFLAG flag, const BYTE* data, DWORD len, bool mark) {
  // A window onto the caller's bytes: the room encodes them into its own message during the call.
  CDataPackage pkg(len, reinterpret_cast<const char*>(data), CDataPackage::DONT_DELETE, len);
  return m_room->SendData(node, flag, pkg, mark);
}

int CSimpleConfWrapper::Unicast(int64 llGlobalUserID, DATAFLAG flag, const BYTE* data, DWORD len) {
  if (!Room()) return RV_ERROR_NOT_OPEN;
  const DWORD node = GetUserIDByGlobalID(llGlobalUserID);
  return node ? SendToNode(node, flag, data, len, false) : RV_ERROR_NOT_FOUND;
}

int CSimpleConfWrapper::Multicast(DWORD destId, DATAFLAG flag, const BYTE* data, DWORD len, BOOL mark) {
  if (!Room()) return RV_ERROR_NOT_OPEN;
  return SendToNode(destId, flag, data, len, mark != 0);
}

int CSimpleConfWrapper::Send2Svr(BOOL bRoot, DATAFLAG flag, const BYTE* data, DWORD len, BOOL mark) {
  if (!Room()) return RV_ERROR_NOT_OPEN;
  return SendToNode(bRoot ? m_dwRootSvrID : m_dwSvrNodeID, flag, data, len, mark != 0);
}

int CSimpleConfWrapper::UpdateResource(const CUpdateResource* list, DWORD count) {
  IUCRoom* room = Room();
  if (!room) return RV_ERROR_NOT_OPEN;
  if (count == 0) return 0;
  if (!list) return RV_ERROR_INVALID_ARG;
  std::vector<CUCUpdateResource> entries(count);
  ResourceUpdate2Platform(list, count, entries.data());
  return room->UpdateResource(entries.data(), count);
}

int CSimpleConfWrapper::InvitePhone(const std::string& name, int64 llGlobalUserID, const std::string& phone) {
  IUCRoom* room = Room();
  if (!room) return RV_ERROR_NOT_OPEN;
  int64 copy = llGlobalUserID;
  return room->InvitePhone(name, copy, phone);
}

int CSimpleConfWrapper::CancelPhone(const std::string& phone) {
  IUCRoom* room = Room();
  return room ? room->CancelPhone(phone) : RV_ERROR_NOT_OPEN;
}

int CSimpleConfWrapper::SetISPNet(const std::string& strIDCID) {
  if (!m_conf) return RV_ERROR_WRONG_STATE;
  LOG_THIS_INFO("CSimpleConfWrapper::SetISPNet,strIDCID-" << strIDCID);
  return m_conf->SetISPNet(strIDCID);
}

void CSimpleConfWrapper::GetCurrentISPNet(std::string& strIDCID) {
  if (m_conf) m_conf->GetCurrentISPNet(strIDCID);
}

IUploadService* CSimpleConfWrapper::CreateUploadService(const std::string& url, IUploadServiceSink* pSink) {
  return new CUploadService(pSink, m_initParam.m_strAlbAddr, m_initParam.m_llUserID, m_initParam.m_llSiteID,
                            m_initParam.m_strConfID, m_initParam.m_serviceType, url);
}

void CSimpleConfWrapper::DestroyUploadService(IUploadService* service) {
  delete service;
}

IHongBao* CSimpleConfWrapper::CreateHongbao(const std::string& strHongBaoServiceAddress, IHongBaoSink* pSink) {
  IUCRoom* room = Room();
  if (!room) return nullptr;
  LOG_THIS_INFO("CSimpleConfWrapper::CreateHongbao strHongBaoServiceAddress=" << strHongBaoServiceAddress);
  IHongBao* api = nullptr;
  room->GetHongbaoAPI(strHongBaoServiceAddress, pSink, api);
  return api;
}
