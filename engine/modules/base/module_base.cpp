#include "engine/modules/base/module_base.h"

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"

BYTE bSwf = 0;

void set_swfdoc_off() {
  bSwf = 1;
}

namespace {

constexpr int kFailoverBit = 0x1000;

}  // namespace

ModuleBase::~ModuleBase() {
  m_resMgr.resources.clear();
}

BOOL ModuleBase::Init(IMeetingSession* pSession, RoomImpl* pRoom, IFileBlockSink* pSink) {
  if (!pSession) return FALSE;
  // What the former session handed over is not this one's: it comes with the new confirmation.
  // Its resources go too (a re-join's session may name other channels), unless it is the same
  // session registering again.
  if (pSession != m_pSession.Get()) {
    m_resMgr.resources.clear();
    m_defChan4All = 0;
  }
  m_pSession = pSession;
  m_pRoom = pRoom;
  m_pFileBlock = nullptr;
  m_resMgr.session = nullptr;
  const int rv = m_pSession->Register(this, 1, pSink);
  LOG_THIS_INFO("ModuleBase::Init: pSession=" << pSession << ", result=" << rv);
  return rv == 0 ? TRUE : FALSE;
}

void ModuleBase::OnRegisterConfirm(int nResult, const CSimpleResource* resources, DWORD nResource,
                                   IFileBlock* fileBlock) {
  LOG_THIS_INFO("ModuleBase::OnRegisterConfirm: nResult=" << nResult << ", nResource=" << nResource);
  m_bServerFailover = (nResult & kFailoverBit) != 0 ? 1 : 0;
  if (nResult == 0 || nResult == kFailoverBit) {
    m_bReady = 1;
    m_resMgr.session = m_pSession.Get();
    m_pFileBlock = fileBlock;
    for (DWORD i = 0; resources && i < nResource; ++i) m_resMgr.resources.Append(resources[i]);
    m_defChan4All = m_resMgr.GetSessDefaultChan();
  }
  LOG_THIS_INFO("ModuleBase::OnRegisterConfirm: m_defChan4All=" << m_defChan4All);
}

void ModuleBase::OnUnRegister(int reason) {
  LOG_THIS_INFO("ModuleBase::OnUnRegister: reason=" << reason);
  m_bReady = 0;
  m_pSession = nullptr;
  m_defChan4All = 0;
  m_resMgr.resources.clear();
  m_resMgr.session = nullptr;
  m_pFileBlock = nullptr;
}

void ModuleBase::OnUpdateResource(DWORD count, CUpdateResource* updates) {
  m_resMgr.resources.Update(count, updates);
  m_defChan4All = m_resMgr.GetSessDefaultChan();
}

// ---- sending ----

int ModuleBase::Broadcast(DWORD channel, DATAFLAG flag, CDataPackage& data, BOOL bFlag) {
  return Broadcast(channel, flag, data.FlattenPackage(), bFlag);
}

int ModuleBase::Broadcast(DWORD channel, DATAFLAG flag, const std::string& data, BOOL bFlag) {
  if (!m_pSession) return RV_ERROR_FAILURE;
  return m_pSession->Multicast(channel, flag, reinterpret_cast<const BYTE*>(data.data()),
                               static_cast<DWORD>(data.size()), bFlag);
}

int ModuleBase::Unicast(LONGLONG userId, DATAFLAG flag, CDataPackage& data) {
  if (!m_pSession) return RV_ERROR_FAILURE;
  const std::string bytes = data.FlattenPackage();
  return m_pSession->Unicast(userId, flag, reinterpret_cast<const BYTE*>(bytes.data()),
                             static_cast<DWORD>(bytes.size()));
}

BOOL ModuleBase::Send2RootSvr(DATAFLAG flag, CDataPackage& data, BOOL bFlag) {
  if (!IsReady()) return FALSE;
  const std::string bytes = data.FlattenPackage();
  return m_pSession->Send2Svr(1, flag, reinterpret_cast<const BYTE*>(bytes.data()),
                              static_cast<DWORD>(bytes.size()), bFlag) == 0
             ? TRUE
             : FALSE;
}

BOOL ModuleBase::Send2MySvr(DATAFLAG flag, CDataPackage& data, BOOL bFlag) {
  if (!IsReady()) return FALSE;
  const std::string bytes = data.FlattenPackage();
  return m_pSession->Send2Svr(0, flag, reinterpret_cast<const BYTE*>(bytes.data()),
                              static_cast<DWORD>(bytes.size()), bFlag) == 0
             ? TRUE
             : FALSE;
}

BOOL ModuleBase::SetToken(const std::string& name, BOOL flag1, const std::string& value, BOOL flag2) {
  if (!IsReady()) return FALSE;
  return m_pSession->SetToken(name, flag1, value, flag2) == 0 ? TRUE : FALSE;
}

BOOL ModuleBase::UpdateResource(UpdateType type, const CSimpleResource& resource) {
  CUpdateResource update;
  update.m_dwUpdateType = type;
  update.m_resource = resource;
  return UpdateResource(update);
}

BOOL ModuleBase::UpdateResource(CUpdateResource& update) {
  if (!m_pSession) return FALSE;
  return m_pSession->UpdateResource(1, &update) == 0 ? TRUE : FALSE;
}

LONGLONG ModuleBase::QueryLLUserId(DWORD userId) {
  return m_pSession ? m_pSession->GetGlobalUserID(userId) : 0;
}

// ---- the file-block cache ----

BOOL ModuleBase::AllocFileHandle(DWORD count) {
  return m_pFileBlock ? CacheResult(m_pFileBlock->AllocFileHandle(count)) : FALSE;
}

BOOL ModuleBase::SendCacheData(DWORD dwFileHandle, DWORD dwBlockHandle, const std::string& data, BOOL flag) {
  return m_pFileBlock ? CacheResult(m_pFileBlock->SendCacheData(dwFileHandle, dwBlockHandle, data, flag)) : FALSE;
}

BOOL ModuleBase::SetFirstCacheData(DWORD dwFileHandle, DWORD dwBlockHandle) {
  return m_pFileBlock ? CacheResult(m_pFileBlock->SetFirstCacheData(dwFileHandle, dwBlockHandle)) : FALSE;
}

BOOL ModuleBase::CancelCacheData(DWORD dwFileHandle) {
  return m_pFileBlock ? CacheResult(m_pFileBlock->CancelCacheData(dwFileHandle)) : FALSE;
}

BOOL ModuleBase::RequestCacheData(DWORD dwFileHanle, DWORD dwBlockHandle, CRPriority priority, BOOL flag) {
  if (!m_pFileBlock) return FALSE;
  LOG_THIS_INFO("ModuleBase::RequestCacheData: dwFileHanle=" << dwFileHanle << ", dwBlockHandle=" << dwBlockHandle
                                                             << ", bSwf=" << (bSwf ? 0 : 1));
  const BOOL requestFlag = flag || !bSwf ? TRUE : FALSE;
  return CacheResult(m_pFileBlock->RequestCacheData(dwFileHanle, dwBlockHandle, priority, requestFlag));
}

BOOL ModuleBase::CancelRequestCacheData(DWORD dwFileHandle) {
  return m_pFileBlock ? CacheResult(m_pFileBlock->CancelRequestCacheData(dwFileHandle)) : FALSE;
}

BOOL ModuleBase::ResetFileHandleOwner(DWORD dwFileHandle, BOOL bOwner, DWORD value) {
  return m_pFileBlock ? CacheResult(m_pFileBlock->ResetFileHandleOwner(dwFileHandle, bOwner, value)) : FALSE;
}
